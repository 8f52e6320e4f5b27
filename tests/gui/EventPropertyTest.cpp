/*
 * Drives the event dialog through its widgets: a script types, picks and clicks while the dialog
 * is shown, and the checks then read the plan row, the recorded saves and redraws, and the
 * messages. Fixture builds the plan, a fake desktop, the date picker and the dialog, and
 * EventControls looks up the widgets once the dialog exists. A test calls PrepareCreate or
 * PrepareModify first and then Fixture::Open, which puts the script in place of the modal loop.
 * The last test needs no dialog and checks the pixels of one drawn category item.
 */
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

#include "dialogs/ChooseDate.h"
#include "dialogs/EventProperty.h"
#include "plan/DayNumber.h"
#include "platform/MaskEdit.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"

using namespace veldrin;

namespace {

// The day number the plan stores for a date. The result of EncodeDate is dereferenced unchecked,
// so pass only dates that exist.
double Day(int y, int m, int d) { return *EncodeDate(y, m, d); }

// The dialog's controls, found by the names it gives them.
struct EventControls {
    // Plain pointers to widgets the dialog holds: they are good only while that dialog lives, so a
    // new dialog needs a new EventControls.
    QWidget* Page1;
    QGroupBox* DatesGroup;
    TMaskEdit* MaskDate1;
    TMaskEdit* MaskDate2;
    QLabel* FullDate1;
    QLabel* FullDate2;
    QPushButton* CalendarButton1;
    QPushButton* CalendarButton2;
    QLineEdit* Description;
    TCategoryCombo* ComboBox1;
    QRadioButton* MoveEvents;
    QRadioButton* Donotmove;
    QRadioButton* ShortMoveEvent;
    QPushButton* okbutton;
    QPushButton* CancelButton;
    QPushButton* DeleteEvent;

    explicit EventControls(TEventProperty& dialog)
        : Page1(test::Child<QWidget>(dialog, "Page1")),
          DatesGroup(test::Child<QGroupBox>(dialog, "DatesGroup")),
          MaskDate1(test::Child<TMaskEdit>(dialog, "MaskDate1")),
          MaskDate2(test::Child<TMaskEdit>(dialog, "MaskDate2")),
          FullDate1(test::Child<QLabel>(dialog, "FullDate1")),
          FullDate2(test::Child<QLabel>(dialog, "FullDate2")),
          CalendarButton1(test::Child<QPushButton>(dialog, "CalendarButton1")),
          CalendarButton2(test::Child<QPushButton>(dialog, "CalendarButton2")),
          Description(test::Child<QLineEdit>(dialog, "Description")),
          ComboBox1(test::Child<TCategoryCombo>(dialog, "ComboBox1")),
          MoveEvents(test::Child<QRadioButton>(dialog, "MoveEvents")),
          Donotmove(test::Child<QRadioButton>(dialog, "Donotmove")),
          ShortMoveEvent(test::Child<QRadioButton>(dialog, "ShortMoveEvent")),
          okbutton(test::Child<QPushButton>(dialog, "okbutton")),
          CancelButton(test::Child<QPushButton>(dialog, "CancelButton")),
          DeleteEvent(test::Child<QPushButton>(dialog, "DeleteEvent")) {}
};

// The dialog with everything it reaches, and a record of what it asked of the plan view.
struct Fixture {
    // The order of these members matters. The dialog is built from the state, the desktop and the
    // picker, and members are destroyed in reverse, so the dialog goes before the things it was
    // given.
    AppState state;
    test::FakeDesktop desktop;
    std::unique_ptr<TDateForm> picker;
    std::unique_ptr<TEventProperty> dialog;
    std::unique_ptr<EventControls> ui;
    // One entry for a call of SaveProjects, holding its force flag; the size is thus the number of
    // saves.
    std::vector<bool> saves;
    // One entry for a redraw, in order: "all" for the whole plan, or "box" with the formatted
    // start and end.
    std::vector<std::string> drawn;

