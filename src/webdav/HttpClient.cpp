// One HTTP connection through libcurl, with our own certificate check on OpenSSL so that a
// certificate the user accepted by its fingerprint is trusted and its fingerprint is known
// when it is not.
#include "webdav/HttpClient.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace veldrin {

namespace {

// Writes two digits per byte, high half first: 0xAB becomes "ab" or "AB". With colons a separator
// precedes every byte but the first, so a 32-byte SHA-256 takes 95 characters, and 64 without. The
// pin is compared as text, so CheckCertificate must ask for the same form that
// NormaliseFingerprint builds.
std::string Hex(const unsigned char* data, unsigned int n, bool colons, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        if (colons && i) out += ':';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// The working state of one Perform, handed to the libcurl and OpenSSL callbacks as their user
// pointer. It sits on Perform's stack and borrows the response, the request body and pin_, so
// these must outlive the transfer.
struct Transfer {
    std::string* body = nullptr;
    std::size_t maxBody = 0;
    bool tooLarge = false;
    std::vector<std::pair<std::string, std::string>>* headers = nullptr;
    std::string_view upload;
    std::size_t uploaded = 0;
    // The certificate check's side.
    const std::string* pin = nullptr;
    std::string fingerprint;
    bool certificateRefused = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * n;
    // Tested before the append, so the body holds at most maxBody bytes even when the server
    // declares no length. The flag lets Perform tell this stop from other write errors.
    if (t->body->size() + len > t->maxBody) {
        t->tooLarge = true;
        return 0;  // libcurl stops the transfer
    }
    t->body->append(data, len);
    return len;
}

// Gets one header line per call, line ending included: ETag: "a1" is stored under the name etag
// with the value "a1", quotes kept. Skipped lines still return len, because any other count would
// make libcurl abort the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t len = size * n;
    std::string_view line(data, len);
    if (line.substr(0, 5) == "HTTP/") {
        t->headers->clear();  // a new answer (after a 100 Continue, say)
        return len;
    }
    auto colon = line.find(':');
    // The blank line that ends the headers has no colon and leaves here. The size is tested before
    // adding, so 201 headers are kept and later ones are dropped without failing the request.
    if (colon == std::string_view::npos || t->headers->size() > 200) return len;
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    if (value.size() > 8192) return len;
    t->headers->emplace_back(std::move(name), std::string(value));
    return len;
}

std::size_t OnUpload(char* buffer, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // The uploaded count remembers the position between calls: with 100 bytes left and room for
    // 64, the calls return 64 and then 36. A return of 0 means the end of the body to libcurl.
    const std::size_t len = std::min(size * n, t->upload.size() - t->uploaded);
    std::memcpy(buffer, t->upload.data() + t->uploaded, len);
    t->uploaded += len;
    return len;
}

// Replaces OpenSSL's chain check: a pinned certificate is accepted by its fingerprint alone;
// otherwise the usual check runs. Either way the fingerprint is kept to show the user.
int CheckCertificate(X509_STORE_CTX* ctx, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // The leaf stays owned by ctx, so it is not freed here. It is hashed before either check, so
    // that a refused certificate also has a fingerprint to show.
    X509* leaf = X509_STORE_CTX_get0_cert(ctx);
    if (leaf) {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (X509_digest(leaf, EVP_sha256(), md, &len) == 1) t->fingerprint = Hex(md, len, true, true);
    }
    if (!t->pin->empty()) {
        // If the hash could not be made, the fingerprint is empty and the pin counts as not
        // matched.
        if (!t->fingerprint.empty() && t->fingerprint == *t->pin) return 1;
        X509_STORE_CTX_set_error(ctx, X509_V_ERR_CERT_REJECTED);
        t->certificateRefused = true;
        return 0;
    }
    const int ok = X509_verify_cert(ctx);
    // X509_verify_cert may also return a negative value on an error, so anything but 1 is a
    // refusal.
    if (ok != 1) t->certificateRefused = true;
    return ok == 1 ? 1 : 0;
}

// Runs while libcurl sets up TLS for a new connection, with the Transfer of the Perform that opens
// it. A reused connection makes no new handshake, so that Perform's fingerprint stays empty.
CURLcode OnSslContext(CURL*, void* sslctx, void* user) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslctx), CheckCertificate, user);
    return CURLE_OK;
}

std::once_flag curlStarted;

}  // namespace

std::string HttpResponse::Header(std::string_view lowerName) const {
    // Searches from the back, so the last of several equal names wins. A missing header and one
    // with an empty value both give an empty string.
    for (auto it = Headers.rbegin(); it != Headers.rend(); ++it) {
        if (it->first == lowerName) return it->second;
    }
    return {};
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    return Hex(md, len, false, false);
}

