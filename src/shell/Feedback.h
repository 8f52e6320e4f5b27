#pragma once
// The status bar's word on a finished save, commit or reload.
#include <string>

namespace veldrin {

enum class FeedbackKind { Saved, SaveFailed, Committed, Reloaded };

// The status bar's word on a finished save, commit or reload, such as
// "Saved Projects.txt at 14:02". Only the file's name shows: the whole path would not fit.
std::string FeedbackText(FeedbackKind kind, const std::string& path, int hour, int minute);

}  // namespace veldrin
