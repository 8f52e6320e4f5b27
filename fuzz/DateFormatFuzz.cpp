// The date and time writer under hostile patterns and regional settings (they come from
// the desktop's locale, which the program does not control) and any day number.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "plan/DateText.h"

using namespace veldrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    RegionalSettings regional = RegionalSettings::EnUs();
    regional.ShortDateFormat = in.ConsumeRandomLengthString(16);
    regional.LongDateFormat = in.ConsumeRandomLengthString(16);
    regional.ShortTimeFormat = in.ConsumeRandomLengthString(16);
    regional.LongTimeFormat = in.ConsumeRandomLengthString(16);
    regional.DateSeparator = in.ConsumeRandomLengthString(4);
    regional.TimeSeparator = in.ConsumeRandomLengthString(4);
    regional.TimeAMString = in.ConsumeRandomLengthString(4);
    regional.TimePMString = in.ConsumeRandomLengthString(4);
    double value = in.ConsumeBool() ? in.ConsumeFloatingPoint<double>()
                                    : in.ConsumeFloatingPointInRange<double>(-700000.0, 3000000.0);
    const std::string pattern = in.ConsumeRemainingBytesAsString();

    std::string text = FormatDateTime(pattern, value, regional);
    DateText dates(regional, 2026);
    text = dates.Format(value);
    (void)dates.Parse(text);
    (void)AdjustDatePattern(pattern);
    return 0;
}
