/*
 * Drives the tray icon with a recorded shell and a hand-moved clock, so click timing is checked to
 * the millisecond without waiting. A test presses buttons on the icon, which sets deadlines in the
 * fake timers; advancing the clock hands due ones back to the icon, whose handlers add a line with
 * position and time to the rig's reports. Shell calls go to a separate log that shows when the
 * icon is registered, changed or removed. The last test uses a real main window to check
 * minimising and restoring.
 */
#include <QMainWindow>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/TrayIcon.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

// Kept outside the shell, which the icon owns, so a test can still read the calls after destroying
// the icon and can switch Available at any time.
struct ShellLog {
    std::vector<std::string> Calls;
    bool Available = true;
};

// Only the tip is logged, so a change of picture also shows up as "modify" with the current hint.
class FakeShell : public TrayShell {
public:
    explicit FakeShell(ShellLog& log) : log_(log) {}
    bool Available() const override { return log_.Available; }
    void Add(const QIcon&, const QString& tip) override { log_.Calls.push_back("add " + tip.toStdString()); }
    void Modify(const QIcon&, const QString& tip) override {
        log_.Calls.push_back("modify " + tip.toStdString());
    }
    void Delete() override { log_.Calls.push_back("delete"); }

private:
    ShellLog& log_;
};

// Pending-click timers on a clock the test moves by hand.
class FakeTimers : public TrayClickTimers {
public:
    // Must be set before the clock reaches a deadline, because AdvanceTo() uses it unchecked.
    TTrayIcon* Icon = nullptr;
    int Now = 0;
    // One entry per button, so a new Start() replaces the old deadline: presses at 0 and 200 with
    // a 250 ms wait leave only 450.
    std::map<TrayButton, int> Deadlines;

    void Start(TrayButton button, int milliseconds) override { Deadlines[button] = Now + milliseconds; }
    void Stop(TrayButton button) override { Deadlines.erase(button); }
    // Fires everything due up to and including the given time, earliest first, with the clock set
    // to each deadline in turn. The map is searched afresh each round because a callback may
    // change it. Entries are not erased here: TimerElapsed() has to stop or postpone its button's
    // timer, or the loop would not end.
    void AdvanceTo(int time) {
        for (;;) {
            auto next = Deadlines.end();
            for (auto it = Deadlines.begin(); it != Deadlines.end(); ++it)
                if (it->second <= time && (next == Deadlines.end() || it->second < next->second)) next = it;
            if (next == Deadlines.end()) break;
            Now = next->second;
            // Copied out before the call, since a Stop() during it erases the entry that next
            // points to.
            TrayButton button = next->first;
            Icon->TimerElapsed(button);
        }
        Now = time;
    }
};

// The log is declared before the icon and so outlives it, which lets the icon's destructor still
// record a "delete". Timers points to an object handed over to the icon and must not be used once
// Icon is reset.
struct Rig {
    ShellLog Log;
    FakeTimers* Timers = nullptr;
    std::unique_ptr<TTrayIcon> Icon;
    QPoint Cursor{10, 20};
    std::vector<std::string> Reports;

    Rig() {
        auto timers = std::make_unique<FakeTimers>();
        // Taken before the move below, which leaves the local pointer null.
        Timers = timers.get();
        Icon = std::make_unique<TTrayIcon>(nullptr, std::make_unique<FakeShell>(Log), std::move(timers));
        Timers->Icon = Icon.get();
        Icon->CursorPos = [this] { return Cursor; };
        // Builds a handler that notes its name, the position and the fake time, as in "left 10,20
        // @250".
        auto record = [this](const char* name) {
            return [this, name](TTrayIcon*, int x, int y) {
                Reports.push_back(std::string(name) + " " + std::to_string(x) + "," + std::to_string(y) +
                                  " @" + std::to_string(Timers->Now));
            };
        };
        Icon->OnLeftClick = record("left");
        Icon->OnLeftDblClick = record("leftdbl");
        Icon->OnRightClick = record("right");
        Icon->OnRightDblClick = record("rightdbl");
        Icon->OnMiddleClick = record("middle");
        Icon->OnMiddleDblClick = record("middledbl");
    }
};

}  // namespace

