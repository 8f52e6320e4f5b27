/*
 * Checks how repeat rules expand into moments, travel through RRULE text, drive reminders and are
 * stored beside the appointment file. A moment is a double with the day number in its whole part
 * and the time of day in its fraction, so small helpers build moments by addition, and Stamp turns
 * them into text for comparison. The kRules table feeds both the comparison with dateutil and the
 * text round trip. The reminder test walks one table through successive days, so its steps depend
 * on their order. The file tests save and load a shared set of three appointments, each test in a
 * fresh temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "appointments/Appointments.h"
#include "appointments/Recurrence.h"
#include "appointments/Reminder.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "support/ExternalTool.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::RunTool;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// The result is dereferenced without a check, so only dates that exist in the calendar may be
// passed.
double Day(int y, int m, int d) { return *EncodeDate(y, m, d); }
double At(int y, int m, int d, int h = 0, int n = 0) { return Day(y, m, d) + *EncodeTime(h, n, 0); }
// A length of time is written as a time of day: Minutes(300) is 05:00, a fraction of one day.
// Subtracted from a moment it can therefore cross midnight, but n has to stay below 1440.
double Minutes(int n) { return *EncodeTime(n / 60, n % 60, 0); }

// Turns a moment into text such as 20261221T093000, so that tests compare whole seconds and not
// the last bits of a double. For 09:30 MsOfDay is 34200000, which gives s = 34200, then 34200 /
// 3600 = 9, 570 % 60 = 30 and 34200 % 60 = 0. Milliseconds are cut off, not rounded.
std::string Stamp(double moment) {
    MomentParts p = SplitMoment(moment);
    CivilDate d = DecodeDate(static_cast<double>(p.Day));
    const long long s = p.MsOfDay / 1000;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02lld%02lld%02lld", d.Year, d.Month, d.Day, s / 3600,
                  s / 60 % 60, s % 60);
    return buffer;
}

// Sets only kind and interval. Without Counted or Until around it the rule has no end, so its
// expansion must be bounded by the caller's limit.
RepeatRule Rule(RepeatKind kind, int interval = 1) {
    RepeatRule r;
    r.Kind = kind;
    r.Interval = interval;
    return r;
}
// This helper and the next ones take the rule by value and hand back the changed copy, which lets
// calls be nested as in Skipping(Counted(Rule(...), 7), {...}).
RepeatRule Counted(RepeatRule r, int count) {
    r.End = RepeatEnd::Count;
    r.Count = count;
    return r;
}
// The until day is given as a day without a time, and the whole day belongs to the rule: with 31
// December as the limit, an occurrence at 10:00 on that day is still expected.
RepeatRule Until(RepeatRule r, double day) {
    r.End = RepeatEnd::Until;
    r.UntilDay = day;
    return r;
}
// A mask of 0 names no weekday; the rule then repeats on the weekday of its first occurrence.
RepeatRule Weekly(unsigned days, int interval = 1) {
    RepeatRule r = Rule(RepeatKind::Weekly, interval);
    r.WeekDays = days;
    return r;
}
// Replaces the list instead of adding to it, so Skipping(rule, {}) gives the same rule with no
// skipped days. The round trip test relies on that.
RepeatRule Skipping(RepeatRule r, std::vector<double> days) {
    r.Skipped = std::move(days);
    return r;
}
// One bit for each weekday, counted from Sunday as bit 0: Wednesday is bit 3, so 8. Monday,
// Wednesday and Friday together are 2 + 8 + 32 = 42.
constexpr unsigned kSun = 1, kMon = 2, kWed = 8, kFri = 32;

// The first moment is part of the case, because it supplies what the rule leaves out: the time of
// day, and for monthly and yearly rules also the day of the month, the weekday's place in the
// month or the date.
struct RuleCase {
    const char* name;
    double first;
    RepeatRule rule;
};

// Each first occurrence lies on a day its rule names: there the RRULE and this program agree
// that it counts.
const RuleCase kRules[] = {
    {"daily across the March change of clocks", At(2026, 3, 25, 9), Counted(Rule(RepeatKind::Daily), 10)},
    {"every third day until a date", At(2026, 10, 20, 7, 30), Until(Rule(RepeatKind::Daily, 3), Day(2026, 11, 20))},
    {"weekdays across the October change of clocks", At(2026, 10, 23, 9), Until(Rule(RepeatKind::Weekdays), Day(2026, 11, 10))},
    {"every other week on Monday, Wednesday and Friday", At(2026, 12, 21, 10, 30), Counted(Weekly(kMon | kWed | kFri, 2), 12)},
    {"weekly on a Sunday at midnight", At(2026, 12, 27), Counted(Weekly(kSun), 6)},
    {"weekly on the first one's day", At(2026, 12, 22, 14), Counted(Weekly(0), 5)},
    {"the 31st skips the shorter months", At(2026, 1, 31, 8), Counted(Rule(RepeatKind::MonthlyByDay), 8)},
    {"the 30th skips February", At(2027, 1, 30, 8), Counted(Rule(RepeatKind::MonthlyByDay), 4)},
    {"the 29th of February in a leap year only", At(2024, 1, 29, 12), Counted(Rule(RepeatKind::MonthlyByDay), 14)},
    {"every third month until a date", At(2026, 11, 15, 16), Until(Rule(RepeatKind::MonthlyByDay, 3), Day(2028, 2, 15))},
    {"second Tuesday", At(2026, 12, 8, 18), Counted(Rule(RepeatKind::MonthlyByWeekday), 14)},
    {"fifth Friday, only in months that have one", At(2026, 1, 30, 9), Counted(Rule(RepeatKind::MonthlyByWeekday), 6)},
    {"yearly on the 29th of February", At(2024, 2, 29, 9), Counted(Rule(RepeatKind::Yearly), 4)},
    {"every other year", At(2026, 12, 31, 23, 30), Counted(Rule(RepeatKind::Yearly, 2), 5)},
    {"daily with two days skipped, which still count", At(2026, 12, 20, 8),
     Skipping(Counted(Rule(RepeatKind::Daily), 7), {Day(2026, 12, 22), Day(2026, 12, 24)})},
    {"monthly without an end", At(2026, 12, 21, 9), Rule(RepeatKind::MonthlyByDay)},
};

}  // namespace

// The occurrences of each rule, as this program expands it, are the ones python3-dateutil's
// rrule gives for the RRULE text this program writes of it.
TEST(Recurrence, ExpansionAgreesWithDateutil) {
    // The same limit goes to our expansion and to the script. The rule without an end needs it to
    // finish at all, and two different limits would give lists of different length.
    constexpr size_t kLimit = 30;
    TempDir dir;
    std::string cases, expected;
    for (const RuleCase& c : kRules) {
        // One line for each rule with three fields separated by tabs: first moment, rule text,
        // skipped days. The last field may be empty, but its tab is still written.
        cases += Stamp(c.first) + "\t" + FormatRepeatRule(c.first, c.rule) + "\t" + FormatSkippedDays(c.rule.Skipped) + "\n";
        std::string line;
        // One line of expected output for each rule, its stamps joined by commas. The lines follow
        // the order of kRules, which is the only thing that ties a line to its rule later on.
        for (double moment : Occurrences(c.first, c.rule, kLimit)) line += (line.empty() ? "" : ",") + Stamp(moment);
        expected += line + "\n";
    }
    WriteFile(dir.File("cases.txt"), cases);
    // The script reads the case file, so the file must be written before this call. The
    // interpreter and the script directory come from macros that the build has to define.
    auto run = RunTool(VELDRIN_SYSTEM_PYTHON, {std::string(VELDRIN_TEST_SCRIPTS) + "/rrule_tool.py",
                                               dir.File("cases.txt"), std::to_string(kLimit)});
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    // Line by line, so a failure names its rule.
    size_t from = 0, want = 0;
    // Two positions move through the two texts in step, one line for each rule.
    for (const RuleCase& c : kRules) {
        // The expected text has a line for each rule, so wantEnd is found. The tool may have
        // printed fewer lines, which is why only its line end is asserted before it is used as a
        // length.
        const size_t end = run.Output.find('\n', from), wantEnd = expected.find('\n', want);
        ASSERT_NE(end, std::string::npos) << run.Output;
        EXPECT_EQ(expected.substr(want, wantEnd - want), run.Output.substr(from, end - from))
            << c.name << ": " << FormatRepeatRule(c.first, c.rule);
        // Steps over the line feed. Both positions must move in each round, or later rules would
        // be compared with another rule's line.
        from = end + 1;
        want = wantEnd + 1;
    }
}

// The same facts stated plainly, so that a fault shared by both sides would still show.
TEST(Recurrence, MonthEndsLeapYearsAndWallClock) {
    // Bounds the expansion with n, since the rules given to it here have no end of their own.
    auto days = [](double first, const RepeatRule& rule, size_t n) {
        std::vector<std::string> out;
        for (double m : Occurrences(first, rule, n)) out.push_back(Stamp(m));
        return out;
    };
    // February, April and June have no 31st. They are left out, not moved to their last day, and
    // do not use up one of the four occurrences asked for.
    EXPECT_EQ(days(At(2026, 1, 31, 8), Rule(RepeatKind::MonthlyByDay), 4),
              (std::vector<std::string>{"20260131T080000", "20260331T080000", "20260531T080000", "20260731T080000"}));
    // A date that exists only in leap years waits for the next one, so the step is four years and
    // 28 February is no substitute.
    EXPECT_EQ(days(At(2024, 2, 29, 9), Rule(RepeatKind::Yearly), 3),
              (std::vector<std::string>{"20240229T090000", "20280229T090000", "20320229T090000"}));
    // Day numbers carry no zone: the clock change of 29 March leaves 09:00 at 09:00.
    EXPECT_EQ(days(At(2026, 3, 28, 9), Rule(RepeatKind::Daily), 3),
              (std::vector<std::string>{"20260328T090000", "20260329T090000", "20260330T090000"}));
    // 25 December 2026 is a Friday, so the next weekday is Monday the 28th.
    EXPECT_EQ(days(At(2026, 12, 25, 9), Rule(RepeatKind::Weekdays), 3),
              (std::vector<std::string>{"20261225T090000", "20261228T090000", "20261229T090000"}));
}

// The daily rule counts five days, 21 to 25 December, with the 23rd skipped. The skipped day still
// uses up one of the five, so the last occurrence is on the 25th and not on the 26th. A moment
// equal to an occurrence finds that occurrence, and one minute later finds the following one.
TEST(Recurrence, NextOccurrenceAtOrAfterAMoment) {
    const double first = At(2026, 12, 21, 10);
    const RepeatRule daily = Skipping(Counted(Rule(RepeatKind::Daily), 5), {Day(2026, 12, 23)});
    struct Case {
        const char* name;
        RepeatRule rule;
        double from;
        std::optional<double> next;
    } cases[] = {
        {"before the first", daily, At(2026, 12, 1), first},
        {"at an occurrence's minute", daily, At(2026, 12, 22, 10), At(2026, 12, 22, 10)},
        {"a minute after it", daily, At(2026, 12, 22, 10, 1), At(2026, 12, 24, 10)},
        {"a skipped day is passed over", daily, At(2026, 12, 23), At(2026, 12, 24, 10)},
        {"the last of the count", daily, At(2026, 12, 25, 9), At(2026, 12, 25, 10)},
        {"after the count", daily, At(2026, 12, 25, 11), std::nullopt},
        {"after the until day", Until(Rule(RepeatKind::Weekdays), Day(2026, 12, 31)), At(2027, 1, 1), std::nullopt},
        {"on the until day", Until(Rule(RepeatKind::Weekdays), Day(2026, 12, 31)), At(2026, 12, 31), At(2026, 12, 31, 10)},
        {"one that does not repeat, before", RepeatRule{}, At(2026, 12, 20), first},
        {"one that does not repeat, after", RepeatRule{}, At(2026, 12, 22), std::nullopt},
        {"far ahead", Rule(RepeatKind::Daily), At(2126, 12, 21, 12), At(2126, 12, 22, 10)},
    };
    for (const Case& c : cases) {
        std::optional<double> got = NextOccurrence(first, c.rule, c.from);
        // Stops here on a mismatch, because the next line dereferences both values once one of
        // them is known to be present.
        ASSERT_EQ(got.has_value(), c.next.has_value()) << c.name;
        if (got) EXPECT_EQ(Stamp(*got), Stamp(*c.next)) << c.name;
    }
}

TEST(Recurrence, RuleTextRoundTripAndRefusals) {
    for (const RuleCase& c : kRules) {
        std::optional<RepeatRule> back = ParseRepeatRule(FormatRepeatRule(c.first, c.rule));
        ASSERT_TRUE(back) << c.name;
        // Skipped days are not part of the RRULE text, so they are cleared on the expected side.
        // Comparing the moments instead of the rule fields lets the text come back as a rule of
        // another shape, as long as it expands to the same moments.
        EXPECT_EQ(Occurrences(c.first, *back, 40), Occurrences(c.first, Skipping(c.rule, {}), 40)) << c.name;
    }
    // The refused texts are ones that would be changed in meaning if a part were dropped, or that
    // contradict themselves, such as COUNT together with UNTIL. The last two cases differ in the
    // interval: with every other week, the week's first day decides whether a Sunday goes with the
    // Monday after it, while with every week it changes nothing.
    struct Case {
        const char* text;
        bool kept;
    } cases[] = {
        {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", true}, {"freq=weekly;interval=2;byday=tu,th;until=20270101T000000Z", true},
        {"FREQ=MONTHLY;BYDAY=3WE;COUNT=4", true},  {"FREQ=YEARLY;UNTIL=20300101", true},
        {"FREQ=HOURLY", false},                    {"FREQ=MONTHLY;BYDAY=-1FR", false},
        {"FREQ=MONTHLY;BYMONTHDAY=1,15", false},  {"FREQ=MONTHLY;BYDAY=MO,TU", false},
        {"FREQ=WEEKLY;BYSETPOS=1", false},        {"FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", false},
        {"FREQ=DAILY;COUNT=3;UNTIL=20270101", false}, {"FREQ=DAILY;INTERVAL=0", false},
        {"FREQ=WEEKLY;BYDAY=1MO", false},         {"INTERVAL=2", false},
        {"FREQ=WEEKLY;WKST=SU;INTERVAL=2;BYDAY=SU,MO", false}, {"FREQ=WEEKLY;WKST=SU;BYDAY=SU,MO", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRepeatRule(c.text).has_value(), c.kept) << c.text;
}

// A reminder of a repeating appointment is given for each occurrence on its own warning day.
TEST(Recurrence, ReminderFollowsTheOccurrences) {
    // The fake is handed to CheckReminders in two places, and NowValue sets the time of each
    // check. Its list of questions keeps growing over the whole test.
    FakeDesktop desk;
    struct Effects : ReminderEffects {
        void StartFlashing() override {}
        void PlaySound(const std::string&) override {}
    } effects;
    RegionalSettings us = RegionalSettings::EnUs();
    us.ShortDateFormat = AdjustDatePattern(us.ShortDateFormat);
    AppointmentTable table;
    TAppointment a;
    a.AppointmentTime = At(2026, 12, 21, 10);
    a.Description = "Stand-up";
    a.WarnBefore = Minutes(10);
    // The six counted weekdays are 21, 22, 23, 24, 25 and 28 December. The 24th is skipped but
    // counted, which makes Monday the 28th the last one.
    a.Repeat = Skipping(Counted(Rule(RepeatKind::Weekdays), 6), {Day(2026, 12, 24)});
    AddAppointment(table, a);
    const ReminderOptions message{true, false, ""};
    // The steps share one table and run in time order. An answer of No must silence the rest of
    // that occurrence's day and leave the next occurrence free to ask again; asked says whether
    // the step adds a question.
    struct Step {
        const char* name;
        double now;
        bool asked;
    } steps[] = {
        {"first occurrence", At(2026, 12, 21, 9, 50), true},
        {"answered No", At(2026, 12, 21, 9, 55), false},
        {"next day, before its warning minute", At(2026, 12, 22, 9, 49), false},
        {"next day at its warning minute", At(2026, 12, 22, 9, 50), true},
        {"a late start still gets today's", At(2026, 12, 23, 15), true},
        {"the skipped day", At(2026, 12, 24, 9, 55), false},
        {"Friday", At(2026, 12, 25, 9, 55), true},
        {"the weekend", At(2026, 12, 26, 9, 55), false},
        {"Monday, sixth of the count", At(2026, 12, 28, 9, 50), true},
        {"after the count", At(2026, 12, 29, 9, 55), false},
    };
    size_t asked = 0;
    for (const Step& s : steps) {
        desk.NowValue = s.now;
        // The number is the position of the pressed button, counted from 0, with No at the end.
        // Assigning a new list each time drops an answer that a silent step left unused.
        desk.ChoiceAnswers = {5};  // No
        CheckReminders(table, desk, message, effects, desk, us);
        if (s.asked) ++asked;
        // Compares running totals, so after one wrong step all later ones would be off; the
        // assertion therefore ends the test at the first.
        ASSERT_EQ(desk.Questions.size(), asked) << s.name;
    }
    // The message names the occurrence's day, not the first one's.
    EXPECT_EQ(desk.Questions.back().Text, "You have an appointment:\rStand-up\r12/28/26\r\rWarn again in one minute?");

    // Put off to tomorrow, it comes then, and the occurrence of that day is not asked twice.
    AppointmentTable daily;
    // Replaces the whole rule, so the count and the skipped day from above no longer apply.
    a.Repeat = Rule(RepeatKind::Daily);
    AddAppointment(daily, a);
    desk.NowValue = At(2026, 12, 21, 9, 50);
    desk.ChoiceAnswers = {4};  // tomorrow
    // Put off at 09:50 on the 21st, the reminder returns at 09:50 on the 22nd. That is also the
    // warning minute of the occurrence of the 22nd, so two reasons to ask meet in the same check.
    CheckReminders(daily, desk, message, effects, desk, us);
    // The desk still holds the questions of the first part, so the new ones are counted from here.
    const size_t before = desk.Questions.size();
    desk.NowValue = At(2026, 12, 22, 9, 51);
    desk.ChoiceAnswers = {5};
    CheckReminders(daily, desk, message, effects, desk, us);
    // The single No at 09:51 has to settle both the reminder that was put off and that day's own
    // occurrence, so a minute later nothing may be asked.
    desk.NowValue = At(2026, 12, 22, 9, 52);
    CheckReminders(daily, desk, message, effects, desk, us);
    EXPECT_EQ(desk.Questions.size(), before + 1);
}

// A warn time that reaches into the day before: 00:05 less ten minutes is due at 23:55.
TEST(Recurrence, WarningOnTheDayBeforeAnOccurrence) {
    TAppointment a;
    a.AppointmentTime = At(2026, 12, 21, 0, 5);
    a.WarnBefore = Minutes(10);
    a.Repeat = Rule(RepeatKind::Daily);
    // On the 22nd at 23:56 the occurrence meant is the one at 00:05 on the 23rd, although the 22nd
    // has an occurrence of its own. At 23:54 its warning minute, 23:55, has not been reached.
    EXPECT_TRUE(IsReminderDue(a, At(2026, 12, 22, 23, 56)));
    EXPECT_EQ(Stamp(*ReminderOccurrence(a, At(2026, 12, 22, 23, 56))), "20261223T000500");
    EXPECT_FALSE(IsReminderDue(a, At(2026, 12, 22, 23, 54)));
}

namespace {

RegionalSettings Us() {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

// The tests rely on the positions: 0 repeats and has skipped days, 1 does not repeat, 2 repeats
// with a count. One object is filled again for each entry, so the warn time of ten minutes carries
// over to all three.
AppointmentTable ThreeAppointments() {
    AppointmentTable table;
    TAppointment a;
    a.AppointmentTime = At(2026, 12, 21, 10);
    a.Description = "Stand-up";
    a.WarnBefore = Minutes(10);
    a.Repeat = Skipping(Rule(RepeatKind::Weekdays), {Day(2026, 12, 24), Day(2026, 12, 31)});
    AddAppointment(table, a);
    a.AppointmentTime = At(2026, 12, 22, 15);
    a.Description = "Dentist";
    // Clears the weekday rule left from the entry before, which the object would otherwise pass
    // on.
    a.Repeat = {};
    AddAppointment(table, a);
    // This is the second Tuesday of January 2027, and it is this date that makes the rule text
    // BYDAY=2TU.
    a.AppointmentTime = At(2027, 1, 12, 18);
    a.Description = "Board, second Tuesday";
    a.Repeat = Counted(Rule(RepeatKind::MonthlyByWeekday), 10);
    AddAppointment(table, a);
    return table;
}

}  // namespace

// Appoint.txt stays what a copy without repeats writes; the repeats come back from their own
// file, each to its appointment.
TEST(RepeatFile, RoundTripBesideAnUnchangedAppointmentFile) {
    TempDir dir;
    AppointmentTable table = ThreeAppointments();
    AppointmentTable plain = table;
    // With the rules removed, the formatted table is the exact text Appoint.txt must have, even
    // though the saved table does contain repeats.
    for (int k = 0; k < plain.AppointmentCount; ++k) plain.Appointments[k].Repeat = {};
    ASSERT_TRUE(SaveAppointments(dir.Path(), table, Us()));
    EXPECT_EQ(ReadFile(dir.File("Appoint.txt")), FormatAppointmentFile(plain, Us()));
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("AppointRepeat.txt").c_str(), &st), 0);
    // Masks off the file type bits and leaves the permissions: reading and writing for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // After the heading and the number of rules come four lines for each: description, first
    // moment, rule, skipped days. The appointment without a repeat has no entry, so the number is
    // 2, not 3. The blank line at the end is the empty list of skipped days of the last rule.
    EXPECT_EQ(ReadFile(dir.File("AppointRepeat.txt")),
              "[Repeats]\r\n2\r\n"
              "Stand-up\r\n20261221T100000\r\nFREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\n20261224,20261231\r\n"
              "Board, second Tuesday\r\n20270112T180000\r\nFREQ=MONTHLY;BYDAY=2TU;COUNT=10\r\n\r\n");

    AppointmentTable back;
    ASSERT_EQ(LoadAppointments(dir.Path(), Us(), 2026, back), LoadResult::Loaded);
    ASSERT_EQ(back.AppointmentCount, 3);
    for (int k = 0; k < 3; ++k) {
        RepeatRule written = table.Appointments[k].Repeat;
        // The loaded rule has been through the text, so the expected one is sent through it too
        // instead of being compared in its original form.
        std::optional<RepeatRule> expected = written.Repeats() ? ParseRepeatRule(FormatRepeatRule(
                                                                     table.Appointments[k].AppointmentTime, written))
                                                               : RepeatRule{};
        // The skipped days are stored on a line of their own, outside the rule text, and have to
        // be put back by hand.
        if (expected) expected->Skipped = written.Skipped;
        EXPECT_EQ(back.Appointments[k].Repeat, *expected) << k;
    }

    // Sorted and with one deleted, the rest keep their rules; the deleted one's rule is gone.
    SortAppointments(back);
    // Sorting puts the earliest appointment, the one of 21 December, at position 0. Deleting it
    // leaves the plain one at 0 and the monthly one at 1, as checked below.
    DeleteAppointment(back, 0);
    ASSERT_TRUE(SaveAppointments(dir.Path(), back, Us()));
    AppointmentTable again;
    ASSERT_EQ(LoadAppointments(dir.Path(), Us(), 2026, again), LoadResult::Loaded);
    ASSERT_EQ(again.AppointmentCount, 2);
    EXPECT_FALSE(again.Appointments[0].Repeat.Repeats());
    EXPECT_EQ(again.Appointments[1].Repeat.Kind, RepeatKind::MonthlyByWeekday);
    EXPECT_EQ(ReadFile(dir.File("AppointRepeat.txt")).find("Stand-up"), std::string::npos);
}

// A copy that knows no repeats changes an appointment: its rule no longer finds it and is left
// behind, never given to another appointment. Two alike appointments each get their own.
TEST(RepeatFile, RulesFindTheirAppointmentsByMinuteAndText) {
    TempDir dir;
    AppointmentTable table = ThreeAppointments();
    ASSERT_TRUE(SaveAppointments(dir.Path(), table, Us()));
    AppointmentTable old = table;
    old.Appointments[0].Description = "Stand-up (moved)";  // edited by the first release
    old.Appointments[1].AppointmentTime = At(2027, 1, 12, 18);
    old.Appointments[1].Description = "Board, second Tuesday";  // a twin of the third
    // Only the appointment file is replaced. The repeat file still holds the two rules saved
    // before, with their old minutes and descriptions.
    WriteFile(dir.File("Appoint.txt"), FormatAppointmentFile(old, Us()));
    AppointmentTable back;
    ASSERT_EQ(LoadAppointments(dir.Path(), Us(), 2026, back), LoadResult::Loaded);
    EXPECT_FALSE(back.Appointments[0].Repeat.Repeats());
    // Both twins match the monthly rule. The first in table order takes it, and a rule once given
    // is used up, so the third appointment gets none.
    EXPECT_EQ(back.Appointments[1].Repeat.Kind, RepeatKind::MonthlyByWeekday);
    EXPECT_FALSE(back.Appointments[2].Repeat.Repeats()) << "one rule, one appointment";

    // Without repeats and without the file, none is made.
    TempDir plainDir;
    AppointmentTable plain;
    // Position 1 is the appointment that does not repeat.
    AddAppointment(plain, table.Appointments[1]);
    ASSERT_TRUE(SaveAppointments(plainDir.Path(), plain, Us()));
    EXPECT_EQ(::access(plainDir.File("AppointRepeat.txt").c_str(), F_OK), -1);
}

TEST(RepeatFile, AnUnreadableFileIsToldAndKeptAside) {
    TempDir dir;
    AppointmentTable table = ThreeAppointments();
    ASSERT_TRUE(SaveAppointments(dir.Path(), table, Us()));
    // The layout is intact and only the frequency is one the rule parser refuses, so a single bad
    // rule is enough to make the whole file count as unreadable.
    const std::string broken = "[Repeats]\r\n1\r\nStand-up\r\n20261221T100000\r\nFREQ=SECONDLY\r\n\r\n";
    WriteFile(dir.File("AppointRepeat.txt"), broken);
    AppointmentTable back;
    // The result reports the error, yet the table is filled. A caller must not take ReadError to
    // mean that there are no appointments.
    EXPECT_EQ(LoadAppointments(dir.Path(), Us(), 2026, back), LoadResult::ReadError);
    EXPECT_EQ(back.AppointmentCount, 3) << "the appointments themselves are read";
    // The next save may write AppointRepeat.txt anew, so the unreadable content has to survive
    // unchanged under another name.
    EXPECT_EQ(ReadFile(dir.File("AppointRepeat.unreadable.txt")), broken);
}
