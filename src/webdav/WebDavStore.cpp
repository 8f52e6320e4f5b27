// The WebDAV store. Every write is conditional: on the ETag read where the server honours
// If-Match (a new file: If-None-Match: *), else under the folder's LOCK with its token after
// comparing what is there; a server that honours neither gets no write at all.
//
// Weak tags: Apache hands out W/"..." for a second after each write, and If-Match never
// matches a weak tag, so a second save inside that second would be refused with nothing
// changed. Before a conditional write on a weak (or missing) tag the store therefore reads
// the file again, for up to StrongTagWait, until the server gives a strong tag; it takes that
// tag only when the bytes it stands for are the very bytes of the version the caller holds
// (their SHA-256), so a save by someone else inside the second is never taken for ours. The
// same content check turns a 412 into "nothing changed, try with the fresh tag" or "this
// file already holds what we write" (no conflict) or, only otherwise, "changed by someone else".
// Where the server keeps to its locks as well (Apache does), each write goes under the
// folder's lock: there the file is read and compared by content, and the PUT names the tag
// only when it is strong, so the weak second costs no wait.
#include "webdav/WebDavStore.h"

#include <random>
#include <thread>

#include "webdav/Multistatus.h"

namespace veldrin {

namespace {

using Clock = std::chrono::steady_clock;

bool IsWeak(const std::string& tag) { return tag.size() >= 2 && tag[0] == 'W' && tag[1] == '/'; }

// Weak comparison: the same opaque tag, weak or not.
bool SameTag(const std::string& a, const std::string& b) {
    // Two missing tags are not a match: without a tag nothing is known about the content.
    if (a.empty() || b.empty()) return false;
    // W/"5" and "5" are the same here. That suits a comparison after a read, but not If-Match,
    // which needs a strong tag.
    return (IsWeak(a) ? a.substr(2) : a) == (IsWeak(b) ? b.substr(2) : b);
}

bool Success(long status) { return status >= 200 && status < 300; }

// Sleeps a random time whose upper end grows with the attempt: 20 to 60 ms at attempt 0, 20 to 180
// ms at 3, and 20 to 260 ms from 5 on. The randomness keeps two waiting copies from retrying in
// step.
void ShortPause(int attempt) {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> ms(20, 60 + 40 * std::min(attempt, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(random)));
}

// Eight random bytes as sixteen digits. Probe puts them in its scratch name so that two copies
// probing at once do not meet on one file.
std::string RandomHex() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 8; ++i) {
        const unsigned b = byte(device);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Asks for the three properties that MsEnd stores; a new one has to be added in both places.
const char* kPropfind =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:getetag/><D:resourcetype/><D:getcontentlength/></D:prop></D:propfind>";
const char* kLockInfo =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"
    "<D:owner>Veldrin</D:owner></D:lockinfo>";
// The cap for answers that are neither a file nor a listing, such as those to PUT, LOCK or DELETE.
constexpr std::size_t kSmallAnswer = 256 * 1024;
// The lock a single write takes for itself: long enough for a slow line's upload, short
// enough that a copy dying under it keeps the others out only briefly.
constexpr std::chrono::seconds kWriteLock{30};

}  // namespace

// The last exchange of a Send, with flags for the cases where Send gave up by itself. When a flag
// is set, Got(200) and Succeeded are false, so callers can test for success first and leave the
// flags to FailureOf.
struct WebDavStore::Answer {
    HttpResponse Http;
    bool BadFolder = false;
    bool CrossOrigin = false;
    std::string OtherHost;
    bool PasswordUnencrypted = false;
    bool NoLogin = false;
    bool Got(long status) const { return Http.Transport == TransportResult::Ok && Http.Status == status; }
    bool Succeeded() const { return Http.Transport == TransportResult::Ok && Success(Http.Status); }
};

// The HTTP client keeps a reference to options_, so it gets the member and not the parameter.
// Nothing is sent here; an address that cannot be parsed is reported by the first operation.
WebDavStore::WebDavStore(WebDavOptions options) : options_(std::move(options)), http_(options_) {
    folder_ = ParseDavUrl(options_.FolderUrl, &folderProblem_);
    // Names are put directly behind this path, and LOCK names it as the folder, so the rest of the
    // class relies on the closing slash.
    if (folder_ && folder_->Path.back() != '/') folder_->Path += '/';
}

WebDavStore::~WebDavStore() {
    if (Locked()) Unlock();
}

std::string WebDavStore::UrlOf(const std::string& name) const {
    return folder_ ? folder_->Origin() + NamePath(folder_->Path, name) : std::string();
}

std::string WebDavStore::LockHeader() const {
    // Tagged with the lock's root, the folder: servers take an untagged list as meaning the
    // file itself, which holds no lock of its own.
    return "If: <" + folder_->Text() + "> (<" + lockToken_ + ">)";
}

// Carries out one request with its log-in and redirects. The inner loop repeats it after a 401
// with new credentials, the outer one follows redirects within the folder's origin, repeating the
// same method, headers and body. The answer returned is the last one received, whatever its
// status; FailureOf puts it into words.
WebDavStore::Answer WebDavStore::Send(const std::string& method, const std::string& path,
                                      std::vector<std::string> headers, std::string_view body, bool hasBody,
                                      std::size_t maxBody) {
    Answer answer;
    if (!folder_) {
        answer.BadFolder = true;
        return answer;
    }
    DavUrl url = *folder_;
    url.Path = path;
    // Allows the first address and three redirects. If the fourth answer is a redirect too, it is
    // returned as it is and reported as an unexpected status.
    for (int hop = 0; hop < 4; ++hop) {
        for (int asked = 0;; ++asked) {
            HttpRequest request;
            request.Method = method;
            request.Url = url.Text();
            request.Headers = headers;
            request.Body = body;
            request.HasBody = hasBody;
            request.MaxBody = maxBody;
            // The password goes only to the folder's own server, and only encrypted.
            if (login_ && url.Origin() == folder_->Origin() && url.Scheme == "https") request.Login = &*login_;
            answer.Http = http_.Perform(request);
            // Counted for each exchange, so answers of 401 and redirects are part of the totals.
            sent_ += http_.LastBytesSent();
            received_ += http_.LastBytesReceived();
            ++requests_;
            if (!answer.Got(401)) break;
            // Without https the provider is not even asked, since its answer could not be sent.
            if (url.Scheme != "https") {
                answer.PasswordUnencrypted = true;
                return answer;
            }
            // Allows three requests and two questions per address: the 401s with asked at 0 and 1
            // ask for credentials, and the one at 2 gives up.
            if (!options_.Credentials || asked >= 2) {
                answer.NoLogin = true;
                return answer;
            }
            // The second argument is true when a log-in was already held, so that the provider
            // does not hand out the same refused password again.
            auto given = options_.Credentials->CredentialsFor(folder_->Origin(), login_.has_value());
            if (!given) {
                answer.NoLogin = true;
                return answer;
            }
            // Kept for later requests, which then send it at once without waiting for a 401.
            login_ = std::move(given);
        }
        const long status = answer.Http.Status;
        const bool redirect = answer.Http.Transport == TransportResult::Ok &&
                              (status == 301 || status == 302 || status == 303 || status == 307 || status == 308);
        if (!redirect) return answer;
        auto next = ResolveLocation(url, answer.Http.Header("location"));
        // Compared with the folder's origin and not with the previous hop, so a chain of redirects
        // cannot move away step by step.
        if (!next || next->Origin() != folder_->Origin()) {
            answer.CrossOrigin = true;
            answer.OtherHost = next ? next->Host : answer.Http.Header("location");
            return answer;
        }
        url = *next;
    }
    return answer;
}

// Turns an answer the caller could not use into a status and a sentence: first the reasons Send
// stopped, then transport errors, then HTTP codes. The order matters because a stopped Send still
// holds an HTTP answer, such as a 401, that would give a less exact message. Call it only after
// the success cases are ruled out.
StoreOutcome WebDavStore::FailureOf(const Answer& a, const std::string& doing, const std::string& what) const {
    StoreOutcome out;
    const std::string head = "Could not " + doing + " " + what + ": ";
    auto set = [&](StoreStatus status, const std::string& text) {
        out.Status = status;
        out.Message = head + text;
    };
    if (a.BadFolder) {
        // Does not use doing and what, as the trouble is the address itself; Probe relies on that
        // and passes no words.
        out.Status = StoreStatus::Refused;
        out.Message = "The folder address " + options_.FolderUrl + " cannot be used: " + folderProblem_ + ".";
        return out;
    }
    if (a.CrossOrigin) {
        set(StoreStatus::Refused, "the server sent the request on to another server (" + a.OtherHost +
                                      "), which is not followed so that your password stays with " + folder_->Host +
                                      ". Check the folder's address.");
        return out;
    }
    if (a.PasswordUnencrypted) {
        set(StoreStatus::Refused, "the server asks for a password over an unencrypted connection, and it is not "
                                  "sent that way. Use the folder's https:// address.");
        return out;
    }
    if (a.NoLogin) {
        set(StoreStatus::Refused, "the server did not accept the user name and password. Enter them again.");
        return out;
    }
    const HttpResponse& r = a.Http;
    // Each transport error returns from its case. Only Ok goes on to the status codes below.
    switch (r.Transport) {
    case TransportResult::Ok:
        break;
    case TransportResult::Certificate:
        set(StoreStatus::Refused, "the server's certificate is not trusted (" + r.Reason + ")." +
                                      (r.Fingerprint.empty() ? std::string()
                                                             : " Its SHA-256 fingerprint is " + r.Fingerprint +
                                                                   "; accept it only if the server's keeper confirms it."));
        // Also given as a field of its own, in a form that PinnedSha256 accepts, so a caller need
        // not take it out of the message.
        out.CertificateSha256 = r.Fingerprint;
        return out;
    case TransportResult::TimedOut:
        set(StoreStatus::Unreachable, "the server did not answer in time. Nothing is lost; it is tried again later.");
        return out;
    case TransportResult::Unreachable:
        set(StoreStatus::Unreachable, "the server could not be reached (" + r.Reason +
                                          "). Nothing is lost; it is tried again later.");
        return out;
    case TransportResult::TooLarge:
        set(StoreStatus::Failed, r.Reason + ", more than a shared file may hold; it was not taken.");
        return out;
    case TransportResult::Failed:
        set(StoreStatus::Failed, r.Reason + ".");
        return out;
    }
    // In the chain below 507 comes before the general test for 500 and up. A full server is
    // therefore Failed, while other server errors count as Unreachable.
    const std::string code = std::to_string(r.Status);
    if (r.Status == 403 || r.Status == 405) {
        set(StoreStatus::Refused, "the server refuses it (" + code + "). Ask the folder's keeper for write access.");
    } else if (r.Status == 404) {
        set(StoreStatus::NotFound, "it does not exist on the server.");
    } else if (r.Status == 409) {
        set(StoreStatus::Failed, "its folder does not exist on the server (409). Check the folder's address.");
    } else if (r.Status == 423) {
        set(StoreStatus::Busy, "another user's lock holds the folder (423). It is tried again shortly.");
    } else if (r.Status == 507) {
        set(StoreStatus::Failed, "the server has no room left (507). Ask the folder's keeper to make room.");
    } else if (r.Status >= 500) {
        set(StoreStatus::Unreachable, "the server reports an error (" + code + "). Nothing is lost; it is tried again later.");
    } else {
        set(StoreStatus::Failed, "the server answered " + code + ", which was not expected.");
    }
    return out;
}

// Reads without checking the name, so callers check it first or, like Probe, make it themselves.
// Without a folder the path is a mere filler, since Send returns BadFolder before using it.
ReadResult WebDavStore::ReadAt(const std::string& name, const std::string& doing) {
    ReadResult result;
    Answer a = Send("GET", NamePath(folder_ ? folder_->Path : "/", name), {}, {}, false, options_.MaxFileBytes);
    if (a.Got(200)) {
        result.Bytes = std::move(a.Http.Body);
        // The tag may be weak or missing. The digest is computed here from the bytes received,
        // which lets the write methods compare content when the tag is of no use.
        result.Version.Tag = a.Http.Header("etag");
        result.Version.Digest = Sha256Hex(result.Bytes);
        return result;
    }
    // Assigns only the outcome part of the result; Bytes and Version stay empty.
    static_cast<StoreOutcome&>(result) = FailureOf(a, doing, UrlOf(name));
    return result;
}

ReadResult WebDavStore::Read(const std::string& name) {
    if (!ValidStoreName(name)) {
        ReadResult bad;
        bad.Status = StoreStatus::Failed;
        bad.Message = "\"" + name + "\" is no name of a file in the folder.";
        return bad;
    }
    return ReadAt(name, "read");
}

namespace {

// Builds the Changed result from a read just made. When that read found no file, TheirsExist stays
// unset, which is how a caller tells a removal from a new version. Append depends on the
// difference.
WriteResult Theirs(ReadResult&& current, const std::string& url) {
    WriteResult w;
    w.Status = StoreStatus::Changed;
    w.Message = url + " was changed by someone else since it was read; their version is fetched to be merged.";
    if (current.ok()) {
        w.TheirsExist = true;
        w.Theirs = std::move(current.Bytes);
        w.Version = current.Version;
    }
    return w;
}

WriteResult Written(const FileVersion& version) {
    WriteResult w;
    w.Version = version;
    return w;
}

template <class Result>
Result From(const StoreOutcome& outcome) {
    Result r;
    static_cast<StoreOutcome&>(r) = outcome;
    return r;
}

}  // namespace

WriteResult WebDavStore::AfterPut(const std::string& name, std::string_view bytes,
                                  const std::optional<FileVersion>& expected, const Answer& put) {
    // A server may say 2xx for a write it did not make: the file is read back and must hold
    // exactly what was sent.
    const std::string mine = Sha256Hex(bytes);
    ReadResult now = ReadAt(name, "read back");
    // The read may come after another copy's save, so the content decides and not the server's
    // 2xx.
    if (now.ok() && now.Version.Digest == mine) return Written(now.Version);
    // The bytes may well be saved, so this is no failure. The digest is kept, but a weak tag is
    // dropped; with no tag the next conditional write starts by reading the file.
    if (now.Status == StoreStatus::Unreachable) {
        // Not known either way: the next write reads again before it trusts this version.
        return Written(FileVersion{IsWeak(put.Http.Header("etag")) ? std::string() : put.Http.Header("etag"), mine});
    }
    // True when the file is still as it was before the write: absent when it was to be created, or
    // with the expected digest when it was to be replaced. Any other content falls through to
    // Theirs.
    const bool unchanged = now.Status == StoreStatus::NotFound ? !expected
                           : now.ok() && expected && now.Version.Digest == expected->Digest;
    if (unchanged) {
        WriteResult w;
        w.Status = StoreStatus::Failed;
        w.Message = "Could not save " + UrlOf(name) +
                    ": the server said it was saved, but the file on the server is unchanged. Your version is kept; "
                    "it is tried again later.";
        return w;
    }
    if (!now.ok() && now.Status != StoreStatus::NotFound) return From<WriteResult>(now);
    return Theirs(std::move(now), UrlOf(name));
}

// Saves with a condition on the PUT instead of a lock. Each attempt first makes sure of a strong
// tag, then writes, and after a 412 finds out by content whether anything really changed. Only a
// refusal without a change leads to another attempt, five in all. It needs a valid folder_, which
// Write ensures by probing first.
WriteResult WebDavStore::WriteConditional(const std::string& name, std::string_view bytes,
                                          std::optional<FileVersion> expected) {
    const std::string mine = Sha256Hex(bytes);
    const std::string url = UrlOf(name);
    const std::string path = NamePath(folder_->Path, name);
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (expected && (expected->Tag.empty() || IsWeak(expected->Tag))) {
            const auto deadline = Clock::now() + options_.StrongTagWait;
            while (true) {
                ReadResult now = ReadAt(name, "read");
                if (now.Status == StoreStatus::NotFound) return Theirs(std::move(now), url);
                if (!now.ok()) return From<WriteResult>(now);
                if (now.Version.Digest == mine) return Written(now.Version);
                // The digest is the surer proof and is used when the caller has one. The weak
                // comparison of tags serves only versions without a digest.
                const bool same = expected->Digest.empty() ? SameTag(now.Version.Tag, expected->Tag)
                                                           : now.Version.Digest == expected->Digest;
                if (!same) return Theirs(std::move(now), url);
                if (!now.Version.Tag.empty() && !IsWeak(now.Version.Tag)) {
                    // Takes the strong tag for the same content, so the If-Match below can
                    // succeed.
                    expected = now.Version;
                    break;
                }
                // Tested after the read, so the file is looked at once even when StrongTagWait is
                // zero.
                if (Clock::now() >= deadline) {
                    WriteResult w;
                    w.Status = StoreStatus::Failed;
                    w.Message = "Could not save " + url + ": the server gives the file no firm version tag, so it "
                                                          "cannot be saved without risking another's save. It is "
                                                          "tried again later.";
                    return w;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        }
        // If-Match replaces only the version named, and If-None-Match: * creates only where no
        // file exists. The server tests and writes in one step, which a read followed by a plain
        // PUT could not do.
        std::vector<std::string> headers{expected ? "If-Match: " + expected->Tag : "If-None-Match: *",
                                         "Content-Type: application/octet-stream"};
        // When the caller holds the folder's lock, a server that keeps to locks refuses a PUT
        // without the token.
        if (Locked()) headers.push_back(LockHeader());
        Answer put = Send("PUT", path, headers, bytes, true, kSmallAnswer);
        if (put.Succeeded()) return AfterPut(name, bytes, expected, put);
        if (put.Got(412)) {
            ReadResult now = ReadAt(name, "read");
            if (now.Status == StoreStatus::NotFound) {
                if (!expected) continue;  // removed in between: create it again
                // The file was to be replaced and is gone, so the caller decides; it is not
                // quietly created again.
                return Theirs(std::move(now), url);
            }
            if (!now.ok()) return From<WriteResult>(now);
            // The file already holds these bytes, for instance from another copy saving the same
            // content. An append must not stop here, since the equal bytes may be another copy's
            // entry and its own would be lost.
            if (now.Version.Digest == mine && !appending_) return Written(now.Version);
            if (expected && !expected->Digest.empty() && now.Version.Digest == expected->Digest) {
                // Refused with nothing changed (a weak tag's second): again with the fresh tag.
                expected = now.Version;
                // The fresh tag may be weak again; the next attempt then goes through the waiting
                // loop above.
                continue;
            }
            return Theirs(std::move(now), url);
        }
        // After a lost connection, a time-out or a server error it is open whether the write was
        // done. Other refusals, such as 403, are plain and need no read.
        const bool unknown = put.Http.Transport == TransportResult::Unreachable ||
                             put.Http.Transport == TransportResult::TimedOut ||
                             (put.Http.Transport == TransportResult::Ok && put.Http.Status >= 500);
        if (unknown) {
            // The connection broke after the bytes went: they may have landed.
            ReadResult now = ReadAt(name, "read back");
            if (now.ok() && now.Version.Digest == mine) return Written(now.Version);
        }
        // Reached when the read did not show the new bytes. The PUT's own failure is reported, not
        // that of the read.
        return From<WriteResult>(FailureOf(put, "save", url));
    }
    WriteResult w;
    w.Status = StoreStatus::Failed;
    w.Message = "Could not save " + url + ": the server kept refusing the write though nothing had changed. It is "
                                          "tried again later.";
    return w;
}

// Saves by reading, comparing and writing while the folder is locked. It uses the caller's lock if
// there is one and otherwise takes a short one for this write. The conditions flag says that the
// server honours If-Match as well, so that even a write made past the lock is noticed.
WriteResult WebDavStore::WriteLocked(const std::string& name, std::string_view bytes,
                                     const std::optional<FileVersion>& expected, bool conditions) {
    const std::string url = UrlOf(name);
    const bool own = !Locked();
    if (own) {
        StoreOutcome locked = LockFolder(kWriteLock, true);
        if (!locked.ok()) return From<WriteResult>(locked);
    }
    // Unlocks on every way out, but only a lock taken here. A return value is built before the
    // destructor runs, so the read in AfterPut still happens under the lock.
    struct Release {
        WebDavStore* store;
        bool own;
        ~Release() {
            if (own) store->Unlock();
        }
    } release{this, own};
    if (!own) {
        // A lock held for a longer series of writes may be close to its time-out; without this it
        // could run out between the read and the PUT.
        StoreOutcome fresh = KeepLockFresh();
        if (!fresh.ok()) return From<WriteResult>(fresh);
    }
    // Under the lock no one else writes, so what is there now is what the write replaces.
    const std::string mine = Sha256Hex(bytes);
    ReadResult now = ReadAt(name, "read");
    if (now.ok()) {
        if (now.Version.Digest == mine && !appending_) return Written(now.Version);
        // Without an expected version a file that exists is a conflict, since the caller meant to
        // create it.
        const bool same = expected && (expected->Digest.empty() ? SameTag(now.Version.Tag, expected->Tag)
                                                                : now.Version.Digest == expected->Digest);
        if (!same) return Theirs(std::move(now), url);
    } else if (now.Status == StoreStatus::NotFound) {
        if (expected) return Theirs(std::move(now), url);
    } else {
        return From<WriteResult>(now);
    }
    std::vector<std::string> headers{LockHeader(), "Content-Type: application/octet-stream"};
    // Where the server honours conditions too, the write also names what it replaces; a weak
    // tag cannot be named (If-Match never matches one), and under the lock needs not be.
    if (conditions && now.ok() && !now.Version.Tag.empty() && !IsWeak(now.Version.Tag))
        headers.push_back("If-Match: " + now.Version.Tag);
    if (conditions && now.Status == StoreStatus::NotFound) headers.push_back("If-None-Match: *");
    Answer put = Send("PUT", NamePath(folder_->Path, name), headers, bytes, true, kSmallAnswer);
    if (put.Succeeded()) return AfterPut(name, bytes, expected, put);
    if (conditions && put.Got(412)) {
        // Someone wrote past the lock, or the lock is gone.
        ReadResult after = ReadAt(name, "read");
        if (after.ok() && after.Version.Digest == mine && !appending_) return Written(after.Version);
        // The file has appeared, gone or changed since the read under the lock, so it is someone
        // else's version. If it is the same, the 412 must come from the lock token and is handled
        // below.
        if (after.ok() != now.ok() || (after.ok() && after.Version.Digest != now.Version.Digest))
            return Theirs(std::move(after), url);
    }
    if (put.Got(412) || put.Got(423)) {
        // The server does not accept the token, so it is dropped instead of being sent with
        // further requests.
        lockToken_.clear();
        WriteResult w;
        w.Status = StoreStatus::Failed;
        w.Message = "Could not save " + url + ": the server no longer knows this copy's lock on the folder. It is "
                                              "tried again later.";
        return w;
    }
    if (put.Http.Transport != TransportResult::Ok || put.Http.Status >= 500) {
        // The bytes may have arrived although the answer did not; finding them there counts as
        // saved.
        ReadResult back = ReadAt(name, "read back");
        if (back.ok() && back.Version.Digest == mine) return Written(back.Version);
    }
    return From<WriteResult>(FailureOf(put, "save", url));
}

// Checks the name, finds out once what the server honours and passes the write to the matching
// method. An expected version of nullopt means that the file must not exist yet.
WriteResult WebDavStore::Write(const std::string& name, std::string_view bytes, const std::optional<FileVersion>& expected) {
    if (!ValidStoreName(name)) {
        WriteResult bad;
        bad.Status = StoreStatus::Failed;
        bad.Message = "\"" + name + "\" is no name of a file in the folder.";
        return bad;
    }
    if (guard_ == WriteGuard::Unknown) {
        ProbeResult probe = Probe();
        // The probe came to no result, so nothing is written. The guard stays Unknown and the next
        // change probes again.
        if (guard_ == WriteGuard::Unknown) return From<WriteResult>(probe);
    }
    switch (guard_) {
    case WriteGuard::Conditional:
        return WriteConditional(name, bytes, expected);
    case WriteGuard::Lock:
        return WriteLocked(name, bytes, expected, false);
    case WriteGuard::ConditionalAndLock:
        return WriteLocked(name, bytes, expected, true);
    default: {
        WriteResult w;
        w.Status = StoreStatus::ReadOnly;
        w.Message = "Could not save " + UrlOf(name) + ": " + readOnlyReason_;
        return w;
    }
    }
}

// Adds bytes by reading the file, writing the longer version and starting over from the other
// side's version on a conflict. With "a" on the server and "b" to add it writes "ab"; if another
// copy made it "ac" meanwhile, the next round writes "acb". Both entries are kept that way.
WriteResult WebDavStore::Append(const std::string& name, std::string_view bytes) {
    ReadResult start = Read(name);
    std::optional<FileVersion> base;
    std::string current;
    if (start.ok()) {
        base = start.Version;
        current = std::move(start.Bytes);
    } else if (start.Status != StoreStatus::NotFound) {
        return From<WriteResult>(start);
    }
    // Another copy's append of the very same bytes is not this one's, so a file that already
    // holds what this would write is no reason to stop here.
    appending_ = true;
    // Clears the flag on every return, so that later plain writes may again stop when the file
    // already holds their bytes.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{appending_};
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string next = current;
        next.append(bytes);
        WriteResult w = Write(name, next, base);
        // Only a conflict is worth another round; success and other failures go straight back.
        if (w.Status != StoreStatus::Changed) return w;
        if (w.TheirsExist) {
            base = w.Version;
            current = std::move(w.Theirs);
        } else {
            // The file was removed meanwhile, so the next round creates it with the new bytes
            // alone.
            base.reset();
            current.clear();
        }
        ShortPause(attempt);
    }
    WriteResult w;
    w.Status = StoreStatus::Busy;
    w.Message = "Could not add to " + UrlOf(name) + ": others kept writing it. It is tried again shortly.";
    return w;
}

// The checks that Remove and MakeFolder share before changing anything: a valid name, a known
// guard and a server that is not read-only. nullopt means go ahead, and also that folder_ is set,
// because the guard does not become known without it.
std::optional<StoreOutcome> WebDavStore::RefusedChange(const std::string& name, const char* kind,
                                                       const std::string& failed) {
    StoreOutcome out;
    if (!ValidStoreName(name)) {
        out.Status = StoreStatus::Failed;
        out.Message = "\"" + name + "\" is no name of " + kind + ".";
        return out;
    }
    // The first change finds out what the server honours; a server that guards nothing is
    // never written to.
    if (guard_ == WriteGuard::Unknown) {
        ProbeResult probe = Probe();
        if (guard_ == WriteGuard::Unknown) return StoreOutcome(probe);
    }
    if (guard_ == WriteGuard::None) {
        out.Status = StoreStatus::ReadOnly;
        out.Message = failed + ": " + readOnlyReason_;
        return out;
    }
    return std::nullopt;
}

StoreOutcome WebDavStore::Remove(const std::string& name, const FileVersion& expected) {
    if (std::optional<StoreOutcome> refused = RefusedChange(name, "a file in the folder", "Could not remove " + UrlOf(name)))
        return *refused;
    StoreOutcome out;
    const std::string url = UrlOf(name);
    // A server with conditions alone needs no lock here. Otherwise one is taken, unless the caller
    // already holds it.
    const bool own = (guard_ == WriteGuard::Lock || guard_ == WriteGuard::ConditionalAndLock) && !Locked();
    if (own) {
        StoreOutcome locked = LockFolder(kWriteLock, true);
        if (!locked.ok()) return locked;
    }
    struct Release {
        WebDavStore* store;
        bool own;
        ~Release() {
            if (own) store->Unlock();
        }
    } release{this, own};
    // What is there must still be the version given: read it (which also gives a strong tag).
    ReadResult now = ReadAt(name, "read");
    // Already gone is what the caller wanted, so this is a success.
    if (now.Status == StoreStatus::NotFound) return out;
    if (!now.ok()) return now;
    // Compares by content where a digest is known, so a tag that went from weak to strong does not
    // look like a change.
    const bool same = expected.Digest.empty() ? SameTag(now.Version.Tag, expected.Tag) : now.Version.Digest == expected.Digest;
    if (!same) {
        out.Status = StoreStatus::Changed;
        out.Message = url + " was changed by someone else since it was read, so it was not removed.";
        return out;
    }
    std::vector<std::string> headers;
    // A server guarded by locks alone did not prove that it honours If-Match, so no condition is
    // sent there; the lock held since before the read protects the file instead.
    if (guard_ != WriteGuard::Lock && !now.Version.Tag.empty() && !IsWeak(now.Version.Tag))
        headers.push_back("If-Match: " + now.Version.Tag);
    if (Locked()) headers.push_back(LockHeader());
    Answer del = Send("DELETE", NamePath(folder_->Path, name), headers, {}, false, kSmallAnswer);
    // 404 means that it vanished between the read and the DELETE, which is the wished result too.
    if (del.Succeeded() || del.Got(404)) return out;
    if (del.Got(412)) {
        out.Status = StoreStatus::Changed;
        out.Message = url + " was changed by someone else since it was read, so it was not removed.";
        return out;
    }
    return FailureOf(del, "remove", url);
}

// Lists the store's folder, or a direct subfolder when a name is given. Sending nothing but a
// PROPFIND, it needs no guard and works on a read-only server.
ListResult WebDavStore::List(const std::string& folder) {
    ListResult result;
    if (!folder.empty() && !ValidStoreName(folder)) {
        result.Status = StoreStatus::Failed;
        result.Message = "\"" + folder + "\" is no name of a folder in the store's folder.";
        return result;
    }
    const std::string base = folder_ ? folder_->Path : "/";
    const std::string path = folder.empty() ? base : NamePath(base, folder) + "/";
    const std::string url = folder.empty() ? options_.FolderUrl : UrlOf(folder) + "/";
    // Depth: 1 asks for the folder and its direct members, not for the content of subfolders.
    Answer a = Send("PROPFIND", path, {"Depth: 1", "Content-Type: application/xml; charset=utf-8"}, kPropfind, true,
                    options_.MaxListBytes);
    if (!a.Got(207)) {
        // An ordinary web server may answer PROPFIND with 200 and a page; that is reported as a
        // wrong address and not as an empty folder.
        if (a.Succeeded()) {
            result.Status = StoreStatus::Failed;
            result.Message = "Could not list " + url + ": the server answered " + std::to_string(a.Http.Status) +
                             " instead of a listing. Check that the address is a WebDAV folder.";
            return result;
        }
        static_cast<StoreOutcome&>(result) = FailureOf(a, "list", url);
        return result;
    }
    MultistatusAnswer answer = ParseMultistatus(a.Http.Body);
    if (!answer.Ok) {
        result.Status = StoreStatus::Failed;
        result.Message = "Could not list " + url + ": " + answer.Error + ".";
        return result;
    }
    for (auto& resource : answer.Resources) {
        auto name = MemberName(resource.Href, path);
        // Entries that give no name relative to the folder are left out of the list and do not
        // fail it.
        if (!name || name->empty()) continue;
        result.Files.push_back(ListedFile{std::move(*name), std::move(resource.Tag), resource.Collection, resource.Size});
    }
    return result;
}

StoreOutcome WebDavStore::MakeFolder(const std::string& name) {
    if (std::optional<StoreOutcome> refused =
            RefusedChange(name, "a folder in the store's folder", "Could not make " + UrlOf(name) + "/"))
        return *refused;
    StoreOutcome out;
    std::vector<std::string> headers;
    if (Locked()) headers.push_back(LockHeader());
    Answer a = Send("MKCOL", NamePath(folder_->Path, name) + "/", headers, {}, false, kSmallAnswer);
    // 405: it exists already.
    if (a.Got(201) || a.Got(405)) return out;
    return FailureOf(a, "make the folder", UrlOf(name) + "/");
}

// Takes an exclusive lock on the whole folder and stores its token. A lock already held is a
// success at once, and the time-out asked for is then not applied. While others hold the folder it
// retries until LockWait has passed, or tries just once when waitForOthers is false.
StoreOutcome WebDavStore::LockFolder(std::chrono::seconds timeout, bool waitForOthers) {
    if (Locked()) return {};
    if (!staleLock_.empty()) {
        // A lock this copy could not let go (the server was gone) would keep everyone out
        // until its time-out: it goes first.
        Send("UNLOCK", folder_ ? folder_->Path : "/", {"Lock-Token: <" + staleLock_ + ">"}, {}, false, kSmallAnswer);
        staleLock_.clear();
    }
    const auto deadline = Clock::now() + (waitForOthers ? options_.LockWait : std::chrono::milliseconds(0));
    for (int attempt = 0;; ++attempt) {
        // With depth infinity the one lock covers each file in the folder.
        Answer a = Send("LOCK", folder_ ? folder_->Path : "/",
                        {"Depth: infinity", "Timeout: Second-" + std::to_string(timeout.count()),
                         "Content-Type: application/xml; charset=utf-8"},
                        kLockInfo, true, kSmallAnswer);
        if (a.Got(200) || a.Got(201)) {
            std::string token = a.Http.Header("lock-token");
            // The header carries the token in angle brackets, which LockHeader and Unlock add
            // again, so they are taken off here.
            if (token.size() >= 2 && token.front() == '<' && token.back() == '>') token = token.substr(1, token.size() - 2);
            auto parsed = ParseLockAnswer(a.Http.Body);
            // The body is the second source, for a server that leaves the header out.
            if (token.empty() && parsed) token = parsed->Token;
            // The token goes back out inside header lines between angle brackets, where a bracket
            // or a line break would change the header's meaning.
            if (token.empty() || token.find_first_of("<>\r\n") != std::string::npos) {
                StoreOutcome out;
                out.Status = StoreStatus::Failed;
                out.Message = "Could not lock " + options_.FolderUrl + ": the server gave no usable lock token.";
                return out;
            }
            lockToken_ = token;
            lockTaken_ = Clock::now();
            // The server may grant another time than was asked: 600 seconds granted for 30 asked
            // counts as 600. Infinite, zero or a missing value falls back to the time asked, so
            // refreshes still take place.
            lockTimeout_ = parsed && parsed->Seconds && *parsed->Seconds > 0 ? std::chrono::seconds(*parsed->Seconds) : timeout;
            return {};
        }
        // 207: a lock inside the folder stands in the way, which is Busy as well.
        if (a.Got(207)) a.Http.Status = 423;
        if (a.Got(423) && Clock::now() < deadline) {
            ShortPause(attempt);
            continue;
        }
        return FailureOf(a, "lock", options_.FolderUrl);
    }
}

StoreOutcome WebDavStore::Lock(std::chrono::seconds timeout) { return LockFolder(timeout, true); }

// Extends the lock by a LOCK without a body that names the token, asking for the same time-out as
// before. Only a clear answer that the lock is unknown drops the token; after a failed connection
// the lock may still stand, so the token is kept.
StoreOutcome WebDavStore::RefreshLock() {
    StoreOutcome out;
    if (!Locked()) {
        out.Status = StoreStatus::Failed;
        out.Message = "Could not refresh the lock on " + options_.FolderUrl + ": this copy holds none.";
        return out;
    }
    Answer a = Send("LOCK", folder_->Path, {LockHeader(), "Timeout: Second-" + std::to_string(lockTimeout_.count())}, {},
                    false, kSmallAnswer);
    if (a.Got(200)) {
        // KeepLockFresh counts from here, so it is set only once the server has confirmed.
        lockTaken_ = Clock::now();
        return out;
    }
    if (a.Got(412) || a.Got(409)) {
        lockToken_.clear();
        out.Status = StoreStatus::Failed;
        out.Message = "The lock on " + options_.FolderUrl + " was lost (the server no longer knows it).";
        return out;
    }
    return FailureOf(a, "refresh the lock on", options_.FolderUrl);
}

StoreOutcome WebDavStore::KeepLockFresh() {
    // Refreshes once half the time is gone: with a 30 second lock, calls in the first 15 seconds
    // send nothing. The remaining half is the margin for the write that follows.
    if (Clock::now() - lockTaken_ < lockTimeout_ / 2) return {};
    return RefreshLock();
}

StoreOutcome WebDavStore::Unlock() {
    if (!Locked()) return {};
    const std::string token = lockToken_;
    // Cleared before sending, so this copy counts the lock as gone whatever the answer is.
    lockToken_.clear();
    Answer a = Send("UNLOCK", folder_->Path, {"Lock-Token: <" + token + ">"}, {}, false, kSmallAnswer);
    if (a.Succeeded()) return {};
    StoreOutcome failure = FailureOf(a, "unlock", options_.FolderUrl);
    // The server lets the lock go by itself at its time-out; sooner, when it comes back.
    if (failure.Status == StoreStatus::Unreachable) staleLock_ = token;
    return failure;
}

// Finds out by trial writes to a scratch file whether the server really keeps to conditions and
// locks, whatever it claims. Only a clear result sets guard_. Trouble with the connection or with
// other users leaves it Unknown, so the question is asked again at the next change.
ProbeResult WebDavStore::Probe() {
    ProbeResult result;
    if (!folder_) {
        Answer bad;
        bad.BadFolder = true;
        static_cast<StoreOutcome&>(result) = FailureOf(bad, "", "");
        return result;
    }
    const std::string scratch = ".veldrin-probe-" + RandomHex() + ".tmp";
    const std::string path = NamePath(folder_->Path, scratch);
    // A final finding: it sets guard_ to None, and later writes give this reason without asking
    // the server again.
    auto readOnly = [&](std::string reason) {
        guard_ = WriteGuard::None;
        readOnlyReason_ = std::move(reason);
        result.Guard = guard_;
        result.Message = options_.FolderUrl + " opens read-only: " + readOnlyReason_;
        return result;
    };
    // Leaves guard_ as it is. An ok outcome is turned into Busy, so that an unfinished probe is
    // not taken for a finished one.
    auto inconclusive = [&](const StoreOutcome& why) {
        static_cast<StoreOutcome&>(result) = why;
        if (result.ok()) {
            result.Status = StoreStatus::Busy;
            result.Message = "Could not find out how " + options_.FolderUrl +
                             " guards its files while others were saving. It is tried again shortly.";
        }
        return result;
    };

    // The lock first, waiting for whoever saves now: under it other copies keep out of the
    // way (they wait for it), so what the server answers below is its own doing.
    const bool heldBefore = Locked();
    StoreOutcome locked = LockFolder(std::chrono::seconds(30), true);
    // Other failures, such as a server without LOCK, do not end the probe, because conditional
    // writes may still work.
    if (locked.Status == StoreStatus::Unreachable) return inconclusive(locked);
    // Busy: someone holds the folder's lock all this while, so the server keeps locks.
    const bool lockTaken = locked.ok();
    bool lockHolds = locked.Status == StoreStatus::Busy;
    struct Release {
        WebDavStore* store;
        bool own;
        ~Release() {
            if (own) store->Unlock();
        }
    } release{this, lockTaken && !heldBefore};
    auto put = [&](std::vector<std::string> headers, std::string_view body, bool withToken = true) {
        headers.push_back("Content-Type: application/octet-stream");
        if (withToken && Locked()) headers.push_back(LockHeader());
        return Send("PUT", path, headers, body, true, kSmallAnswer);
    };

    // The name is new, so this must succeed on a folder open to writing, whether or not the server
    // understands the condition.
    Answer first = put({"If-None-Match: *"}, "probe 1");
    if (!first.Succeeded()) {
        StoreOutcome failure = FailureOf(first, "try a write in", options_.FolderUrl);
        // Only 403 and 405 from the server itself prove a read-only folder. A refused log-in or
        // certificate is Refused as well, but it can be put right, so it stays inconclusive.
        if (failure.Status == StoreStatus::Refused && first.Http.Transport == TransportResult::Ok &&
            (first.Http.Status == 403 || first.Http.Status == 405))
            return readOnly("the server does not let this user write in the folder (" +
                            std::to_string(first.Http.Status) + "). Ask the folder's keeper for write access.");
        return inconclusive(failure);
    }
    // Declared after Release and so destroyed first: the scratch file is deleted with the token
    // while the lock is still held, and only then is the folder unlocked.
    struct Cleanup {
        WebDavStore* store;
        std::string path;
        ~Cleanup() {
            std::vector<std::string> h;
            if (store->Locked()) h.push_back(store->LockHeader());
            store->Send("DELETE", path, h, {}, false, kSmallAnswer);
        }
    } cleanup{this, path};

    // The file now exists, so a server that honours If-None-Match answers 412; one that ignores it
    // overwrites the file and answers 2xx.
    Answer again = put({"If-None-Match: *"}, "probe 2");
    // The same trial for If-Match, with a tag the file does not have. Both must be refused, since
    // new files depend on one condition and replacements on the other.
    Answer stale = put({"If-Match: \"veldrin-no-such-version\""}, "probe 3");
    // A refusal for another's lock says nothing about conditions: found out another time.
    if (again.Got(423) || stale.Got(423)) return inconclusive(FailureOf(again.Got(423) ? again : stale, "try a write in", options_.FolderUrl));
    bool conditional = again.Got(412) && stale.Got(412);
    if (conditional) {
        // The right tag must also be taken, once the server gives a strong one.
        ReadResult now;
        const auto deadline = Clock::now() + options_.StrongTagWait;
        while (true) {
            now = ReadAt(scratch, "read");
            if (!now.ok() || (!now.Version.Tag.empty() && !IsWeak(now.Version.Tag)) || Clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        if (now.Status == StoreStatus::Unreachable) return inconclusive(now);
        // A server that answers 412 to any condition would pass the two trials above, so the true
        // tag must be accepted too. The put comes last in the chain and is sent only with a strong
        // tag in hand.
        conditional = now.ok() && !now.Version.Tag.empty() && !IsWeak(now.Version.Tag) &&
                      put({"If-Match: " + now.Version.Tag}, "probe 4").Succeeded();
    }
    if (lockTaken) {
        // The lock counts only if the server keeps to it against a write without its token.
        Answer without = put({}, "probe 5", false);
        Answer with = put({}, "probe 6");
        // Both halves count: the write without the token must be turned away with 423, and the one
        // with it must go through. A server that hands out locks but lets everyone write fails the
        // first; one that refuses the holder too fails the second.
        lockHolds = without.Got(423) && with.Succeeded();
    }
    if (conditional || lockHolds) {
        // With both, Write takes the locked path and adds conditions. With conditions alone it
        // needs a strong tag, and with the lock alone it sends none.
        guard_ = conditional ? (lockHolds ? WriteGuard::ConditionalAndLock : WriteGuard::Conditional) : WriteGuard::Lock;
        result.Guard = guard_;
        return result;
    }
    return readOnly("the server honours neither conditional writes nor locks, so a save could silently replace "
                    "another user's. Ask the folder's keeper for a server that does (Nextcloud and Apache do).");
}

}  // namespace veldrin
