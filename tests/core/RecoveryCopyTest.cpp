/*
 * Checks how unsaved edits survive in a recovery copy and come back at the next start. The first
 * tests take the copy as text and as a file: formatting and parsing must give back equal content,
 * and damaged text must be rejected or moved aside. The later ones play two users on the same
 * shared files: edits are kept against a base, a teammate's save replaces the file, and the
 * restore then merges three ways. Order matters there, because the copy's stamp has to be taken
 * before the teammate's version is written. A restore changes the state in memory and marks it
 * unsaved, and leaves writing the shared file to a later save.
 */
#include <gtest/gtest.h>

#include "categories/CategoryFile.h"
#include "plan/AtomicFile.h"
#include "plan/ProjectFile.h"
#include "shell/RecoveryCopy.h"
#include "state/AppState.h"
#include "support/SilentDesktop.h"
#include "support/TempDir.h"
#include "timemgmt/TimeListFiles.h"

using namespace veldrin;

namespace {

// Content chosen to upset a parser that goes by lines: a path with a line break in it, text ending
// in CR LF, and values that contain lines such as "End 3", which resemble the copy's own headings.
// The round trip passes because a part is read by its byte count, not by searching for the next
// heading.
RecoveryContent Full() {
    RecoveryContent c;
    c.ProjectFile = "/team/plan\nwith a line break.txt";
    c.Plan = "[Projects]\r\n1\r\n\r\n[Name]\r\nEnds in CR LF\r\n[NrProcesses]\r\n0\r\n";
    // The last number has its top bit set, so it doesn't fit a signed 64-bit integer; reading it
    // back as signed would fail or change it.
    c.PlanBase = FileStamp{1'800'000'000, 123'456'789, 57, 0xfedcba9876543210u};
    c.PlanBaseBytes = "[Projects]\r\n0\r\nEnd 3\r\n";
    c.Catagories = "Black\r\n0\r\n";
    c.CategoriesBaseBytes = "";
    c.TimeProjects = "";
    // A negative first number has to survive as well, so the stamp's text form needs to carry a
    // sign.
    c.TimeProjectsBase = FileStamp{-1, 0, 0, 0};
    c.TimeProjectsBaseBytes = "Web\r\nClient\r\n7\r\n";
    c.TimeCategories = "Design\r\nEnd 5\r\n";
    c.TimeCategoriesBase = FileStamp{3, 4, 5, 6};
    c.TimeCategoriesBaseBytes = "Design\r\n";
    EventDialogFields dialog;
    dialog.Modify = true;
    dialog.Project = "End\r\n";  // looks like the end line, and is only a name
    dialog.Process = "Build";
    dialog.Event = 2;
    dialog.EventWas = "Layout";
    dialog.Start = "12/2 /26";
    dialog.End = "12/24/26";
    dialog.Description = "Layout, second round";
    dialog.Catagory = 4;
    c.EventDialog = dialog;
    return c;
}

}  // namespace

TEST(RecoveryCopy, RoundTripsEveryPartByteForByte) {
    // The default content is the other extreme: a copy with no part filled in must still parse,
    // and come back equal rather than as a failure.
    for (RecoveryContent c : {Full(), RecoveryContent{}}) {
        std::optional<RecoveryContent> back = ParseRecoveryCopy(FormatRecoveryCopy(c));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c);
    }
    RecoveryContent planOnly;
    planOnly.Plan = "x";
    EXPECT_FALSE(planOnly.Empty());
    RecoveryContent dialogOnly;
    // A dialog that is present counts as content even when its fields hold just their defaults.
    dialogOnly.EventDialog = EventDialogFields{};
    EXPECT_FALSE(dialogOnly.Empty());
    EXPECT_TRUE(RecoveryContent{}.Empty());
}

// A partial result would restore half of someone's edits, so damage anywhere makes the parse
// return nothing.
TEST(RecoveryCopy, ACopyCutShortOrForeignIsNotTaken) {
    const std::string whole = FormatRecoveryCopy(Full());
    // The cuts fall before any text, inside the first line, in the middle, and one byte before the
    // end. The last shows that even a loss after all the parts have been written is noticed.
    for (size_t cut : {size_t(0), size_t(10), whole.size() / 2, whole.size() - 1})
        EXPECT_FALSE(ParseRecoveryCopy(whole.substr(0, cut))) << cut;
    EXPECT_FALSE(ParseRecoveryCopy("[Projects]\r\n0\r\n"));
    std::string badStamp = whole;
    // Ten characters replace ten, so the byte counts in the copy still hold and the parse can fail
    // on nothing but the letter inside the number.
    badStamp.replace(badStamp.find("1800000000"), 10, "18000x0000");
    EXPECT_FALSE(ParseRecoveryCopy(badStamp));
}

