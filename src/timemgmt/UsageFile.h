#pragma once
// The time usage file, TimeUse.txt: appending a record, reading the list, deleting lines.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/AtomicFile.h"
#include "plan/SharedFileLock.h"
#include "timemgmt/UsageRecords.h"

namespace veldrin {

inline constexpr const char* kErrorWritingTmpFile = "Error writing to tmp file. Unable to delete item.";
inline constexpr const char* kUsageFileChanged =
    "The time usage file has changed since the list was last refreshed: another user may have "
    "deleted records.\rNothing was deleted. The list now shows the file as it is; select the "
    "records again.";

struct AppendUsageResult {
    bool Written = false;
    std::string Message;  // for the user when not written
};

// Appends one record line under the lock, creating TimeUse.txt when it is missing. A
// failed write leaves the file as it was, not with half a record at its end.
AppendUsageResult AppendUsageRecord(const UsageRecord& record, const std::string& dataDir,
                                    SharedFileLock& lock, const WriteFaults& faults = {});

struct ReadUsageResult {
    enum class Status { Read, Missing, Failed, GaveUp } Status = Status::Missing;
    std::string Message;  // for the user when Failed
};

// Every line of TimeUse.txt into rows, under the lock. Missing (or the lock not had)
// leaves the rows untouched, so the list keeps showing what it showed. Once the file is
// found, releaseOld is called before it is read, for the caller to let go of the list it
// holds; a read that fails after that leaves rows untouched but the old list gone.
ReadUsageResult ReadUsageRecords(UsageRows& rows, const std::string& dataDir, SharedFileLock& lock,
                                 const std::function<void(double)>& progress = {},
                                 const std::function<void()>& releaseOld = {});

// A line the user chose to delete, with its text as the list showed it. The text is the
// list's own (a deletion of half a million records copies none of them): it must stay
// there until the deletion returns.
struct UsageLineRef {
    std::uint32_t LineNumber = 0;
    std::string_view Text;
};

struct DeleteUsageResult {
    enum class Status { Deleted, Changed, Failed, GaveUp } Status = Status::Deleted;
    std::string Message;  // for the user unless Deleted
};

// Removes the given lines of TimeUse.txt in one pass; the caller holds the lock. Every
// line is first checked to still hold the text the list showed: line numbers go stale when
// another copy deleted records since the last refresh, and then nothing is removed. The
// rewrite is atomic, so a failure or a kill keeps the whole old file.
// When left is given, a deletion that was written hands over the bytes it wrote: the file
// as it now is, for the list to show without reading it again.
DeleteUsageResult DeleteUsageLines(const std::vector<UsageLineRef>& lines, const std::string& dataDir,
                                   const WriteFaults& faults = {}, FileBytes* left = nullptr);

// The same, taking the lock around it.
DeleteUsageResult DeleteUsageEntries(const std::vector<UsageLineRef>& lines, const std::string& dataDir,
                                     SharedFileLock& lock, const WriteFaults& faults = {},
                                     FileBytes* left = nullptr);

}  // namespace veldrin
