#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "categories/CategoryFile.h"
#include "categories/CategoryMerge.h"
#include "plan/AtomicFile.h"
#include "plan/PlanMerge.h"
#include "plan/ProjectFile.h"
#include "plan/SharedSave.h"
#include "support/FakeDesktop.h"
#include "support/SilentDesktop.h"
#include "support/TempDir.h"
#include "timemgmt/TimeListMerge.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::TempDir;

namespace {

// One copy of the program as far as the plan goes: its plan, the file as it last read or
// wrote it, and that file's stamp.
struct Copy {
    explicit Copy(UserPrompts& prompts, WaitUi& wait, const std::string& dir, const DateText& dates)
        : prompts(prompts), lock(prompts, wait), dates(dates) {
        lock.SetDataDir(dir);
        path = dir + "/Projects.txt";
    }
    UserPrompts& prompts;
    SharedFileLock lock;
    const DateText& dates;
    std::string path;
    std::unique_ptr<Plan> plan = std::make_unique<Plan>();
    std::string base;
    std::optional<FileStamp> stamp;
    int merges = 0, asked = 0;

    void Read() {
        ReadProjectsResult r = ReadProjects(*plan, path, lock, dates);
        ASSERT_EQ(r.Status, ReadProjectsResult::Status::Read);
        stamp = r.Stamp;
        base = FormatProjectFile(*plan, dates);
    }

    // A save that meets another user's save merges and tries again, guarded by the stamp
    // of the version it merged with.
    bool Save(const ConflictResolver& resolve) {
        SharedFileState state;
        state.Stamp = stamp;
        SharedFileSave save;
        save.Path = path;
        save.What = "The project file";
        save.Content = [this] { return FormatProjectFile(*plan, this->dates); };
        save.OnConflict = MergingStep(
            MergeablePlan(path, *plan, base, dates), state, lock,
            [&](const std::string& p, const std::vector<MergeConflict>& conflicts) {
                ++asked;
                return resolve ? resolve(p, conflicts) : std::nullopt;
            },
            prompts, [this](int) { ++merges; });
        SaveResult saved = SaveShared(state, save, true, true, lock, prompts);
        stamp = state.Stamp;
        if (saved.Written) base = FormatProjectFile(*plan, dates);
        return saved.Written;
    }

    void AddProject(const std::string& name) {
        Project& p = plan->Projects[plan->NrProjects++];
        p = Project{};
        p.Name = name;
    }
};

bool HoldsProject(const Plan& plan, const std::string& name) {
    for (int p = 0; p < plan.NrProjects; ++p)
        if (plan.Projects[p].Name == name) return true;
    return false;
}

class MergingSaveTest : public ::testing::Test {
protected:
    TempDir dir;
    RegionalSettings regional;
    DateText dates{regional, 2026};
    FakeDesktop desktop;

    void SetUp() override { ASSERT_TRUE(CreateEmptyProjectFile(dir.File("Projects.txt")).Ok); }
};

}  // namespace

TEST_F(MergingSaveTest, AnotherUsersSaveIsMergedAndBothEditsAreWritten) {
    Copy ann(desktop, desktop, dir.Path(), dates), bo(desktop, desktop, dir.Path(), dates);
    ann.Read();
    bo.Read();
    ann.AddProject("Ann's");
    bo.AddProject("Bo's");
    ASSERT_TRUE(ann.Save({}));
    ASSERT_TRUE(bo.Save({}));
    EXPECT_EQ(bo.merges, 1);
    EXPECT_EQ(bo.asked, 0);
    auto onDisk = std::make_unique<Plan>();
    ASSERT_EQ(ReadProjects(*onDisk, bo.path, bo.lock, dates).Status, ReadProjectsResult::Status::Read);
    EXPECT_TRUE(HoldsProject(*onDisk, "Ann's"));
    EXPECT_TRUE(HoldsProject(*onDisk, "Bo's"));
    EXPECT_TRUE(SamePlan(*onDisk, *bo.plan));
}