TEST(RecoveryCopy, WrittenReadAndDroppedInTheUsersOwnDirectory) {
    test::TempDir dir;
    // A directory without a copy gives None, which is distinct from Unreadable: there is nothing
    // to ask about and nothing to set aside.
    EXPECT_EQ(ReadRecoveryCopy(dir.Path()).Status, RecoveryLook::Status::None);
    ASSERT_TRUE(WriteRecoveryCopy(dir.Path(), Full()).Ok);
    EXPECT_EQ(RecoveryCopyPath(dir.Path()), dir.File("UnsavedEdits.txt"));
    RecoveryLook look = ReadRecoveryCopy(dir.Path());
    EXPECT_EQ(look.Status, RecoveryLook::Status::Found);
    EXPECT_EQ(look.Content, Full());
    EXPECT_NE(RestoreQuestion(look.Content, RecoveryCopyPath(dir.Path())).find(
                  "the plan, the categories, the time projects, the time categories and the event being edited"),
              std::string::npos);
    DropRecoveryCopy(dir.Path());
    EXPECT_EQ(ReadRecoveryCopy(dir.Path()).Status, RecoveryLook::Status::None);
}

TEST(RecoveryCopy, AnUnreadableCopyIsSetAsideNotReplaced) {
    test::TempDir dir;
    // The heading announces 99 bytes for the plan and five follow, so the length check fails even
    // though the first line is right.
    ASSERT_TRUE(WriteFileAtomically(RecoveryCopyPath(dir.Path()), "[Veldrin unsaved edits]\r\nPlan 99\r\nshort").Ok);
    EXPECT_EQ(ReadRecoveryCopy(dir.Path()).Status, RecoveryLook::Status::Unreadable);
    const std::string aside = SetAsideRecoveryCopy(dir.Path());
    EXPECT_EQ(aside, dir.File("UnsavedEdits.unreadable.txt"));
    EXPECT_EQ(ReadRecoveryCopy(dir.Path()).Status, RecoveryLook::Status::None);
    // A second bad copy arrives while the first set-aside file is still there. It gets the name
    // ending in -2, and the read below proves that the earlier file kept its text.
    ASSERT_TRUE(WriteFileAtomically(RecoveryCopyPath(dir.Path()), "again").Ok);
    EXPECT_EQ(SetAsideRecoveryCopy(dir.Path()), dir.File("UnsavedEdits.unreadable-2.txt"));
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(aside, kept));
    EXPECT_NE(kept.find("short"), std::string::npos);
}

// A copy written before the base's bytes were kept still reads, with only its stamps.
TEST(RecoveryCopy, AnOlderCopyWithoutTheBaseStillReads) {
    // The numbers are byte counts of the text on the next line: "/p/x.txt" is 8, "x" is 1 and "1 2
    // 3 4" is 7. The count leaves out the CR LF that closes the part.
    const std::string older = "[Veldrin unsaved edits]\r\nProjectFile 8\r\n/p/x.txt\r\nPlan 1\r\nx\r\n"
                              "PlanBase 7\r\n1 2 3 4\r\nEnd\r\n";
    std::optional<RecoveryContent> c = ParseRecoveryCopy(older);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Plan, "x");
    EXPECT_EQ(c->PlanBase, (FileStamp{1, 2, 3, 4}));
    // Missing base bytes stay unset instead of becoming an empty text; a restore relies on that to
    // tell that it has nothing to merge against.
    EXPECT_FALSE(c->PlanBaseBytes);
}

