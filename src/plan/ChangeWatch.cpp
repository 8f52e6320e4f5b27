// The change watch: noticing and reloading a shared file another copy of the program saved.
#include "plan/ChangeWatch.h"

namespace veldrin {

std::string ReplaceUnsavedQuestion(const std::string& path) {
    return "Another user has saved " + path +
           " while your changes to it are not saved yet.\rLoad their version and drop your changes?";
}

void CheckForChanges(const std::vector<WatchedFile>& files, SharedFileLock& lock, UserPrompts& prompts) {
    for (const WatchedFile& watched : files) {
        StampLook look = LookAtStamp(watched.Path, lock);
        if (look.GaveUp || !look.Stamp) return;
        SharedFileState& file = *watched.File;
        if (look.Stamp == file.Stamp) continue;
        if (file.Unsaved || (watched.AlsoReplaced && watched.AlsoReplaced->Unsaved)) {
            if (file.Declined == look.Stamp) continue;
            if (watched.MergeUnsaved) {
                watched.MergeUnsaved();
                // Cancelled: the next save asks again, the next looks do not.
                if (file.Unsaved) file.Declined = look.Stamp;
                continue;
            }
            if (!prompts.AskYesNo(ReplaceUnsavedQuestion(watched.Path), MessageIcon::Warning)) {
                file.Declined = look.Stamp;
                continue;
            }
        }
        watched.Reload();
        file.Stamp = look.Stamp;
    }
}

}  // namespace veldrin
