// The reminder's sound: its back end is loaded at the first sound, and a module that cannot be
// used leaves the reminders silent.
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QTest>

#include "appointments/ReminderSound.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

// The first file mapped into this process whose path contains the name; empty if none.
QString Mapped(const QString& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0) continue;
        const QString path = QString::fromUtf8(line.mid(slash));
        if (path.contains(name)) return path;
    }
    return {};
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

class ReminderSoundTest : public QObject {
    Q_OBJECT
private slots:
    // First, while nothing in this process has loaded the audio libraries.
    void theBackEndComesWithTheFirstSound() {
        test::TempDir dir;
        QVERIFY2(Mapped(QStringLiteral("libQt6Multimedia")).isEmpty(), "the forms library links Qt Multimedia");
        ReminderSound sound(QStringLiteral(VELDRIN_SOUND_MODULE));
        QVERIFY(!sound.Loaded());
        QVERIFY(Mapped(QStringLiteral("veldrin_sound")).isEmpty());

        // A file that is not there, and perhaps no sound device: silent, as before.
        sound.Play(Q(dir.File("missing.wav")));
        QVERIFY2(sound.Loaded(), qPrintable(sound.LoadError()));
        QVERIFY(sound.LoadError().isEmpty());
        QVERIFY(!Mapped(QStringLiteral("veldrin_sound")).isEmpty());
        QVERIFY(!Mapped(QStringLiteral("libQt6Multimedia")).isEmpty());
        sound.Play(Q(dir.File("other.wav")));  // the same player again, ending the first
        QTest::qWait(200);                     // the player reports its failures from the event loop
    }

    void aModuleThatCannotBeUsedIsReportedOnceAndPlaysNothing_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("named");  // what the reason must name
        QTest::newRow("missing") << Q(scratch_.File("absent.so")) << Q(scratch_.File("absent.so"));
        QTest::newRow("relative") << QStringLiteral("veldrin_sound.so") << QStringLiteral("not absolute");
        test::WriteFile(scratch_.File("veldrin_sound.so"), "not a library\n");
        QTest::newRow("not a library") << Q(scratch_.File("veldrin_sound.so")) << Q(scratch_.File("veldrin_sound.so"));
        // A library that loads but has no entry point of ours: the Qt core this test runs on.
        const QString core = Mapped(QStringLiteral("libQt6Core.so"));
        QTest::newRow("no entry point") << core << QStringLiteral("veldrin_create_sound_player");
    }
    void aModuleThatCannotBeUsedIsReportedOnceAndPlaysNothing() {
        QFETCH(QString, module);
        QFETCH(QString, named);
        QVERIFY(!module.isEmpty());
        const QRegularExpression logged(QStringLiteral("^Reminders play no sound: "));
        ReminderSound sound(module);
        QTest::ignoreMessage(QtWarningMsg, logged);
        sound.Play(QStringLiteral("/nowhere/bell.wav"));
        QVERIFY(!sound.Loaded());
        QVERIFY2(sound.LoadError().contains(named), qPrintable(sound.LoadError()));
        // Tried once: the next reminder neither loads nor logs again.
        QTest::failOnWarning(logged);
        sound.Play(QStringLiteral("/nowhere/bell.wav"));
        QVERIFY(!sound.Loaded());
    }

private:
    test::TempDir scratch_;
};

VELDRIN_GUI_TEST_MAIN(ReminderSoundTest)
#include "ReminderSoundTest.moc"