namespace {

const std::string kBase = "[Projects]\r\n2\r\n\r\n[Name]\r\nOffice move\r\n[NrProcesses]\r\n0\r\n"
                          "\r\n[Name]\r\nWeb site\r\n[NrProcesses]\r\n0\r\n";
// Differs from kBase in the first project's name alone, so a merge with kTheirs, which leaves that
// project as it was, has no conflict.
const std::string kMine = "[Projects]\r\n2\r\n\r\n[Name]\r\nMoved office\r\n[NrProcesses]\r\n0\r\n"
                          "\r\n[Name]\r\nWeb site\r\n[NrProcesses]\r\n0\r\n";
// A teammate's save after the copy was kept: one project added.
const std::string kTheirs = "[Projects]\r\n3\r\n\r\n[Name]\r\nOffice move\r\n[NrProcesses]\r\n0\r\n"
                            "\r\n[Name]\r\nWeb site\r\n[NrProcesses]\r\n0\r\n\r\n[Name]\r\nPayroll\r\n[NrProcesses]\r\n0\r\n";

// This copy at its next start: the shared files read as they are now.
struct NextStart {
    // Members are initialised in the order declared: dir has to precede plan, whose path comes
    // from it, and desktop has to precede lock, which is built from it.
    test::TempDir dir;
    test::SilentDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    AppState state;
    std::string plan = dir.File("Projects.txt");
    int asked = 0;
    // The reply given when a merge asks about conflicts. Left unset it stands for Cancel;
    // otherwise it holds the choices.
    std::optional<std::vector<MergeChoice>> answer;

    NextStart() {
        lock.SetDataDir(dir.Path());
        state.ProjectFile = plan;
        state.DataDir = dir.Path();
        state.FileDates = std::make_unique<DateText>(state.FileRegional, 2026);
    }
    // The copy as the edits left it: kMine made on kBase, the file's stamp then.
    RecoveryContent Kept() {
        EXPECT_TRUE(WriteFileAtomically(plan, kBase).Ok);
        RecoveryContent c;
        c.ProjectFile = plan;
        c.Plan = kMine;
        c.PlanBase = StampOf(plan);
        c.PlanBaseBytes = kBase;
        return c;
    }
    // As this start read the file; written anew only when a teammate changed it.
    void Read(const std::string& bytes) {
        std::string now;
        // Rewriting equal bytes could give the file a new stamp, and an untouched file would then
        // look like a teammate's save. After Kept, Read(kBase) therefore leaves the file alone.
        if (!ReadWholeFile(plan, now) || now != bytes) EXPECT_TRUE(WriteFileAtomically(plan, bytes).Ok);
        EXPECT_TRUE(ParseProjectFile(bytes, *state.ThePlan, *state.FileDates));
        // Plan, base bytes and stamp have to describe the same version of the file, since the
        // restore compares and merges against all three.
        state.PlanBase = bytes;
        state.Shared.Plan.ReadSucceeded(StampOf(plan));
    }
    void Restore(const RecoveryContent& c) {
        RestoreRecoveryCopy(c, state, &lock,
                            [this](const std::string&, const std::vector<MergeConflict>&) {
                                // Counting the calls lets a test tell a merge that settled itself
                                // from one that needed the user.
                                ++asked;
                                return answer;
                            },
                            desktop);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int p = 0; p < state.ThePlan->NrProjects; ++p) names.push_back(state.ThePlan->Projects[p].Name);
        return names;
    }
};

}  // namespace

// The edits merge against the version they were made on, so a teammate's later save is
// theirs and stays; that save becomes the base, and the restored edits stay unsaved.
TEST(RecoveryCopy, ARestoreMergesWithWhatWasSavedSince) {
    NextStart start;
    RecoveryContent c = start.Kept();
    start.Read(kTheirs);
    EXPECT_EQ(SavedSinceCopy(c, start.state), (std::vector<std::string>{"the plan"}));
    EXPECT_NE(RestoreQuestion(c, "copy", SavedSinceCopy(c, start.state)).find("Another user has saved the plan since"),
              std::string::npos);
    start.Restore(c);
    EXPECT_EQ(start.asked, 0);
    // Worked through: the first name changed on this side alone, so "Moved office" wins; "Web
    // site" is the same in all three; "Payroll" is missing from the base, so it counts as added
    // and not as removed by this user.
    EXPECT_EQ(start.Names(), (std::vector<std::string>{"Moved office", "Web site", "Payroll"}));
    EXPECT_EQ(start.state.PlanBase, kTheirs);
    EXPECT_EQ(start.state.Shared.Plan.Stamp, StampOf(start.plan));
    EXPECT_TRUE(start.state.Shared.Plan.Unsaved);
    std::string file;
    ASSERT_TRUE(ReadWholeFile(start.plan, file));
    EXPECT_EQ(file, kTheirs);  // nothing written
}