class TrayIconTest : public QObject {
    Q_OBJECT
private slots:
    void updateRuleRegistersChangesAndRemoves() {
        Rig rig;
        int changes = 0;
        rig.Icon->OnChange = [&](TTrayIcon*) { ++changes; };
        QVERIFY(!rig.Icon->Visible());
        rig.Icon->SetHint(QStringLiteral("Veldrin"));  // not visible yet: nothing registered
        QVERIFY(rig.Log.Calls.empty());
        rig.Icon->SetVisible(true);
        rig.Icon->SetIcon(QIcon());
        rig.Icon->SetVisible(false);
        rig.Icon->SetVisible(false);
        rig.Icon->SetVisible(true);
        std::vector<std::string> expected{"add Veldrin", "modify Veldrin", "delete", "add Veldrin"};
        QCOMPARE(rig.Log.Calls, expected);
        // One change per setter call: the hint set while hidden and the repeated SetVisible(false)
        // count too, though neither reaches the shell.
        QCOMPARE(changes, 6);
        QVERIFY(rig.Icon->Added());

        rig.Icon.reset();
        QCOMPARE(rig.Log.Calls.back(), std::string("delete"));

        // An icon that was never shown has nothing to remove, so destroying it must leave the log
        // empty.
        Rig hidden;
        hidden.Icon.reset();
        QVERIFY(hidden.Log.Calls.empty());
    }

    void hintIsCutToSixtyThreeCharacters() {
        Rig rig;
        rig.Icon->SetHint(QString(70, QLatin1Char('x')));
        QCOMPARE(rig.Icon->Hint(), QString(63, QLatin1Char('x')));
        rig.Icon->SetHint(QString());
        QCOMPARE(rig.Icon->Hint(), QString());
        // A character outside the basic plane straddling the cut is dropped whole.
        QString wide = QString(62, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x94\x94") + "zz";
        // The bell takes two UTF-16 units, at places 63 and 64. A plain cut at 63 would keep half
        // of it, so 62 characters remain.
        rig.Icon->SetHint(wide);
        QCOMPARE(rig.Icon->Hint(), QString(62, QLatin1Char('y')));
    }

    void pendingClickTimers_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // Steps: "L"/"R"/"M" button down, "l"/"r"/"m" double click, "tN" clock to N ms,
        // "cX,Y" cursor moves.
        QTest::newRow("nothing before 250 ms")
            << "L t249" << "";
        QTest::newRow("single left click reported") << "L t250" << "left 10,20 @250";
        QTest::newRow("double click in time cancels the single click")
            << "L t100 l t1000" << "leftdbl 10,20 @100";
        // The single click is already out at 250 when the double click arrives at 300, so both are
        // reported.
        QTest::newRow("slow double click comes after the single click")
            << "L t300 l t1000" << "left 10,20 @250|leftdbl 10,20 @300";
        QTest::newRow("left click reports the position of the press")
            << "L t10 c50,60 t300" << "left 10,20 @250";
        QTest::newRow("right click") << "R c5,5 t400" << "right 10,20 @250";
        // Unlike left and right, the middle button reads the cursor when the wait ends, so the
        // move to 7,8 counts.
        QTest::newRow("middle click reports the current position") << "M c7,8 t400" << "middle 7,8 @250";
        // The right press at 100 drops the left click due at 250 and is itself due at 100 + 250 =
        // 350.
        QTest::newRow("another button cancels the pending one")
            << "L t100 R t1000" << "right 10,20 @350";
        QTest::newRow("a second press restarts the wait") << "L t200 L t449 t450" << "left 10,20 @450";
        QTest::newRow("right double click") << "R t50 c1,2 r t1000" << "rightdbl 1,2 @50";
    }
    // Plays the script step by step on a fresh rig, then joins the reports with "|" so that their
    // number and order are compared as well.
    void pendingClickTimers() {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        Rig rig;
        for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QChar op = step.at(0);
            if (op == 'L') rig.Icon->ButtonDown(TrayButton::Left);
            else if (op == 'R') rig.Icon->ButtonDown(TrayButton::Right);
            else if (op == 'M') rig.Icon->ButtonDown(TrayButton::Middle);
            else if (op == 'l') rig.Icon->DoubleClick(TrayButton::Left);
            else if (op == 'r') rig.Icon->DoubleClick(TrayButton::Right);
            else if (op == 'm') rig.Icon->DoubleClick(TrayButton::Middle);
            else if (op == 't') rig.Timers->AdvanceTo(step.mid(1).toInt());
            else if (op == 'c') {
                QStringList xy = step.mid(1).split(QLatin1Char(','));
                rig.Cursor = QPoint(xy[0].toInt(), xy[1].toInt());
            }
        }
        QStringList got;
        for (const std::string& r : rig.Reports) got << QString::fromStdString(r);
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    void notificationAreaReasonsMapToButtons() {
        Rig rig;
        rig.Icon->Activated(QSystemTrayIcon::Trigger);
        rig.Icon->Activated(QSystemTrayIcon::DoubleClick);
        rig.Icon->Activated(QSystemTrayIcon::Context);
        rig.Timers->AdvanceTo(250);
        rig.Icon->Activated(QSystemTrayIcon::MiddleClick);
        rig.Timers->AdvanceTo(500);
        // The double click reports at once and cancels the wait begun by Trigger. Context waits
        // from 0 to 250, and the middle click, made at 250, until 500.
        std::vector<std::string> expected{"leftdbl 10,20 @0", "right 10,20 @250", "middle 10,20 @500"};
        QCOMPARE(rig.Reports, expected);
    }

