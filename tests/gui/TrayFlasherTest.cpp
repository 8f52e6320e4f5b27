// The flashing of the icons: its frames and their pace, a later start, and the stop.
#include <QApplication>
#include <QIcon>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "appointments/TrayFlasher.h"
#include "platform/TrayIcon.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

// Reports a notification area but ignores each call, so the tests judge the picture by what the
// tray icon object itself holds.
class SilentShell : public TrayShell {
public:
    bool Available() const override { return true; }
    void Add(const QIcon&, const QString&) override {}
    void Modify(const QIcon&, const QString&) override {}
    void Delete() override {}
};

// The flasher is given the tray and the window, so both are declared before it and outlive it.
struct Rig {
    QWidget Window;
    TTrayIcon Tray{nullptr, std::make_unique<SilentShell>()};
    TrayFlasher Flasher{Tray, &Window};
    QTimer& Timer() { return *Flasher.AnimateTrayiconTimer(); }
    // Frames count from 1 here, so Frame(1) is TrayImages()[0] and 0 is not a valid argument.
    // Copies of one QIcon share a cache key, which tells which picture is set without comparing
    // pixels.
    qint64 Frame(int k) const { return Flasher.TrayImages()[static_cast<size_t>(k - 1)].cacheKey(); }
};

}  // namespace

class TrayFlasherTest : public QObject {
    Q_OBJECT
private slots:
    void framesStepAndTheStopPutsTheIconBack() {
        Rig rig;
        QVERIFY(!rig.Flasher.Flashing());
        QCOMPARE(rig.Timer().interval(), 100);
        for (const QIcon& frame : rig.Flasher.TrayImages()) QCOMPARE(frame.pixmap(16, 16).size(), QSize(16, 16));
        const qint64 normal = rig.Flasher.MainApplicationIcon().cacheKey();
        rig.Tray.SetIcon(rig.Flasher.MainApplicationIcon());
        struct Expected {
            int frame;  // 0: the picture stays
            int interval;
        } expected[] = {{0, 100}, {1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}, {1, 1000}, {2, 100}};
        for (const Expected& e : expected) {
            rig.Flasher.AnimateTrayiconTimerTimer();
            const qint64 want = e.frame ? rig.Frame(e.frame) : normal;
            QCOMPARE(rig.Tray.Icon().cacheKey(), want);
            QCOMPARE(rig.Window.windowIcon().cacheKey(), want);
            QCOMPARE(QApplication::windowIcon().cacheKey(), want);
            QCOMPARE(rig.Timer().interval(), e.interval);
        }

        rig.Flasher.Start();
        QVERIFY(rig.Flasher.Flashing());
        rig.Flasher.Stop();
        QVERIFY(!rig.Flasher.Flashing());
        QCOMPARE(rig.Tray.Icon().cacheKey(), normal);
        QCOMPARE(rig.Window.windowIcon().cacheKey(), normal);
        QCOMPARE(QApplication::windowIcon().cacheKey(), normal);
        // The counter goes on where it stopped.
        rig.Flasher.AnimateTrayiconTimerTimer();
        // The table ended on frame 2, so this ninth tick must show frame 3, not start again at 1.
        QCOMPARE(rig.Tray.Icon().cacheKey(), rig.Frame(3));
    }

    void aLaterStartKeepsThePace() {
        Rig rig;
        for (int k = 0; k < 7; ++k) rig.Flasher.AnimateTrayiconTimerTimer();  // on the long first frame
        QCOMPARE(rig.Timer().interval(), 1000);
        rig.Flasher.Start();
        QTest::qWait(300);
        // A second due reminder while the first one flashes: the frame on show keeps its second.
        rig.Flasher.Start();
        QVERIFY(rig.Flasher.Flashing());
        // About 700 of the 1000 ms are left after the wait. Had the second Start() restarted the
        // timer, nearly 1000 would remain, so 750 separates the two cases.
        QVERIFY2(rig.Timer().remainingTime() <= 750, qPrintable(QString::number(rig.Timer().remainingTime())));
    }

    void timerTicksDriveTheFrames() {
        Rig rig;
        // Here the real timer runs in the event loop. If polling misses the first 100 ms of frame
        // 1, the frame returns after frame 5 and stays for a second.
        rig.Flasher.Start();
        // The first tick shows no frame; frame 1 comes with the second, 100 ms later.
        QTRY_COMPARE_WITH_TIMEOUT(rig.Tray.Icon().cacheKey(), rig.Frame(1), 5000);
        rig.Flasher.Stop();
        QCOMPARE(rig.Tray.Icon().cacheKey(), rig.Flasher.MainApplicationIcon().cacheKey());
    }
};

VELDRIN_GUI_TEST_MAIN(TrayFlasherTest)
#include "TrayFlasherTest.moc"
