/*
 * Exercises the appointments page and its editor together: adding, changing, skipping and deleting
 * appointments, the list with its pictures, the files on disk and the reminders. Rig builds one
 * page with a fixed clock, a recording desktop and its own directory. A typical test fills the
 * table, refreshes the list, scripts the editor with Answer, calls a click handler of the page,
 * and reads back the table, list, file and messages. Where the editor's own handling of OK
 * matters, the real form runs and a timer types into it.
 */
#include <QAction>
#include <QCalendarWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "appointments/AppointmentsPage.h"
#include "appointments/AppointmentUnit.h"
#include "appointments/Appointments.h"
#include "appointments/ReminderSound.h"
#include "appointments/TrayFlasher.h"
#include "dialogs/ChooseDate.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "platform/MaskEdit.h"
#include "platform/TrayIcon.h"
#include "support/FakeDesktop.h"
#include "support/FindChild.h"
#include "support/GuiTestSupport.h"
#include "support/RequiredTexts.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

// The editor's controls, found by the names it gives them.
struct EditorControls {
    QTabWidget* Pages;
    TMaskEdit* MaskDate1;
    // The date of MaskDate1 written out in the long format. It is empty while that date does not
    // read.
    QLabel* FullDate1;
    TMaskEdit* MaskTime;
    // The warn time, how long before the appointment the reminder comes, as hours and minutes:
    // 00:10 is ten minutes.
    TMaskEdit* MaskEdit1;
    // The description. An add leaves the text of the previous opening in it.
    QLineEdit* Edit1;
    // OK, the default button of the form.
    QPushButton* Button1;
    // Cancel.
    QPushButton* Button2;
};

// Looks the controls up by object name on each call, so a test can use it on a form at any moment.
// The pointers belong to the form.
EditorControls Editor(TAppointmentForm& form) {
    return {test::Child<QTabWidget>(form, "Pages"),
            test::Child<TMaskEdit>(form, "MaskDate1"),
            test::Child<QLabel>(form, "FullDate1"),
            test::Child<TMaskEdit>(form, "MaskTime"),
            test::Child<TMaskEdit>(form, "MaskEdit1"),
            test::Child<QLineEdit>(form, "Edit1"),
            test::Child<QPushButton>(form, "Button1"),
            test::Child<QPushButton>(form, "Button2")};
}

// A moment is a day number with the time of day as its fraction, so noon adds 0.5. The optionals
// are dereferenced unchecked, so the arguments have to be a real date and time.
double At(int y, int m, int d, int h = 0, int n = 0) { return *EncodeDate(y, m, d) + *EncodeTime(h, n, 0); }

// Reports a notification area as available and ignores what is put there, so the tray icon works
// without touching the desktop the tests run on.
class SilentShell : public TrayShell {
public:
    bool Available() const override { return true; }
    void Add(const QIcon&, const QString&) override {}
    void Modify(const QIcon&, const QString&) override {}
    void Delete() override {}
};

// One page with everything it talks to, on a fixed clock and a temporary program directory.
struct Rig {
    test::TempDir Dir;
    test::FakeDesktop Desk;
    AppState State;
    std::unique_ptr<QWidget> Window;
    std::unique_ptr<TTrayIcon> Tray;
    // Not owned here: the page is a child of Window and goes with it.
    AppointmentsPage* Page = nullptr;
    std::vector<QString> Sounds;

    // The default clock, 14:37 on Monday 21 December 2026, makes 15:00 the next full hour, which
    // is what an add proposes. Tests with another clock or other regional settings pass their own.
    explicit Rig(double now = At(2026, 12, 21, 14, 37), RegionalSettings regional = RegionalSettings::EnUs()) {
        Desk.NowValue = now;
        State.Regional = regional;
        // The pattern has to be adjusted before DateText is built from the same settings on the
        // next line.
        State.Regional.ShortDateFormat = AdjustDatePattern(State.Regional.ShortDateFormat);
        State.Dates = std::make_unique<DateText>(State.Regional, 2026);
        State.AppDir = Dir.Path();
        Window = std::make_unique<QWidget>();
        Tray = std::make_unique<TTrayIcon>(nullptr, std::make_unique<SilentShell>());
        Page = new AppointmentsPage(State, Desk, Desk, *Tray, Window.get(), Window.get());
        // The editor exists from here on, so Form() must not be used before this call.
        Page->CreateDialogs();
        // Records the file name in place of playing it, so a test can tell which sound was asked
        // for and how often.
        Page->PlaySoundFile = [this](const QString& file) { Sounds.push_back(file); };
    }
    // Members are destroyed in reverse order, which would take Tray away before Window and the
    // page in it. Deleting the window first lets the page go while the tray icon, the state and
    // the desktop it was given still exist.
    ~Rig() { Window.reset(); }

    TAppointmentForm& Form() { return Page->AppointmentForm(); }
    QTreeWidget& List() { return *Page->AppointMentList; }
    std::string File() const { return test::ReadFile(AppointmentFilePath(State.AppDir)); }
    // Tells whether a save took place at all, which is how the tests show that an unedited or
    // refused entry leaves the disk alone.
    bool FileExists() const { return QFileInfo::exists(QString::fromStdString(AppointmentFilePath(State.AppDir))); }

    // Goes straight into the table: no file is written and the list does not change. A test that
    // looks at rows or selects one calls UpdateAppointments first.
    void Add(double when, const std::string& description, double warn = *EncodeTime(0, 10, 0)) {
        TAppointment a;
        a.AppointmentTime = when;
        a.Description = description;
        a.WarnBefore = warn;
        AddAppointment(State.Appointments, a);
    }
    // The editor answers with what the script does to it.
    void Answer(std::function<int(TAppointmentForm&)> script) {
        // The script is copied into the function because it runs later, when a click handler opens
        // the editor, by then filled in. What it returns counts as the dialog's result. The form's
        // own OK handling does not run this way, so tests of it call exec instead.
        Form().RunModal = [this, script] { return script(Form()); };
    }
    // Making an item current also selects its row, which is what Modify and Delete go by.
    void Select(int row) { List().setCurrentItem(List().topLevelItem(row)); }
    // Reads the rows from top to bottom as shown, so the result also proves the sort order.
    QStringList Column(int column) {
        QStringList out;
        for (int k = 0; k < List().topLevelItemCount(); ++k) out << List().topLevelItem(k)->text(column);
        return out;
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> out;
        for (const auto& m : Desk.Messages) out.push_back(m.Text);
        return out;
    }
};

}  // namespace

