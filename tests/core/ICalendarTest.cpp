/*
 * Tests the calendar export and import from both sides. What the writer produces is handed to a
 * Python script that parses it independently, so a mistake shared by our own writer and reader
 * cannot hide; what the reader takes in is partly made by that script and partly written out here.
 * Plan events and appointments are turned into calendar events, then into text, and appointments
 * come back through the reader into a table. Other tests follow the UIDs of plan events through a
 * series of edits and check what happens at the limits of alarms, repeats and table size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plan/DayNumber.h"
#include "appointments/Recurrence.h"
#include "reports/ICalendar.h"
#include "support/ExternalTool.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::JsonString;
using veldrin::test::ReadFile;
using veldrin::test::RunTool;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// Dereferences the result unchecked, so use it only with dates that exist.
double Day(int y, int m, int d) { return *EncodeDate(y, m, d); }
// A moment is a day number plus a fraction of a day: 09:30 adds 9.5 / 24.
double At(int y, int m, int d, int h, int min) { return Day(y, m, d) + *EncodeTime(h, min, 0); }
// Warning times are fractions of a day too, so ten minutes is 10 * kMinute.
constexpr double kMinute = 1.0 / 1440;

std::string Script() { return std::string(VELDRIN_TEST_SCRIPTS) + "/ics_tool.py"; }

// What the script should find in one event. An empty Uid means that the UID is not compared.
struct ExpectedEvent {
    std::string Uid, Summary, Description;
    std::vector<std::string> Categories;
    // Dates without a time stand for all-day events, and the end is exclusive as in iCalendar: an
    // event whose last day is the 23rd ends on the 24th.
    std::string Start;
    std::string End;  // "" = no DTEND
    // Seconds relative to the start, negative before it: -600 is ten minutes ahead. No value means
    // no alarm, which is different from 0, an alarm at the start itself.
    std::optional<int> Trigger;
};

// Builds the list by hand in the form the script reads. The end and trigger are written as null
// when absent, so the script can insist on their absence, while the uid is left out altogether.
std::string Json(const std::vector<ExpectedEvent>& events) {
    std::string out = "[";
    for (size_t i = 0; i < events.size(); ++i) {
        const ExpectedEvent& e = events[i];
        out += i ? ",{" : "{";
        out += "\"summary\":" + JsonString(e.Summary) + ",\"description\":" + JsonString(e.Description);
        if (!e.Uid.empty()) out += ",\"uid\":" + JsonString(e.Uid);
        out += ",\"categories\":[";
        for (size_t k = 0; k < e.Categories.size(); ++k) out += (k ? "," : "") + JsonString(e.Categories[k]);
        out += "],\"start\":" + JsonString(e.Start);
        out += ",\"end\":" + (e.End.empty() ? std::string("null") : JsonString(e.End));
        out += ",\"trigger\":" + (e.Trigger ? std::to_string(*e.Trigger) : std::string("null")) + "}";
    }
    return out + "]";
}

// Writes the calendar and the expectation to a temporary directory and lets the script compare
// them; a non-zero exit code means a difference. The script's output and the calendar text go into
// the failure message, because the directory is gone by then.
void ExpectParsedBy(const std::string& ics, const std::vector<ExpectedEvent>& expected) {
    TempDir dir;
    WriteFile(dir.File("cal.ics"), ics);
    WriteFile(dir.File("expected.json"), Json(expected));
    auto run = RunTool(VELDRIN_SYSTEM_PYTHON, {Script(), "check", dir.File("cal.ics"), dir.File("expected.json")});
    EXPECT_EQ(run.ExitCode, 0) << run.Output << "\n" << ics;
}

// A small plan whose names hold what is awkward in a calendar file: comma, semicolon, backslash,
// and letters in two encodings. One event has no description. Several tests count on the order of
// the three events and on their dates.
Plan TwoProjects() {
    Plan plan;
    plan.NrProjects = 2;
    Project& a = plan.Projects[0];
    a.Name = "Harbour, phase 2";
    a.NrProcesses = 1;
    a.Processes[0].Name = "Survey; site";
    a.Processes[0].NrEvents = 2;
    // The values are description, category, first day and last day, the last day included.
    a.Processes[0].Events[0] = {"Drilling", 1, Day(2026, 12, 21), Day(2026, 12, 23)};
    a.Processes[0].Events[1] = {"", 2, Day(2027, 1, 4), Day(2027, 1, 4)};
    Project& b = plan.Projects[1];
    b.Name = "Sk\xc3\xb8le";  // UTF-8
    b.NrProcesses = 1;
    b.Processes[0].Name = "Caf\xe9";  // Windows-1252 from an older copy
    b.Processes[0].NrEvents = 1;
    b.Processes[0].Events[0] = {"Line one\\two", 3, Day(2026, 12, 28), Day(2026, 12, 30)};
    return plan;
}

}  // namespace

// The stored last day is inclusive and the written end is not, so 21 to 23 December must come out
// as ending on the 24th, and the one-day event of 4 January as ending on the 5th. Both encodings
// must arrive as the same proper letters.
TEST(ICalendarTest, PlanEventsAreAllDayWithProjectProcessAndCategory) {
    CategoryTable cats;
    cats[1].Name = "Field work";
    cats[2].Name = "Review; final";
    cats[3].Name = "";
    // Category 3 has an empty name, and the third event uses it: it should carry no category at
    // all rather than an empty one.
    std::vector<CalendarEvent> events = PlanCalendarEvents(TwoProjects(), cats);
    ASSERT_EQ(events.size(), 3u);
    std::string ics = WriteCalendar(events, At(2026, 12, 21, 13, 0));
    ExpectParsedBy(ics, {
        {events[0].Uid, "Harbour, phase 2 / Survey; site", "Drilling", {"Field work"}, "2026-12-21", "2026-12-24", {}},
        {events[1].Uid, "Harbour, phase 2 / Survey; site", "", {"Review; final"}, "2027-01-04", "2027-01-05", {}},
        {events[2].Uid, "Sk\u00f8le / Caf\u00e9", "Line one\\two", {}, "2026-12-28", "2026-12-31", {}},
    });
    // The same plan gives the same UIDs, so a subscribed calendar keeps its events.
    EXPECT_EQ(PlanCalendarEvents(TwoProjects(), cats)[2].Uid, events[2].Uid);
    EXPECT_NE(events[0].Uid, events[1].Uid);
}

// Two hours and fifteen minutes of warning must be written as 7200 + 900 = 8100 seconds before the
// start. The long text mixes characters to escape with two-octet letters, so it goes through both
// escaping and folding. A warning of 0 is still written as an alarm.
TEST(ICalendarTest, AppointmentsRoundTripWithTheirReminders) {
    AppointmentTable table;
    AddAppointment(table, {At(2026, 12, 22, 9, 30), "Dentist", 10 * kMinute});
    AddAppointment(table, {At(2026, 12, 22, 14, 0), "Board meeting: budget, plan; and a long text that must be "
                                                     "folded \xc3\xa6\xc3\xb8\xc3\xa5\xc3\xa6\xc3\xb8\xc3\xa5 over lines",
                           2.0 / 24 + 15 * kMinute});
    AddAppointment(table, {Day(2026, 12, 24), "Midnight", 0});
    AddAppointment(table, {At(2026, 12, 22, 9, 30), "Dentist", 10 * kMinute});  // a twin
    std::string ics = WriteCalendar(AppointmentCalendarEvents(table), At(2026, 12, 21, 13, 0));
    ExpectParsedBy(ics, {
        // Each ends where it starts: an appointment is a moment, not a calendar's default hour.
        {"", "Dentist", "", {}, "2026-12-22T09:30:00", "2026-12-22T09:30:00", -600},
        {"", table.Appointments[1].Description, "", {}, "2026-12-22T14:00:00", "2026-12-22T14:00:00", -8100},
        {"", "Midnight", "", {}, "2026-12-24T00:00:00", "2026-12-24T00:00:00", 0},
        {"", "Dentist", "", {}, "2026-12-22T09:30:00", "2026-12-22T09:30:00", -600},
    });

    // No converter is needed, as the reader accepts the local times that were written.
    CalendarImport back = ReadCalendar(ics);
    EXPECT_TRUE(back.IsCalendar);
    ASSERT_EQ(back.Appointments.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(back.Appointments[k].Description, table.Appointments[k].Description);
        // The tolerance is in days: 1e-9 is less than a tenth of a millisecond, room for rounding
        // but not for a wrong second.
        EXPECT_NEAR(back.Appointments[k].AppointmentTime, table.Appointments[k].AppointmentTime, 1e-9);
        EXPECT_NEAR(back.Appointments[k].WarnBefore, table.Appointments[k].WarnBefore, 1e-9);
    }
    std::vector<CalendarEvent> events = AppointmentCalendarEvents(table);
    // Twins agree in everything but must have different UIDs, or a calendar program would take
    // them for one event.
    EXPECT_NE(events[0].Uid, events[3].Uid);
}

TEST(ICalendarTest, ReadsWhatAnotherProgramWroteRepeatsIncluded) {
    TempDir dir;
    auto made = RunTool(VELDRIN_SYSTEM_PYTHON, {Script(), "make", dir.File("made.ics")});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
    // Noon UTC is 13:00 here, as the main window's converter would say for Oslo in winter.
    auto toLocal = [](const IcsDateTime& t) -> std::optional<double> {
        // A fixed hour is enough, as the UTC times in the made file fall in winter.
        if (t.Utc) return t.Value + 1.0 / 24;
        // Other times go to the stock converter, so only the UTC case differs from the default
        // reading.
        return FloatingTimeOnly(t);
    };
    CalendarImport read = ReadCalendar(ReadFile(dir.File("made.ics")), toLocal);
    EXPECT_TRUE(read.IsCalendar);
    // The last Friday of a month is more than an appointment's repeat keeps.
    ASSERT_EQ(read.Recurring.size(), 1u);
    EXPECT_EQ(read.Recurring[0], "Last Friday");
    // A refused repeat adds nothing here, while the moved occurrence of the weekly meeting becomes
    // an appointment of its own. That is why index 4 has the same description as index 3.
    ASSERT_EQ(read.Appointments.size(), 6u);
    // Forty letters of two octets are 80 octets, more than one line may hold, so the text must be
    // joined again from folded lines.
    std::string oes;
    for (int i = 0; i < 40; ++i) oes += "\xc3\xb8";
    EXPECT_EQ(read.Appointments[0].Description,
              "Review, planning; and a very long summary that goes on: " + oes + " \\ end");
    EXPECT_NEAR(read.Appointments[0].AppointmentTime, At(2026, 12, 22, 9, 30), 1e-9);
    EXPECT_NEAR(read.Appointments[0].WarnBefore, 30 * kMinute, 1e-9);
    EXPECT_NEAR(read.Appointments[1].AppointmentTime, At(2026, 12, 23, 13, 0), 1e-9);
    EXPECT_NEAR(read.Appointments[1].WarnBefore, 10 * kMinute, 1e-9);  // no alarm: the editor's default
    EXPECT_EQ(read.Appointments[2].Description, "Holiday");
    EXPECT_NEAR(read.Appointments[2].AppointmentTime, Day(2026, 12, 24), 1e-9);
    EXPECT_EQ(read.Appointments[2].WarnBefore, 0);  // told on its day, not the evening before
    // Weekly on Monday until 1 February 09:00 UTC (10:00 here), the 4th of January left out
    // and the 28th of December moved to the next day.
    const TAppointment& weekly = read.Appointments[3];
    EXPECT_EQ(weekly.Description, "Weekly meeting");
    EXPECT_EQ(weekly.Repeat.Kind, RepeatKind::Weekly);
    EXPECT_EQ(weekly.Repeat.End, RepeatEnd::Until);
    EXPECT_EQ(weekly.Repeat.UntilDay, Day(2027, 2, 1));
    // The moved day is skipped as well as the excluded one; otherwise the meeting would show both
    // on 28 December and on the 29th.
    EXPECT_EQ(weekly.Repeat.Skipped, (std::vector<double>{Day(2026, 12, 28), Day(2027, 1, 4)}));
    EXPECT_NEAR(read.Appointments[5].WarnBefore, 2.0 / 24 + 15 * kMinute, 1e-9);
    const TAppointment& moved = read.Appointments[4];
    EXPECT_EQ(moved.Description, "Weekly meeting");
    EXPECT_NEAR(moved.AppointmentTime, At(2026, 12, 29, 11, 0), 1e-9);
    // The moved occurrence must not inherit the weekly repeat, or there would be two series.
    EXPECT_FALSE(moved.Repeat.Repeats());

    AppointmentTable table;
    // The refused event is not in Appointments, so the outcome counts six, and the message has to
    // take the seventh from the import itself.
    ImportOutcome outcome = AddImportedAppointments(table, read);
    EXPECT_EQ(outcome.Added, 6);
    std::string message = ImportMessage(read, outcome);
    EXPECT_NE(message.find("1 recurring appointment(s) were not imported"), std::string::npos) << message;
    EXPECT_NE(message.find("Last Friday"), std::string::npos);
}

namespace {

// Wraps property lines in the smallest complete calendar. Each line passed in must end with CRLF,
// since END:VEVENT follows directly.
std::string OneEvent(const std::string& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:u\r\nSUMMARY:Trip\r\n" + lines +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}
// The trigger text starts with its own colon, or with a semicolon and parameters, because it is
// put straight after the property name: ":-PT5M" gives TRIGGER:-PT5M.
std::string Alarm(const std::string& trigger, const std::string& action = "DISPLAY") {
    return "BEGIN:VALARM\r\nACTION:" + action + "\r\nTRIGGER" + trigger + "\r\nEND:VALARM\r\n";
}

}  // namespace

// Many alarms must become one warning before the start. A trigger related to the end is counted
// back from there: 12:00 less three hours is 09:00, 60 minutes before the start at 10:00. An
// absolute 08:30 gives 90 minutes. Since ends are exclusive, an all-day event from the 10th with
// an end on the 14th lasts until the 13th, and an end at midnight on the 11th still belongs to the
// 10th, so no last day is added.
TEST(ICalendarTest, AlarmsAllDayAndLongEvents) {
    const std::string timed = "DTSTART:20270110T100000\r\n";
    const std::string allDay = "DTSTART;VALUE=DATE:20270110\r\n";
    struct Case {
        const char* Name;
        std::string Lines;
        double Time;
        // In days. The longest is 1439 minutes, or 23:59; a full day would be 1440, which as a
        // time of day reads 00:00.
        double Warn;
        std::string Description;
        // How many warnings were cut to that longest value; a warning moved up to the start is not
        // counted.
        int Shortened;
    } cases[] = {
        {"no alarm: ten minutes", timed, At(2027, 1, 10, 10, 0), 10 * kMinute, "Trip", 0},
        {"the earliest of several alarms", timed + Alarm(":-PT5M") + Alarm(":-PT2H") + Alarm(":-PT30M"),
         At(2027, 1, 10, 10, 0), 2.0 / 24, "Trip", 0},
        {"a day ahead is cut to the longest the file keeps, not 00:00", timed + Alarm(":-P1D"),
         At(2027, 1, 10, 10, 0), 1439 * kMinute, "Trip", 1},
        {"a week ahead too", timed + Alarm(";RELATED=START:-P1W"), At(2027, 1, 10, 10, 0), 1439 * kMinute, "Trip", 1},
        {"a mail counts only without a desktop alarm", timed + Alarm(":-P2D", "EMAIL") + Alarm(":-PT15M"),
         At(2027, 1, 10, 10, 0), 15 * kMinute, "Trip", 0},
        {"only a mail alarm", timed + Alarm(":-PT45M", "EMAIL"), At(2027, 1, 10, 10, 0), 45 * kMinute, "Trip", 0},
        {"an alarm after the start comes at the start", timed + Alarm(":PT10M"), At(2027, 1, 10, 10, 0), 0, "Trip", 0},
        {"an unreadable alarm leaves the others", timed + Alarm(":soon") + Alarm(":-PT20M"), At(2027, 1, 10, 10, 0),
         20 * kMinute, "Trip", 0},
        {"an absolute alarm", timed + Alarm(";VALUE=DATE-TIME:20270110T083000"), At(2027, 1, 10, 10, 0),
         90 * kMinute, "Trip", 0},
        {"related to the end", timed + "DTEND:20270110T120000\r\n" + Alarm(";RELATED=END:-PT3H"),
         At(2027, 1, 10, 10, 0), 60 * kMinute, "Trip", 0},
        {"all day without an alarm is told on its day", allDay + "DTEND;VALUE=DATE:20270111\r\n", Day(2027, 1, 10), 0,
         "Trip", 0},
        {"all day with the evening before asked for", allDay + Alarm(":-PT6H"), Day(2027, 1, 10), 6.0 / 24, "Trip", 0},
        {"several days name the last", allDay + "DTEND;VALUE=DATE:20270114\r\n", Day(2027, 1, 10), 0,
         "Trip (until 2027-01-13)", 0},
        {"timed over midnight into a third day", timed + "DTEND:20270112T090000\r\n", At(2027, 1, 10, 10, 0),
         10 * kMinute, "Trip (until 2027-01-12)", 0},
        {"ending at midnight ends the day before", timed + "DTEND:20270111T000000\r\n", At(2027, 1, 10, 10, 0),
         10 * kMinute, "Trip", 0},
        {"a duration of two days", allDay + "DURATION:P2D\r\n", Day(2027, 1, 10), 0, "Trip (until 2027-01-11)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CalendarImport read = ReadCalendar(OneEvent(c.Lines));
        ASSERT_EQ(read.Appointments.size(), 1u);
        EXPECT_NEAR(read.Appointments[0].AppointmentTime, c.Time, 1e-9);
        // A wider tolerance than for the time, still under a hundredth of a second.
        EXPECT_NEAR(read.Appointments[0].WarnBefore, c.Warn, 1e-7);
        EXPECT_EQ(read.Appointments[0].Description, c.Description);
        EXPECT_EQ(read.Shortened, c.Shortened);
    }
    // The last day in the user's own date form where the caller gives one.
    CalendarImport read = ReadCalendar(OneEvent(allDay + "DTEND;VALUE=DATE:20270113\r\n"), FloatingTimeOnly,
                                       [](double day) { return "day " + std::to_string(static_cast<int>(day)); });
    // The end is the 13th and exclusive, so the callback must be given the 12th.
    EXPECT_EQ(read.Appointments[0].Description, "Trip (until day " + std::to_string(static_cast<int>(Day(2027, 1, 12))) + ")");
    // A shortened warning has to be mentioned even when the appointment itself was added without
    // trouble.
    EXPECT_NE(ImportMessage(ReadCalendar(OneEvent(timed + Alarm(":-P1D"))), {1, 0, 0}).find("23:59"), std::string::npos);
}

// Two kinds of duplicate are kept apart. Within one file the UID decides: a repeated "a" is
// dropped, while "b" with the same time and text stays. Against the table the time and text
// decide, and they are counted, so two twins in the file need two in the table.
TEST(ICalendarTest, ImportingTheSameFileAgainAddsNothing) {
    std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n";
    // Captures ics by reference and appends to it, so the calls below set the order of events in
    // the file.
    auto event = [&](const std::string& uid, const std::string& start, const std::string& summary) {
        ics += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:" + start + "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
    };
    event("a", "20270110T100000", "Dentist");
    event("b", "20270110T100000", "Dentist");  // a twin with its own UID: both are wanted
    // A bare date without VALUE=DATE is accepted as a day.
    event("c", "20270111", "Holiday");
    event("a", "20270110T100000", "Dentist");  // the same event given twice
    ics += "END:VCALENDAR\r\n";
    AppointmentTable table;
    AddAppointment(table, {At(2027, 1, 9, 8, 0), "Other", 0});
    CalendarImport read = ReadCalendar(ics);
    EXPECT_EQ(read.Appointments.size(), 3u);
    ImportOutcome first = AddImportedAppointments(table, read);
    EXPECT_EQ(first.Added, 3);
    EXPECT_EQ(first.AlreadyThere, 0);
    // With nothing left out, shortened or already present there is nothing to tell, and the
    // message is empty.
    EXPECT_EQ(ImportMessage(read, first), "");

    // Again, after the table was sorted and saved: nothing new.
    SortAppointments(table);
    ImportOutcome second = AddImportedAppointments(table, ReadCalendar(ics));
    EXPECT_EQ(second.Added, 0);
    EXPECT_EQ(second.AlreadyThere, 3);
    // "Other" plus the three from the first import.
    EXPECT_EQ(table.AppointmentCount, 4);
    EXPECT_NE(ImportMessage(read, second).find("3 appointment(s) were there already"), std::string::npos);

    // One of the twins deleted: the next import brings back just that one.
    DeleteAppointment(table, 1);
    ImportOutcome third = AddImportedAppointments(table, ReadCalendar(ics));
    // A plain test for presence would find the remaining twin and add nothing; the copies have to
    // be counted.
    EXPECT_EQ(third.Added, 1);
    EXPECT_EQ(third.AlreadyThere, 2);
    // The same text at another minute is another appointment.
    ImportOutcome moved = AddImportedAppointments(
        table, ReadCalendar("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270110T100100\r\nSUMMARY:Dentist\r\n"
                            "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    EXPECT_EQ(moved.Added, 1);
}

// Follows the same events through a chain of edits. Each plan is a copy of the one before with a
// single change, and the memory is updated at each step, so the steps depend on their order: an
// event is recognised by what it had in common with its last known state, not with the first plan.
TEST(ICalendarTest, PlanEventsKeepTheirUidsThroughMovesAndRenames) {
    CategoryTable cats;
    cats[1].Name = "Field work";
    cats[2].Name = "Review";
    cats[3].Name = "Other";
    // A plan is large: these live on the heap.
    auto plan = std::make_unique<Plan>(TwoProjects());
    PlanEventMemory memory;
    std::vector<CalendarEvent> before = PlanCalendarEvents(*plan, cats);
    // Assign may replace the UIDs in the list it is given, so they are read from the events only
    // after the call.
    memory.Assign(before);
    // Does what an export does: builds the events afresh, then lets the memory put back known
    // UIDs. Calling it changes the memory, so an extra call is not without effect.
    auto uidsOf = [&](const Plan& p) {
        std::vector<CalendarEvent> events = PlanCalendarEvents(p, cats);
        memory.Assign(events);
        std::vector<std::string> uids;
        for (const CalendarEvent& e : events) uids.push_back(e.Uid);
        return uids;
    };
    const std::vector<std::string> first = {before[0].Uid, before[1].Uid, before[2].Uid};
    EXPECT_EQ(uidsOf(*plan), first);

    // The whole first project moved a week later.
    auto moved = std::make_unique<Plan>(*plan);
    // Start and end move by the same seven days in both events, so their lengths and texts remain
    // as clues while all dates differ.
    for (int e = 0; e < 2; ++e) {
        moved->Projects[0].Processes[0].Events[e].StartDate += 7;
        moved->Projects[0].Processes[0].Events[e].EndDate += 7;
    }
    EXPECT_EQ(uidsOf(*moved), first);
    // Then the second project and its process renamed.
    auto renamed = std::make_unique<Plan>(*moved);
    renamed->Projects[1].Name = "School";
    renamed->Projects[1].Processes[0].Name = "Caf\xc3\xa9 and more";
    EXPECT_EQ(uidsOf(*renamed), first);
    // An event edited in place (dates, category and description): still the same one.
    auto edited = std::make_unique<Plan>(*renamed);
    // Everything in the event changes at once; the project, the process and the slot are what
    // remains the same.
    edited->Projects[0].Processes[0].Events[1] = {"Final check", 3, Day(2027, 2, 1), Day(2027, 2, 2)};
    EXPECT_EQ(uidsOf(*edited), first);
    // The first event deleted: the second moves to its slot and keeps its UID.
    auto deleted = std::make_unique<Plan>(*edited);
    // Carries out a deletion by hand: the second event is copied down and the count lowered. Slot
    // 1 still holds the old data but no longer counts.
    Process& survey = deleted->Projects[0].Processes[0];
    survey.Events[0] = survey.Events[1];
    survey.NrEvents = 1;
    std::vector<std::string> after = uidsOf(*deleted);
    ASSERT_EQ(after.size(), 2u);
    // The slot alone must not decide here. Slot 0 used to have first[0], but the event now in it
    // is the former second one.
    EXPECT_EQ(after[0], first[1]);
    EXPECT_EQ(after[1], first[2]);
    // A new event gets a UID of its own, never one in use.
    auto added = std::make_unique<Plan>(*deleted);
    added->Projects[0].Processes[0].Events[1] = {"New", 1, Day(2027, 3, 1), Day(2027, 3, 1)};
    added->Projects[0].Processes[0].NrEvents = 2;
    std::vector<std::string> withNew = uidsOf(*added);
    ASSERT_EQ(withNew.size(), 3u);
    EXPECT_EQ(withNew[0], first[1]);
    EXPECT_EQ(withNew[2], first[2]);
    // Not even the UID of the deleted event may be used again, although that event is gone; a
    // subscribed calendar would show the new event as a change to the old.
    EXPECT_NE(withNew[1], first[0]);
    EXPECT_NE(withNew[1], first[1]);
    EXPECT_NE(withNew[1], first[2]);

    // After a restart the memory comes from the calendar file written last.
    std::vector<CalendarEvent> written = PlanCalendarEvents(*added, cats);
    // Must come before the writing: the freshly built events have not yet been given their
    // remembered UIDs, and the file has to carry those.
    memory.Assign(written);
    const std::string ics = WriteCalendar(written, At(2027, 1, 1, 12, 0));
    PlanEventMemory restarted;
    // The new memory knows only what the file says, so the calendar text must hold enough to
    // recognise an event by, not just its UID.
    restarted.Remember(ReadPlanEventIdentities(ics));
    auto movedAgain = std::make_unique<Plan>(*added);
    // Moves an event between the last export and the first one after the restart, so it has to be
    // matched despite other dates.
    movedAgain->Projects[1].Processes[0].Events[0].StartDate += 3;
    movedAgain->Projects[1].Processes[0].Events[0].EndDate += 3;
    std::vector<CalendarEvent> later = PlanCalendarEvents(*movedAgain, cats);
    restarted.Assign(later);
    ASSERT_EQ(later.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(later[i].Uid, written[i].Uid) << i;
    // python3-icalendar reads the file, its X- properties and all.
    ExpectParsedBy(ics, {
        {written[0].Uid, "Harbour, phase 2 / Survey; site", "Final check", {"Other"}, "2027-02-01", "2027-02-03", {}},
        {written[1].Uid, "Harbour, phase 2 / Survey; site", "New", {"Field work"}, "2027-03-01", "2027-03-02", {}},
        {written[2].Uid, "School / Caf\u00e9 and more", "Line one\\two", {"Other"}, "2026-12-28", "2026-12-31", {}},
    });
}

// With 98 places taken and a limit of 100, two of the five events fit and three are left out. They
// are taken in file order, so the last place, index 99, goes to "New 1".
TEST(ICalendarTest, ImportStopsAtTheTableLimit) {
    AppointmentTable table;
    for (int i = 0; i < 98; ++i) AddAppointment(table, {Day(2026, 1, 1) + i, "x", 0});
    std::string ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n";
    // Gives 1 to 5 January 2027. The day is a zero followed by i + 1, so this form works for at
    // most nine events.
    for (int i = 0; i < 5; ++i)
        ics += "BEGIN:VEVENT\r\nUID:" + std::to_string(i) + "\r\nDTSTART:2027010" + std::to_string(i + 1) +
               "T080000\r\nSUMMARY:New " + std::to_string(i) + "\r\nEND:VEVENT\r\n";
    ics += "END:VCALENDAR\r\n";
    CalendarImport read = ReadCalendar(ics);
    ImportOutcome outcome = AddImportedAppointments(table, read);
    EXPECT_EQ(outcome.Added, 2);
    EXPECT_EQ(outcome.LeftOut, 3);
    EXPECT_EQ(table.AppointmentCount, kMaxAppointments);
    EXPECT_EQ(table.Appointments[99].Description, "New 1");
    std::string message = ImportMessage(read, outcome);
    // The message states the limit as a number and must agree with kMaxAppointments.
    EXPECT_NE(message.find("Maximum number of appointments reached. Max = 100. 3 appointment(s) were not imported."),
              std::string::npos)
        << message;
}

// Separates three outcomes: an event that cannot be read is counted in Unreadable, something that
// is not an event in a calendar is passed over without being counted, and text with no calendar
// around it is reported as no calendar.
TEST(ICalendarTest, OddInput) {
    struct Case {
        const char* Name;
        std::string Ics;
        size_t Appointments;
        // Counts events with a missing start, an impossible one such as month 13, or one in a time
        // zone that the default converter cannot place.
        int Unreadable;
        bool IsCalendar;
    } cases[] = {
        {"not a calendar", "hello\r\nworld\r\n", 0, 0, false},
        {"LF only, lower-case names, folded with a tab",
         "begin:vcalendar\nbegin:vevent\ndtstart:20270101T080000\nsummary:A\n\tB\nend:vevent\nend:vcalendar\n", 1, 0,
         true},
        {"no start", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", 0, 1, true},
        {"zoned time without a converter",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;TZID=\"Europe/Oslo\":20270101T080000\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n",
         0, 1, true},
        {"broken date", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20271301T080000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         0, 1, true},
        {"event outside a calendar is ignored", "BEGIN:VEVENT\r\nDTSTART:20270101\r\nEND:VEVENT\r\n", 0, 0, false},
        {"a to-do is not an appointment",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nDTSTART:20270101\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CalendarImport read = ReadCalendar(c.Ics);
        EXPECT_EQ(read.Appointments.size(), c.Appointments);
        EXPECT_EQ(read.Unreadable, c.Unreadable);
        EXPECT_EQ(read.IsCalendar, c.IsCalendar);
    }
    // The line break and the single tab after it belong to the folding and both disappear, so no
    // blank is left between A and B.
    EXPECT_EQ(ReadCalendar(cases[1].Ics).Appointments[0].Description, "AB");
    // A description with a line break stays on one line of the appointment file.
    CalendarImport lines = ReadCalendar(
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270101\r\nSUMMARY:one\\ntwo\\, three\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");
    ASSERT_EQ(lines.Appointments.size(), 1u);
    // The escaped line break becomes a space and the escaped comma a plain one.
    EXPECT_EQ(lines.Appointments[0].Description, "one two, three");
    EXPECT_EQ(ImportMessage(ReadCalendar("x"), {}), kNotACalendar);
}

// A line may hold 75 octets without its CRLF, and the leading space of a continuation counts. The
// first line shows the catch: after the 8 octets of "SUMMARY:" 67 remain, which is 33 letters and
// a half, so it has to stop at 8 + 66 = 74 octets.
TEST(ICalendarTest, FoldingKeepsCharactersWhole) {
    std::string line = "SUMMARY:";
    for (int i = 0; i < 100; ++i) line += "\xc3\xa6";  // two octets each
    std::string out;
    AppendFoldedLine(out, line);
    size_t start = 0;
    std::string joined;
    while (start < out.size()) {
        size_t end = out.find("\r\n", start);
        // The last piece must end with CRLF too, or the search fails here.
        ASSERT_NE(end, std::string::npos);
        std::string piece = out.substr(start, end - start);
        EXPECT_LE(piece.size(), 75u);
        if (start > 0) {
            // The space marks a continuation and is not part of the text; it is removed before the
            // pieces are joined.
            ASSERT_EQ(piece[0], ' ');
            piece.erase(0, 1);
        }
        // In UTF-8 the second and later octets of a character have the top bits 10, so a piece
        // that begins with one was cut in the middle of a letter.
        EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80u) << "a piece starts inside a character";
        joined += piece;
        start = end + 2;
    }
    EXPECT_EQ(joined, line);
    // A CRLF pair and a lone LF both become a single \n sequence. The way back gives only LF,
    // which is why the round trip below starts from text without CR.
    EXPECT_EQ(EscapeIcsText("a,b;c\\d\r\ne\nf"), "a\\,b\\;c\\\\d\\ne\\nf");
    EXPECT_EQ(UnescapeIcsText(EscapeIcsText("a,b;c\\d\ne")), "a,b;c\\d\ne");
}

// The repeats written out are the ones python3-icalendar and dateutil read back, and the
// file read back gives the same repeats again.
TEST(ICalendarTest, RepeatsRoundTripThroughAnotherReader) {
    AppointmentTable table;
    // Every appointment gets the same ten-minute warning; only the time, text and repeat matter in
    // this test.
    auto add = [&](double when, const char* text, RepeatRule rule) {
        TAppointment a;
        a.AppointmentTime = when;
        a.Description = text;
        a.WarnBefore = 10 * kMinute;
        a.Repeat = std::move(rule);
        AddAppointment(table, a);
    };
    RepeatRule weekdays;
    weekdays.Kind = RepeatKind::Weekdays;
    // Both are Thursdays, so they are days on which the repeat would otherwise fall. Whole days
    // are stored, without the 09:00 of the meeting.
    weekdays.Skipped = {Day(2026, 12, 24), Day(2026, 12, 31)};
    add(At(2026, 12, 21, 9, 0), "Stand-up", weekdays);
    RepeatRule month;
    month.Kind = RepeatKind::MonthlyByDay;
    month.End = RepeatEnd::Count;
    month.Count = 6;
    // Starting on the 31st raises the question of shorter months, and both readers have to answer
    // it alike for the count of six to end on the same day.
    add(At(2027, 1, 31, 8, 0), "Rent", month);
    RepeatRule second;
    second.Kind = RepeatKind::MonthlyByWeekday;
    second.Interval = 2;
    second.End = RepeatEnd::Until;
    second.UntilDay = Day(2027, 12, 31);
    // 12 January 2027 is the second Tuesday of its month; the weekday and its place in the month
    // follow from the start, as the rule itself does not hold them.
    add(At(2027, 1, 12, 18, 0), "Board", second);
    RepeatRule leap;
    leap.Kind = RepeatKind::Yearly;
    // A leap day, so the years without a 29 February must be treated alike on both sides.
    add(At(2028, 2, 29, 12, 0), "Leap lunch", leap);
    add(At(2026, 12, 22, 15, 0), "Once", RepeatRule{});

    const std::string ics = WriteCalendar(AppointmentCalendarEvents(table), At(2026, 12, 21, 8, 0));
    TempDir dir;
    WriteFile(dir.File("out.ics"), ics);
    // Some of these repeats have no end, so both sides stop after the same number of occurrences.
    constexpr size_t kLimit = 12;
    auto run = RunTool(VELDRIN_SYSTEM_PYTHON, {Script(), "occurrences", dir.File("out.ics"), std::to_string(kLimit)});
    ASSERT_EQ(run.ExitCode, 0) << run.Output << ics;
    // One line for each appointment in table order: the text, a tab, then the moments separated by
    // commas. This must match the script's output to the character.
    std::string expected;
    for (int k = 0; k < table.AppointmentCount; ++k) {
        const TAppointment& a = table.Appointments[static_cast<size_t>(k)];
        expected += a.Description + "\t";
        std::string list;
        for (double m : Occurrences(a.AppointmentTime, a.Repeat, kLimit)) {
            // The whole part of the moment is the date and the fraction is the time of day.
            CivilDate d = DecodeDate(std::floor(m));
            TimeOfDay t = DecodeTime(m);
            // Room for the 15 characters of a form like 20261221T090000 and the closing zero.
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d", d.Year, d.Month, d.Day, t.Hour, t.Minute,
                          t.Second);
            list += (list.empty() ? "" : ",") + std::string(buffer);
        }
        expected += list + "\n";
    }
    EXPECT_EQ(run.Output, expected) << ics;

    CalendarImport back = ReadCalendar(ics);
    ASSERT_EQ(back.Appointments.size(), 5u);
    // None of the repeats we write ourselves may be refused when read.
    EXPECT_TRUE(back.Recurring.empty());
    for (int k = 0; k < table.AppointmentCount; ++k) {
        const TAppointment& a = table.Appointments[static_cast<size_t>(k)];
        // Looks 40 occurrences ahead, past the 12 compared with the script, so an end or skipped
        // day lost on the way has more room to show. The moments are compared exactly, with no
        // tolerance.
        EXPECT_EQ(Occurrences(back.Appointments[static_cast<size_t>(k)].AppointmentTime,
                              back.Appointments[static_cast<size_t>(k)].Repeat, 40),
                  Occurrences(a.AppointmentTime, a.Repeat, 40))
            << a.Description;
    }
}

// A repeat that cannot be kept makes the whole event fall away; importing only its first
// occurrence would quietly lose the rest. The cases are an hourly repeat, the last Friday of a
// month, an added date, two rules at once, and an excluded date in a zone that the default
// converter cannot place.
TEST(ICalendarTest, RepeatsBeyondAnAppointmentAreRefused) {
    const char* rules[] = {"RRULE:FREQ=HOURLY", "RRULE:FREQ=MONTHLY;BYDAY=-1FR", "RDATE:20261224T100000",
                           "RRULE:FREQ=DAILY\r\nRRULE:FREQ=WEEKLY", "RRULE:FREQ=DAILY\r\nEXDATE;TZID=Europe/Oslo:20261222T100000"};
    for (const char* rule : rules) {
        // The start is a plain local time that can be read, so the rule alone is the cause of the
        // refusal.
        const std::string ics = std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                                            "DTSTART:20261221T100000\r\nSUMMARY:Odd\r\n") +
                                rule + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        CalendarImport read = ReadCalendar(ics);
        EXPECT_TRUE(read.Appointments.empty()) << rule;
        // The event is listed by its summary, so that the user can tell which one is missing.
        EXPECT_EQ(read.Recurring, std::vector<std::string>{"Odd"}) << rule;
        EXPECT_NE(ImportMessage(read, {}).find("1 recurring appointment(s) were not imported: their repeat is not one"),
                  std::string::npos);
    }
}