TEST_F(MergingSaveTest, ConflictsAreAskedAndCancelKeepsTheEditUnsaved) {
    Copy ann(desktop, desktop, dir.Path(), dates), bo(desktop, desktop, dir.Path(), dates);
    ann.AddProject("Road");
    ASSERT_TRUE(ann.Save({}));
    bo.Read();
    ann.plan->Projects[0].Name = "Road north";
    bo.plan->Projects[0].Name = "Road south";
    ASSERT_TRUE(ann.Save({}));
    const std::string annsFile = test::ReadFile(ann.path);

    std::vector<MergeConflict> seen;
    auto cancel = [&](const std::string&, const std::vector<MergeConflict>& c) {
        seen = c;
        return std::optional<std::vector<MergeChoice>>{};
    };
    EXPECT_FALSE(bo.Save(cancel));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Mine, "Road south");
    EXPECT_EQ(seen[0].Theirs, "Road north");
    EXPECT_EQ(bo.plan->Projects[0].Name, "Road south");  // kept, unsaved
    EXPECT_EQ(test::ReadFile(ann.path), annsFile);

    // The next save asks again; the answer is what gets written.
    auto theirs = [&](const std::string&, const std::vector<MergeConflict>& c) {
        return std::optional<std::vector<MergeChoice>>(std::vector<MergeChoice>(c.size(), MergeChoice::Theirs));
    };
    EXPECT_TRUE(bo.Save(theirs));
    EXPECT_EQ(bo.asked, 2);
    EXPECT_EQ(bo.plan->Projects[0].Name, "Road north");
    auto onDisk = std::make_unique<Plan>();
    ASSERT_EQ(ReadProjects(*onDisk, bo.path, bo.lock, dates).Status, ReadProjectsResult::Status::Read);
    EXPECT_TRUE(SamePlan(*onDisk, *bo.plan));
}

TEST_F(MergingSaveTest, TheirVersionThatDoesNotReadIsNotMergedAndNothingChanges) {
    Copy bo(desktop, desktop, dir.Path(), dates);
    bo.Read();
    bo.AddProject("Bo's");
    test::WriteFile(bo.path, "[Projects]\r\nnot a number\r\n");
    MergeableFile file = MergeablePlan(bo.path, *bo.plan, bo.base, dates);
    MergeOutcome outcome = MergeWithTheirs(file, bo.lock, {});
    EXPECT_EQ(outcome.Status, MergeOutcome::Status::Unreadable);
    EXPECT_NE(outcome.Message.find(bo.path), std::string::npos);
    EXPECT_EQ(bo.plan->NrProjects, 1);
    EXPECT_EQ(test::ReadFile(bo.path), "[Projects]\r\nnot a number\r\n");
}

TEST_F(MergingSaveTest, ASaveThatCannotMergeKeepsTheEditUnsavedAndSaysWhy) {
    Copy bo(desktop, desktop, dir.Path(), dates);
    bo.Read();
    bo.AddProject("Bo's");
    test::WriteFile(bo.path, "[Projects]\r\nnot a number\r\n");
    EXPECT_FALSE(bo.Save({}));
    ASSERT_EQ(desktop.Messages.size(), 1u);
    EXPECT_EQ(desktop.Messages[0].Text, UnreadableTheirsMessage(bo.path, "it is not a project file in the date form of this copy"));
    EXPECT_EQ(test::ReadFile(bo.path), "[Projects]\r\nnot a number\r\n");
    EXPECT_EQ(bo.plan->Projects[0].Name, "Bo's");
}

// Other users saving inside every merge would keep the save going for ever; it stops and
// keeps the edits unsaved instead, for the next save.
TEST_F(MergingSaveTest, ASaveThatKeepsMeetingNewSavesStopsWithTheEditUnsaved) {
    SharedFileState state;
    state.Stamp = StampOf(dir.File("Projects.txt"));
    int steps = 0;
    SharedFileSave save;
    save.Path = dir.File("Projects.txt");
    save.What = "The project file";
    save.Content = [] { return std::string("[Projects]\r\n0\r\n"); };
    save.OnConflict = [&](const std::string& path) {
        ++steps;
        // Another user saves again right after this merge read the file.
        state.Stamp = StampOf(path);
        test::WriteFile(path, "[Projects]\r\n" + std::to_string(steps) + "\r\n");
        return ConflictChoice::Merged;
    };
    SharedFileLock lock(desktop, desktop);
    lock.SetDataDir(dir.Path());
    test::WriteFile(save.Path, "[Projects]\r\n0\r\n\r\n");
    SaveResult saved = SaveShared(state, save, true, true, lock, desktop);
    EXPECT_FALSE(saved.Written);
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(state.Unsaved);
    EXPECT_TRUE(desktop.Questions.empty());
}

