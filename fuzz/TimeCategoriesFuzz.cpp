// The TimeTypes.txt reader on hostile bytes: what it reads must write out and read back as
// the same list.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "timemgmt/TimeLists.h"
#include "FuzzText.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> read;
    ParseTimeCategories(std::string_view(reinterpret_cast<const char*>(data), size), read);
    const std::string written = FormatTimeCategories(read);
    std::vector<std::string> reread;
    ParseTimeCategories(written, reread);
    if (reread != fuzz::AsWritten(read)) std::abort();
    return 0;
}
