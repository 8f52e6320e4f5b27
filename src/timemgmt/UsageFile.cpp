// The time usage file, TimeUse.txt: appending a record, reading the list, deleting lines.
#include "timemgmt/UsageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "plan/AtomicFile.h"
#include "plan/FileBounds.h"
#include "plan/FileStamp.h"
#include "plan/SharedPaths.h"
#include "plan/TextLines.h"

namespace veldrin {
namespace {

std::string UsagePath(const std::string& dataDir) { return SharedFilePath(dataDir, kTimeUsageFileName); }

std::string AppendFailure(const std::string& path, const std::string& reason) {
    return "The time usage could not be added to " + path + " (" + reason + ").\rThe record was not written.";
}

std::string AppendFailure(const std::string& path, int err) { return AppendFailure(path, FileErrorReason(err)); }

// Whether the file's last byte ends a line; an empty file counts as ended.
bool EndsWithLineEnd(int fd, off_t size) {
    if (size == 0) return true;
    char last = 0;
    return ::pread(fd, &last, 1, size - 1) == 1 && last == '\n';
}

// The whole file into a buffer that is not cleared first: on a list of years of records
// clearing would cost a fifth of the read. Read through fd, which the caller opened.
bool ReadOpenFileBytes(int fd, FileBytes& bytes, int& err) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        return false;
    }
    // Refused before a byte is read: a file no copy of the program wrote is not held whole.
    if (static_cast<std::uint64_t>(st.st_size) > kLargestUsageFile) {
        err = kLargerThanWritten;
        return false;
    }
    // One byte more than the size, so that a file that grew meanwhile is noticed and read on.
    size_t capacity = static_cast<size_t>(st.st_size) + 1;
    std::unique_ptr<char[]> data(new char[capacity]);
    size_t used = 0;
    for (;;) {
        if (used == capacity) {
            if (capacity > kLargestUsageFile) {
                err = kLargerThanWritten;
                return false;
            }
            std::unique_ptr<char[]> bigger(new char[capacity * 2]);
            std::memcpy(bigger.get(), data.get(), used);
            data = std::move(bigger);
            capacity *= 2;
        }
        ssize_t n = ::pread(fd, data.get() + used, capacity - used, static_cast<off_t>(used));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    bytes.Data = std::move(data);
    bytes.Size = used;
    return true;
}

// Never through a link, and never from a pipe put in the file's place (OpenSharedFile).
int OpenUsageFile(const std::string& path, int& err) { return OpenSharedFile(path, O_RDONLY, false, err); }

std::string UsageFileLimitText() {
    return " The largest usage file Veldrin reads is " + std::to_string(Megabytes(kLargestUsageFile)) +
           " MB; ask whoever put this one there to restore the team's file.";
}

}  // namespace

AppendUsageResult AppendUsageRecord(const UsageRecord& record, const std::string& dataDir,
                                    SharedFileLock& lock, const WriteFaults& faults) {
    AppendUsageResult result;
    const std::string path = UsagePath(dataDir);
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.Message = "The time usage could not be added to " + path + ": " +
                         (hold.Failed() ? lock.FailureReason() : "the data directory cannot be reached") +
                         ".\rThe record was not written.";
        return result;
    }
    // A delete killed in the middle leaves its temporary copy; appends are most of what
    // is done to this file, so they clear it rather than leave it to the next delete.
    ClearLeftoverTemporaries(path);
    // Read-write: the last byte is looked at before the record goes on.
    int openErr = 0;
    int fd = OpenSharedFile(path, O_RDWR, true, openErr);
    if (fd < 0) {
        result.Message = AppendFailure(path, openErr);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = S_ISREG(st.st_mode) ? errno : EISDIR;
        ::close(fd);
        result.Message = AppendFailure(path, err);
        return result;
    }
    std::string line;
    // A last line cut off without its line end (a crash elsewhere, an editor) would
    // swallow this record; end it first so both stay whole.
    if (!EndsWithLineEnd(fd, st.st_size)) line += "\r\n";
    AppendUsageLine(line, record);
    line += "\r\n";
    if (WriteOutcome appended = AppendDurably(fd, st.st_size, line, faults); !appended.Ok) {
        ::close(fd);
        result.Message = AppendFailure(path, appended.Error);
        return result;
    }
    if (::close(fd) != 0) {
        result.Message = AppendFailure(path, errno);
        return result;
    }
    result.Written = true;
    return result;
}

ReadUsageResult ReadUsageRecords(UsageRows& rows, const std::string& dataDir, SharedFileLock& lock,
                                 const std::function<void(double)>& progress,
                                 const std::function<void()>& releaseOld) {
    ReadUsageResult result;
    const std::string path = UsagePath(dataDir);
    FileBytes bytes;
    {
        LockHold hold(lock);
        if (!hold.Ok()) {
            result.Status = ReadUsageResult::Status::GaveUp;
            return result;
        }
        if (!FileExists(path) && !IsSymbolicLink(path)) return result;
        // The file is there: the old list goes before the new one is read, so that the
        // two never stand side by side.
        if (releaseOld) releaseOld();
        int err = 0;
        const int fd = OpenUsageFile(path, err);
        const bool read = fd >= 0 && ReadOpenFileBytes(fd, bytes, err);
        if (fd >= 0) ::close(fd);
        if (!read) {
            result.Status = ReadUsageResult::Status::Failed;
            result.Message = "The time usage file " + path + " could not be read (" + FileErrorReason(err) + ")." +
                             (err == kLargerThanWritten ? UsageFileLimitText() : std::string());
            return result;
        }
    }
    // Splitting needs no lock: the bytes are ours now, and other copies need not wait.
    rows.Assign(std::move(bytes), progress);
    result.Status = ReadUsageResult::Status::Read;
    return result;
}