class AppointmentsPageTest : public QObject {
    Q_OBJECT
private slots:
    void pageHasItsControls() {
        Rig rig;
        QTreeWidgetItem* header = rig.List().headerItem();
        VELDRIN_REQUIRE_TEXTS(
            {"Add button", rig.Page->AddAppointment->text(), QStringLiteral("Add")},
            {"Modify button", rig.Page->ModifyAppointment->text(), QStringLiteral("Modify")},
            {"Delete button", rig.Page->DeleteAppointment->text(), QStringLiteral("Delete")},
            {"message option", rig.Page->DisplayMessageBox->text(), QStringLiteral("Display message")},
            {"sound option", rig.Page->PlaySoundCheckBox->text(), QStringLiteral("Play sound")},
            {"sound file tip", rig.Page->SoundToPlayEdit->toolTip(), QStringLiteral("Double click to browse for file")},
            {"column 0", header->text(0), QStringLiteral("Date")},
            {"column 1", header->text(1), QStringLiteral("Time")},
            {"column 2", header->text(2), QStringLiteral("Description")});
        QCOMPARE(rig.Page->Addnewappointment1->shortcut(), QKeySequence(Qt::Key_Insert));
        // Modify has no shortcut of its own. The list opens the editor on Return, as
        // listOpensTheEditorByKeyAndMouse checks.
        QVERIFY(rig.Page->Modifyappointment1->shortcut().isEmpty());
        QCOMPARE(rig.Page->Deleteappointment1->shortcut(), QKeySequence(Qt::Key_Delete));
        // The widths before any settings are applied.
        QCOMPARE(rig.Page->ColumnWidths(), (std::array<int, 3>{140, 80, 125}));
        rig.Page->SetColumnWidths({200, 90, 300});
        QCOMPARE(rig.Page->ColumnWidths(), (std::array<int, 3>{200, 90, 300}));
    }

    void editorHasItsTexts() {
        Rig rig;
        TAppointmentForm& form = rig.Form();
        VELDRIN_REQUIRE_TEXTS(
            {"page", Editor(form).Pages->tabText(0), QStringLiteral("Properties")},
            {"date tip", Editor(form).MaskDate1->toolTip(),
             QStringLiteral("Double click to bring up a calendar")},
            {"OK button", Editor(form).Button1->text(), QStringLiteral("OK")},
            {"Cancel button", Editor(form).Button2->text(), QStringLiteral("&Cancel")});
        QVERIFY(Editor(form).Button1->isDefault());
    }

