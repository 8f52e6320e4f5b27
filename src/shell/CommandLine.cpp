// What the command line asks of the program, decided before any window exists.
#include "shell/CommandLine.h"

#ifndef VELDRIN_VERSION
// Sorts the arguments into running, showing help, showing the version or refusing, and builds the
// texts for the terminal. ReadCommandLine and MissingDisplayProblem both strip dashes through
// OptionName, so they accept the same spellings of an option. Nothing here prints, exits or keeps
// state: the functions return values and leave acting on them to the caller. VELDRIN_VERSION may
// be defined by the build; without it the version reads "unknown".
#define VELDRIN_VERSION "unknown"
#endif

namespace veldrin {

namespace {

// The toolkit's own options, with one dash or two; those in the first list take a value.
constexpr const char* kToolkitWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry", "geometry",
    "qwindowtitle", "title", "qwindowicon", "icon", "style", "stylesheet", "display", "name", "session",
    "graphicssystem", "qwindowscreen", "screen", "fn", "font", "bg", "background", "fg", "foreground", "btn",
    "button", "visual", "cmap", "im", "inputstyle"};
// An option listed here leaves the next argument to be read on its own. A name put in the wrong
// table would make ReadCommandLine swallow the next argument or refuse a value.
constexpr const char* kToolkitAlone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability",
                                         "noqt-touch"};

// Both "-style" and "--style" give "style"; a third dash would stay in the name. The argument must
// not be empty, since substr(1) of an empty string throws, so both callers check the length first.
std::string OptionName(const std::string& argument) {
    size_t dashes = argument.rfind("--", 0) == 0 ? 2 : 1;
    return argument.substr(dashes);
}

}  // namespace

CommandLineRequest ReadCommandLine(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // Help and version have a pass of their own, so they win wherever they stand, even behind
        // an argument the second pass would refuse.
        if (argument == "--help" || argument == "-h") return {CommandLineRequest::Action::ShowHelp, {}};
        if (argument == "--version" || argument == "-v") return {CommandLineRequest::Action::ShowVersion, {}};
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument end here too, which keeps the empty one away from
        // OptionName.
        if (argument.size() < 2 || argument[0] != '-') {
            return {CommandLineRequest::Action::Refuse,
                    "Veldrin takes no file or other argument: '" + argument + "'."};
        }
        const std::string name = OptionName(argument);
        bool known = false;
        for (const char* option : kToolkitWithValue)
            if (name == option) {
                known = true;
                if (i + 1 == arguments.size())
                    return {CommandLineRequest::Action::Refuse, "The option '" + argument + "' needs a value."};
                // For "-title Plan" this moves i onto "Plan" and the outer loop then steps past
                // it; otherwise "Plan" would be refused as a stray argument.
                ++i;  // its value
            }
        for (const char* option : kToolkitAlone)
            if (name == option) known = true;
        if (!known) return {CommandLineRequest::Action::Refuse, "Unknown option '" + argument + "'."};
    }
    // The struct's defaults: Action::Run and no problem.
    return {};
}

std::string RefusalText(const std::string& programName, const std::string& problem) {
    return programName + ": " + problem + "\nTry '" + programName + " --help' for the options.\n";
}

std::string MissingDisplayProblem(const std::vector<std::string>& arguments, const char* qpaPlatform,
                                  const char* display, const char* waylandDisplay) {
    // Null and empty count alike as not given, so a DISPLAY set to nothing does not pass for a
    // display.
    auto given = [](const char* value) { return value && *value; };
    if (given(qpaPlatform) || given(display) || given(waylandDisplay)) return {};
    // The option's presence is enough here; whether its value works only shows when the toolkit
    // tries it.
    for (const std::string& argument : arguments) {
        const std::string name = argument.size() > 1 && argument[0] == '-' ? OptionName(argument) : std::string();
        if (name == "platform" || name == "display") return {};
    }
    return "Veldrin needs a graphical desktop, and none was found: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
           "Start it from the desktop's menu or a terminal inside the desktop session, or set DISPLAY (such as "
           "DISPLAY=:0) first.\n";
}

std::string DisplayFailureText(const std::string& toolkitMessage) {
    std::string out = "Veldrin could not open its window: the display did not answer";
    if (!toolkitMessage.empty()) out += " (" + toolkitMessage + ")";
    out += ".\nCheck that the desktop session is running and that DISPLAY or WAYLAND_DISPLAY names it.\n";
    return out;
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
