/*
 * Checks that control and direction characters are shown as bracketed code points while other text
 * passes unchanged, including bytes that are not valid UTF-8. The second test follows the same
 * escaping into the text that names who holds a lock.
 */
#include <gtest/gtest.h>

#include "plan/LockHolder.h"
#include "plan/PlainText.h"

using namespace veldrin;

namespace {

struct Case {
    const char* In;
    const char* Shown;
};

TEST(PlainText, ControlAndDirectionCharactersAreSpelledOut) {
    const Case cases[] = {
        {"Ann Tester", "Ann Tester"},
        {"<h1>Ann</h1><img src=x>", "<h1>Ann</h1><img src=x>"},  // plain text shows markup as it is
        {"Ann\x1b[2J", "Ann[U+001B][2J"},
        {"a\tb\x7f", "a[U+0009]b[U+007F]"},
        {"\xe2\x80\xaeredro", "[U+202E]redro"},                       // right-to-left override
        {"x\xe2\x81\xa6y\xe2\x81\xa9", "x[U+2066]y[U+2069]"},          // isolates
        {"\xe2\x80\x8f\xd8\x9c", "[U+200F][U+061C]"},                  // marks
        {"\xc2\x85next", "[U+0085]next"},                              // C1 control
        {"M\xc3\xb8ller \xe2\x82\xac", "M\xc3\xb8ller \xe2\x82\xac"},  // ordinary UTF-8 stays
        {"caf\xe9 \xe2", "caf\xe9 \xe2"},                              // single-byte text and a cut tail stay
    };
    for (const Case& c : cases) EXPECT_EQ(EscapedForDisplay(c.In), c.Shown) << c.In;
}

TEST(PlainText, TheHolderTextOfAPlantedRecordIsSpelledOut) {
    LockHolderInfo info;
    info.User = "Ann\xe2\x80\xae\n";
    info.Machine = "ws\x1b";
    info.Since = 0;
    const std::string text = WaitingForText(info);
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // the machine name is left open.
    EXPECT_EQ(text.rfind("Waiting for Ann[U+202E][U+000A] on ws[U+001B]", 0), 0u) << text;
}

}  // namespace
