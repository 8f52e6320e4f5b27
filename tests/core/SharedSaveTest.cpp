#include <gtest/gtest.h>

#include "plan/SharedSave.h"
#include "support/FakeDesktop.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;

namespace {

// A save that conflicts until it is told to overwrite, recording what it was asked.
struct ScriptedSave {
    bool conflictFirst = true;
    bool failOnWrite = false;
    std::vector<bool> calls;
    SaveAttempt operator()(bool overwrite) {
        calls.push_back(overwrite);
        SaveAttempt a;
        if (conflictFirst && !overwrite) a.Conflict = true;
        else if (failOnWrite) { a.Failed = true; a.Message = "disk full"; }
        else a.Written = true;
        return a;
    }
};

}  // namespace

TEST(SaveOrAsk, NoConflictWritesWithoutAQuestion) {
    FakeDesktop desktop;
    ScriptedSave save{false};
    int reloads = 0;
    SaveAttempt a = SaveOrAsk(desktop, "/d/Projects.txt", std::ref(save), [&] { ++reloads; });
    EXPECT_TRUE(a.Written);
    EXPECT_EQ(save.calls, std::vector<bool>{false});
    EXPECT_TRUE(desktop.Questions.empty());
    EXPECT_EQ(reloads, 0);
}

TEST(SaveOrAsk, YesWritesMineOverTheirs) {
    FakeDesktop desktop;
    desktop.YesNoAnswers = {true};
    ScriptedSave save;
    int reloads = 0;
    SaveAttempt a = SaveOrAsk(desktop, "/d/Projects.txt", std::ref(save), [&] { ++reloads; });
    EXPECT_TRUE(a.Written);
    EXPECT_EQ(save.calls, (std::vector<bool>{false, true}));
    ASSERT_EQ(desktop.Questions.size(), 1u);
    EXPECT_EQ(desktop.Questions[0].Text, OverwriteQuestion("/d/Projects.txt"));
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(desktop.Messages.empty());
}

TEST(SaveOrAsk, NoKeepsTheirsReloadsAndSaysSo) {
    FakeDesktop desktop;
    desktop.YesNoAnswers = {false};
    ScriptedSave save;
    int reloads = 0;
    SaveAttempt a = SaveOrAsk(desktop, "/d/catagor.txt", std::ref(save), [&] { ++reloads; });
    EXPECT_FALSE(a.Written);
    EXPECT_TRUE(a.Conflict);
    EXPECT_EQ(save.calls, std::vector<bool>{false});
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(desktop.Messages.size(), 1u);
    EXPECT_EQ(desktop.Messages[0].Text, NotSavedMessage("/d/catagor.txt"));
}

TEST(SaveOrAsk, FailureIsShown) {
    FakeDesktop desktop;
    ScriptedSave save{false, true};
    SaveAttempt a = SaveOrAsk(desktop, "/d/TimePrjs.txt", std::ref(save), [] {});
    EXPECT_TRUE(a.Failed);
    ASSERT_EQ(desktop.Messages.size(), 1u);
    EXPECT_EQ(desktop.Messages[0].Text, "disk full");
}
