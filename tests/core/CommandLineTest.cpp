/*
 * Checks how a list of arguments becomes one action, and which texts the program prints around it.
 * ReadCommandLine returns the action in What and, for a refusal, a reason in Problem that
 * RefusalText wraps into the full message. MissingDisplayProblem gets the environment's values as
 * plain parameters, so its table can try combinations without touching the real environment.
 */
#include <gtest/gtest.h>

#include "shell/CommandLine.h"

namespace veldrin {
namespace {

using Action = CommandLineRequest::Action;

struct Case {
    std::vector<std::string> Arguments;
    Action Expected;
};

// The row "--bogus", "--help" expects help, so an unknown option must not end the reading: a later
// request for help still has to be found.
TEST(CommandLineTest, HelpAndVersionWinOverTheToolkitsOptions) {
    const Case cases[] = {
        {{}, Action::Run},
        {{"-platform", "offscreen"}, Action::Run},
        {{"--help"}, Action::ShowHelp},
        {{"-h"}, Action::ShowHelp},
        {{"--version"}, Action::ShowVersion},
        {{"-v"}, Action::ShowVersion},
        {{"-style", "fusion", "--version"}, Action::ShowVersion},
        {{"--help", "--version"}, Action::ShowHelp},
        {{"--style", "fusion", "-reverse", "-session", "1234abc"}, Action::Run},
        // A lookalike is not the option, nor is a mistyped one ignored.
        {{"--helpful"}, Action::Refuse},
        {{"--bogus"}, Action::Refuse},
        {{"-platform"}, Action::Refuse},  // its value is missing
        {{"Projects.txt"}, Action::Refuse},
        {{"-style", "fusion", "-x"}, Action::Refuse},
        {{"--bogus", "--help"}, Action::ShowHelp},
    };
    for (const Case& c : cases) {
        // front() on an empty vector is undefined, and the first row has no arguments, hence the
        // fixed label.
        SCOPED_TRACE(c.Arguments.empty() ? std::string("(none)") : c.Arguments.front());
        EXPECT_EQ(ReadCommandLine(c.Arguments).What, c.Expected);
    }
}

TEST(CommandLineTest, ARefusalSaysWhatIsWrongAndWhereHelpIs) {
    CommandLineRequest bogus = ReadCommandLine({"--bogus"});
    EXPECT_EQ(RefusalText("veldrin", bogus.Problem),
              "veldrin: Unknown option '--bogus'.\nTry 'veldrin --help' for the options.\n");
    EXPECT_NE(ReadCommandLine({"notes.txt"}).Problem.find("'notes.txt'"), std::string::npos);
}

TEST(CommandLineTest, NoDisplayIsSaidBeforeTheToolkitAborts) {
    // A null pointer and an empty string both count as unset. One usable source is enough: a
    // display, a Wayland name, a chosen platform or the matching option.
    struct DisplayCase {
        const char* Name;
        std::vector<std::string> Arguments;
        const char* Qpa;
        const char* Display;
        const char* Wayland;
        bool Missing;
    } cases[] = {
        {"nothing at all", {}, nullptr, nullptr, nullptr, true},
        {"empty values", {}, "", "", "", true},
        {"X", {}, nullptr, ":0", nullptr, false},
        {"Wayland", {}, nullptr, nullptr, "wayland-0", false},
        {"a platform chosen", {}, "offscreen", nullptr, nullptr, false},
        {"-platform", {"-platform", "offscreen"}, nullptr, nullptr, nullptr, false},
        {"--display", {"--display", ":1"}, nullptr, nullptr, nullptr, false},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string problem = MissingDisplayProblem(c.Arguments, c.Qpa, c.Display, c.Wayland);
        EXPECT_EQ(!problem.empty(), c.Missing);
        // The text is looked at only when a problem is expected, since otherwise it must be empty.
        if (c.Missing) EXPECT_NE(problem.find("DISPLAY"), std::string::npos);
    }
    EXPECT_NE(DisplayFailureText("could not connect to display :9").find("(could not connect to display :9)"),
              std::string::npos);
}

TEST(CommandLineTest, TextsNameTheProgramItsVersionAndLicence) {
    EXPECT_NE(HelpText("veldrin").find("Usage: veldrin"), std::string::npos);
    EXPECT_NE(HelpText("veldrin").find("--version"), std::string::npos);
    std::string version = VersionText();
    // rfind with position 0 can match only at the very start, so this is a prefix test: the text
    // must begin with the name, the version and a line break.
    EXPECT_EQ(version.rfind("Veldrin " + ProgramVersion() + "\n", 0), 0u);
    EXPECT_NE(ProgramVersion(), "unknown");
    EXPECT_NE(version.find("MIT"), std::string::npos);
}

}  // namespace
}  // namespace veldrin
