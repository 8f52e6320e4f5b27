// A WebDAV server's answers on hostile bytes: the multistatus of a listing and the answer to
// a LOCK. Neither may crash or run away; a listing read must keep within its caps, and every
// href it gives must turn into a member name that is a valid store name or is left out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "webdav/DavUrl.h"
#include "webdav/Multistatus.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MultistatusAnswer answer = ParseMultistatus(bytes, 64);
    if (answer.Ok != answer.Error.empty()) std::abort();
    if (answer.Resources.size() > 64) std::abort();
    for (const DavResource& r : answer.Resources) {
        if (r.Href.size() > 64 * 1024 || r.Tag.size() > 64 * 1024) std::abort();
        if (r.Size < -1) std::abort();
        auto name = MemberName(r.Href, "/team%20x/");
        if (name && !name->empty() && (!ValidStoreName(*name) || name->find('/') != std::string::npos)) std::abort();
    }
    auto lock = ParseLockAnswer(bytes);
    if (lock && lock->Seconds && *lock->Seconds < 0) std::abort();
    return 0;
}
