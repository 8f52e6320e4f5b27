#pragma once
// The URLs of a WebDAV folder and its files: parsing the folder's address, the address of a
// name inside it, resolving a redirect, and turning a listing's hrefs back into names.
#include <optional>
#include <string>
#include <string_view>

namespace veldrin {

struct DavUrl {
    std::string Scheme;  // "https" or "http"
    std::string Host;    // lower case
    std::string Port;    // always given ("443" when the URL had none)
    std::string Path;    // percent-encoded, starting with "/"
    std::string Origin() const { return Scheme + "://" + Host + ":" + Port; }
    std::string Text() const;  // the whole URL
};

// nullopt (with why) for anything but an http(s) URL without user name, query or fragment.
std::optional<DavUrl> ParseDavUrl(const std::string& text, std::string* why = nullptr);
// A Location header against the URL it answered; nullopt when it is no usable URL.
std::optional<DavUrl> ResolveLocation(const DavUrl& base, const std::string& location);

// True for a name the store accepts (see DocumentStore).
bool ValidStoreName(std::string_view name);
// The percent-encoded path of a name under a folder path ending in "/".
std::string NamePath(const std::string& folderPath, std::string_view name);
std::string PercentDecode(std::string_view text);
// The member name a listing's href stands for under folderPath (decoded, without a trailing
// "/"); empty for the folder itself, nullopt for anything not directly inside it.
std::optional<std::string> MemberName(std::string_view href, const std::string& folderPath);

}  // namespace veldrin
