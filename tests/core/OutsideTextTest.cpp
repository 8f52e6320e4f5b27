#include <gtest/gtest.h>

#include <string>

#include "plan/OutsideText.h"

using namespace veldrin;

// What a teammate's record may hold, as it is shown: every character that could hide,
// reorder or break the line is written out, the rest stays as it was.
TEST(OutsideText, HidingAndReorderingCharactersAreWrittenOut) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain", "Ann Tester", "Ann Tester"},
        {"accents", "Bj\xC3\xB8rn", "Bj\xC3\xB8rn"},
        {"right-to-left override", "Ann\xE2\x80\xAEtxt.exe", "Ann<U+202E>txt.exe"},
        {"isolates and marks", "\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F", "<U+2066>x<U+2069><U+200F>"},
        {"line break and escape", "a\r\nb\x1B[31m", "a<U+000D><U+000A>b<U+001B>[31m"},
        {"zero width and byte-order mark", "\xE2\x80\x8B\xEF\xBB\xBFz", "<U+200B><U+FEFF>z"},
        {"markup stays text", "<h1>Boss</h1>", "<h1>Boss</h1>"},
        {"single-byte text", "Bj\xF8rn", "Bj\xC3\xB8rn"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapedOutsideText(c.bytes), c.shown) << c.name;
}
