// Members whose regional settings write dates in other forms, sharing one plan.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "plan/DayNumber.h"
#include "plan/ProjectFile.h"
#include "plan/SharedDateForm.h"
#include "support/FakeDesktop.h"
#include "support/SilentDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;

namespace {

// Month first with a two-digit year: with no shared form set, 21 December 2026 comes out as
// 12/21/26 under these settings, as the table of forms further down checks.
RegionalSettings UnitedStates() {
    RegionalSettings r;
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);  // mm/dd/YY
    return r;
}

// Day first, so the same date is written 21/12/26. Read month first, that text has no valid month,
// which is what the failing read below relies on.
RegionalSettings Britain() {
    RegionalSettings r;
    r.ShortDateFormat = "dd/mm/yy";
    return r;
}

// Both event days lie above 12, so a reader expecting the month first has to fail on them. A date
// such as 05/06/26 would instead be read without error as another day, and the tests would not
// notice the mix-up.
std::unique_ptr<Plan> TeamPlan() {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 2;
    plan->Projects[0].Name = "Launch";
    plan->Projects[0].NrProcesses = 1;
    plan->Projects[0].Processes[0].Name = "Print";
    plan->Projects[0].Processes[0].NrEvents = 1;
    plan->Projects[0].Processes[0].Events[0] = {"Proofs", 1, *EncodeDate(2026, 12, 21), *EncodeDate(2026, 12, 23)};
    plan->Projects[1].Name = "Audit";
    return plan;
}