    // Puts the events on project 1, process 1, in the order given. Event i is named "event i" and
    // gets category i + 2, so event 0 has category 2, which the modify test expects to find
    // selected.
    explicit Fixture(const std::vector<std::pair<double, double>>& events,
                     const RegionalSettings& regional = RegionalSettings::EnUs()) {
        state.Regional = regional;
        // Adjusted before DateText, the picker and the dialog are built, since all three are made
        // from these settings.
        state.Regional.ShortDateFormat = AdjustDatePattern(state.Regional.ShortDateFormat);
        state.Dates = std::make_unique<DateText>(state.Regional, 2026);
        Plan& plan = *state.ThePlan;
        // Counts run one past the highest index in use: with 2 projects and 2 processes, index 1
        // is the last of both. A test relies on process 2 being out of range.
        plan.NrProjects = 2;
        plan.Projects[1].NrProcesses = 2;
        Process& row = plan.Projects[1].Processes[1];
        row.NrEvents = static_cast<int>(events.size());
        for (size_t i = 0; i < events.size(); ++i)
            row.Events[i] = {"event " + std::to_string(i), static_cast<std::int8_t>(i + 2), events[i].first,
                             events[i].second};
        // The fake clock stands at 21 December 2026, with 0.4 of a day (09:36) added so that
        // "today" isn't a whole number.
        desktop.NowValue = Day(2026, 12, 21) + 0.4;
        picker = std::make_unique<TDateForm>(state.Regional);
        dialog = std::make_unique<TEventProperty>(state, desktop, desktop, *picker);
        ui = std::make_unique<EventControls>(*dialog);
        // The links write into this Fixture through a captured this, so it must stay where it was
        // built; copying or moving it would leave them pointing at the old object.
        dialog->Links.SaveProjects = [this](bool force) { saves.push_back(force); };
        dialog->Links.DrawEverything = [this] { drawn.push_back("all"); };
        dialog->Links.DrawBox = [this](double s, double e) {
            drawn.push_back("box " + state.Dates->Format(s) + " " + state.Dates->Format(e));
        };
    }

    Process& Row() { return state.ThePlan->Projects[1].Processes[1]; }

    // Opens as the plan view does, runs the script on the shown dialog, and reports the result.
    int Open(const std::function<void()>& script) {
        // Replaces the modal loop. The script is copied into the lambda because RunModal stays set
        // after this call returns, when the caller's reference may be gone. The result is cleared
        // first so that a reused dialog can't report its previous run. A dialog the script left
        // open gives -1, told apart from Cancel's 0 and OK's 1; it is then hidden, so visibility
        // has to be read inside the script.
        dialog->RunModal = [this, script] {
            dialog->setResult(0);
            dialog->show();
            script();
            const int result = dialog->isVisible() ? -1 : dialog->result();
            dialog->hide();
            return result;
        };
        // Open runs RunModal, and with it the script, before it returns, so scripts may capture
        // the test's locals by reference.
        return dialog->Open();
    }
};

}  // namespace