TEST(RecoveryCopy, NobodySavedSinceRestoresTheEditsAsTheyWere) {
    NextStart start;
    RecoveryContent c = start.Kept();
    start.Read(kBase);
    EXPECT_TRUE(SavedSinceCopy(c, start.state).empty());
    EXPECT_EQ(RestoreQuestion(c, "copy", {}).find("Another user"), std::string::npos);
    start.Restore(c);
    EXPECT_EQ(start.Names(), (std::vector<std::string>{"Moved office", "Web site"}));
    EXPECT_EQ(start.state.PlanBase, kBase);
    // The stamp taken when the copy was made still matches the file, so the next save has no
    // foreign change to deal with.
    EXPECT_EQ(start.state.Shared.Plan.Stamp, c.PlanBase);
    EXPECT_TRUE(start.state.Shared.Plan.Unsaved);
}

// Both changed one project: asked. Cancel keeps the edits on the version they were made on,
// so the next save merges them again instead of taking the teammate's work for removed.
TEST(RecoveryCopy, ACancelledRestoreMergeKeepsTheEditsOnTheirOwnBase) {
    NextStart start;
    RecoveryContent c = start.Kept();
    const std::string renamed = "[Projects]\r\n2\r\n\r\n[Name]\r\nOffice moved\r\n[NrProcesses]\r\n0\r\n"
                                "\r\n[Name]\r\nWeb site\r\n[NrProcesses]\r\n0\r\n";
    // From "Office move" one side made "Moved office" and the other "Office moved". Neither equals
    // the base, so the merge can't choose by itself.
    start.Read(renamed);
    start.Restore(c);
    EXPECT_EQ(start.asked, 1);
    EXPECT_EQ(start.Names(), (std::vector<std::string>{"Moved office", "Web site"}));
    EXPECT_EQ(start.state.PlanBase, kBase);
    EXPECT_EQ(start.state.Shared.Plan.Stamp, c.PlanBase);
    EXPECT_TRUE(start.state.Shared.Plan.Unsaved);

    start.answer = std::vector<MergeChoice>{MergeChoice::Theirs};
    // The first start already holds the restored edits, so the answered case runs on a fresh one
    // with its own directory and state.
    NextStart again;
    RecoveryContent c2 = again.Kept();
    again.Read(renamed);
    again.answer = start.answer;
    again.Restore(c2);
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"Office moved", "Web site"}));
    // With the conflict answered the merge is complete, so the teammate's bytes become the base,
    // unlike after the cancel above, where kBase stayed.
    EXPECT_EQ(again.state.PlanBase, renamed);
}

// A copy from before the base was kept: restored as it was, guarded by its stamp.
TEST(RecoveryCopy, AnOlderCopyRestoresGuardedByItsStamp) {
    NextStart start;
    RecoveryContent c = start.Kept();
    // Dropping the bytes but keeping the stamp gives the older form: a change to the file can be
    // noticed but not merged.
    c.PlanBaseBytes.reset();
    start.Read(kTheirs);
    const std::string asked = RestoreQuestion(c, "copy", SavedSinceCopy(c, start.state));
    EXPECT_NE(asked.find("Another user has saved the plan since then."), std::string::npos);
    EXPECT_EQ(asked.find("Restoring merges"), std::string::npos);
    start.Restore(c);
    // "Payroll" is absent because no merge took place. The old stamp, kept below, no longer
    // matches the file, and that is what lets a later save notice the teammate's version.
    EXPECT_EQ(start.Names(), (std::vector<std::string>{"Moved office", "Web site"}));
    EXPECT_EQ(start.state.Shared.Plan.Stamp, c.PlanBase);
    EXPECT_TRUE(start.state.Shared.Plan.Unsaved);
}

