// The TimePrjs.txt reader on hostile bytes: what it reads must write out and read back as
// the same list, the three columns still side by side.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "timemgmt/TimeLists.h"
#include "FuzzText.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TimeProjectList read;
    ParseTimeProjects(std::string_view(reinterpret_cast<const char*>(data), size), read);
    if (read.Clients.size() != read.Size() || read.PrjIds.size() != read.Size()) std::abort();
    const std::string written = FormatTimeProjects(read);
    TimeProjectList reread;
    ParseTimeProjects(written, reread);
    read.Names = fuzz::AsWritten(read.Names);
    read.Clients = fuzz::AsWritten(read.Clients);
    read.PrjIds = fuzz::AsWritten(read.PrjIds);
    if (!(reread == read)) std::abort();
    return 0;
}
