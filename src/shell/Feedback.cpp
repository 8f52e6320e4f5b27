// The status bar's word on a finished save, commit or reload.
#include "shell/Feedback.h"

#include <cstdio>

namespace veldrin {

// Puts the kind of operation, the file's name and the time into one status bar sentence; a kind
// outside the switch gives an empty string.
std::string FeedbackText(FeedbackKind kind, const std::string& path, int hour, int minute) {
    std::string name = path;
    // A path with no slash, or ending in one, stays whole; "shared/Projects.txt" becomes
    // "Projects.txt".
    if (size_t slash = name.find_last_of('/'); slash != std::string::npos && slash + 1 < name.size())
        name.erase(0, slash + 1);
    char at[16];
    std::snprintf(at, sizeof at, " at %02d:%02d", hour, minute);
    switch (kind) {
        case FeedbackKind::Saved: return "Saved " + name + at;
        case FeedbackKind::SaveFailed: return "Could not save " + name + at;
        case FeedbackKind::Committed: return "Committed usage to " + name + at;
        case FeedbackKind::Reloaded: return "Reloaded the shared files" + std::string(at);
    }
    return {};
}

}  // namespace veldrin
