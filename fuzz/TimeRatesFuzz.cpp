// The TimeRates.txt reader on hostile bytes: what it reads must write out and read back as
// the same rates, with nothing more left out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "timemgmt/TimeRates.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TimeRateTable read;
    ParseTimeRates(std::string_view(reinterpret_cast<const char*>(data), size), read);
    for (const TimeRate& r : read.Rates)
        if (r.Key.empty() || r.Cents < 0 || !ValidCurrency(r.Currency)) std::abort();
    TimeRateTable reread;
    int bad = -1;
    ParseTimeRates(FormatTimeRates(read), reread, &bad);
    if (!(reread == read) || bad != 0) std::abort();
    return 0;
}
