// URL work for the WebDAV store, on libcurl's own URL parser.
#include "webdav/DavUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace veldrin {

namespace {

// Copies one URL part out of the handle and frees libcurl's buffer. A part that is absent and one
// libcurl fails to give both come back as an empty string, so callers test only for empty.
std::string Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(u, part, &value, flags) != CURLUE_OK || !value) return {};
    std::string out(value);
    curl_free(value);
    return out;
}

// Shared by parsing and redirect resolution, so both accept the same URLs. The handle stays the
// caller's to clean up, and why may be null.
std::optional<DavUrl> FromHandle(CURLU* u, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<DavUrl> {
        if (why) *why = reason;
        return std::nullopt;
    };
    DavUrl url;
    url.Scheme = Part(u, CURLUPART_SCHEME);
    std::transform(url.Scheme.begin(), url.Scheme.end(), url.Scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (url.Scheme != "https" && url.Scheme != "http") return fail("the address must start with https://");
    if (!Part(u, CURLUPART_USER).empty() || !Part(u, CURLUPART_PASSWORD).empty())
        return fail("the address must not hold a user name or password");
    if (!Part(u, CURLUPART_QUERY).empty() || !Part(u, CURLUPART_FRAGMENT).empty())
        return fail("the address must not hold a query or a fragment");
    url.Host = Part(u, CURLUPART_HOST);
    std::transform(url.Host.begin(), url.Host.end(), url.Host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (url.Host.empty()) return fail("the address names no server");
    // With this flag libcurl fills in the scheme's default port, which Origin() and the port
    // comparison in Text() count on.
    url.Port = Part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    // Read without a decode flag, so the path keeps its percent-encoding.
    url.Path = Part(u, CURLUPART_PATH);
    if (url.Path.empty()) url.Path = "/";
    return url;
}

bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

// Leaves out the port when it is the scheme's default: https with 443 shows none, https with 8443
// shows ":8443".
std::string DavUrl::Text() const {
    const bool defaultPort = (Scheme == "https" && Port == "443") || (Scheme == "http" && Port == "80");
    return Scheme + "://" + Host + (defaultPort ? "" : ":" + Port) + Path;
}

std::optional<DavUrl> ParseDavUrl(const std::string& text, std::string* why) {
    CURLU* u = curl_url();
    std::optional<DavUrl> url;
    if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
        url = FromHandle(u, why);
    } else if (why) {
        *why = "it is no valid address";
    }
    curl_url_cleanup(u);
    return url;
}

std::optional<DavUrl> ResolveLocation(const DavUrl& base, const std::string& location) {
    CURLU* u = curl_url();
    std::optional<DavUrl> url;
    if (curl_url_set(u, CURLUPART_URL, base.Text().c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
        url = FromHandle(u, nullptr);
    }
    curl_url_cleanup(u);
    return url;
}

bool ValidStoreName(std::string_view name) {
    if (name.empty() || name.size() > 1024) return false;
    std::size_t start = 0;
    // A leading, trailing or doubled slash shows up as an empty segment: for "a/" the second pass
    // starts at the end of the name, finds nothing there and refuses it.
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view segment = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\'; });
}

std::string NamePath(const std::string& folderPath, std::string_view name) {
    static const char* digits = "0123456789ABCDEF";
    std::string path = folderPath;
    // Goes byte by byte, unsigned so that the shift below stays within the digits: a space (0x20)
    // becomes "%20". Slashes stay as they are, since they separate folders.
    for (unsigned char c : name) {
        if (Unreserved(c) || c == '/') {
            path += static_cast<char>(c);
        } else {
            path += '%';
            path += digits[c >> 4];
            path += digits[c & 15];
        }
    }
    return path;
}

std::string PercentDecode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is kept as plain text, so decoding never fails:
        // "%41" gives "A", "%4" stays "%4".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = value(text[i + 1]), lo = value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<std::string> MemberName(std::string_view href, const std::string& folderPath) {
    std::string_view path = href;
    // A whole URL: its path only (the host was ours; the server answered our request).
    const std::size_t scheme = href.find("://");
    if (scheme != std::string_view::npos) {
        const std::size_t slash = href.find('/', scheme + 3);
        if (slash == std::string_view::npos) return std::nullopt;
        path = href.substr(slash);
    }
    // Both sides are decoded before comparing, as a server may escape other characters than we do:
    // "%7E" and "~" must match.
    const std::string decoded = PercentDecode(path);
    const std::string folder = PercentDecode(folderPath);
    if (decoded.size() < folder.size() || decoded.compare(0, folder.size(), folder) != 0) {
        // Some servers leave the folder's own trailing "/" off.
        if (decoded + "/" == folder) return std::string();
        return std::nullopt;
    }
    std::string rest = decoded.substr(folder.size());
    // Folders are listed with a trailing slash: under "/dav/", "/dav/History/" gives "History".
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    // A slash still left means a deeper member, or an escaped "%2F" inside a name; neither is a
    // direct child.
    if (rest.find('/') != std::string::npos) return std::nullopt;
    // Empty stands for the folder itself, so it skips the check, which would refuse it.
    if (!rest.empty() && !ValidStoreName(rest)) return std::nullopt;
    return rest;
}

}  // namespace veldrin
