// What the command line asks of the program, decided before any window exists.
#include "shell/CommandLine.h"

#ifndef VELDRIN_VERSION
#define VELDRIN_VERSION "unknown"
#endif

namespace veldrin {

CommandLineRequest ReadCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") return {CommandLineRequest::Action::ShowHelp};
        if (argument == "--version" || argument == "-v") return {CommandLineRequest::Action::ShowVersion};
    }
    // Anything else is the toolkit's (its own options, such as -platform or -style, and
    // their values); it complains about what it does not know.
    return {};
}

std::string HelpText(const std::string& programName) {
    return "Usage: " + programName +
           " [OPTION]...\n"
           "Plan projects on a calendar time line shared with a team, record time usage and\n"
           "keep personal appointments with reminders.\n"
           "\n"
           "  -h, --help     show this help and end\n"
           "  -v, --version  show the version and end\n"
           "\n"
           "Starting Veldrin while it runs brings the running window forward.\n"
           "Settings: $XDG_CONFIG_HOME/Quillmere/Veldrin.conf; the first start asks for your\n"
           "name and the project file. The user guide: Help > Contents in the program.\n";
}

std::string ProgramVersion() { return VELDRIN_VERSION; }

std::string VersionText() {
    return "Veldrin " + ProgramVersion() +
           "\n"
           "Copyright (c) 2026 Quillmere\n"
           "Released under the MIT licence: you may use, copy, change and pass it on freely;\n"
           "it comes with no warranty.\n";
}

}  // namespace veldrin