DeleteUsageResult DeleteUsageLines(const std::vector<UsageLineRef>& lines, const std::string& dataDir,
                                   const WriteFaults& faults, FileBytes* left) {
    DeleteUsageResult result;
    if (lines.empty()) return result;
    const std::string path = UsagePath(dataDir);

    std::vector<const UsageLineRef*> wanted;
    wanted.reserve(lines.size());
    for (const UsageLineRef& ref : lines) wanted.push_back(&ref);
    auto byLine = [](const UsageLineRef* a, const UsageLineRef* b) { return a->LineNumber < b->LineNumber; };
    // The list hands them over in file order; others may not.
    if (!std::is_sorted(wanted.begin(), wanted.end(), byLine)) std::sort(wanted.begin(), wanted.end(), byLine);
    wanted.erase(std::unique(wanted.begin(), wanted.end(),
                             [](const UsageLineRef* a, const UsageLineRef* b) {
                                 return a->LineNumber == b->LineNumber;
                             }),
                 wanted.end());

    FileBytes bytes;
    int err = 0;
    // One descriptor for the read and for the check before the rewrite: the lines that stay
    // are the ones read from the file the directory names, never a file a link led to.
    // Read-write where this member may write the file, so that a rewrite in place goes
    // through this very descriptor; read-only where only a replacement is allowed.
    int fd = FileExists(path) ? OpenSharedFile(path, O_RDWR, false, err) : -1;
    if (fd < 0 && (err == EACCES || err == EPERM || err == EROFS)) fd = OpenUsageFile(path, err);
    struct FdCloser {
        int fd;
        ~FdCloser() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    if (fd < 0 || !ReadOpenFileBytes(fd, bytes, err)) {
        result.Status = DeleteUsageResult::Status::Changed;
        result.Message = kUsageFileChanged;
        if (fd < 0 && FileExists(path)) {
            result.Status = DeleteUsageResult::Status::Failed;
            result.Message = std::string(kErrorWritingTmpFile) + "\r" + path + " cannot be read (" +
                             FileErrorReason(err) + ").";
        }
        return result;
    }

    // The kept lines are moved down within the buffer read, in runs between the lines
    // removed: no second copy of a file that may be years long. A run only moves to lower
    // addresses, so the lines still to be checked are untouched when their turn comes.
    char* data = bytes.Data.get();
    const size_t size = bytes.Size;
    // The list's first row starts after a byte-order mark; the mark itself stays.
    size_t pos = SkipByteOrderMark(std::string_view(data, size));  // start of the current line
    size_t copyFrom = 0;  // start of the run of kept lines not yet moved
    size_t out = 0;       // end of what is kept so far
    std::uint32_t number = 1;
    for (const UsageLineRef* ref : wanted) {
        while (number < ref->LineNumber && pos < size) {
            const void* nl = std::memchr(data + pos, '\n', size - pos);
            pos = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : size;
            ++number;
        }
        if (number != ref->LineNumber || pos >= size) {
            result.Status = DeleteUsageResult::Status::Changed;
            result.Message = kUsageFileChanged;
            return result;
        }
        const void* nl = std::memchr(data + pos, '\n', size - pos);
        size_t next = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : size;
        size_t end = nl ? next - 1 : size;
        if (end > pos && data[end - 1] == '\r') --end;
        if (std::string_view(data + pos, end - pos) != ref->Text) {
            result.Status = DeleteUsageResult::Status::Changed;
            result.Message = kUsageFileChanged;
            return result;
        }
        if (out != copyFrom) std::memmove(data + out, data + copyFrom, pos - copyFrom);
        out += pos - copyFrom;
        copyFrom = next;
        pos = next;
        ++number;
    }
    if (out != copyFrom) std::memmove(data + out, data + copyFrom, size - copyFrom);
    out += size - copyFrom;

    if (WriteOutcome written = ReplaceReadFile(fd, path, std::string_view(data, out), faults); !written.Ok) {
        result.Status = DeleteUsageResult::Status::Failed;
        result.Message = std::string(kErrorWritingTmpFile) + "\r" + path + " was not changed (" + written.Error + ").";
        return result;
    }
    if (left) {
        left->Data = std::move(bytes.Data);
        left->Size = out;
    }
    return result;
}

DeleteUsageResult DeleteUsageEntries(const std::vector<UsageLineRef>& lines, const std::string& dataDir,
                                     SharedFileLock& lock, const WriteFaults& faults, FileBytes* left) {
    LockHold hold(lock);
    if (!hold.Ok()) {
        DeleteUsageResult result;
        result.Status = DeleteUsageResult::Status::GaveUp;
        result.Message = kErrorWritingTmpFile;
        return result;
    }
    return DeleteUsageLines(lines, dataDir, faults, left);
}

}  // namespace veldrin