    void aFailingHandlerIsShownAndClicksGoOn() {
        Rig rig;
        QStringList errors;
        rig.Icon->ShowError = [&](const QString& e) { errors << e; };
        rig.Icon->OnLeftClick = [](TTrayIcon*, int, int) { throw std::runtime_error("broken handler"); };
        rig.Icon->ButtonDown(TrayButton::Left);
        rig.Timers->AdvanceTo(300);
        QCOMPARE(errors, QStringList{QStringLiteral("broken handler")});
        rig.Icon->ButtonDown(TrayButton::Right);
        rig.Timers->AdvanceTo(600);
        // The replaced left handler records nothing, so the single report is the right click, due
        // at 300 + 250 = 550.
        QCOMPARE(rig.Reports.size(), size_t{1});
    }

    void minimisingHidesToTheIconOrMinimisesWithoutOne() {
        for (bool available : {true, false}) {
            Rig rig;
            // Takes effect although the icon already exists, because the fake shell reads the
            // log's flag at each call.
            rig.Log.Available = available;
            rig.Icon->SetHint(QStringLiteral("Veldrin"));
            QMainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            MinimizeToTray(window, *rig.Icon);
            QVERIFY(rig.Icon->Visible());
            QCOMPARE(rig.Icon->Hint(), QStringLiteral("Veldrin"));
            if (available) {
                QVERIFY(!window.isVisible());
            } else {
                // No notification area: the window must stay reachable.
                QVERIFY(window.isVisible());
                QVERIFY(window.isMinimized());
            }
            // The same call must undo both outcomes, hidden and minimised, and leave the icon in
            // place.
            RestoreFromTray(window, *rig.Icon);
            QVERIFY(window.isVisible());
            QVERIFY(!window.isMinimized());
            QVERIFY(rig.Icon->Visible());
        }
    }
};

VELDRIN_GUI_TEST_MAIN(TrayIconTest)
#include "TrayIconTest.moc"