// Qt Test runs the private slots as separate tests. Those that need the dialog build their own
// Fixture, so no plan, message or recorded save passes from one test to another.
class EventPropertyTest : public QObject {
    Q_OBJECT
private slots:
    void createsThroughOkAndSaves() {
        Fixture f({{Day(2026, 12, 10), Day(2026, 12, 12)}});
        QVERIFY(f.dialog->PrepareCreate(1, 1, Day(2026, 12, 14), Day(2026, 12, 15)));
        // A QCOMPARE or QVERIFY that fails in a script returns from the lambda alone. The failure
        // is recorded, but the test goes on after Open, often with follow-on failures because OK
        // was never clicked.
        const int result = f.Open([&] {
            QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Create new event"));
            QCOMPARE(f.ui->MaskDate1->Text(), QStringLiteral("12/14/26"));
            QCOMPARE(f.ui->FullDate2->text(), QStringLiteral("12/15/26"));
            // The indexes run from 0 to 50, and -1 means nothing is chosen yet. The script picks
            // 50, the upper end.
            QCOMPARE(f.ui->ComboBox1->count(), 51);
            QCOMPARE(f.ui->ComboBox1->currentIndex(), -1);
            QVERIFY(!f.ui->DeleteEvent->isEnabled());
            QVERIFY(!f.ui->ShortMoveEvent->isEnabled());
            QVERIFY(f.ui->okbutton->isDefault());
            f.ui->ComboBox1->setCurrentIndex(50);
            f.ui->Description->setText(QStringLiteral("Review"));
            QTest::mouseClick(f.ui->okbutton, Qt::LeftButton);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // The row already held 10 to 12 December, so the event of 14 to 15 December lands behind
        // it at index 1.
        QCOMPARE(f.Row().NrEvents, 2);
        const Event& made = f.Row().Events[1];
        QCOMPARE(made.StartDate, Day(2026, 12, 14));
        QCOMPARE(made.EndDate, Day(2026, 12, 15));
        QCOMPARE(made.Catagory, std::int8_t(50));
        QCOMPARE(QString::fromStdString(made.Description), QStringLiteral("Review"));
        QCOMPARE(f.saves, std::vector<bool>{false});
        QCOMPARE(f.drawn, std::vector<std::string>{"all"});
        QVERIFY(f.desktop.Messages.empty());
    }

    // Each case breaks one thing and leaves the rest valid, so the message shows which check
    // refused. With an event on 10 to 12 December, a start on the 11th falls inside it, while 8 to
    // 10 December starts before it and runs onto its first day, which is refused when events may
    // not move. A blank end keeps the mask's separators, hence the spaces and slashes in its
    // message.
    void staysOpenAndChangesNothingWhenRefused() {
        struct Case {
            const char* name;
            const char* start;
            const char* end;
            int catagory;
            bool doNotMove;
            QString message;
        } cases[] = {
            {"no category", "12/14/26", "12/15/26", -1, false,
             QStringLiteral("Must choose a catagory to create a new event")},
            {"start inside", "12/11/26", "12/14/26", 1, false,
             QStringLiteral("New event Start date is in the middle of existing event")},
            {"collision kept", "12/08/26", "12/10/26", 1, true, QStringLiteral("Collision with other event!")},
            {"start not a date", "13/45/26", "12/15/26", 1, false,
             QStringLiteral("'13/45/26' is not a valid date")},
            {"end left blank", "12/14/26", "", 1, false, QStringLiteral("'  /  /  ' is not a valid date")},
        };
        for (const Case& c : cases) {
            Fixture f({{Day(2026, 12, 10), Day(2026, 12, 12)}});
            // A copy, not a reference: Row() refers to the live plan, and comparing that with
            // itself would prove nothing.
            const Process before = f.Row();
            // These dates only get the dialog open; the script overwrites both fields with the
            // text of the case.
            QVERIFY(f.dialog->PrepareCreate(1, 1, Day(2026, 12, 1), Day(2026, 12, 2)));
            bool stayedOpen = false;
            f.Open([&] {
                f.ui->MaskDate1->SetText(QString::fromLatin1(c.start));
                f.ui->MaskDate2->SetText(QString::fromLatin1(c.end));
                f.ui->ComboBox1->setCurrentIndex(c.catagory);
                (c.doNotMove ? f.ui->Donotmove : f.ui->MoveEvents)->setChecked(true);
                QTest::mouseClick(f.ui->okbutton, Qt::LeftButton);
                // Read here because Open hides the dialog as soon as the script ends.
                stayedOpen = f.dialog->isVisible();
            });
            QVERIFY2(stayedOpen, c.name);
            QCOMPARE(f.desktop.Messages.size(), size_t(1));
            QCOMPARE(QString::fromStdString(f.desktop.Messages[0].Text), c.message);
            QCOMPARE(f.Row().NrEvents, before.NrEvents);
            // The whole event array is compared, so an event shifted before the refusal would show
            // even though the count is unchanged.
            QVERIFY2(f.Row().Events == before.Events, c.name);
            QVERIFY2(f.saves.empty(), c.name);
        }
    }

    // The 1 of "12/27/26" erased leaves "_2/27/26": a half-typed date, not February.
    void aDigitErasedFromADateIsRefusedOnItsField() {
        Fixture f({{Day(2026, 12, 10), Day(2026, 12, 12)}});
        const Process before = f.Row();
        QVERIFY(f.dialog->PrepareCreate(1, 1, Day(2026, 12, 27), Day(2026, 12, 28)));
        bool stayedOpen = false;
        QWidget* focus = nullptr;
        f.Open([&] {
            f.ui->ComboBox1->setCurrentIndex(1);
            f.ui->MaskDate1->setFocus();
            // Delete removes the character after the cursor, so position 0 hits the leading 1.
            f.ui->MaskDate1->setCursorPosition(0);
            QTest::keyClick(f.ui->MaskDate1, Qt::Key_Delete);
            // text() shows the erased place as an underscore, while the message further down shows
            // it as a space: "_2/27/26" against ' 2/27/26'.
            QCOMPARE(f.ui->MaskDate1->text(), QStringLiteral("_2/27/26"));
            // The label beside the field goes blank for text that is no full date, so the user
            // sees the problem before clicking OK.
            QVERIFY(f.ui->FullDate1->text().isEmpty());
            QTest::mouseClick(f.ui->okbutton, Qt::LeftButton);
            stayedOpen = f.dialog->isVisible();
            // Asked of the dialog, not of QApplication, so the check doesn't depend on the test
            // window being the active one.
            focus = f.dialog->focusWidget();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(focus, static_cast<QWidget*>(f.ui->MaskDate1));
        QCOMPARE(f.desktop.Messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(f.desktop.Messages[0].Text), QStringLiteral("' 2/27/26' is not a valid date"));
        QVERIFY(f.Row().Events == before.Events);
        QVERIFY(f.saves.empty());
    }

    // The first event is cut from 5 to 3 December, two days shorter. With ShortMoveEvent chosen
    // the second follows by the same two days, from 7 to 9 back to 5 to 7 December. Donotmove is
    // chosen as well and doesn't stop that shift.
    void modifiesWithTheShorteningShiftAndKeepsTheOptions() {
        Fixture f({{Day(2026, 12, 1), Day(2026, 12, 5)}, {Day(2026, 12, 7), Day(2026, 12, 9)}});
        QVERIFY(f.dialog->PrepareModify(1, 1, 0));
        f.Open([&] {
            QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Modify event"));
            QCOMPARE(f.ui->MaskDate2->Text(), QStringLiteral("12/05/26"));
            QCOMPARE(f.ui->Description->text(), QStringLiteral("event 0"));
            QCOMPARE(f.ui->ComboBox1->currentIndex(), 2);
            QVERIFY(f.ui->DeleteEvent->isEnabled());
            QVERIFY(f.ui->ShortMoveEvent->isEnabled());
            f.ui->ShortMoveEvent->setChecked(true);
            // Both buttons have to stay checked, as the second opening verifies. In one exclusive
            // group this line would uncheck ShortMoveEvent.
            f.ui->Donotmove->setChecked(true);
            f.ui->MaskDate2->SetText(QStringLiteral("12/03/26"));
            QTest::mouseClick(f.ui->okbutton, Qt::LeftButton);
        });
        QCOMPARE(f.Row().Events[0].EndDate, Day(2026, 12, 3));
        QCOMPARE(f.Row().Events[0].Catagory, std::int8_t(2));
        QCOMPARE(f.Row().Events[1].StartDate, Day(2026, 12, 5));
        QCOMPARE(f.Row().Events[1].EndDate, Day(2026, 12, 7));
        QCOMPARE(f.saves, std::vector<bool>{false});

        // Reused for the next click: the choices are still there, the rest is refilled.
        QVERIFY(f.dialog->PrepareCreate(1, 1, Day(2026, 12, 20), Day(2026, 12, 21)));
        f.Open([&] {
            QVERIFY(f.ui->ShortMoveEvent->isChecked());
            QVERIFY(f.ui->Donotmove->isChecked());
            // Creating disables the shortening choice but keeps it checked, so it is there again
            // for the next modification.
            QVERIFY(!f.ui->ShortMoveEvent->isEnabled());
            QCOMPARE(f.ui->Description->text(), QString());
            QCOMPARE(f.ui->ComboBox1->currentIndex(), -1);
            QTest::mouseClick(f.ui->CancelButton, Qt::LeftButton);
        });
        QCOMPARE(f.Row().NrEvents, 2);
        QCOMPARE(f.drawn.size(), size_t(2));  // redrawn after Cancel too
    }

    // Opens an event and clicks OK untouched, so the dates make the trip from number to text and
    // back. Both dates also exist with day and month swapped, 5 December turning into 12 May, so a
    // mixed-up order would show as a changed date and not merely as a refusal.
    void okKeepsTheDatesUnderEveryShortDateForm() {
        RegionalSettings fourDigits;
        fourDigits.ShortDateFormat = "dd/mm/yyyy";
        RegionalSettings yearFirst;
        yearFirst.ShortDateFormat = "yyyy/mm/dd";
        // The separator differs from the slash in the pattern, so code that takes the slash
        // literally would be caught here.
        yearFirst.DateSeparator = "-";
        for (const RegionalSettings& regional : {fourDigits, yearFirst}) {
            Fixture f({{Day(2026, 12, 1), Day(2026, 12, 5)}}, regional);
            QVERIFY(f.dialog->PrepareModify(1, 1, 0));
            f.Open([&] { QTest::mouseClick(f.ui->okbutton, Qt::LeftButton); });
            QVERIFY(f.desktop.Messages.empty());
            QCOMPARE(f.Row().Events[0].StartDate, Day(2026, 12, 1));
            QCOMPARE(f.Row().Events[0].EndDate, Day(2026, 12, 5));
        }
    }

    void deleteClosesTheGap() {
        // Plain day numbers are enough here, since the test never looks at a date as text.
        Fixture f({{10, 11}, {20, 21}, {30, 31}});
        QVERIFY(f.dialog->PrepareModify(1, 1, 0));
        const int result = f.Open([&] { QTest::mouseClick(f.ui->DeleteEvent, Qt::LeftButton); });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(f.Row().NrEvents, 2);
        // Deleting event 0 moves the others down one place, 20 to index 0 and 30 to index 1. The
        // description is checked too, so that an event is seen to move whole.
        QCOMPARE(f.Row().Events[0].StartDate, 20.0);
        QCOMPARE(f.Row().Events[1].StartDate, 30.0);
        QCOMPARE(QString::fromStdString(f.Row().Events[0].Description), QStringLiteral("event 1"));
        QCOMPARE(f.saves, std::vector<bool>{false});
    }

    // Ten events are the limit of a row. The tenth is still created and saved, with a notice, and
    // the eleventh is turned down by PrepareCreate before any dialog opens.
    void tenthEventIsCreatedWithTheNoticeAndThenNoMore() {
        std::vector<std::pair<double, double>> nine;
        // The events start at 100, 110 and so on up to 180 and last a day, so the new one at 500
        // touches none of them and the only message can be the notice.
        for (int i = 0; i < 9; ++i) nine.emplace_back(100 + 10 * i, 101 + 10 * i);
        Fixture f(nine);
        QVERIFY(f.dialog->PrepareCreate(1, 1, 500, 501));
        f.Open([&] {
            // Index 0 counts as a choice; only -1 is refused as no category.
            f.ui->ComboBox1->setCurrentIndex(0);
            QTest::mouseClick(f.ui->okbutton, Qt::LeftButton);
        });
        QCOMPARE(f.Row().NrEvents, 10);
        QCOMPARE(f.desktop.Messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(f.desktop.Messages[0].Text),
                 QStringLiteral("Maximum number of events reached. This was the last one possible."));
        QCOMPARE(f.saves.size(), size_t(1));
        QVERIFY(!f.dialog->PrepareCreate(1, 1, 600, 601));
        QVERIFY(!f.dialog->PrepareCreate(1, 2, 600, 601));  // no such process
    }

    void calendarButtonFillsABlankFieldWithToday() {
        Fixture f({});
        QVERIFY(f.dialog->PrepareCreate(1, 1, Day(2026, 12, 1), Day(2026, 12, 30)));
        QPoint expected;
        QDate shownOn;
        // Stands in for the picker's modal loop and runs while the click on CalendarButton1 is
        // still being handled. The picker has its date and place by then, so both can be read
        // here.
        f.picker->RunModal = [&] {
            shownOn = f.picker->SelectedDate();
            expected = EventDialogPickerPlace(*f.dialog, *f.ui->CalendarButton1, *f.ui->DatesGroup,
                                              *f.ui->Page1, f.picker->height());
            // QCOMPARE contains a bare return, which won't compile in a lambda that returns int,
            // so it gets a void lambda of its own.
            [&] { QCOMPARE(f.picker->pos(), expected); }();
            QScrollBar* scroll = test::Child<QScrollBar>(*f.picker, "Scroll");
            // One step down on the scroll bar is one month back: 21 December becomes 21 November.
            scroll->setValue(scroll->value() - 1);
            return int(QDialog::Accepted);
        };
        f.Open([&] {
            f.ui->MaskDate1->SetText(QString());
            QCOMPARE(f.ui->FullDate1->text(), QString());
            QTest::mouseClick(f.ui->CalendarButton1, Qt::LeftButton);
            QVERIFY(f.dialog->isVisible());
        });
        // The start field was blank, so the picker opened on the fake clock's date and not on the
        // 1 December given to PrepareCreate.
        QCOMPARE(shownOn, QDate(2026, 12, 21));
        QCOMPARE(f.ui->MaskDate1->Text(), QStringLiteral("11/21/26"));
        QCOMPARE(f.ui->FullDate1->text(), QStringLiteral("11/21/26"));
        // The pick itself draws the plan and then the box with the new start; the last "all" comes
        // when Open finishes, as the second opening shows, where it is the only entry.
        QCOMPARE(f.drawn, (std::vector<std::string>{"all", "box 11/21/26 12/30/26", "all"}));

        // Cancel in the picker draws nothing and leaves the field.
        f.drawn.clear();
        f.picker->RunModal = [] { return int(QDialog::Rejected); };
        f.Open([&] { QTest::mouseClick(f.ui->CalendarButton2, Qt::LeftButton); });
        QCOMPARE(f.ui->MaskDate2->Text(), QStringLiteral("12/30/26"));
        QCOMPARE(f.drawn, std::vector<std::string>{"all"});
    }

    // The end date is the field most likely to be edited next, so it has to be ready for typing,
    // and Enter has to reach the default button from inside it.
    void endDateHasTheFocusAndEnterIsOk() {
        Fixture f({});
        QVERIFY(f.dialog->PrepareCreate(1, 1, Day(2026, 12, 1), Day(2026, 12, 2)));
        const int result = f.Open([&] {
            // QApplication::focusWidget() is null while no window of the program is active, so the
            // focus can't be checked before this wait.
            QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.ui->MaskDate2));
            f.ui->ComboBox1->setCurrentIndex(1);
            // Typed over the selected end date, then Enter.
            f.ui->MaskDate2->selectAll();
            // Digits alone: the mask skips its separators, so "120926" becomes 12/09/26.
            QTest::keyClicks(f.ui->MaskDate2, QStringLiteral("120926"));
            QCOMPARE(f.ui->FullDate2->text(), QStringLiteral("12/09/26"));
            QTest::keyClick(f.ui->MaskDate2, Qt::Key_Return);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(f.Row().NrEvents, 1);
        QCOMPARE(f.Row().Events[0].EndDate, Day(2026, 12, 9));
    }

    void aLongCategoryNameDoesNotWidenTheDialog() {
        Fixture f({});
        QVERIFY(f.dialog->PrepareCreate(1, 1, 10, 11));
        int usual = 0;
        // Measured with ordinary names first, as the yardstick for both the dialog and its list.
        f.Open([&] { usual = f.dialog->width(); });
        f.state.Catagories[7].Name = std::string(200, 'W');
        QVERIFY(f.dialog->PrepareCreate(1, 1, 10, 11));
        f.Open([&] {
            QCOMPARE(f.dialog->width(), usual);
            f.ui->ComboBox1->setCurrentIndex(7);
            f.ui->ComboBox1->showPopup();
            // The view sits inside a popup container, and it is the container's width that the
            // user sees.
            QWidget* list = f.ui->ComboBox1->view()->window();
            // No wider than the dialog it drops from (the whole name took 682 pixels).
            QVERIFY2(list->width() <= usual, qPrintable(QString::number(list->width())));
            // Shortened, not cut: the item ends in an ellipsis and starts with the name.
            const QString item = f.ui->ComboBox1->itemText(7);
            QVERIFY(item.startsWith(QStringLiteral("WWW")));
            QVERIFY(item.endsWith(QChar(0x2026)));
            f.ui->ComboBox1->hidePopup();
        });
        // The table keeps the whole name.
        QCOMPARE(f.state.Catagories[7].Name.size(), size_t(200));
    }

    // The 51 categories don't fit in a list of fifteen, so it has to scroll. The height is checked
    // between 14 and 16 rows, which leaves room for frames and rounding in different styles.
    void dropDownShowsFifteenAtATime() {
        Fixture f({});
        QVERIFY(f.dialog->PrepareCreate(1, 1, 10, 11));
        f.Open([&] {
            f.ui->ComboBox1->showPopup();
            QAbstractItemView* view = f.ui->ComboBox1->view();
            const int row = view->sizeHintForRow(0);
            QVERIFY(row >= 13);
            QVERIFY2(view->height() <= 16 * row, qPrintable(QString::number(view->height())));
            QVERIFY(view->height() >= 14 * row);
            f.ui->ComboBox1->hidePopup();
        });
    }

    // Draws one item 200 by 13 pixels, plain and selected. The swatch runs from (180, 1) to (198,
    // 11) with a black frame one pixel wide, leaving the colour from (181, 2) to (197, 10). The
    // points checked lie on either side of those edges, so a shift of one pixel fails.
    void categoryItemDrawing() {
        CatagoryEntry entry{"Holiday", ColorOfRgb(200, 30, 40)};
        QPalette palette;
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
        for (bool selected : {false, true}) {
            QImage image(200, 13, QImage::Format_RGB32);
            // Green is none of the expected colours, so a pixel the drawing missed can't pass as
            // background.
            image.fill(Qt::green);
            QPainter painter(&image);
            DrawCategoryItem(painter, image.rect(), entry, selected, palette);
            painter.end();
            const QRgb background = selected ? qRgb(0, 0, 128) : qRgb(255, 255, 255);
            QCOMPARE(image.pixel(180, 1), qRgb(0, 0, 0));     // swatch frame, top left
            QCOMPARE(image.pixel(198, 11), qRgb(0, 0, 0));    // bottom right
            QCOMPARE(image.pixel(181, 2), qRgb(200, 30, 40));  // inside
            QCOMPARE(image.pixel(197, 10), qRgb(200, 30, 40));
            // Just left of the swatch the background follows the selection; the outermost pixels
            // checked below stay white in both states.
            QCOMPARE(image.pixel(179, 6), background);
            QCOMPARE(image.pixel(199, 6), qRgb(255, 255, 255));  // the frame in the window colour
            QCOMPARE(image.pixel(150, 12), qRgb(255, 255, 255));
        }
    }
};

// The .moc file has to be included after this because the class with Q_OBJECT is declared in a
// .cpp file; without it the test would not link.
VELDRIN_GUI_TEST_MAIN(EventPropertyTest)
#include "EventPropertyTest.moc"
