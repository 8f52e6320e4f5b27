#pragma once
// Reading a WebDAV server's XML answers: the multistatus of a PROPFIND and the answer to a
// LOCK. Both come from outside, so the readers take any bytes and give a value or a reason.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrin {

// One resource of a multistatus, with the properties its server reported found.
struct DavResource {
    std::string Href;  // as sent: a path or a whole URL, percent-encoded
    std::string Tag;   // getetag, empty when not given
    bool Collection = false;
    std::int64_t Size = -1;  // getcontentlength, -1 when not given or not a number
};

struct MultistatusAnswer {
    bool Ok = false;
    std::string Error;  // why the answer was not read, when not Ok
    std::vector<DavResource> Resources;
};

// Reads a multistatus. Only properties under a 200 propstat count; a resource without any is
// left out. Document type declarations (and with them entity tricks) are refused, as are more
// than maxResources resources, text longer than 64 KiB in one element and nesting deeper than
// 64 elements.
MultistatusAnswer ParseMultistatus(std::string_view xml, std::size_t maxResources = 100000);

struct LockAnswer {
    std::string Token;                     // the lock token's href, empty when none was given
    std::optional<std::int64_t> Seconds;   // the granted time-out, when finite and given
};

// Reads the lockdiscovery answer to a LOCK; nullopt when it is no well-formed XML.
std::optional<LockAnswer> ParseLockAnswer(std::string_view xml);

// The number in a "Second-N" time-out; nullopt for "Infinite" or anything else.
std::optional<std::int64_t> ParseTimeoutSeconds(std::string_view text);

}  // namespace veldrin
