/*
 * Checks how a locale's short date becomes one the program can both show and read back.
 * ChooseShortDate keeps a form made of numbers, swaps one with a month name for the numeric form
 * of the same field order, and uses m/d/yy for the C locale. NumericShortDate, tested on its own
 * below, derives such a form from a Qt pattern.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ShortDateChoice.h"

using namespace veldrin;

namespace {

RegionalSettings Converted(std::string shortDate, std::string separator) {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = std::move(shortDate);
    r.DateSeparator = std::move(separator);
    return r;
}

}  // namespace

TEST(ShortDateChoice, KeepsAFormThatReadsBackAndReplacesOneThatDoesNot) {
    // In the last row the pattern names day, month and year in that order, so the form chosen is
    // dd/mm/yy, with two year digits because its y is single.
    struct Case {
        const char* label;
        const char* converted;  // the locale's form in the program's letters
        const char* separator;
        const char* qtPattern;
        bool cLocale;
        const char* shortDate;  // chosen
        const char* chosenSeparator;
    } cases[] = {
        {"month first, numbers", "m/d/yy", "/", "M/d/yy", false, "m/d/yy", "/"},
        {"day first with dots", "dd/mm/yyyy", ".", "dd.MM.yyyy", false, "dd/mm/yyyy", "."},
        {"year first with dashes", "yyyy/mm/dd", "-", "yyyy-MM-dd", false, "yyyy/mm/dd", "-"},
        {"the C locale, whatever it converted to", "yyyy/mm/dd", "-", "yyyy-MM-dd", true, "m/d/yy", "/"},
        {"a month name does not go through the field", "d mmm yyyy", "/", "d MMM yyyy", false, "dd/mm/yyyy", "/"},
        {"a long month name with words between", "d \"de\" mmmm \"de\" y", "/", "d 'de' MMMM 'de' y", false,
         "dd/mm/yy", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RegionalSettings r = Converted(c.converted, c.separator);
        ChooseShortDate(r, c.qtPattern, c.cLocale);
        EXPECT_EQ(r.ShortDateFormat, c.shortDate);
        EXPECT_EQ(r.DateSeparator, c.chosenSeparator);
        EXPECT_TRUE(ShortDateReadsBack(r)) << "what is chosen must read back";
    }
}

TEST(ShortDateChoice, NumericStandInFollowsThePatternsOrder) {
    // Only the order of the fields and the length of the year carry over: yyyy gives four digits,
    // y and yy give two. So "yyyy. MMM d." becomes yyyy/mm/dd, its dots dropped.
    struct Case {
        const char* qtPattern;
        const char* numeric;
    } cases[] = {
        {"d MMM yyyy", "dd/mm/yyyy"},
        {"MMMM d, yyyy", "mm/dd/yyyy"},
        {"yyyy. MMM d.", "yyyy/mm/dd"},
        {"d. MMMM yy", "dd/mm/yy"},
        // Letters inside quotes are words, not fields.
        {"'day' d 'of' MMMM y", "dd/mm/yy"},
        // Not all three fields named: month, day, year.
        {"MMM d", "mm/dd/yy"},
        {"", "mm/dd/yy"},
        // A character beyond ASCII between the fields changes nothing.
        {"d\xC2\xB7MMM\xC2\xB7yyyy", "dd/mm/yyyy"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumericShortDate(c.qtPattern), c.numeric) << c.qtPattern;
}
