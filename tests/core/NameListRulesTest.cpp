/*
 * Checks the rules behind a list of names that serves selecting, deleting and renaming, for
 * projects or for the processes of one project. NameListTextsFor picks the wording from the job
 * and the kind of item, ListedNames fills the lines, and ListedName leads from a line back to the
 * name in the plan. AskNewName runs the renaming dialogue against a scripted desktop, so the
 * answers are fixed in advance and what was shown can be compared afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dialogs/NameListRules.h"
#include "support/FakeDesktop.h"

using namespace veldrin;

namespace {

// Also keeps what the input box showed, which is what an empty entry is about.
class RecordingDesktop : public test::FakeDesktop {
public:
    std::vector<std::string> Shown;
    std::vector<std::string> Captions;
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override {
        // Recorded before the base class answers, so a question that ends in a cancel is counted
        // too.
        Shown.push_back(initial);
        Captions.push_back(caption);
        return FakeDesktop::AskText(caption, prompt, initial);
    }
};

std::unique_ptr<Plan> TwoProjects() {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 2;
    plan->Projects[0].Name = "Alpha";
    plan->Projects[1].Name = "Beta";
    plan->Projects[1].NrProcesses = 3;
    plan->Projects[1].Processes[0].Name = "Design";
    plan->Projects[1].Processes[1].Name = "Build";
    plan->Projects[1].Processes[2].Name = "Test";
    // Only NrProcesses decides what exists. A name in a slot beyond it must not reach the list,
    // nor be found by its line number.
    plan->Projects[1].Processes[3].Name = "leftover";  // past the count: never listed
    return plan;
}

}  // namespace

TEST(NameList, EachJobHasItsTitleAndActionOverProjectsOrProcesses) {
    const struct {
        NameListMode Mode;
        bool Processes;
        const char* Title;
        const char* Action;
    } cases[] = {
        {NameListMode::Select, false, "Select entire project to move", "OK"},
        {NameListMode::Select, true, "Select process to move", "OK"},
        {NameListMode::ConfirmDeletion, false, "Delete entire project", "Delete"},
        {NameListMode::ConfirmDeletion, true, "Delete process", "Delete"},
        {NameListMode::Rename, false, "Modify project name", "Modify"},
        {NameListMode::Rename, true, "Modify process name", "Modify"},
    };
    for (const auto& c : cases) {
        const NameListTexts texts = NameListTextsFor(c.Mode, c.Processes);
        EXPECT_STREQ(texts.Title, c.Title);
        EXPECT_STREQ(texts.Action, c.Action);
    }
    // A carriage return alone, with no line feed, separates the question from the name.
    EXPECT_EQ(ConfirmDeletionText("Beta"), "Please confirm deletion of: \rBeta");
}

// An empty entry is not taken as a name and not as a cancel: the box opens again with the old
// name. With the answers "", "", "Gamma" it shows Beta three times and ends with Gamma.
TEST(NameList, RenameAsksUntilANameOrCancel) {
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> answers;
        std::string result;
        std::vector<std::string> shown;
    } cases[] = {
        {"new name", {"Gamma"}, "Gamma", {"Beta"}},
        {"empty entry asks again with the old name", {"", "", "Gamma"}, "Gamma", {"Beta", "Beta", "Beta"}},
        {"cancel keeps the old name", {std::nullopt}, "Beta", {"Beta"}},
        {"empty then cancel keeps the old name", {"", std::nullopt}, "Beta", {"Beta", "Beta"}},
        {"same name again", {"Beta"}, "Beta", {"Beta"}},
    };
    for (const Case& c : cases) {
        RecordingDesktop desktop;
        desktop.TextAnswers.assign(c.answers.begin(), c.answers.end());
        std::string name = "Beta";
        AskNewName(name, desktop);
        EXPECT_EQ(name, c.result) << c.name;
        EXPECT_EQ(desktop.Shown, c.shown) << c.name;
        // No answer is left over, so the asking did not stop before the script ran out.
        EXPECT_TRUE(desktop.TextAnswers.empty()) << c.name;
        for (size_t i = 0; i < desktop.Captions.size(); ++i) {
            EXPECT_EQ(desktop.Captions[i], "Modify name");
            EXPECT_EQ(desktop.TextPrompts[i], "Enter the new name and click OK");
        }
    }
}

TEST(NameList, ListsProjectsOrTheShownProjectsProcesses) {
    auto plan = TwoProjects();
    // The last argument is the project whose processes are shown; it plays no part when projects
    // themselves are listed.
    EXPECT_EQ(ListedNames(*plan, false, 1), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(ListedNames(*plan, true, 1), (std::vector<std::string>{"Design", "Build", "Test"}));
    EXPECT_TRUE(ListedNames(*plan, true, 0).empty());
    // A project index past the two projects gives an empty list, the same result as a project
    // without processes.
    EXPECT_TRUE(ListedNames(*plan, true, 5).empty());
    EXPECT_TRUE(ListedNames(*std::make_unique<Plan>(), false, 0).empty());
}

// The addresses are compared, not the texts: the result points into the plan itself, so a new name
// written through it changes the plan. It is valid only as long as the plan is.
TEST(NameList, LineStandsForItsProjectOrProcess) {
    auto plan = TwoProjects();
    EXPECT_EQ(ListedName(*plan, false, 1, 0), &plan->Projects[0].Name);
    EXPECT_EQ(ListedName(*plan, true, 1, 2), &plan->Projects[1].Processes[2].Name);
    // Slot 3 does hold the text "leftover", but the count is 3, so the last valid line is 2 and
    // the answer is null.
    EXPECT_EQ(ListedName(*plan, true, 1, 3), nullptr);
    EXPECT_EQ(ListedName(*plan, false, 1, 2), nullptr);
    EXPECT_EQ(ListedName(*plan, false, 1, -1), nullptr);
    EXPECT_EQ(ListedName(*plan, true, 2, 0), nullptr);
}