// Runs body in a child process, as another member's copy of the program; its result is
// the child's exit code.
int InAnotherCopy(const std::string& dataDir, const std::function<bool(SharedFileLock&)>& body) {
    // fork copies the whole test process, so body can use the paths it captured, but what it
    // changes in memory stays in the child. Only the files it writes and its exit code reach the
    // parent. The child leaves through _exit, so it does not go on to run the remaining tests.
    pid_t child = ::fork();
    if (child == 0) {
        test::SilentDesktop silent;
        SharedFileLock lock(silent, silent);
        lock.SetDataDir(dataDir);
        ::_exit(body(lock) ? 0 : 1);
    }
    int status = 0;
    // A child ended by a signal gives -1 instead of 0 or 1, so a crash differs from a body that
    // merely returned false.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

// The plan is first written day first by a child, then read month first here. The failed read is
// recorded in state, and the same state goes with the three attempts to save.
TEST(MixedTeam, ACopyThatCouldNotReadThePlanNeverWritesOverIt) {
    TempDir dir;
    const std::string file = dir.File("Projects.txt");
    ASSERT_EQ(InAnotherCopy(dir.Path(),
                            [&](SharedFileLock& lock) {
                                const RegionalSettings gb = Britain();
                                const DateText dates(gb, 2026);
                                return SaveProjects(*TeamPlan(), true, true, file, lock, dates).Written;
                            }),
              0);
    // The bytes as the other copy left them, kept for the comparison after the attempts to save.
    const std::string team = ReadFile(file);

    FakeDesktop desktop;
    SharedFileLock lock(desktop, desktop);
    lock.SetDataDir(dir.Path());
    const RegionalSettings us = UnitedStates();
    const DateText dates(us, 2026);
    auto plan = std::make_unique<Plan>();
    SharedFileState state;
    ReadProjectsResult read = ReadProjects(*plan, file, lock, dates);
    ASSERT_EQ(read.Status, ReadProjectsResult::Status::Failed);
    // The message quotes the text as it stands in the file next to the form the reader expected,
    // so the member can see that day and month are swapped.
    EXPECT_EQ(read.Message,
              "Projects.txt, line 13: '21/12/26' is not a date in the form MM/dd/yy. The file may have been "
              "written under other regional settings. A team whose members write dates in different forms sets "
              "one \"Date form of the shared files\" on the Options page.");
    state.ReadFailed(read.Stamp, read.Message);
    // The failed read leaves the count at 0 although the file holds two projects, so a half-read
    // plan cannot pass for the team's.
    EXPECT_EQ(plan->NrProjects, 0);

    // The member names one project; Auto save, File > Save and closing each try to write.
    plan->NrProjects = 1;
    plan->Projects[0].Name = "Mine";
    const SharedFileSave save = ProjectFileSave(*plan, file, dates);
    // force is true only for the second try, File > Save. Even a forced save must not get past the
    // failed read.
    for (bool force : {false, true, false}) {
        SaveResult r = SaveShared(state, save, force, true, lock, desktop);
        EXPECT_TRUE(r.Refused);
    }
    // The file is unchanged byte for byte, the three refusals give three messages, and Unsaved
    // stays true because the member's own project has reached no file.
    EXPECT_EQ(ReadFile(file), team);
    EXPECT_EQ(desktop.Messages.size(), 3u);
    EXPECT_TRUE(state.Unsaved);
}

TEST(MixedTeam, WithOneSharedDateFormBothReadAndWriteTheSameFile) {
    TempDir dir;
    const std::string file = dir.File("Projects.txt");
    // This form matches neither member's regional one, so the test cannot pass by falling back on
    // either side's own settings.
    const std::string form = "yyyy-MM-dd";
    ASSERT_EQ(InAnotherCopy(dir.Path(),
                            [&](SharedFileLock& lock) {
                                const RegionalSettings gb = *SharedDateRegional(Britain(), form);
                                const DateText dates(gb, 2026);
                                return SaveProjects(*TeamPlan(), true, true, file, lock, dates).Written;
                            }),
              0);
    // The date fills a line of its own, ended by CR LF, in the shared form although the saver's
    // settings are British.
    EXPECT_NE(ReadFile(file).find("\r\n2026-12-21\r\n"), std::string::npos);

    FakeDesktop desktop;
    SharedFileLock lock(desktop, desktop);
    lock.SetDataDir(dir.Path());
    const RegionalSettings us = *SharedDateRegional(UnitedStates(), form);
    const DateText dates(us, 2026);
    auto plan = std::make_unique<Plan>();
    SharedFileState state;
    ReadProjectsResult read = ReadProjects(*plan, file, lock, dates);
    ASSERT_EQ(read.Status, ReadProjectsResult::Status::Read) << read.Message;
    // Counterpart of ReadFailed in the test above: with a successful read recorded, the unforced
    // save below goes through.
    state.ReadSucceeded(read.Stamp);
    EXPECT_TRUE(SamePlan(*plan, *TeamPlan()));

    plan->Projects[1].Name = "Audit 2027";
    EXPECT_TRUE(SaveShared(state, ProjectFileSave(*plan, file, dates), false, true, lock, desktop).Written);

    // The other member reads the change back in the same form.
    EXPECT_EQ(InAnotherCopy(dir.Path(),
                            [&](SharedFileLock& lock) {
                                const RegionalSettings gb = *SharedDateRegional(Britain(), form);
                                const DateText dates(gb, 2026);
                                auto back = std::make_unique<Plan>();
                                return ReadProjects(*back, file, lock, dates).Status ==
                                           ReadProjectsResult::Status::Read &&
                                       back->Projects[1].Name == "Audit 2027" &&
                                       back->Projects[0].Processes[0].Events[0].StartDate ==
                                           *EncodeDate(2026, 12, 21);
                            }),
              0);
}

// An accepted form has to survive the round trip: Format gives the written text and Parse turns
// that text back into the same day. A refused form gives no settings, and the problem text must
// quote the form so the user can tell which entry was meant.
TEST(SharedDateForm, FormsThatReadBackAndFormsThatDoNot) {
    struct Case {
        const char* form;
        bool ok;
        const char* written;  // 21 December 2026
    } cases[] = {
        {"", true, "12/21/26"},  // the regional form
        {"dd.MM.yyyy", true, "21.12.2026"},
        {"yyyy-MM-dd", true, "2026-12-21"},
        {"MM/dd/yy", true, "12/21/26"},
        {"d/M/yyyy", true, "21/12/2026"},
        {"dd/MM", false, ""},         // no year
        {"dd/MM/yyy", false, ""},     // three-letter year
        {"dd/dd/yyyy", false, ""},    // a field twice
        {"dd.MM/yyyy", false, ""},    // two separators
        {"ddMMyyyy", false, ""},      // none at all
        {"dd 1 MM 1 yy", false, ""},  // a digit would be read as a number
        {"on dd/MM/yy", false, ""},   // text before the first field
    };
    for (const Case& c : cases) {
        std::string problem;
        std::optional<RegionalSettings> shared = SharedDateRegional(UnitedStates(), c.form, &problem);
        EXPECT_EQ(shared.has_value(), c.ok) << c.form;
        if (!shared) {
            EXPECT_NE(problem.find(std::string("'") + c.form + "'"), std::string::npos) << problem;
            continue;
        }
        const DateText dates(*shared, 2026);
        EXPECT_EQ(dates.Format(*EncodeDate(2026, 12, 21)), c.written) << c.form;
        // Both sides are compared without dereferencing them, so a failed parse shows up as a
        // plain mismatch.
        EXPECT_EQ(dates.Parse(c.written), EncodeDate(2026, 12, 21)) << c.form;
    }
}

TEST(DateText, TheCurrentYearFollowsTheClock) {
    const RegionalSettings us = UnitedStates();
    int year = 2026;
    // The lambda captures year by reference, so the assignment below reaches this const object. A
    // year fixed at construction would still turn 01/02 into a date in 2026.
    const DateText dates(us, [&] { return year; });
    EXPECT_EQ(dates.Parse("12/31"), EncodeDate(2026, 12, 31));
    year = 2027;  // a copy left running over New Year
    EXPECT_EQ(dates.Parse("01/02"), EncodeDate(2027, 1, 2));
    // A year that is written out wins over the clock: 30 is read as 2030 although the clock says
    // 2027.
    EXPECT_EQ(dates.Parse("01/02/30"), EncodeDate(2030, 1, 2));
}

// Told before anything is saved when the plan's last saver wrote another form and the team
// has no shared form; silent when the forms agree, the record says none, or one is set.
TEST(MixedTeam, ADifferentFormOfTheLastSaverIsToldWithBothFormsAndTheSetting) {
    struct Case {
        const char* Theirs;
        const char* Shared;
        bool Told;
    };
    // The reader's own form is MM/dd/yy throughout. Only the first case differs from it with no
    // shared form set; the last differs too, but its shared form makes the difference harmless.
    for (const Case& c : {Case{"dd/MM/yy", "", true}, Case{"MM/dd/yy", "", false}, Case{"", "", false},
                          Case{"dd/MM/yy", "yyyy-MM-dd", false}}) {
        const std::string text = DateFormDifferenceText("/team/Projects.txt", "Bo", c.Theirs, "MM/dd/yy", c.Shared);
        EXPECT_EQ(!text.empty(), c.Told) << c.Theirs << " " << c.Shared;
        if (!c.Told) continue;
        for (const char* part : {"/team/Projects.txt", "Bo", "dd/MM/yy", "MM/dd/yy", "Date form of the shared files",
                                 "Options page"})
            EXPECT_NE(text.find(part), std::string::npos) << part << " missing from " << text;
    }
}