    void editorKeysAndFocus() {
        Rig rig;
        TAppointmentForm& form = rig.Form();
        // The same form is shown twice, so the second pass also checks that the focus is back on
        // the date field.
        for (auto [key, result] : {std::pair{Qt::Key_Escape, int(QDialog::Rejected)},
                                   std::pair{Qt::Key_Return, int(QDialog::Accepted)}}) {
            // A value that is neither Accepted nor Rejected, so a result left over from the pass
            // before cannot satisfy the check.
            form.setResult(-1);
            form.show();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Editor(form).MaskDate1));
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), result);
        }
    }

    void timeMaskFollowsTheMorningDesignator() {
        Rig us;
        // Eight places hold a time such as 10:00 AM. Without a morning designator five are enough,
        // as in 15:00.
        QCOMPARE(Editor(us.Form()).MaskTime->Mask().Size(), size_t{8});
        RegionalSettings german = RegionalSettings::EnUs();
        german.TimeAMString = "";
        german.ShortTimeFormat = "hh:nn";
        Rig de(At(2026, 12, 21, 14, 37), german);
        QCOMPARE(Editor(de.Form()).MaskTime->Mask().Size(), size_t{5});
        // The warn time is a length of time and needs no designator, so five places serve here
        // too.
        QCOMPARE(Editor(de.Form()).MaskEdit1->Mask().Size(), size_t{5});
    }

    // At 14:37 the editor must propose 15:00 on the same day. The user changes that to 10:00,
    // before the appointment already there, so the new one has to move to the top of the list
    // while the file keeps the order of entry.
    void addProposesTheNextHourAndSortsTheNewOneIn() {
        Rig rig;
        rig.Add(At(2026, 12, 21, 16, 0), "Later");
        rig.Page->UpdateAppointments();
        Editor(rig.Form()).Edit1->setText(QStringLiteral("kept from last time"));
        QString date, time, warn, caption, fullDate, description;
        // The proposals are read before the fields are overwritten, as they are gone once the
        // script has typed its own values.
        rig.Answer([&](TAppointmentForm& f) {
            date = Editor(f).MaskDate1->Text();
            time = Editor(f).MaskTime->Text();
            warn = Editor(f).MaskEdit1->Text();
            caption = f.windowTitle();
            fullDate = Editor(f).FullDate1->text();
            description = Editor(f).Edit1->text();
            Editor(f).MaskTime->SetText(QStringLiteral("10:00 AM"));
            Editor(f).Edit1->setText(QStringLiteral("Dentist"));
            return int(QDialog::Accepted);
        });
        rig.Page->AddAppointmentClick();
        QCOMPARE(date, QStringLiteral("12/21/26"));
        // The hour has two places in the mask, so a single digit is led by a space. The list shows
        // the same kind of time without it.
        QCOMPARE(time, QStringLiteral(" 3:00 PM"));
        QCOMPARE(warn, QStringLiteral("00:10"));
        QCOMPARE(caption, QStringLiteral("Add new appointment"));
        QCOMPARE(fullDate, QStringLiteral("Monday, December 21, 2026"));
        QCOMPARE(description, QStringLiteral("kept from last time"));

        QCOMPARE(rig.Column(2), (QStringList{"Dentist", "Later"}));
        QCOMPARE(rig.Column(1), (QStringList{"10:00 AM", "4:00 PM"}));
        QCOMPARE(rig.Column(0), (QStringList{"Monday, December 21, 2026", "Monday, December 21, 2026"}));
        // Saved before the sort: the new one is written last.
        QCOMPARE(rig.File(), std::string("[Appointments]\r\n2\r\n"
                                         "Later\r\n12/21/26 4:00:00 PM\r\n12:10:00 AM\r\n"
                                         "Dentist\r\n12/21/26 10:00:00 AM\r\n12:10:00 AM\r\n"));
        QVERIFY(rig.Desk.Messages.empty());
    }

    void aLongYearFitsTheDateField() {
        RegionalSettings german = RegionalSettings::EnUs();
        // A year of four digits makes the date ten characters long, where the US form 12/21/26 has
        // eight. The field must take it whole, or the date could not be read back on OK.
        german.ShortDateFormat = "dd.mm.yyyy";
        german.DateSeparator = ".";
        german.LongDateFormat = "dddd, d. mmmm yyyy";
        german.ShortTimeFormat = "hh:nn";
        german.LongTimeFormat = "hh:nn:ss";
        german.TimeAMString = "";
        german.TimePMString = "";
        Rig rig(At(2026, 12, 21, 14, 37), german);
        QString date, time;
        rig.Answer([&](TAppointmentForm& f) {
            date = Editor(f).MaskDate1->Text();
            time = Editor(f).MaskTime->Text();
            return int(QDialog::Accepted);
        });
        rig.Page->AddAppointmentClick();
        QCOMPARE(date, QStringLiteral("21.12.2026"));
        QCOMPARE(time, QStringLiteral("15:00"));
        QCOMPARE(rig.State.Appointments.Appointments[0].AppointmentTime, At(2026, 12, 21, 15, 0));
        // The description was never filled in, so its line is there but empty: an entry keeps its
        // three lines. In the 24-hour format the ten minutes read 00:10:00.
        QCOMPARE(rig.File(), std::string("[Appointments]\r\n1\r\n\r\n21.12.2026 15:00:00\r\n00:10:00\r\n"));
    }

    void addLateInTheEveningProposesMidnight() {
        // The next full hour after 23:30 is midnight of the following day, so the date has to move
        // along with the time, here into the next month and year.
        Rig rig(At(2026, 12, 31, 23, 30));
        QString date, time;
        rig.Answer([&](TAppointmentForm& f) {
            date = Editor(f).MaskDate1->Text();
            time = Editor(f).MaskTime->Text();
            return int(QDialog::Accepted);
        });
        rig.Page->AddAppointmentClick();
        QCOMPARE(date, QStringLiteral("01/01/27"));
        QCOMPARE(time, QStringLiteral("12:00 AM"));
        QCOMPARE(rig.State.Appointments.AppointmentCount, 1);
        // Midnight has no fraction: the stored value is the bare day number of 1 January 2027.
        QCOMPARE(rig.State.Appointments.Appointments[0].AppointmentTime, At(2027, 1, 1));
    }

    void cancelledAddStillRewritesTheFile() {
        Rig rig;
        // Written with bare line feeds, while the page writes carriage return and line feed. The
        // changed line ends are what show that the file was written again although the
        // appointments are the same.
        test::WriteFile(AppointmentFilePath(rig.State.AppDir),
                        "[Appointments]\n1\nDentist\n12/21/26 10:00:00 AM\n12:10:00 AM\n");
        rig.Page->LoadAppointments();
        rig.Answer([](TAppointmentForm&) { return int(QDialog::Rejected); });
        rig.Page->AddAppointmentClick();
        QCOMPARE(rig.File(), std::string("[Appointments]\r\n1\r\nDentist\r\n12/21/26 10:00:00 AM\r\n12:10:00 AM\r\n"));
        QCOMPARE(rig.List().topLevelItemCount(), 1);
    }

    void unreadableFieldsStopTheAdd_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("warn");
        QTest::addColumn<QString>("message");
        // A row spoils one field and leaves the other two readable, so the message can come from
        // that field alone. It quotes the field as it stands.
        QTest::newRow("date") << "13/45/26" << "10:00 AM" << "00:10" << "'13/45/26' is not a valid date";
        // An emptied date still shows the separators of its mask, so the message quotes blanks and
        // slashes rather than an empty text.
        QTest::newRow("blank date") << "" << "10:00 AM" << "00:10" << "'  /  /  ' is not a valid date";
        QTest::newRow("time") << "12/21/26" << "10:75 AM" << "00:10" << "'10:75 AM' is not a valid time";
        QTest::newRow("warn time") << "12/21/26" << "10:00 AM" << "25:00" << "'25:00' is not a valid time";
    }
    // OK with a field that does not read must leave no trace: one message, no appointment in the
    // table and no file.
    void unreadableFieldsStopTheAdd() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, warn);
        QFETCH(QString, message);
        Rig rig;
        rig.Answer([&](TAppointmentForm& f) {
            Editor(f).MaskDate1->SetText(date);
            Editor(f).MaskTime->SetText(time);
            Editor(f).MaskEdit1->SetText(warn);
            return int(QDialog::Accepted);
        });
        rig.Page->AddAppointmentClick();
        QCOMPARE(rig.MessageTexts(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(rig.State.Appointments.AppointmentCount, 0);
        QVERIFY2(!rig.FileExists(), "nothing is saved after a conversion message");
    }

    void aFullTableTakesNoMore() {
        Rig rig;
        // The entries lie one day apart, which makes their order definite, and fill the table to
        // its limit.
        for (int k = 0; k < kMaxAppointments; ++k) rig.Add(At(2026, 1, 1) + k, "n");
        rig.Page->UpdateAppointments();
        rig.Answer([](TAppointmentForm&) { return int(QDialog::Accepted); });
        rig.Page->AddAppointmentClick();
        QCOMPARE(rig.MessageTexts(),
                 std::vector<std::string>{"Maximum number of appointments reached. Max = 100."});
        QCOMPARE(rig.List().topLevelItemCount(), 100);
        // A find that may match at position 0 alone, so this asks whether the file begins so. The
        // refused add has still saved the hundred entries there were.
        QVERIFY(rig.File().rfind("[Appointments]\r\n100\r\n", 0) == 0);
    }

    void modifySavesOnlyWhatTheUserEdited() {
        Rig rig;
        rig.Add(At(2026, 12, 21, 9, 0), "Dentist", *EncodeTime(0, 30, 0));
        rig.Add(At(2026, 12, 22, 9, 0), "Meeting");
        // Set by hand to see later that editing an appointment does not clear the mark.
        rig.State.Appointments.Appointments[1].Warned = true;
        rig.Page->UpdateAppointments();

        // Untouched fields: OK writes nothing.
        rig.Select(1);
        // First the editor is opened and closed with OK untouched. It must show the selected
        // appointment in its fields, and the missing file afterwards shows that nothing was saved.
        QString date, time, warn, description, caption;
        rig.Answer([&](TAppointmentForm& f) {
            date = Editor(f).MaskDate1->Text();
            time = Editor(f).MaskTime->Text();
            warn = Editor(f).MaskEdit1->Text();
            description = Editor(f).Edit1->text();
            caption = f.windowTitle();
            return int(QDialog::Accepted);
        });
        rig.Page->ModifyAppointmentClick();
        QCOMPARE(date, QStringLiteral("12/22/26"));
        QCOMPARE(time, QStringLiteral(" 9:00 AM"));
        QCOMPARE(warn, QStringLiteral("00:10"));
        QCOMPARE(description, QStringLiteral("Meeting"));
        QCOMPARE(caption, QStringLiteral("Modify appointment"));
        QVERIFY(!rig.FileExists());

        // A typed description: the slot is replaced, the warn time kept, Warned kept, the
        // list re-sorted.
        rig.Answer([&](TAppointmentForm& f) {
            Editor(f).Edit1->selectAll();
            // Typed as key events, because setText on a QLineEdit would leave its modified flag
            // off.
            QTest::keyClicks(Editor(f).Edit1, "Early meeting");
            // Moves the appointment from the 22nd to the 20th, before Dentist on the 21st, so it
            // changes from slot 1 to slot 0.
            Editor(f).MaskDate1->SetText(QStringLiteral("12/20/26"));
            return int(QDialog::Accepted);
        });
        rig.Page->ModifyAppointmentClick();
        QCOMPARE(rig.Column(2), (QStringList{"Early meeting", "Dentist"}));
        // Slot 0 after the sort is the edited appointment. Its time of day, 9:00, was not touched
        // and must survive the change of date.
        const TAppointment& changed = rig.State.Appointments.Appointments[0];
        QCOMPARE(changed.AppointmentTime, At(2026, 12, 20, 9, 0));
        // Ten minutes are a fraction of a day, about 0.00694, so the comparison allows for
        // rounding. The margin of 1e-9 of a day is less than a tenth of a millisecond.
        QVERIFY(qAbs(changed.WarnBefore - *EncodeTime(0, 10, 0)) < 1e-9);
        QVERIFY(changed.Warned);
        QVERIFY(rig.FileExists());

        // A warn time that does not read: the message, and the slot as it was.
        std::string saved = rig.File();
        // Row 1 is Dentist now that the edited appointment has moved to the top.
        rig.Select(1);
        rig.Answer([&](TAppointmentForm& f) {
            Editor(f).Edit1->selectAll();
            QTest::keyClicks(Editor(f).Edit1, "Changed");
            Editor(f).MaskEdit1->SetText(QStringLiteral("99:99"));
            return int(QDialog::Accepted);
        });
        rig.Page->ModifyAppointmentClick();
        QCOMPARE(rig.MessageTexts(), std::vector<std::string>{"'99:99' is not a valid time"});
        // The description had been typed before OK, yet the stored one is unchanged: a field that
        // does not read holds back the whole edit, not just its own value.
        QCOMPARE(rig.State.Appointments.Appointments[1].Description, std::string("Dentist"));
        QCOMPARE(rig.File(), saved);

        // Cancel after an edit saves nothing either.
        rig.Answer([&](TAppointmentForm& f) {
            QTest::keyClicks(Editor(f).Edit1, "x");
            return int(QDialog::Rejected);
        });
        rig.Page->ModifyAppointmentClick();
        QCOMPARE(rig.File(), saved);
    }

    // OK with a half-typed time keeps the real editor open on that field, everything else as
    // typed; the place filled in, OK stores it all.
    void aHalfTypedTimeKeepsTheEditorOpenOnIt_data() {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("message");
        // The warning is 00:30, and its place 4 is the last 0. Deleting it leaves '00:3 ', and the
        // 5 typed later makes 00:35.
        QTest::newRow("modify, warn minutes") << true << "MaskEdit1" << 4 << "'00:3 ' is not a valid time";
        // The proposal is ' 3:00 PM', with the hour's digit at place 1. The message shows the PM
        // still there, so the other places are left as they were.
        QTest::newRow("add, time of day") << false << "MaskTime" << 1 << "'  :00 PM' is not a valid time";
    }
    void aHalfTypedTimeKeepsTheEditorOpenOnIt() {
        QFETCH(bool, modify);
        QFETCH(QString, field);
        QFETCH(int, place);
        QFETCH(QString, message);
        Rig rig;
        rig.Add(At(2026, 12, 22, 9, 0), "Dentist", *EncodeTime(0, 30, 0));
        rig.Page->UpdateAppointments();
        rig.Select(0);
        TAppointmentForm& form = rig.Form();
        // The field under test, found by name, so one body serves both rows of the table.
        TMaskEdit* damaged = test::Child<TMaskEdit>(form, field.toLatin1().constData());
        bool stayed = false;
        QWidget* focus = nullptr;
        QString description;
        form.RunModal = [&] {
            // The timer is set before exec and fires inside its event loop, where these lines act
            // as the user. The last click on OK must close the form, or exec would not return.
            QTimer::singleShot(0, &form, [&] {
                Editor(form).Edit1->setFocus();
                Editor(form).Edit1->selectAll();
                QTest::keyClicks(Editor(form).Edit1, "Dentist moved");
                damaged->setFocus();
                damaged->setCursorPosition(place);
                // Delete blanks one place of the mask and leaves the rest standing, which is how a
                // time gets half typed.
                QTest::keyClick(damaged, Qt::Key_Delete);
                QTest::mouseClick(Editor(form).Button1, Qt::LeftButton);
                // What matters is noted here, between the two clicks on OK, and checked after exec
                // has returned. By then the second click has closed the form.
                stayed = form.isVisible();
                focus = form.focusWidget();
                description = Editor(form).Edit1->text();
                // The cursor is put back on the blanked place, so the digit fills that gap and no
                // other.
                damaged->setCursorPosition(place);
                QTest::keyClicks(damaged, "5");
                QTest::mouseClick(Editor(form).Button1, Qt::LeftButton);
            });
            return form.exec();
        };
        if (modify)
            rig.Page->ModifyAppointmentClick();
        else
            rig.Page->AddAppointmentClick();
        QVERIFY(stayed);
        QCOMPARE(focus, static_cast<QWidget*>(damaged));
        QCOMPARE(description, QStringLiteral("Dentist moved"));
        // One message for two clicks on OK: the completed time is accepted in silence.
        QCOMPARE(rig.MessageTexts(), std::vector<std::string>{message.toStdString()});
        QVERIFY(!form.isVisible());
        const AppointmentTable& table = rig.State.Appointments;
        if (modify) {
            QCOMPARE(table.AppointmentCount, 1);
            QCOMPARE(table.Appointments[0].Description, std::string("Dentist moved"));
            // Thirty-five minutes, the deleted 0 replaced by the 5, compared with the same small
            // margin for day fractions.
            QVERIFY(qAbs(table.Appointments[0].WarnBefore - *EncodeTime(0, 35, 0)) < 1e-9);
        } else {
            // The next full hour after 14:37 is " 3:00 PM"; its 3 erased and a 5 typed.
            QCOMPARE(table.AppointmentCount, 2);
            // The new appointment is on the 21st and the old one on the 22nd, so the new one comes
            // first.
            QCOMPARE(rig.Column(2), (QStringList{"Dentist moved", "Dentist"}));
            QCOMPARE(rig.Column(1).first(), QStringLiteral("5:00 PM"));
        }
        QVERIFY(rig.File().find("Dentist moved") != std::string::npos);
    }

    // The repeat is chosen from the keyboard alone: Tab from the description reaches it, the
    // arrows choose, Alt+E goes to its end. Appoint.txt stays as a copy without repeats writes it.
    void aRepeatIsChosenByKeyboardAndKeptBesideTheFile() {
        Rig rig;  // 14:37 on Monday 21 December 2026
        TAppointmentForm& form = rig.Form();
        auto* kind = test::Child<QComboBox>(form, "RepeatKind");
        auto* end = test::Child<QComboBox>(form, "RepeatEnd");
        auto* count = test::Child<QSpinBox>(form, "RepeatCount");
        auto* until = test::Child<TMaskEdit>(form, "RepeatUntil");
        auto* monday = test::Child<QCheckBox>(form, "RepeatDay0");
        auto* wednesday = test::Child<QCheckBox>(form, "RepeatDay2");
        QWidget* afterDescription = nullptr;
        // The flags start at the opposite of what is expected, so a check fails if the script
        // never gets to set them.
        bool daysShownForWeekly = false, daysShownForNone = true, countShown = false, untilShown = true;
        form.RunModal = [&] {
            QTimer::singleShot(0, &form, [&] {
                if (!QTest::qWaitForWindowActive(&form)) return;
                daysShownForNone = monday->isVisible();
                Editor(form).Edit1->setFocus();
                QTest::keyClicks(Editor(form).Edit1, "Stand-up");
                QTest::keyClick(Editor(form).Edit1, Qt::Key_Tab);
                afterDescription = QApplication::focusWidget();
                for (int k = 0; k < 3; ++k) QTest::keyClick(kind, Qt::Key_Down);  // daily, weekdays, weekly
                daysShownForWeekly = monday->isVisible() && monday->isChecked();  // the date's own day
                QTest::keyClick(kind, Qt::Key_Tab);
                // The first Tab, above, reaches Monday. Two more pass Tuesday and stop on
                // Wednesday.
                for (int k = 0; k < 2; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // Wednesday
                QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
                // From Never, one step down is the end date and two are the count.
                for (int k = 0; k < 2; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                countShown = count->isVisible();
                untilShown = until->isVisible();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // Selects the number already in the box, so the 4 replaces it and is not added to
                // its digits.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), "4");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            return form.exec();
        };
        rig.Page->AddAppointmentClick();
        QVERIFY(!daysShownForNone);
        QCOMPARE(afterDescription, static_cast<QWidget*>(kind));
        QVERIFY(daysShownForWeekly);
        QVERIFY(wednesday->isChecked());
        QVERIFY(countShown);
        QVERIFY(!untilShown);
        QCOMPARE(end->currentText(), QStringLiteral("After"));
        QCOMPARE(rig.State.Appointments.AppointmentCount, 1);
        const TAppointment& a = rig.State.Appointments.Appointments[0];
        QCOMPARE(a.Repeat.Kind, RepeatKind::Weekly);
        QCOMPARE(a.Repeat.End, RepeatEnd::Count);
        QCOMPARE(a.Repeat.Count, 4);
        // The second file names the appointment by description and start, 15:00 on the 21st, then
        // gives its rule. The empty line at the end is the place of the days left out, of which
        // there are none yet.
        QCOMPARE(test::ReadFile(RepeatFilePath(rig.State.AppDir)),
                 std::string("[Repeats]\r\n1\r\nStand-up\r\n20261221T150000\r\nFREQ=WEEKLY;BYDAY=MO,WE;COUNT=4\r\n\r\n"));
        // Takes the rule off a copy of the table and formats that. Equal texts show that the main
        // file holds no trace of the repeat.
        AppointmentTable plain = rig.State.Appointments;
        plain.Appointments[0].Repeat = {};
        QCOMPARE(rig.File(), FormatAppointmentFile(plain, rig.State.Regional));
    }

    // Modify shows the repeat as it is and keeps what the editor does not show (the days left
    // out); an end date that does not read keeps the editor open on it.
    void modifyShowsAndKeepsTheRepeat() {
        Rig rig;
        rig.Add(At(2027, 1, 12, 18, 0), "Board");
        TAppointment& a = rig.State.Appointments.Appointments[0];
        // The rule repeats on the same weekday of the month: 12 January 2027 is the second
        // Tuesday, which the file writes as 2TU.
        a.Repeat.Kind = RepeatKind::MonthlyByWeekday;
        // 9 March 2027 is also a second Tuesday. It is left out from the start, and the editor has
        // no field that shows it.
        a.Repeat.Skipped = {*EncodeDate(2027, 3, 9)};
        rig.Page->UpdateAppointments();
        rig.Select(0);
        QString shownKind, shownEnd;
        rig.Answer([&](TAppointmentForm& f) {
            shownKind = test::Child<QComboBox>(f, "RepeatKind")->currentText();
            shownEnd = test::Child<QComboBox>(f, "RepeatEnd")->currentText();
            return int(QDialog::Accepted);
        });
        rig.Page->ModifyAppointmentClick();
        QCOMPARE(shownKind, QStringLiteral("Monthly on the same weekday"));
        QCOMPARE(shownEnd, QStringLiteral("Never"));
        // Choosing OK on an untouched repeat counts as no edit, just as with the other fields.
        QVERIFY2(!rig.FileExists(), "nothing edited, nothing written");

        TAppointmentForm& form = rig.Form();
        auto* until = test::Child<TMaskEdit>(form, "RepeatUntil");
        QWidget* focus = nullptr;
        form.RunModal = [&] {
            QTimer::singleShot(0, &form, [&] {
                // Entry 1 is the end by date. The script then types month 13, which must hold the
                // editor open, and after that a date that reads.
                test::Child<QComboBox>(form, "RepeatEnd")->setCurrentIndex(1);
                until->setFocus();
                until->selectAll();
                // Digits alone: the mask supplies the separators, and the message quotes 13/31/27.
                QTest::keyClicks(until, "133127");
                QTest::mouseClick(Editor(form).Button1, Qt::LeftButton);
                // Noted before the date is put right, to show that the refusal moved the focus to
                // the faulty field.
                focus = form.focusWidget();
                until->selectAll();
                QTest::keyClicks(until, "063027");
                QTest::mouseClick(Editor(form).Button1, Qt::LeftButton);
            });
            return form.exec();
        };
        rig.Page->ModifyAppointmentClick();
        QCOMPARE(focus, static_cast<QWidget*>(until));
        QCOMPARE(rig.MessageTexts(), std::vector<std::string>{"'13/31/27' is not a valid date"});
        const RepeatRule& kept = rig.State.Appointments.Appointments[0].Repeat;
        QCOMPARE(kept.Kind, RepeatKind::MonthlyByWeekday);
        QCOMPARE(kept.End, RepeatEnd::Until);
        QCOMPARE(kept.UntilDay, *EncodeDate(2027, 6, 30));
        // The edit replaced the end of the rule but must carry the day left out along, as the user
        // had no way to enter it again.
        QCOMPARE(kept.Skipped, std::vector<double>{*EncodeDate(2027, 3, 9)});
        // The end day is written with its last second, 23:59:59, so the occurrence at 18:00 on
        // that day would still count.
        QVERIFY(test::ReadFile(RepeatFilePath(rig.State.AppDir)).find("FREQ=MONTHLY;BYDAY=2TU;UNTIL=20270630T235959") !=
                std::string::npos);

        // The next occurrence from now (14:37 on 21 December 2026) is 12 January; left out, then
        // the next is 9 February, as 9 March was already.
        rig.Select(0);
        rig.Page->Skipnextoccurrence1->trigger();
        // The command works on the selected row, so the row is selected again before it is
        // triggered a second time.
        rig.Select(0);
        rig.Page->Skipnextoccurrence1->trigger();
        const RepeatRule& skipping = rig.State.Appointments.Appointments[0].Repeat;
        // Kept in date order although 9 March was entered first, and the file lists the days in
        // that order.
        QCOMPARE(skipping.Skipped, (std::vector<double>{*EncodeDate(2027, 1, 12), *EncodeDate(2027, 2, 9),
                                                        *EncodeDate(2027, 3, 9)}));
        QVERIFY(test::ReadFile(RepeatFilePath(rig.State.AppDir)).find("\r\n20270112,20270209,20270309\r\n") !=
                std::string::npos);
        // One that does not repeat has nothing to skip.
        rig.Add(At(2027, 2, 1, 9, 0), "Once");
        rig.Page->UpdateAppointments();
        // Once, on 1 February, sorts after Board, whose own date is 12 January, so it is row 1.
        rig.Select(1);
        rig.Page->Skipnextoccurrence1->trigger();
        QVERIFY(rig.State.Appointments.Appointments[1].Repeat.Skipped.empty());
    }

    void modifyAndDeleteNeedASelection() {
        Rig rig;
        rig.Add(At(2026, 12, 22, 9, 0), "Meeting");
        rig.Page->UpdateAppointments();
        int opened = 0;
        rig.Answer([&](TAppointmentForm&) {
            ++opened;
            return int(QDialog::Rejected);
        });
        // Qt's clearSelection leaves the current row as it is, so Modify and Delete have to go by
        // the selection.
        rig.List().clearSelection();
        rig.Page->ModifyAppointmentClick();
        rig.Page->DeleteAppointmentClick();
        // Without a selection the editor does not even open, and the table and the disk stay as
        // they were.
        QCOMPARE(opened, 0);
        QCOMPARE(rig.State.Appointments.AppointmentCount, 1);
        QVERIFY(!rig.FileExists());
    }

    void deleteAsksNothingAndSaves() {
        Rig rig;
        rig.Add(At(2026, 12, 21, 9, 0), "First");
        rig.Add(At(2026, 12, 22, 9, 0), "Second");
        rig.Page->UpdateAppointments();
        rig.Select(0);
        rig.Page->DeleteAppointmentClick();
        QCOMPARE(rig.Column(2), QStringList{"Second"});
        // Second has moved up to row 0, and it has to be selected before it can be deleted.
        rig.Select(0);
        rig.Page->DeleteAppointmentClick();
        QCOMPARE(rig.List().topLevelItemCount(), 0);
        // An emptied table is still written, with a count of 0, so the deleted appointments do not
        // come back at the next start.
        QCOMPARE(rig.File(), std::string("[Appointments]\r\n0\r\n"));
        QVERIFY(rig.Desk.Questions.empty());
    }

    void listOpensTheEditorByKeyAndMouse() {
        Rig rig;
        rig.Add(At(2026, 12, 21, 9, 0), "First");
        rig.Add(At(2026, 12, 22, 9, 0), "Second");
        rig.Page->UpdateAppointments();
        // The window has to be on the screen: the mouse events below need rows that are laid out,
        // and the keys need a list that can take the focus.
        rig.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.Window.get()));
        QStringList opened;
        // Notes the caption and the description of each opening, which tells which command ran and
        // on which row.
        rig.Answer([&](TAppointmentForm& f) {
            opened << f.windowTitle() + ":" + Editor(f).Edit1->text();
            return int(QDialog::Rejected);
        });
        rig.List().setFocus();
        rig.Select(1);
        QTest::keyClick(&rig.List(), Qt::Key_Return);
        // A real double click starts with a press, which selects the row under the pointer.
        QRect first = rig.List().visualItemRect(rig.List().topLevelItem(0));
        QTest::mouseClick(rig.List().viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(rig.List().viewport(), Qt::LeftButton, {}, first.center());
        QTest::keyClick(&rig.List(), Qt::Key_Insert);
        // Insert opens the add form with First still in the description, left there by the opening
        // before.
        QCOMPARE(opened, (QStringList{"Modify appointment:Second", "Modify appointment:First",
                                      "Add new appointment:First"}));
        rig.Select(0);
        // The same key works as on the menu, here through the list, and takes away the selected
        // row at once.
        QTest::keyClick(&rig.List(), Qt::Key_Delete);
        QCOMPARE(rig.Column(2), QStringList{"Second"});
    }

    void rowPicturesTellPastTodayAndLater() {
        Rig rig(At(2026, 12, 21, 14, 37));
        rig.Add(At(2026, 12, 20, 15, 0), "yesterday");
        rig.Add(At(2026, 12, 21, 14, 0), "passed today");
        rig.Add(At(2026, 12, 21, 18, 0), "later today");
        rig.Add(At(2026, 12, 22, 8, 0), "tomorrow");
        // Repeating ones by their next occurrence: daily at 18:00 since a week, and one whose
        // three days are over.
        rig.Add(At(2026, 12, 14, 18, 0), "daily, later today");
        // Slots 4 and 5 are the fifth and sixth entries added: the table keeps the order of adding
        // until UpdateAppointments sorts it.
        rig.State.Appointments.Appointments[4].Repeat.Kind = RepeatKind::Daily;
        rig.Add(At(2026, 12, 15, 18, 0), "three days, over");
        rig.State.Appointments.Appointments[5].Repeat.Kind = RepeatKind::Daily;
        rig.State.Appointments.Appointments[5].Repeat.End = RepeatEnd::Count;
        // Three occurrences from 15 December end on the 17th, so by the 21st none is left and the
        // row counts as past.
        rig.State.Appointments.Appointments[5].Repeat.Count = 3;
        rig.Page->UpdateAppointments();
        const auto& pictures = rig.Page->RowPictures();
        // Picture 0 stands for past, 1 for later today and 2 for a later day. At 14:37 the
        // appointment at 14:00 is past and gets 0, while the one at 18:00 gets 1.
        int expected[] = {1, 0, 0, 0, 1, 2};  // sorted: the 14th, the 15th, then the four above
        // QIcon has no comparison operator. Equal cache keys mean that a row carries a copy of the
        // very same picture.
        for (int k = 0; k < 6; ++k)
            QCOMPARE(rig.List().topLevelItem(k)->icon(0).cacheKey(),
                     pictures[static_cast<size_t>(expected[k])].cacheKey());
    }

    void longDatesStartWithACapital() {
        RegionalSettings french = RegionalSettings::EnUs();
        // Days count from Sunday at index 0, so 1 is Monday, and months from January, so 11 is
        // December.
        french.LongDayNames[1] = "lundi";
        french.LongMonthNames[11] = "décembre";
        french.LongDateFormat = "dddd d mmmm yyyy";
        Rig rig(At(2026, 12, 21, 9, 0), french);
        rig.Add(At(2026, 12, 21, 10, 0), "x");
        rig.Page->UpdateAppointments();
        // The first letter alone is raised: the month inside the date stays small.
        QCOMPARE(rig.Column(0), QStringList{QString::fromUtf8("Lundi 21 décembre 2026")});
        Editor(rig.Form()).MaskDate1->SetText(QStringLiteral("12/21/26"));
        QCOMPARE(Editor(rig.Form()).FullDate1->text(), QString::fromUtf8("Lundi 21 décembre 2026"));
        Editor(rig.Form()).MaskDate1->SetText(QStringLiteral("12/45/26"));
        // A date that does not read empties the label, so it never shows the long form of an
        // earlier date beside a wrong one.
        QCOMPARE(Editor(rig.Form()).FullDate1->text(), QString());
    }

    void loadingShowsTheReadErrorAndListsWhatItRead() {
        Rig rig;
        rig.Page->LoadAppointments();
        // A missing file is the normal state of a first start and brings no message.
        QVERIFY(rig.Desk.Messages.empty());
        test::WriteFile(AppointmentFilePath(rig.State.AppDir),
                        "[Appointments]\r\n2\r\nKept\r\n12/22/26\r\n0:10\r\nBroken\r\nsoon\r\n0:10\r\n");
        // The file promises two entries, and the second has no readable time. Reading stops there
        // with one message, and the entry before it is kept.
        rig.Page->LoadAppointments();
        QCOMPARE(rig.MessageTexts(), std::vector<std::string>{"Error reading from appointment data file."});
        QCOMPARE(rig.Column(2), QStringList{"Kept"});
    }

    void aFailedSaveIsReported() {
        Rig rig;
        // The program directory is set to the path of an ordinary file. No file can be created
        // below that, whatever rights the user running the test has.
        rig.State.AppDir = rig.Dir.File("file-not-dir");
        test::WriteFile(rig.State.AppDir, "x");
        rig.Answer([](TAppointmentForm&) { return int(QDialog::Rejected); });
        rig.Page->AddAppointmentClick();
        QCOMPARE(rig.MessageTexts(), std::vector<std::string>{"Error writing to appointment data file."});
    }

    void dueReminderAsksFlashesAndPlays() {
        // With the appointment at 10:00 and a warning of ten minutes, the reminder is due from
        // 9:50 on, so the first check at 9:55 finds it.
        Rig rig(At(2026, 12, 21, 9, 55));
        rig.Add(At(2026, 12, 21, 10, 0), "Dentist");
        rig.Page->UpdateAppointments();
        rig.Page->SetDisplayMessage(true);
        rig.Page->SetPlaySound(true);
        rig.Page->SetSoundToPlay("/sounds/bell.wav");
        rig.Page->StartReminders();
        QCOMPARE(rig.Page->AppointTimer->interval(), 5000);

        // Yes means warn again: the appointment stays unmarked, and the check is set to come back
        // after 60000 milliseconds in place of 5000.
        rig.Desk.YesNoAnswers = {true};
        rig.Page->AppointTimerTimer();
        QCOMPARE(rig.Desk.Questions.size(), size_t{1});
        // The lines of the question are divided by bare carriage returns, and the comparison
        // depends on that.
        QCOMPARE(rig.Desk.Questions[0].Text,
                 std::string("You have an appointment:\rDentist\r12/21/26\r\rWarn again in one minute?"));
        QCOMPARE(rig.Sounds, std::vector<QString>{QStringLiteral("/sounds/bell.wav")});
        QVERIFY(rig.Page->AnimateTrayiconTimer->isActive());
        QCOMPARE(rig.State.Appointments.Alerting, 0);
        QVERIFY(!rig.State.Appointments.Appointments[0].Warned);
        QCOMPARE(rig.Page->AppointTimer->interval(), 60000);
        QVERIFY(rig.Page->AppointTimer->isActive());

        // No marks the appointment as warned. Two checks follow, but the total goes from one
        // question to two, so the second of them asks nothing.
        rig.Desk.YesNoAnswers = {false};
        rig.Page->AppointTimerTimer();
        rig.Page->AppointTimerTimer();
        QCOMPARE(rig.Desk.Questions.size(), size_t{2});
        // The answer ends the questions and not the flashing, which goes on until the appointment
        // is opened or deleted.
        QVERIFY(rig.Page->AnimateTrayiconTimer->isActive());
    }

    void theCheckTimerIsOffWhileTheCheckRuns() {
        Rig rig(At(2026, 12, 21, 9, 55));
        rig.Add(At(2026, 12, 21, 10, 0), "Dentist");
        // UpdateAppointments is not called here: the check reads the table, not the rows of the
        // list.
        rig.Page->SetDisplayMessage(true);
        rig.Page->SetPlaySound(true);
        rig.Page->SetSoundToPlay("/s.wav");
        rig.Page->StartReminders();
        QTimer* timer = rig.Page->AppointTimer;
        // The sound starts in the middle of the check, just before the message waits.
        bool activeDuringCheck = true;
        // Looks at the timer from inside the check. A message box runs an event loop of its own,
        // in which a running timer could start another check and ask the same question again.
        rig.Page->PlaySoundFile = [&](const QString&) { activeDuringCheck = timer->isActive(); };
        rig.Desk.YesNoAnswers = {false};
        rig.Page->AppointTimerTimer();
        QVERIFY(!activeDuringCheck);
        // The check has to start the timer again once it is through, or no later reminder would
        // come.
        QVERIFY(timer->isActive());
    }

    void withoutTheMessageOnlyTheIconFlashes() {
        Rig rig(At(2026, 12, 21, 9, 55));
        rig.Add(At(2026, 12, 21, 10, 0), "Dentist");
        // With the message off the sound stays off too, though its option is on and a file is set.
        // The icon still flashes, and the appointment is marked, so the next check passes it over.
        rig.Page->SetDisplayMessage(false);
        rig.Page->SetPlaySound(true);
        rig.Page->SetSoundToPlay("/sounds/bell.wav");
        rig.Page->AppointTimerTimer();
        QVERIFY(rig.Desk.Questions.empty());
        QVERIFY(rig.Sounds.empty());
        QVERIFY(rig.Page->AnimateTrayiconTimer->isActive());
        QVERIFY(rig.State.Appointments.Appointments[0].Warned);
    }

    void openingTheAlertingAppointmentStopsTheFlashing() {
        Rig rig(At(2026, 12, 21, 9, 55));
        rig.Add(At(2026, 12, 21, 10, 0), "Dentist");
        rig.Add(At(2026, 12, 21, 11, 0), "Other");
        rig.Page->UpdateAppointments();
        rig.Page->AppointTimerTimer();  // no message: only the flashing
        // Alerting holds the slot of the appointment that set off the flashing, and -1 when there
        // is none.
        QCOMPARE(rig.State.Appointments.Alerting, 0);
        // Steps the flashing by hand, as its timer would. When it ends, the tray must show the
        // application's icon again, whichever picture was up.
        rig.Page->Flasher().AnimateTrayiconTimerTimer();
        rig.Page->Flasher().AnimateTrayiconTimerTimer();

        bool flashingWhileOpen = true;
        rig.Answer([&](TAppointmentForm&) {
            // Read while the editor is open: the flashing has to end when the appointment is
            // opened, and not wait for OK.
            flashingWhileOpen = rig.Page->AnimateTrayiconTimer->isActive();
            return int(QDialog::Rejected);
        });
        rig.Select(1);
        rig.Page->ModifyAppointmentClick();
        QVERIFY2(flashingWhileOpen, "another appointment leaves the flashing on");
        rig.Select(0);
        rig.Page->ModifyAppointmentClick();
        QVERIFY(!flashingWhileOpen);
        QCOMPARE(rig.Tray->Icon().cacheKey(), rig.Page->Flasher().MainApplicationIcon().cacheKey());

        // Deleting the alerting one stops it too, and an earlier delete carries it along.
        rig.State.Appointments.Appointments[0].Warned = false;
        rig.State.Appointments.Appointments[1].AppointmentTime = At(2026, 12, 21, 9, 58);
        rig.Page->UpdateAppointments();  // Other now sorts first
        rig.Page->AppointTimerTimer();
        // Both have fallen due in the one check, and the later slot is the one that stays as
        // alerting.
        QCOMPARE(rig.State.Appointments.Alerting, 1);
        rig.Select(0);
        rig.Page->DeleteAppointmentClick();
        // Slot 0 was deleted and Dentist moved up from 1 to 0, so the index has to follow it. Left
        // at 1, it would point past the end of the table.
        QCOMPARE(rig.State.Appointments.Alerting, 0);
        QVERIFY(rig.Page->AnimateTrayiconTimer->isActive());
        rig.Select(0);
        rig.Page->DeleteAppointmentClick();
        QVERIFY(!rig.Page->AnimateTrayiconTimer->isActive());
        QCOMPARE(rig.State.Appointments.Alerting, -1);
    }

    void dateIsPickedByDoubleClick() {
        Rig rig;
        TAppointmentForm& form = rig.Form();
        Editor(form).MaskDate1->SetText(QStringLiteral("12/21/26"));
        TDateForm picker(rig.State.Regional);
        // The picker is passed by address and belongs to the test.
        rig.Page->SetDatePicker(&picker);
        QDate shown;
        // Notes the date the picker opens on, which must be the one in the field, and then answers
        // with another.
        picker.RunModal = [&] {
            shown = picker.SelectedDate();
            picker.SetDate(QDate(2027, 2, 14));
            return int(QDialog::Accepted);
        };
        QTest::mouseDClick(Editor(form).MaskDate1, Qt::LeftButton);
        QCOMPARE(shown, QDate(2026, 12, 21));
        QCOMPARE(Editor(form).MaskDate1->Text(), QStringLiteral("02/14/27"));
        QCOMPARE(Editor(form).FullDate1->text(), QStringLiteral("Sunday, February 14, 2027"));

        // A field without a date: the conversion message and no picker.
        int opened = 0;
        picker.RunModal = [&] {
            ++opened;
            return int(QDialog::Rejected);
        };
        // An empty field gives the picker no date to open on, so the double click ends in the
        // message.
        Editor(form).MaskDate1->SetText(QString());
        QTest::mouseDClick(Editor(form).MaskDate1, Qt::LeftButton);
        QCOMPARE(opened, 0);
        QCOMPARE(rig.MessageTexts().size(), size_t{1});
    }

    void aDatePickedInModifyIsAnEditThatIsSaved() {
        Rig rig;
        rig.Add(At(2026, 12, 22, 9, 0), "Meeting");
        rig.Page->UpdateAppointments();
        TDateForm picker(rig.State.Regional);
        rig.Page->SetDatePicker(&picker);
        picker.RunModal = [&] {
            picker.SetDate(QDate(2027, 2, 14));
            return int(QDialog::Accepted);
        };
        rig.Select(0);
        // The date comes from the picker and no key is typed. It must still count as an edit, or
        // OK would save nothing.
        rig.Answer([&](TAppointmentForm& f) {
            QTest::mouseDClick(Editor(f).MaskDate1, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        rig.Page->ModifyAppointmentClick();
        // The picker supplies the day alone, so the time stays at 9:00.
        QCOMPARE(rig.State.Appointments.Appointments[0].AppointmentTime, At(2027, 2, 14, 9, 0));
        QCOMPARE(rig.File(), std::string("[Appointments]\r\n1\r\nMeeting\r\n02/14/27 9:00:00 AM\r\n12:10:00 AM\r\n"));
    }

    void soundFileIsChosenByDoubleClick() {
        Rig rig;
        FileDialogRequest asked;
        // Keeps a copy of the request for the checks below and answers as if the user had chosen a
        // file.
        rig.Page->RunFileDialog = [&](QWidget*, const FileDialogRequest& r) -> std::optional<QString> {
            asked = r;
            return QStringLiteral("/usr/share/sounds/bell.wav");
        };
        QTest::mouseDClick(rig.Page->SoundToPlayEdit, Qt::LeftButton);
        QCOMPARE(asked.Title, QStringLiteral("Browse for sound file"));
        QCOMPARE(asked.Filter, QStringLiteral("Sound files (*.wav);;All files (*.*)"));
        QCOMPARE(asked.DefaultSuffix, QStringLiteral("wav"));
        QCOMPARE(rig.Page->SoundToPlayEdit->text(), QStringLiteral("/usr/share/sounds/bell.wav"));

        // An empty optional is a cancelled dialog, which must leave the path chosen before in the
        // field.
        rig.Page->RunFileDialog = [](QWidget*, const FileDialogRequest&) -> std::optional<QString> {
            return std::nullopt;
        };
        rig.Page->SoundToPlayDblClick();
        QCOMPARE(rig.Page->SoundToPlayEdit->text(), QStringLiteral("/usr/share/sounds/bell.wav"));
    }

    void aSoundThatCannotPlayIsIgnored() {
        // The real player, on a file that is not there and perhaps without a sound device.
        Rig rig(At(2026, 12, 21, 9, 55));
        AppointmentsPage* page = rig.Page;
        // Loads the module that plays sounds from the path the build passes in, in place of the
        // recorder that Rig sets up.
        ReminderSound sound(QStringLiteral(VELDRIN_SOUND_MODULE));
        page->PlaySoundFile = [&sound](const QString& file) { sound.Play(file); };
        rig.Add(At(2026, 12, 21, 10, 0), "Dentist");
        page->SetDisplayMessage(true);
        page->SetPlaySound(true);
        page->SetSoundToPlay(rig.Dir.File("missing.wav"));
        rig.Desk.YesNoAnswers = {false};
        page->AppointTimerTimer();
        QCOMPARE(rig.Desk.Questions.size(), size_t{1});
        // Makes sure the module was really loaded. Otherwise the silence checked below could come
        // from a player that was never there.
        QVERIFY2(sound.Loaded(), qPrintable(sound.LoadError()));
        QTest::qWait(200);  // the player reports its failure later, from the event loop
        QVERIFY(rig.Desk.Messages.empty());
    }
};

VELDRIN_GUI_TEST_MAIN(AppointmentsPageTest)
#include "AppointmentsPageTest.moc"