// The categories and both time lists keep their bases the same way.
TEST(RecoveryCopy, CategoriesAndTimeListsMergeWithWhatWasSavedSince) {
    NextStart start;
    const std::string catagor = start.dir.File("catagor.txt");
    const std::string projects = start.dir.File("TimePrjs.txt");
    const std::string types = start.dir.File("TimeTypes.txt");
    CategoryTable base;
    TimeProjectList baseProjects;
    baseProjects.Append("Shared", "Client", "1");
    const std::vector<std::string> baseTypes{"Design"};
    // The base versions go to disk first, because the copy's stamps are read from these files
    // further down.
    ASSERT_TRUE(WriteFileAtomically(catagor, FormatCategoryFile(base)).Ok);
    ASSERT_TRUE(WriteFileAtomically(projects, FormatTimeProjects(baseProjects)).Ok);
    ASSERT_TRUE(WriteFileAtomically(types, FormatTimeCategories(baseTypes)).Ok);

    RecoveryContent c;
    c.ProjectFile = start.plan;
    CategoryTable mine = base;
    // This side edits entry 3 and the teammate entry 7, so the tables merge entry by entry without
    // a question.
    mine[3].Name = "Mine";
    c.Catagories = FormatCategoryFile(mine);
    c.CategoriesBase = StampOf(catagor);
    c.CategoriesBaseBytes = FormatCategoryFile(base);
    TimeProjectList mineProjects = baseProjects;
    mineProjects.Append("Mine", "Me", "2");
    c.TimeProjects = FormatTimeProjects(mineProjects);
    c.TimeProjectsBase = StampOf(projects);
    c.TimeProjectsBaseBytes = FormatTimeProjects(baseProjects);
    c.TimeCategories = FormatTimeCategories({"Design", "Meetings"});
    c.TimeCategoriesBase = StampOf(types);
    c.TimeCategoriesBaseBytes = FormatTimeCategories(baseTypes);

    // The teammate's saves since.
    CategoryTable theirs = base;
    theirs[7].Name = "Theirs";
    TimeProjectList theirProjects = baseProjects;
    theirProjects.Append("Theirs", "Them", "3");
    ASSERT_TRUE(WriteFileAtomically(catagor, FormatCategoryFile(theirs)).Ok);
    ASSERT_TRUE(WriteFileAtomically(projects, FormatTimeProjects(theirProjects)).Ok);
    ASSERT_TRUE(WriteFileAtomically(types, FormatTimeCategories({"Design", "Support"})).Ok);
    // Read handles just the plan, so the state for these three lists is set by hand: current
    // value, base and stamp, all from the teammate's version. The stamps must be read after the
    // files are rewritten above.
    start.state.Catagories = theirs;
    start.state.CategoryBase = theirs;
    start.state.Shared.Catagories.ReadSucceeded(StampOf(catagor));
    start.state.TimeManagement.Projects = theirProjects;
    start.state.TimeProjectBase = theirProjects;
    start.state.Shared.TimeProjects.ReadSucceeded(StampOf(projects));
    start.state.TimeManagement.Catagories = {"Design", "Support"};
    start.state.TimeCategoryBase = {"Design", "Support"};
    start.state.Shared.TimeCategories.ReadSucceeded(StampOf(types));

    EXPECT_EQ(SavedSinceCopy(c, start.state),
              (std::vector<std::string>{"the categories", "the time projects", "the time categories"}));
    start.Restore(c);
    EXPECT_EQ(start.asked, 0);
    EXPECT_EQ(start.state.Catagories[3].Name, "Mine");
    EXPECT_EQ(start.state.Catagories[7].Name, "Theirs");
    // The merged list starts from the teammate's order and puts this user's additions at the end,
    // hence "Theirs" before "Mine"; the time categories below follow the same pattern.
    EXPECT_EQ(start.state.TimeManagement.Projects.Names, (std::vector<std::string>{"Shared", "Theirs", "Mine"}));
    EXPECT_EQ(start.state.TimeManagement.Catagories, (std::vector<std::string>{"Design", "Support", "Meetings"}));
    // The bases move on to the teammate's version and not to the merged one, so this user's
    // additions still count as changes at the next save.
    EXPECT_EQ(start.state.CategoryBase, theirs);
    EXPECT_EQ(start.state.TimeProjectBase, theirProjects);
    for (const SharedFileState* f : {&start.state.Shared.Catagories, &start.state.Shared.TimeProjects,
                                     &start.state.Shared.TimeCategories})
        EXPECT_TRUE(f->Unsaved);
    EXPECT_EQ(start.state.Shared.TimeProjects.Stamp, StampOf(projects));
}
