#include <gtest/gtest.h>

#include "plan/AtomicFile.h"
#include "shell/RecoveryCopy.h"
#include "support/TempDir.h"

using namespace veldrin;

namespace {

RecoveryContent Full() {
    RecoveryContent c;
    c.ProjectFile = "/team/plan\nwith a line break.txt";
    c.Plan = "[Projects]\r\n1\r\n\r\n[Name]\r\nEnds in CR LF\r\n[NrProcesses]\r\n0\r\n";
    c.PlanBase = FileStamp{1'800'000'000, 123'456'789, 57, 0xfedcba9876543210u};
    c.Catagories = "Black\r\n0\r\n";
    c.TimeProjects = "";
    c.TimeProjectsBase = FileStamp{-1, 0, 0, 0};
    c.TimeCategories = "Design\r\nEnd 5\r\n";
    return c;
}

}  // namespace

TEST(RecoveryCopy, RoundTripsEveryPartByteForByte) {
    for (RecoveryContent c : {Full(), RecoveryContent{}}) {
        std::optional<RecoveryContent> back = ParseRecoveryCopy(FormatRecoveryCopy(c));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c);
    }
    RecoveryContent planOnly;
    planOnly.Plan = "x";
    EXPECT_FALSE(planOnly.Empty());
    EXPECT_TRUE(RecoveryContent{}.Empty());
}

TEST(RecoveryCopy, ACopyCutShortOrForeignIsNotTaken) {
    const std::string whole = FormatRecoveryCopy(Full());
    for (size_t cut : {size_t(0), size_t(10), whole.size() / 2, whole.size() - 1})
        EXPECT_FALSE(ParseRecoveryCopy(whole.substr(0, cut))) << cut;
    EXPECT_FALSE(ParseRecoveryCopy("[Projects]\r\n0\r\n"));
    std::string badStamp = whole;
    badStamp.replace(badStamp.find("1800000000"), 10, "18000x0000");
    EXPECT_FALSE(ParseRecoveryCopy(badStamp));
}

TEST(RecoveryCopy, WrittenReadAndDroppedInTheUsersOwnDirectory) {
    test::TempDir dir;
    EXPECT_EQ(ReadRecoveryCopy(dir.Path()).Status, RecoveryLook::Status::None);
    ASSERT_TRUE(WriteRecoveryCopy(dir.Path(), Full()).Ok);
    EXPECT_EQ(RecoveryCopyPath(dir.Path()), dir.File("UnsavedEdits.txt"));
    RecoveryLook look = ReadRecoveryCopy(dir.Path());
    EXPECT_EQ(look.Status, RecoveryLook::Status::Found);
    EXPECT_EQ(look.Content, Full());
    EXPECT_NE(RestoreQuestion(look.Content, RecoveryCopyPath(dir.Path())).find(
                  "the plan, the categories, the time projects and the time categories"),
              std::string::npos);
    DropRecoveryCopy(dir.Path());
    EXPECT_EQ(ReadRecoveryCopy(dir.Path()).Status, RecoveryLook::Status::None);
}

TEST(RecoveryCopy, AnUnreadableCopyIsSetAsideNotReplaced) {
    test::TempDir dir;
    ASSERT_TRUE(WriteFileAtomically(RecoveryCopyPath(dir.Path()), "[Veldrin unsaved edits]\r\nPlan 99\r\nshort").Ok);
    EXPECT_EQ(ReadRecoveryCopy(dir.Path()).Status, RecoveryLook::Status::Unreadable);
    const std::string aside = SetAsideRecoveryCopy(dir.Path());
    EXPECT_EQ(aside, dir.File("UnsavedEdits.unreadable.txt"));
    EXPECT_EQ(ReadRecoveryCopy(dir.Path()).Status, RecoveryLook::Status::None);
    ASSERT_TRUE(WriteFileAtomically(RecoveryCopyPath(dir.Path()), "again").Ok);
    EXPECT_EQ(SetAsideRecoveryCopy(dir.Path()), dir.File("UnsavedEdits.unreadable-2.txt"));
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(aside, kept));
    EXPECT_NE(kept.find("short"), std::string::npos);
}
