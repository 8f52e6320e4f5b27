#pragma once
// Who wrote a shared file last, and when: the record beside it and the text that says so.
#include <ctime>
#include <optional>
#include <string>

#include "plan/FileStamp.h"

namespace veldrin {

// Who wrote a shared file last, and when.
struct LastSaveInfo {
    std::string User;
    std::time_t At = 0;
    // The date form the saver wrote the file's dates in ("MM/dd/yy"); empty when the
    // record does not say (an older copy's, or no record of this version).
    std::string DateForm;
};

// The record beside a shared file: "Projects.txt" has "Projects.txt.who".
std::string LastSavePath(const std::string& file);

// After this copy wrote the file. The file's stamp goes with it, so that a later save by a
// copy that keeps no record is told apart from this one. A failure costs only the notice.
// dateForm is the form the file's dates were written in; it follows the fields older
// copies read, which they therefore pass over.
void RecordLastSave(const std::string& file, const std::string& user, const FileStamp& stamp,
                    const std::string& dateForm = {});

// The record when it still describes the file; else the account that owns the file (a
// replacing save leaves it with the saver's) and its modification time. Empty when the
// file is not there.
std::optional<LastSaveInfo> LastSaveOf(const std::string& file);
// The same against the stamp of the file that the caller has just read, which spares
// reading the whole file again for its hash.
std::optional<LastSaveInfo> LastSaveOf(const std::string& file, const FileStamp& now);

// "Last saved by Ann Tester at 14:02", in local time.
std::string LastSavedText(const LastSaveInfo& info);

}  // namespace veldrin
