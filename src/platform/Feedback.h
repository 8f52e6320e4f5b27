#pragma once
// The status bar's word on a finished save, commit or reload.
#include <string>
#include <vector>

namespace veldrin {

enum class FeedbackKind { Saved, SaveFailed, Committed, Reloaded };

// The status bar's word on a finished save, commit or reload, such as
// "Saved Projects.txt at 14:02". Only the file's name shows: the whole path would not fit.
std::string FeedbackText(FeedbackKind kind, const std::string& path, int hour, int minute);

// One finished step of a save of several files.
struct FeedbackItem {
    FeedbackKind Kind;
    std::string Path;
};

// The word on a save of several files at once (File > Save): every file written and every
// one that failed, "Saved Projects.txt, catagor.txt, TimePrjs.txt and TimeTypes.txt at
// 14:02", with the failures first. Empty when nothing was said.
std::string BatchFeedbackText(const std::vector<FeedbackItem>& items, int hour, int minute);

}  // namespace veldrin
