#pragma once
// The shared files in a WebDAV folder (Nextcloud, ownCloud, Apache, a hosted folder): reads
// with the ETag, writes always conditional on it, and where the server does not honour that,
// its LOCK with the token on every write, or no writes at all.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "webdav/DavUrl.h"
#include "webdav/DocumentStore.h"
#include "webdav/HttpClient.h"
#include "webdav/WebDavOptions.h"

namespace veldrin {

// One store holds one connection and is used from one thread at a time; copies of the
// program, or threads, each take their own.
class WebDavStore final : public DocumentStore {
public:
    explicit WebDavStore(WebDavOptions options);
    ~WebDavStore() override;

    ProbeResult Probe() override;
    WriteGuard Guard() const override { return guard_; }
    ReadResult Read(const std::string& name) override;
    WriteResult Write(const std::string& name, std::string_view bytes, const std::optional<FileVersion>& expected) override;
    WriteResult Append(const std::string& name, std::string_view bytes) override;
    StoreOutcome Remove(const std::string& name, const FileVersion& expected) override;
    ListResult List(const std::string& folder = "") override;
    StoreOutcome MakeFolder(const std::string& name) override;
    StoreOutcome Lock(std::chrono::seconds timeout) override;
    StoreOutcome RefreshLock() override;
    StoreOutcome Unlock() override;
    bool Locked() const override { return !lockToken_.empty(); }

    // The folder's address as given, and whether it was one this store can use.
    const std::string& FolderUrl() const { return options_.FolderUrl; }
    // Bytes that went over the wire in the last call's requests (for the benchmarks).
    std::size_t BytesSent() const { return sent_; }
    std::size_t BytesReceived() const { return received_; }
    int Requests() const { return requests_; }
    void ResetCounters() { sent_ = received_ = 0; requests_ = 0; }

private:
    // Why a change of name may not be made (a bad name, a server probed as guarding nothing),
    // or nothing when it may; kind names what the name should be, failed starts the message.
    std::optional<StoreOutcome> RefusedChange(const std::string& name, const char* kind, const std::string& failed);
    struct Answer;
    Answer Send(const std::string& method, const std::string& path, std::vector<std::string> headers,
                std::string_view body, bool hasBody, std::size_t maxBody);
    std::string UrlOf(const std::string& name) const;
    std::string LockHeader() const;
    StoreOutcome FailureOf(const Answer& answer, const std::string& doing, const std::string& what) const;
    ReadResult ReadAt(const std::string& name, const std::string& doing);
    WriteResult WriteConditional(const std::string& name, std::string_view bytes, std::optional<FileVersion> expected);
    WriteResult WriteLocked(const std::string& name, std::string_view bytes, const std::optional<FileVersion>& expected,
                            bool conditions);
    WriteResult AfterPut(const std::string& name, std::string_view bytes, const std::optional<FileVersion>& expected,
                         const Answer& put);
    StoreOutcome KeepLockFresh();
    StoreOutcome LockFolder(std::chrono::seconds timeout, bool waitForOthers);

    WebDavOptions options_;
    std::optional<DavUrl> folder_;
    std::string folderProblem_;
    HttpClient http_;
    std::optional<Credentials> login_;
    bool loginAsked_ = false;
    WriteGuard guard_ = WriteGuard::Unknown;
    std::string readOnlyReason_;
    bool appending_ = false;  // an Append is under way: a file already holding its bytes is no reason to stop
    std::string lockToken_;
    std::string staleLock_;  // a lock whose release the server did not hear
    std::chrono::steady_clock::time_point lockTaken_;
    std::chrono::seconds lockTimeout_{0};
    std::size_t sent_ = 0, received_ = 0;
    int requests_ = 0;
};

}  // namespace veldrin