// Two processes on one directory, each adding projects and saving as fast as it can. Both
// read the file before they part, so at least one save meets the other's; after both are
// done nothing is lost and nobody was asked.
TEST_F(MergingSaveTest, TwoProcessesSavingAtOnceLoseNothing) {
    constexpr int kRounds = 25;
    // The other copy's holds are short, but a wait long enough to ask would fail the fake
    // desktop's unscripted question; the silent one answers No and waits on.
    test::SilentDesktop silent;
    Copy me(silent, silent, dir.Path(), dates);
    me.Read();
    const std::string who[] = {"parent ", "child "};
    pid_t child = ::fork();
    const std::string& mine = who[child == 0 ? 1 : 0];
    for (int k = 0; k < kRounds; ++k) {
        me.AddProject(mine + std::to_string(k));
        me.Save({});
        // A user edits between saves; without a pause the faster copy would save again
        // inside every merge of the slower one, which then keeps its edits for a later save.
        ::usleep(static_cast<useconds_t>(10000 + 5000 * (k % 3)));
    }
    // What a busy moment kept unsaved goes with the next save.
    bool ok = false;
    for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
        ok = me.Save({});
        if (!ok) ::usleep(20000);
    }
    if (child == 0) ::_exit(ok && me.asked == 0 ? 1 + std::min(me.merges, 100) : 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_GT(WEXITSTATUS(status), 0) << "the other copy failed to save or was asked";
    ASSERT_TRUE(ok);
    EXPECT_EQ(me.asked, 0);
    EXPECT_GE(me.merges + WEXITSTATUS(status) - 1, 1);

    auto onDisk = std::make_unique<Plan>();
    ASSERT_EQ(ReadProjects(*onDisk, me.path, me.lock, dates).Status, ReadProjectsResult::Status::Read);
    EXPECT_EQ(onDisk->NrProjects, 2 * kRounds);
    for (int k = 0; k < kRounds; ++k) {
        EXPECT_TRUE(HoldsProject(*onDisk, "parent " + std::to_string(k))) << k;
        EXPECT_TRUE(HoldsProject(*onDisk, "child " + std::to_string(k))) << k;
    }
}

TEST(MergeableFiles, CategoriesAndTimeListsAdoptTheMergeAndTheirBase) {
    CategoryTable table, base, theirs;
    table[0].Name = "Mine";
    theirs[1].Name = "Theirs";
    MergeableFile cats = MergeableCategories("/d/catagor.txt", table, base);
    const std::string bytes = FormatCategoryFile(theirs);
    MergeAttempt attempt = cats.Merge(bytes, {});
    ASSERT_TRUE(attempt.Complete);
    EXPECT_EQ(table[1].Name, "Graphics");  // nothing changes before Adopt
    cats.Adopt(bytes);
    EXPECT_EQ(table[0].Name, "Mine");
    EXPECT_EQ(table[1].Name, "Theirs");
    EXPECT_EQ(base, theirs);
    EXPECT_FALSE(cats.Merge("[Catagories]\r\nA\r\nred\r\n", {}).Error.empty());

    TimeProjectList list, listBase, theirList;
    list.Append("Mine", "c", "1");
    theirList.Append("Theirs", "c", "2");
    MergeableFile projects = MergeableTimeProjects("/d/TimePrjs.txt", list, listBase);
    const std::string projectBytes = FormatTimeProjects(theirList);
    ASSERT_TRUE(projects.Merge(projectBytes, {}).Complete);
    projects.Adopt(projectBytes);
    EXPECT_EQ(list.Names, (std::vector<std::string>{"Theirs", "Mine"}));
    EXPECT_EQ(listBase, theirList);

    std::vector<std::string> types{"Work", "Mine"}, typesBase{"Work"};
    MergeableFile categories = MergeableTimeCategories("/d/TimeTypes.txt", types, typesBase);
    const std::string typeBytes = FormatTimeCategories({"Work", "Theirs"});
    ASSERT_TRUE(categories.Merge(typeBytes, {}).Complete);
    categories.Adopt(typeBytes);
    EXPECT_EQ(types, (std::vector<std::string>{"Work", "Theirs", "Mine"}));
    EXPECT_EQ(typesBase, (std::vector<std::string>{"Work", "Theirs"}));
}
