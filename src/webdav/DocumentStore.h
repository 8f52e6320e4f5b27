#pragma once
// The storage a shared document sits on, as the documents see it: whole files read with a
// version tag, written only if that version is still the one on the store, a listing of the
// folder with every file's tag, and a short write lock over the folder where one is offered.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

// One version of a file on a store. Tag is the store's own version tag, passed back
// untouched (an HTTP ETag, weak ones with their "W/"). Digest is the SHA-256 of the bytes of
// that version in hex, known when the bytes were read or written, empty when the version
// came from a listing: with it, a refused write can tell "nothing changed" from a real change.
struct FileVersion {
    std::string Tag;
    std::string Digest;
    bool operator==(const FileVersion&) const = default;
};

enum class StoreStatus {
    Ok,
    NotFound,     // the file does not exist
    Changed,      // changed by someone else since the version given: Theirs holds their file
    Busy,         // someone else holds the lock; try again shortly
    Unreachable,  // no answer, a cut connection or a time-out: nothing is known to be lost, try again
    Refused,      // the server or its certificate was refused, or it refused us: the user must act
    ReadOnly,     // this store cannot write without risking another's save, so it does not write
    Failed,       // the server answered something this store cannot accept
};

// What every call gives back besides its value.
struct StoreOutcome {
    StoreStatus Status = StoreStatus::Ok;
    // For the user when not Ok: names the file, the server's reason and what to do. Never
    // holds a password.
    std::string Message;
    // Set when the server's certificate was not trusted: its SHA-256 fingerprint, to be shown
    // to the user, who may accept it (see WebDavOptions::PinnedSha256).
    std::string CertificateSha256;
    bool ok() const { return Status == StoreStatus::Ok; }
};

struct ReadResult : StoreOutcome {
    std::string Bytes;
    FileVersion Version;
};

struct WriteResult : StoreOutcome {
    // Ok: the version now on the store, holding exactly the bytes given.
    // Changed: their version, and their bytes in Theirs (TheirsExist false when they removed it).
    FileVersion Version;
    std::string Theirs;
    bool TheirsExist = false;
};

struct ListedFile {
    std::string Name;  // the name inside the folder, decoded
    std::string Tag;   // the version tag, as Read would give it (may be empty for folders)
    bool Folder = false;
    std::int64_t Size = -1;  // -1 when the server did not say
};

struct ListResult : StoreOutcome {
    std::vector<ListedFile> Files;  // the folder's members, without the folder itself
};

// How a store keeps one writer from silently replacing another's save.
enum class WriteGuard {
    Unknown,             // not found out yet
    Conditional,         // the server honours If-Match and If-None-Match
    ConditionalAndLock,  // both, and its write locks: writes go under the folder's lock as well
    Lock,                // no conditions, but it honours its own write locks
    None,                // neither: the store is read-only
};

struct ProbeResult : StoreOutcome {
    WriteGuard Guard = WriteGuard::Unknown;
};

// Names are paths inside the store's folder ("Projects.txt", "History/1.txt"): no empty
// segment, no "." or "..", no backslash or control character.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // Finds out how writes can be guarded; the first write does it when not done before.
    virtual ProbeResult Probe() = 0;
    virtual WriteGuard Guard() const = 0;

    virtual ReadResult Read(const std::string& name) = 0;
    // Writes the whole file only if its version is still expected; with expected empty, only
    // if no such file exists. A refusal because of another's write comes back as Changed with
    // their bytes; a refusal where the file already holds exactly these bytes is Ok.
    virtual WriteResult Write(const std::string& name, std::string_view bytes,
                              const std::optional<FileVersion>& expected) = 0;
    // Adds bytes at the end of the file (creating it), never losing a line another appended
    // at the same time: read, append, conditional write, again on a refusal.
    virtual WriteResult Append(const std::string& name, std::string_view bytes) = 0;
    // Removes the file only if its version is still expected. A file already gone is Ok.
    virtual StoreOutcome Remove(const std::string& name, const FileVersion& expected) = 0;
    // The members of the store's folder (or of a folder inside it, "History") with their
    // tags, in one request.
    virtual ListResult List(const std::string& folder = "") = 0;
    // Makes a folder inside the store's folder; one that exists already is Ok.
    virtual StoreOutcome MakeFolder(const std::string& name) = 0;

    // A write lock over the whole folder, so a save of several files is one step for others
    // who lock too. Every write under it carries its token; it is refreshed when half its time
    // has passed. Busy when another holds it.
    virtual StoreOutcome Lock(std::chrono::seconds timeout) = 0;
    virtual StoreOutcome RefreshLock() = 0;
    virtual StoreOutcome Unlock() = 0;
    virtual bool Locked() const = 0;
};

// Holds the store's lock for a scope and lets it go on every way out, failures included.
class StoreLockGuard {
public:
    StoreLockGuard(DocumentStore& store, std::chrono::seconds timeout) : store_(store), outcome_(store.Lock(timeout)) {}
    ~StoreLockGuard() {
        if (outcome_.ok()) store_.Unlock();
    }
    StoreLockGuard(const StoreLockGuard&) = delete;
    StoreLockGuard& operator=(const StoreLockGuard&) = delete;
    const StoreOutcome& Outcome() const { return outcome_; }
    bool Held() const { return outcome_.ok(); }

private:
    DocumentStore& store_;
    StoreOutcome outcome_;
};

}  // namespace veldrin
