#pragma once
// What the command line asks of the program, decided before any window exists.
#include <string>
#include <vector>

namespace veldrin {

// What the command line asks of the program. Decided before any window or display exists,
// so that `veldrin --help` answers in a terminal without a desktop.
struct CommandLineRequest {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action What = Action::Run;
    std::string Problem;  // for Refuse: what is wrong, for the terminal
};

// The arguments after the program's name. Options the toolkit takes for itself (-platform,
// -style, --display, -session, ...) are left to it; anything else is refused, so that a
// mistyped option is said instead of ignored.
CommandLineRequest ReadCommandLine(const std::vector<std::string>& arguments);

// What the terminal is told for a refused command line.
std::string RefusalText(const std::string& programName, const std::string& problem);

// Why no window can be shown, before the toolkit tries and aborts: no display named in the
// environment and no platform chosen. Empty when there may be one.
std::string MissingDisplayProblem(const std::vector<std::string>& arguments, const char* qpaPlatform,
                                  const char* display, const char* waylandDisplay);
// What to say when the toolkit could not reach the display it was given.
std::string DisplayFailureText(const std::string& toolkitMessage);

std::string HelpText(const std::string& programName);
std::string ProgramVersion();
// The version line, the copyright and the licence, as `--version` and the About box give them.
std::string VersionText();

}  // namespace veldrin
