// The status bar's word on a finished save, commit or reload.
#include "platform/Feedback.h"

#include <cstdio>

namespace veldrin {

namespace {

// Turns a finished file operation into one line of text, built from a kind, a path and the clock
// time the caller passes in. FeedbackText words a single result, while BatchFeedbackText sorts a
// list into saved and failed names and uses FeedbackText for the other kinds. Both shorten paths
// and write the time through the same helpers, so their wording agrees, and nothing is kept
// between calls.
std::string NameOf(const std::string& path) {
    std::string name = path;
    // A path that ends in a slash has nothing after it to show, so it stays whole.
    if (size_t slash = name.find_last_of('/'); slash != std::string::npos && slash + 1 < name.size())
        name.erase(0, slash + 1);
    return name;
}

std::string At(int hour, int minute) {
    char at[16];
    std::snprintf(at, sizeof at, " at %02d:%02d", hour, minute);
    return at;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace

std::string BatchFeedbackText(const std::vector<FeedbackItem>& items, int hour, int minute) {
    std::vector<std::string> saved, failed;
    std::string other;
    for (const FeedbackItem& item : items) {
        if (item.Kind == FeedbackKind::Saved) saved.push_back(NameOf(item.Path));
        else if (item.Kind == FeedbackKind::SaveFailed) failed.push_back(NameOf(item.Path));
        else other = FeedbackText(item.Kind, item.Path, hour, minute);
    }
    // A commit or reload is worded only when the list holds no save at all; beside a save it is
    // dropped.
    if (saved.empty() && failed.empty()) return other;
    if (failed.empty()) return "Saved " + Listed(saved) + At(hour, minute);
    std::string text = "Could not save " + Listed(failed) + At(hour, minute);
    // The time stands once, after the failures: "Could not save a.txt at 14:02; saved b.txt".
    if (!saved.empty()) text += "; saved " + Listed(saved);
    return text;
}

std::string FeedbackText(FeedbackKind kind, const std::string& path, int hour, int minute) {
    const std::string name = NameOf(path);
    const std::string at = At(hour, minute);
    switch (kind) {
        case FeedbackKind::Saved: return "Saved " + name + at;
        case FeedbackKind::SaveFailed: return "Could not save " + name + at;
        case FeedbackKind::Committed: return "Committed usage to " + name + at;
        case FeedbackKind::Reloaded: return "Reloaded the shared files" + std::string(at);
    }
    return {};
}

}  // namespace veldrin
