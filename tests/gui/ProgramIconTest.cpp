#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "platform/ProgramIcon.h"
#include "support/GuiTestSupport.h"

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void everySizeIsBuiltIn_data();
    void everySizeIsBuiltIn();
};

void ProgramIconTest::everySizeIsBuiltIn_data() {
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) QTest::addRow("%dx%d", size, size) << size;
}

void ProgramIconTest::everySizeIsBuiltIn() {
    QFETCH(int, size);
    const QIcon icon = veldrin::ProgramIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // An entry whose file is missing from the resources still counts as a size, so look at
    // the picture itself.
    const QImage picture = icon.pixmap(QSize(size, size)).toImage();
    QCOMPARE(picture.size(), QSize(size, size));
    QVERIFY(picture.pixelColor(size / 2, size / 2).alpha() == 255);
    QVERIFY(picture.pixelColor(0, 0).alpha() < 255);  // the rounded corner lets the desktop through
}

VELDRIN_GUI_TEST_MAIN(ProgramIconTest)
#include "ProgramIconTest.moc"
