#pragma once
// What the command line asks of the program, decided before any window exists.
#include <string>
#include <vector>

namespace veldrin {

// What the command line asks of the program. Decided before any window or display exists,
// so that `veldrin --help` answers in a terminal without a desktop.
struct CommandLineRequest {
    enum class Action { Run, ShowHelp, ShowVersion };
    Action What = Action::Run;
};

// The arguments after the program's name. Options the toolkit takes for itself (-platform,
// -style, --display, ...) are left to it.
CommandLineRequest ReadCommandLine(const std::vector<std::string>& arguments);

std::string HelpText(const std::string& programName);
std::string ProgramVersion();
// The version line, the copyright and the licence, as `--version` and the About box give them.
std::string VersionText();

}  // namespace veldrin