// Drops colons and spaces, raises the digits to upper case and puts a colon between pairs. SHA-256
// is 32 bytes, so anything but 64 digits gives an empty result.
std::string NormaliseFingerprint(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c == ':' || c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (digits.size() != 64) return {};
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (i) out += ':';
        out += digits.substr(i, 2);
    }
    return out;
}

HttpClient::HttpClient(const WebDavOptions& options) : options_(options) {
    std::call_once(curlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // A null handle is not reported here; Perform answers it with a reason.
    curl_ = curl_easy_init();
    pin_ = NormaliseFingerprint(options.PinnedSha256);
}

HttpClient::~HttpClient() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

// Sets every option anew on the one kept handle, runs the request to its end and sorts the outcome
// into a TransportResult. An HTTP error status is still Ok here, since an answer came; judging the
// status is left to the caller. Calls must not overlap, as they share the handle and the byte
// counters.
HttpResponse HttpClient::Perform(const HttpRequest& request) {
    HttpResponse response;
    // Cleared before the early return, so a request that never started does not report the last
    // one's bytes.
    sent_ = received_ = 0;
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl) {
        response.Reason = "the HTTP library could not start";
        return response;
    }
    // A reset clears the last request's options but keeps the open connection.
    curl_easy_reset(curl);
    Transfer t;
    t.body = &response.Body;
    t.maxBody = request.MaxBody;
    t.headers = &response.Headers;
    t.upload = request.Body;
    t.pin = &pin_;
    char error[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // HTTP/1.1: over HTTP/2 a server that refuses a PUT before reading its body (412, 423)
    // resets the stream, and the refusal arrives as a broken transfer instead of its status.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.ConnectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.TotalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options_.LowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.LowSpeedTime.count()));
    if (options_.MaxSendBytesPerSecond > 0)
        curl_easy_setopt(curl, CURLOPT_MAX_SEND_SPEED_LARGE, static_cast<curl_off_t>(options_.MaxSendBytesPerSecond));
    // Stops early when the server declares a length over the cap; OnBody catches answers that
    // declare none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxBody));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // TLS: the system's authorities (or the given bundle), the name checked, unless the user
    // pinned this very certificate, which then stands whatever name it carries.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // With a pin the name check is off, because CheckCertificate compares the whole certificate.
    // VERIFYPEER stays on in both cases, so that a refusal by the callback ends the handshake.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, pin_.empty() ? 2L : 0L);
    if (!options_.CaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.CaFile.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &t);
    // A resumed session skips the certificate check, so each connection shows its certificate.
    curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);

    if (request.Login) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.Login->User.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.Login->Password.c_str());
    }

    // libcurl does not copy this list, so it is freed only after the transfer.
    curl_slist* headers = nullptr;
    for (const auto& h : request.Headers) headers = curl_slist_append(headers, h.c_str());
    // No "Expect: 100-continue" round trip: bodies are small and a refusal comes anyway.
    headers = curl_slist_append(headers, "Expect:");
    if (request.Method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.Method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.Method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &t);
        // Giving the length lets libcurl send a Content-Length instead of a chunked body.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
    } else {
        // Used for PROPFIND, LOCK, DELETE and the like. POSTFIELDS attaches a body and
        // CUSTOMREQUEST replaces the method word. The body is not copied, so request.Body must
        // stay valid until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
        if (request.HasBody) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
        }
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.Status);
    curl_off_t up = 0, down = 0, headerBytes = 0, requestBytes = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &up);
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &down);
    // These two values are written as long and the two above as curl_off_t; a variable of the
    // wrong type would be overwritten wrongly.
    long hb = 0, rb = 0;
    curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &hb);
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &rb);
    headerBytes = hb;
    requestBytes = rb;
    sent_ = static_cast<std::size_t>(up + requestBytes);
    received_ = static_cast<std::size_t>(down + headerBytes);
    response.Fingerprint = t.fingerprint;
    // Credentials never stay in the handle between requests.
    curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);

    if (code == CURLE_OK) {
        response.Transport = TransportResult::Ok;
        return response;
    }
    response.Reason = error[0] ? error : curl_easy_strerror(code);
    // The callbacks' own flags are tested before the general codes. A refused certificate could
    // otherwise show up as a failed TLS connection and be classed Unreachable, which tells the
    // user it will be tried again.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.Transport = TransportResult::TooLarge;
        response.Reason = "the answer is larger than " + std::to_string(request.MaxBody) + " bytes";
    } else if (t.certificateRefused || code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE) {
        response.Transport = TransportResult::Certificate;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        response.Transport = TransportResult::TimedOut;
    } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_SEND_ERROR ||
               code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE ||
               code == CURLE_SSL_CONNECT_ERROR || code == CURLE_HTTP2 || code == CURLE_HTTP2_STREAM) {
        response.Transport = TransportResult::Unreachable;
    } else {
        response.Transport = TransportResult::Failed;
    }
    return response;
}

}  // namespace veldrin
