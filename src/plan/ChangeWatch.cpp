#include "plan/ChangeWatch.h"

#include "plan/SharedSave.h"

namespace veldrin {

std::string ReplaceUnsavedQuestion(const std::string& path) {
    return "Another user has saved " + path +
           " while your changes to it are not saved yet.\rLoad their version and drop your changes?";
}

void CheckForChanges(const std::vector<WatchedFile>& files, SharedFileLock& lock, UserPrompts& prompts) {
    for (const WatchedFile& file : files) {
        StampLook look = LookAtStamp(file.Path, lock);
        if (look.GaveUp || !look.Stamp) return;
        if (*look.Stamp == *file.Remembered) continue;
        if (file.HasUnsavedEdits && file.HasUnsavedEdits()) {
            if (file.Declined && *file.Declined == look.Stamp) continue;
            if (!prompts.AskYesNo(ReplaceUnsavedQuestion(file.Path), MessageIcon::Warning)) {
                if (file.Declined) *file.Declined = look.Stamp;
                continue;
            }
        }
        file.Reload();
        *file.Remembered = look.Stamp;
    }
}

}  // namespace veldrin
