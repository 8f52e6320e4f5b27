#pragma once
// One HTTP connection to a WebDAV server through libcurl: a request in, its answer out, with
// the time-outs, the size cap and the certificate check of WebDavOptions. Follows no redirect
// and sends no password of its own accord: the store decides both.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webdav/WebDavOptions.h"

namespace veldrin {

struct HttpRequest {
    std::string Method;
    std::string Url;
    std::vector<std::string> Headers;  // "Name: value"
    std::string_view Body;
    bool HasBody = false;
    std::size_t MaxBody = 0;
    const Credentials* Login = nullptr;  // sent (Basic) only when set
};

enum class TransportResult {
    Ok,           // an HTTP answer came
    TooLarge,     // the answer passed MaxBody and was cut off
    TimedOut,
    Unreachable,  // no connection, refused, cut, or the server's name unknown
    Certificate,  // the server's certificate was not trusted
    Failed,       // anything else libcurl reports
};

struct HttpResponse {
    TransportResult Transport = TransportResult::Failed;
    std::string Reason;  // libcurl's words when not Ok
    long Status = 0;
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;  // names in lower case
    std::string Fingerprint;  // the server certificate's SHA-256, when TLS was spoken
    std::string Header(std::string_view lowerName) const;
};

class HttpClient {
public:
    explicit HttpClient(const WebDavOptions& options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpResponse Perform(const HttpRequest& request);
    // Bytes sent and received by the last Perform, headers included (for the benchmarks).
    std::size_t LastBytesSent() const { return sent_; }
    std::size_t LastBytesReceived() const { return received_; }

private:
    const WebDavOptions& options_;
    void* curl_ = nullptr;
    std::string pin_;  // the pinned fingerprint, normalised to upper-case hex with colons
    std::size_t sent_ = 0, received_ = 0;
};

// The SHA-256 of bytes in lower-case hex.
std::string Sha256Hex(std::string_view bytes);
// "ab:CD ..." or "abcd..." -> "AB:CD:..."; empty when it is no SHA-256 fingerprint.
std::string NormaliseFingerprint(std::string_view text);

}  // namespace veldrin
