/*
 * Checks when a reminder is due, what a check does about it, and how the tray animation steps
 * through its frames. IsReminderDue is tested alone with a table of moments around the warning
 * minute. The other reminder tests put appointments in a table, set the fake desktop's time and
 * answers, call CheckReminders and then look at the questions, the recorded effects and the marks
 * left in the table. Those marks, Warned and SnoozedUntil, carry an answer from one check to the
 * next, so the order of the checks within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appointments/Reminder.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "support/FakeDesktop.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;

namespace {

RegionalSettings Us() {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

// Takes seconds as well, because several cases lie one second before or after a warning minute.
double At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return *EncodeDate(y, m, d) + *EncodeTime(h, n, s);
}

double Minutes(int n) { return *EncodeTime(n / 60, n % 60, 0); }

// Leaves the repeat rule and the marks at their defaults: an appointment that occurs once and has
// not been warned of.
TAppointment Make(double when, std::string description, double warn = Minutes(10)) {
    TAppointment a;
    a.AppointmentTime = when;
    a.Description = std::move(description);
    a.WarnBefore = warn;
    return a;
}

// Keeps a count of flashes and a list of sound files instead of acting, so that a test can tell
// how often each was asked for.
struct RecordingEffects : ReminderEffects {
    int Flashes = 0;
    std::vector<std::string> Sounds;
    void StartFlashing() override { ++Flashes; }
    void PlaySound(const std::string& file) override { Sounds.push_back(file); }
};

}  // namespace

// A reminder is due from its warning minute to the end of that same day, and on no other day. For
// an appointment at 00:05 on the 22nd with ten minutes' warning, that is 23:55 to midnight on the
// 21st, so at 00:01 on the 22nd it is no longer due. Seconds of the warning moment are cut off:
// 10:00:40 less ten minutes is due from 09:50:00.
TEST(ReminderDue, WarningDayAndMinute) {
    struct Case {
        const char* name;
        double appointment;
        double warn;
        bool warned;
        double now;
        bool due;
    } cases[] = {
        {"10:00 less ten minutes, at 09:49:59", At(2026, 12, 21, 10), Minutes(10), false,
         At(2026, 12, 21, 9, 49, 59), false},
        {"10:00 less ten minutes, at 09:50", At(2026, 12, 21, 10), Minutes(10), false,
         At(2026, 12, 21, 9, 50), true},
        {"10:00 less ten minutes, at 09:55", At(2026, 12, 21, 10), Minutes(10), false,
         At(2026, 12, 21, 9, 55), true},
        {"still due after the appointment, same day", At(2026, 12, 21, 10), Minutes(10), false,
         At(2026, 12, 21, 23, 59), true},
        {"00:05 is due at 23:55 the day before", At(2026, 12, 22, 0, 5), Minutes(10), false,
         At(2026, 12, 21, 23, 55), true},
        {"00:05 is not due at 23:54 the day before", At(2026, 12, 22, 0, 5), Minutes(10), false,
         At(2026, 12, 21, 23, 54, 59), false},
        {"00:05 is not due on its own day", At(2026, 12, 22, 0, 5), Minutes(10), false,
         At(2026, 12, 22, 0, 1), false},
        {"a passed warning day is never caught up", At(2026, 12, 20, 10), Minutes(10), false,
         At(2026, 12, 21, 9, 55), false},
        {"a later warning day is not due", At(2026, 12, 22, 10), Minutes(10), false,
         At(2026, 12, 21, 10), false},
        {"warned is not due again", At(2026, 12, 21, 10), Minutes(10), true, At(2026, 12, 21, 9, 55),
         false},
        {"00:10 less ten minutes is midnight of its own day", At(2026, 12, 22, 0, 10), Minutes(10),
         false, At(2026, 12, 22, 0, 0), true},
        {"same, not the day before", At(2026, 12, 22, 0, 10), Minutes(10), false,
         At(2026, 12, 21, 23, 59, 59), false},
        {"no warn time at all", At(2026, 12, 21, 10), 0, false, At(2026, 12, 21, 10), true},
        {"warning minute cuts seconds off", At(2026, 12, 21, 10, 0, 40), Minutes(10), false,
         At(2026, 12, 21, 9, 50, 1), true},
        {"a warn time of hours reaches back a day", At(2026, 12, 22, 2), Minutes(5 * 60), false,
         At(2026, 12, 21, 21), true},
    };
    for (const Case& c : cases) {
        TAppointment a = Make(c.appointment, "x", c.warn);
        // Set after Make, which has no parameter for it. The mark outweighs the time: a case that
        // would be due at 09:55 is not when it is set.
        a.Warned = c.warned;
        EXPECT_EQ(IsReminderDue(a, c.now), c.due) << c.name;
    }
}

// Three checks, one minute apart, follow one appointment through Yes, then No, then silence. Its
// neighbours show that an entry already warned of and one whose warning minute is still ahead are
// passed over.
TEST(ReminderCheck, MessageSoundAndTheRepeatAnswer) {
    RegionalSettings us = Us();
    FakeDesktop desk;
    desk.NowValue = At(2026, 12, 21, 9, 55);
    RecordingEffects effects;
    AppointmentTable table;
    AddAppointment(table, Make(At(2026, 12, 21, 8), "Already warned"));
    // The warning minute, 07:50, has passed on the same day, so this mark is all that keeps the
    // entry silent.
    table.Appointments[0].Warned = true;
    AddAppointment(table, Make(At(2026, 12, 21, 10), "Dentist"));
    AddAppointment(table, Make(At(2026, 12, 21, 11), "Not yet"));
    ReminderOptions options{true, true, "/sounds/bell.wav"};

    desk.YesNoAnswers = {true};  // warn again
    CheckReminders(table, desk, options, effects, desk, us);
    ASSERT_EQ(desk.Questions.size(), 1u);
    EXPECT_EQ(desk.Questions[0].Text,
              "You have an appointment:\rDentist\r12/21/26\r\rWarn again in one minute?");
    EXPECT_EQ(desk.Questions[0].Icon, MessageIcon::Information);
    EXPECT_EQ(effects.Sounds, std::vector<std::string>{"/sounds/bell.wav"});
    EXPECT_EQ(effects.Flashes, 1);
    // Alerting holds a position in the table; 1 is the dentist.
    EXPECT_EQ(table.Alerting, 1);
    // Yes works by leaving the mark unset, so the next check finds the reminder still due.
    EXPECT_FALSE(table.Appointments[1].Warned);

    desk.NowValue = At(2026, 12, 21, 9, 56);
    desk.YesNoAnswers = {false};
    CheckReminders(table, desk, options, effects, desk, us);
    EXPECT_EQ(desk.Questions.size(), 2u) << "Yes brings the message back at the next check";
    EXPECT_TRUE(table.Appointments[1].Warned);

    desk.NowValue = At(2026, 12, 21, 9, 57);
    // No new answer is supplied, since no question is expected.
    CheckReminders(table, desk, options, effects, desk, us);
    EXPECT_EQ(desk.Questions.size(), 2u) << "No ends the messages";
    EXPECT_EQ(table.Alerting, 1) << "the flashing goes on";

    // A restart forgets the marks, so the same reminder comes once more.
    AppointmentTable restarted;
    // The entry being added still has Warned set from the No above, so the third question shows
    // that an appointment starts unmarked in the table it is added to.
    AddAppointment(restarted, table.Appointments[1]);
    desk.YesNoAnswers = {false};
    CheckReminders(restarted, desk, options, effects, desk, us);
    EXPECT_EQ(desk.Questions.size(), 3u);
}

// The sound depends on the message and on a file being named. Flashing and the Warned mark depend
// on neither: without a message there is no answer to wait for, and the reminder is settled at
// once.
TEST(ReminderCheck, OptionsDecideMessageAndSound) {
    RegionalSettings us = Us();
    struct Case {
        const char* name;
        ReminderOptions options;
        size_t questions;
        size_t sounds;
    } cases[] = {
        {"no message: no sound either", {false, true, "/s.wav"}, 0, 0},
        {"message without sound", {true, false, "/s.wav"}, 1, 0},
        {"sound ticked but no file", {true, true, ""}, 1, 0},
        {"message and sound", {true, true, "/s.wav"}, 1, 1},
    };
    for (const Case& c : cases) {
        // A new desk, recorder and table for each case, so the expected numbers are totals that
        // start from zero.
        FakeDesktop desk;
        desk.NowValue = At(2026, 12, 21, 9, 55);
        desk.YesNoAnswers = {false};
        RecordingEffects effects;
        AppointmentTable table;
        AddAppointment(table, Make(At(2026, 12, 21, 10), "Dentist"));
        CheckReminders(table, desk, c.options, effects, desk, us);
        EXPECT_EQ(desk.Questions.size(), c.questions) << c.name;
        EXPECT_EQ(effects.Sounds.size(), c.sounds) << c.name;
        EXPECT_EQ(effects.Flashes, 1) << c.name;
        EXPECT_TRUE(table.Appointments[0].Warned) << c.name;
        EXPECT_TRUE(desk.Messages.empty()) << c.name;
    }
}

// The entry for 11:00 stands before the one for 10:00, so asking in order of time would swap the
// two questions. The answers are used up in the order of the questions: No marks the first entry,
// Yes leaves the second unmarked. Alerting keeps the position of the last one handled.
TEST(ReminderCheck, SeveralDueInTableOrderTheLastOneAlerts) {
    FakeDesktop desk;
    desk.NowValue = At(2026, 12, 21, 12);
    desk.YesNoAnswers = {false, true};
    RecordingEffects effects;
    AppointmentTable table;
    AddAppointment(table, Make(At(2026, 12, 21, 11), "First"));
    AddAppointment(table, Make(At(2026, 12, 21, 10), "Second"));
    CheckReminders(table, desk, {true, false, ""}, effects, desk, Us());
    ASSERT_EQ(desk.Questions.size(), 2u);
    EXPECT_NE(desk.Questions[0].Text.find("First"), std::string::npos);
    EXPECT_NE(desk.Questions[1].Text.find("Second"), std::string::npos);
    EXPECT_EQ(table.Alerting, 1);
    EXPECT_TRUE(table.Appointments[0].Warned);
    EXPECT_FALSE(table.Appointments[1].Warned);
}

TEST(ReminderCheck, TheDateIsCapitalized) {
    RegionalSettings r = Us();
    r.ShortDateFormat = "ddd d/m";
    // Day names are indexed from Sunday as 0, so 1 is Monday, the weekday of 21 December 2026. The
    // name is given in lower case and must appear in the message with a capital.
    r.ShortDayNames[1] = "lun";
    TAppointment a = Make(At(2026, 12, 21, 10), "Dentist");
    EXPECT_EQ(ReminderMessage(a, r), "You have an appointment:\rDentist\rLun 21/12\r\rWarn again in one minute?");
}

// Fourteen ticks cover the start and more than two rounds of frames 1 to 5. Frame 1 comes with the
// short interval the first time and with 1000 ms in later rounds.
TEST(TrayAnimationFrames, FrameOneForASecondThenFourQuickFrames) {
    TrayAnimation animation;
    std::vector<TrayAnimation::Step> steps;
    for (int k = 0; k < 14; ++k) steps.push_back(animation.Tick());
    struct Expected {
        int interval;
        int frame;
    } expected[] = {
        {100, 0},  // the very first tick shows nothing new
        {100, 1}, {100, 2}, {100, 3}, {100, 4}, {100, 5},
        {1000, 1}, {100, 2}, {100, 3}, {100, 4}, {100, 5},
        {1000, 1}, {100, 2}, {100, 3},
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].IntervalMs, expected[k].interval) << k;
        EXPECT_EQ(steps[k].Frame, expected[k].frame) << k;
    }
    // The last tick gave frame 3 and the counter already stands at 4, the frame that comes next.
    EXPECT_EQ(animation.FrameCounter(), 4) << "the counter is never reset";
}

// The box offers the later times between Yes and No; a reminder put off comes back at the
// first check from that moment on, past midnight too, and only once the time has come.
TEST(ReminderCheck, APutOffReminderComesBackWhenItsTimeHasCome) {
    // The first question comes at 09:56, the warning minute of an appointment at 10:06. Each delay
    // counts from that check and not from the appointment: fifteen minutes lead to 10:11, after
    // the appointment itself, and tomorrow leads to 09:56 on the 22nd.
    struct Case {
        const char* name;
        int button;           // pressed in the box
        double notBefore;     // a check just before this moment shows nothing
        double comesAt;       // the check at this moment shows it again
    } cases[] = {
        {"five minutes", 1, At(2026, 12, 21, 10, 0, 30), At(2026, 12, 21, 10, 1)},
        {"fifteen minutes", 2, At(2026, 12, 21, 10, 10, 30), At(2026, 12, 21, 10, 11)},
        {"an hour", 3, At(2026, 12, 21, 10, 55, 30), At(2026, 12, 21, 10, 56)},
        {"tomorrow, on another warning day", 4, At(2026, 12, 22, 9, 55, 30), At(2026, 12, 22, 9, 56)},
    };
    for (const Case& c : cases) {
        FakeDesktop desk;
        desk.NowValue = At(2026, 12, 21, 9, 56);
        RecordingEffects effects;
        AppointmentTable table;
        AddAppointment(table, Make(At(2026, 12, 21, 10, 6), "Dentist"));
        desk.ChoiceAnswers = {c.button};
        CheckReminders(table, desk, {true, false, ""}, effects, desk, Us());
        ASSERT_EQ(desk.Questions.size(), 1u) << c.name;
        // The order of the buttons is fixed here because an answer is a position in this list: 1
        // to 4 are the delays and 5 is No.
        EXPECT_EQ(desk.ChoiceButtons, (std::vector<std::string>{"&Yes", "In &5 minutes", "In 1&5 minutes",
                                                                  "In an &hour", "&Tomorrow", "&No"}));
        // Minutes(1) / 60 is one second, so the check for five minutes runs at 10:00:29.
        desk.NowValue = c.notBefore - Minutes(1) / 60;
        CheckReminders(table, desk, {true, false, ""}, effects, desk, Us());
        EXPECT_EQ(desk.Questions.size(), 1u) << c.name << ": too early";
        desk.NowValue = c.comesAt;
        desk.ChoiceAnswers = {5};  // No
        CheckReminders(table, desk, {true, false, ""}, effects, desk, Us());
        EXPECT_EQ(desk.Questions.size(), 2u) << c.name << ": back on time";
        // Zero means that nothing is put off. It has to be cleared once the reminder has come
        // back, or the old moment would bring it up again.
        EXPECT_EQ(table.Appointments[0].SnoozedUntil, 0) << c.name;
        desk.NowValue = c.comesAt + Minutes(1);
        CheckReminders(table, desk, {true, false, ""}, effects, desk, Us());
        EXPECT_EQ(desk.Questions.size(), 2u) << c.name << ": No ends it";
    }
}

// A box closed without an answer is No.
TEST(ReminderCheck, ABoxClosedWithoutAnAnswerIsNo) {
    FakeDesktop desk;
    desk.NowValue = At(2026, 12, 21, 9, 56);
    RecordingEffects effects;
    AppointmentTable table;
    AddAppointment(table, Make(At(2026, 12, 21, 10, 6), "Dentist"));
    // Stands for a box closed without pressing a button. Both marks must end as after No, so that
    // neither the warning day nor a delay brings the reminder back.
    desk.ChoiceAnswers = {-1};
    CheckReminders(table, desk, {true, false, ""}, effects, desk, Us());
    EXPECT_TRUE(table.Appointments[0].Warned);
    EXPECT_EQ(table.Appointments[0].SnoozedUntil, 0);
}
