#include <gtest/gtest.h>

#include "shell/CommandLine.h"

namespace veldrin {
namespace {

using Action = CommandLineRequest::Action;

struct Case {
    std::vector<std::string> Arguments;
    Action Expected;
};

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
        // A lookalike is not the option.
        {{"--helpful"}, Action::Run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.empty() ? std::string("(none)") : c.Arguments.front());
        EXPECT_EQ(ReadCommandLine(c.Arguments).What, c.Expected);
    }
}

TEST(CommandLineTest, TextsNameTheProgramItsVersionAndLicence) {
    EXPECT_NE(HelpText("veldrin").find("Usage: veldrin"), std::string::npos);
    EXPECT_NE(HelpText("veldrin").find("--version"), std::string::npos);
    std::string version = VersionText();
    EXPECT_EQ(version.rfind("Veldrin " + ProgramVersion() + "\n", 0), 0u);
    EXPECT_NE(ProgramVersion(), "unknown");
    EXPECT_NE(version.find("MIT"), std::string::npos);
}

}  // namespace
}  // namespace veldrin
