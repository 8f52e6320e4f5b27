// The short date parser on hostile text, under the regional forms users have and under
// hostile ones. For a real form, a date it reads must write and read back as the same day
// wherever the form keeps the year: four digits from year 100 on, two within the century.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "plan/DateText.h"
#include "plan/DayNumber.h"

using namespace veldrin;

namespace {

struct ShortForm {
    const char* Pattern;
    const char* Separator;
};

const ShortForm kForms[] = {
    {"m/d/yy", "/"}, {"mm/dd/yyyy", "/"}, {"d/m/yyyy", "."}, {"dd/mm/yy", "-"},
    {"yyyy/mm/dd", "-"}, {"yy/m/d", "/"}, {"d/m/yyyy", ". "}, {"dd/mm/yyyy", "/"},
};

bool KeepsYear(const std::string& pattern, int year, int currentYear) {
    bool fourDigits = pattern.find("yyyy") != std::string::npos;
    return fourDigits ? year >= 100 : year / 100 == currentYear / 100;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool hostileForm = in.ConsumeBool();
    // The clock's year; before year 100 a two-digit year would name year 0, which no date has.
    const int currentYear = in.ConsumeIntegralInRange(1970, 2199);
    RegionalSettings regional = RegionalSettings::EnUs();
    if (hostileForm) {
        regional.ShortDateFormat = in.ConsumeRandomLengthString(12);
        regional.DateSeparator = in.ConsumeRandomLengthString(3);
    } else {
        const ShortForm& form = kForms[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kForms) - 1)];
        regional.ShortDateFormat = form.Pattern;
        regional.DateSeparator = form.Separator;
    }
    const std::string text = in.ConsumeRemainingBytesAsString();

    DateText dates(regional, currentYear);
    std::optional<double> day = dates.Parse(text);
    if (!day) return 0;
    CivilDate date = DecodeDate(*day);
    if (date.Year < 1 || date.Year > 9999) std::abort();  // a day no date text can name
    const std::string written = dates.Format(*day);
    if (hostileForm) return 0;
    std::optional<double> again = dates.Parse(written);
    if (!again) std::abort();  // the parser refuses what the writer wrote
    if (KeepsYear(regional.ShortDateFormat, date.Year, currentYear) && *again != *day) std::abort();
    return 0;
}
