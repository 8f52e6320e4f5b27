/*
 * Checks the masked edit field used for dates, times and hours. A mask string and the regional
 * settings build an EditMask; CellsFromText turns text into cells, Type and Erase change those
 * cells, and TextOf and DisplayOf turn them back into strings. Cells and cursor belong to the
 * caller and are passed in for editing. Other tests cover required positions, places left empty,
 * laying typed cells over a default, and deriving a mask from the short date form.
 */
#include <gtest/gtest.h>

#include <string>

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "plan/TextEncoding.h"
#include "platform/EditMask.h"

using namespace veldrin;

namespace {

// The pattern and the masks keep "/" and ":", while the settings say ".", so a test can tell
// whether the regional separator replaces them.
RegionalSettings Dotted() {
    RegionalSettings r;
    r.ShortDateFormat = "dd/mm/yy";
    r.DateSeparator = ".";
    r.TimeSeparator = ".";
    return r;
}

// A mask has three parts split by semicolons: the positions, whether literals are kept in the text
// (1) or left out (0), and the character shown for an empty position. In the first part, 9 is an
// optional digit and 0 a required one, and a leading "!" puts the blanks of a short group in
// front.
const char* kDate = "!99/99/00;1;_";
const char* kHours = "!90,00;1;_";
// ">" upper-cases what follows and takes no position itself; each L needs a letter. The field is
// therefore 8 positions long, as in "09:30 PM".
const char* kClock = "!90:00 >LL;1;_";
const char* kTime = "!90:00;1;_";

struct SetCase {
    const char* name;
    const char* mask;
    bool dotted;
    const char* input;
    // Empty positions are spaces in text, but the mask's blank character in display.
    const char* text;
    const char* display;
};

// Separators in the input still divide the groups when the characters between them are dropped:
// "ab/cd/26" leaves month and day empty and keeps 26 in the year instead of sliding it to the
// front.
const SetCase kSetCases[] = {
    {"full date", kDate, false, "12/21/26", "12/21/26", "12/21/26"},
    {"empty date", kDate, false, "", "  /  /  ", "__/__/__"},
    {"short groups fill from the right", kDate, false, "1/2/26", " 1/ 2/26", "_1/_2/26"},
    {"digits without separators", kDate, false, "122126", "12/21/26", "12/21/26"},
    {"spaces are empty positions", kDate, false, " 1/  /26", " 1/  /26", "_1/__/26"},
    {"blank characters are empty positions", kDate, false, "__/_5/26", "  / 5/26", "__/_5/26"},
    {"four-digit year cut to the mask", kDate, false, "12/21/2026", "12/21/20", "12/21/20"},
    {"letters dropped", kDate, false, "ab/cd/26", "  /  /26", "__/__/26"},
    {"regional date separator", kDate, true, "21.12.26", "21.12.26", "21.12.26"},
    {"slash is not the separator there", kDate, true, "21/12/26", "21.12.26", "21.12.26"},
    {"hours zero", kHours, false, "00,00", "00,00", "00,00"},
    {"hours empty", kHours, false, "", "  ,  ", "__,__"},
    {"hours one digit", kHours, false, "5,30", " 5,30", "_5,30"},
    {"clock upper-cases the designator", kClock, false, "9:05 pm", " 9:05 PM", "_9:05 PM"},
    {"clock full", kClock, false, "11:45 AM", "11:45 AM", "11:45 AM"},
    {"time with regional separator", kTime, true, "12.30", "12.30", "12.30"},
    {"no fill from the right without !", "99/99/00;1;_", false, "1/2/26", "1 /2 /26", "1_/2_/26"},
    {"literals left out of the text", "99/99/00;0;_", false, "12/21/26", "122126", "12/21/26"},
    {"other blank character", "!99/99/00;1;#", false, "", "  /  /  ", "##/##/##"},
};

}  // namespace

// The empty fixture only ties the test to its row type; gtest runs the body once for each row of
// the table.
class EditMaskSetText : public ::testing::TestWithParam<SetCase> {};

TEST_P(EditMaskSetText, HandsOutOneCharacterPerPosition) {
    const SetCase& c = GetParam();
    EditMask mask(c.mask, c.dotted ? Dotted() : RegionalSettings::EnUs());
    EditMask::Cells cells = mask.CellsFromText(c.input);
    EXPECT_EQ(mask.TextOf(cells), c.text);
    // This round trip also covers the mask that leaves literals out: "122126" has to be read back
    // without its separators.
    EXPECT_EQ(mask.DisplayOf(cells), c.display);
    // What is handed out sets the same text again.
    EXPECT_EQ(mask.TextOf(mask.CellsFromText(mask.TextOf(cells))), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, EditMaskSetText, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in these names
                             // and wants them unique, so two rows must not differ in punctuation
                             // alone. The cast matters because isalnum is undefined for a negative
                             // char.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

namespace {

enum class Op { Type, Backspace, Delete };

struct EditCase {
    const char* name;
    const char* mask;
    const char* start;  // set by the program first
    // Positions count from 0, and selEnd is exclusive: deleting 1 to 7 in "12/21/26" leaves the 6
    // at position 7. Equal start and end mean no selection.
    size_t cursor, selStart, selEnd;
    Op op;
    const char* typed;
    const char* text;
    size_t cursorAfter;
    // The return value of the edit. In the rows where it is false, text and cursor both stay as
    // they were.
    bool changed;
};

// Typing "1/2/26" puts 1 at position 0; the "/" then closes the group, moving the 1 to the right
// and the cursor to 3. In "1,5" nothing closes the last group, so the 5 stays on the left: " 1,5
// ". Backspace from 3 steps over the literal at 2 and empties position 1. A key must be tested
// before the selection is cleared, or a refused "x" would wipe month and day.
const EditCase kEditCases[] = {
    {"digits skip the separators", kDate, "", 0, 0, 0, Op::Type, "122126", "12/21/26", 8, true},
    {"typed separators are taken as there", kDate, "", 0, 0, 0, Op::Type, "12/21/26", "12/21/26", 8,
     true},
    {"early separator closes the group", kDate, "", 0, 0, 0, Op::Type, "1/2/26", " 1/ 2/26", 8, true},
    {"separator jumps to the next group", kDate, "", 0, 0, 0, Op::Type, "/5", "  /5 /  ", 4, true},
    {"letters refused", kDate, "12/21/26", 0, 0, 0, Op::Type, "x", "12/21/26", 0, false},
    {"overwrites in place", kDate, "12/21/26", 3, 3, 3, Op::Type, "3", "12/31/26", 4, true},
    {"nothing past the end", kDate, "12/21/26", 8, 8, 8, Op::Type, "5", "12/21/26", 8, false},
    {"selection cleared then typed", kDate, "12/21/26", 0, 0, 5, Op::Type, "0", "0 /  /26", 1, true},
    {"space empties an optional position", kDate, "12/21/26", 0, 0, 0, Op::Type, " ", " 2/21/26", 1,
     true},
    {"space refused where a digit is required", kDate, "12/21/26", 6, 6, 6, Op::Type, " ", "12/21/26",
     6, false},
    {"designator upper-cased", kClock, "", 0, 0, 0, Op::Type, "0930pm", "09:30 PM", 8, true},
    {"digit refused for a letter", kClock, "09:30 AM", 6, 6, 6, Op::Type, "1", "09:30 AM", 6, false},
    {"hours typed over a selection", kHours, "00,00", 0, 0, 5, Op::Type, "1,5", " 1,5 ", 4, true},
    {"refused key over a selection keeps it", kDate, "12/21/26", 0, 0, 5, Op::Type, "x", "12/21/26", 0,
     false},
    {"backspace over a separator", kDate, "12/21/26", 3, 3, 3, Op::Backspace, "", "1 /21/26", 1, true},
    {"backspace at the start", kDate, "12/21/26", 0, 0, 0, Op::Backspace, "", "12/21/26", 0, false},
    {"delete on a separator takes the next digit", kDate, "12/21/26", 2, 2, 2, Op::Delete, "",
     "12/ 1/26", 2, true},
    {"delete of a selection keeps the literals", kDate, "12/21/26", 0, 1, 7, Op::Delete, "",
     "1 /  / 6", 1, true},
};

}  // namespace

class EditMaskEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditMaskEditing, FollowsTheMask) {
    const EditCase& c = GetParam();
    EditMask mask(c.mask, RegionalSettings::EnUs());
    EditMask::Cells cells = mask.CellsFromText(c.start);
    // Type and Erase move the cursor they are given, so they need a copy that can change; the row
    // is const.
    size_t cursor = c.cursor;
    bool changed = false;
    switch (c.op) {
        case Op::Type: changed = mask.Type(cells, cursor, c.selStart, c.selEnd, c.typed); break;
        // The last argument is the direction: false erases before the cursor, true at the cursor.
        case Op::Backspace: changed = mask.Erase(cells, cursor, c.selStart, c.selEnd, false); break;
        case Op::Delete: changed = mask.Erase(cells, cursor, c.selStart, c.selEnd, true); break;
    }
    EXPECT_EQ(mask.TextOf(cells), c.text);
    EXPECT_EQ(cursor, c.cursorAfter);
    EXPECT_EQ(changed, c.changed);
}

INSTANTIATE_TEST_SUITE_P(Table, EditMaskEditing, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Optional positions do not count, so "  /  /26" is complete although it names no date, while
// "12/21/ 6" fails on its first year digit. Complete alone therefore does not prove that a date
// can be read.
TEST(EditMask, CompleteOnlyWithEveryRequiredPosition) {
    EditMask date(kDate, RegionalSettings::EnUs());
    EXPECT_TRUE(date.Complete(date.CellsFromText("  /  /26")));
    EXPECT_FALSE(date.Complete(date.CellsFromText("12/21/ 6")));
    EXPECT_FALSE(date.Complete(date.EmptyCells()));
    EditMask clock(kClock, RegionalSettings::EnUs());
    EXPECT_TRUE(clock.Complete(clock.CellsFromText(" 9:05 AM")));
    EXPECT_FALSE(clock.Complete(clock.CellsFromText(" 9:05 A")));
}

// A place left empty by the user is half typed; the blanks in front of a short group
// (" 9:05 PM", " 1/ 2/26") are not, unless the program's own text had a digit there.
struct LeftEmptyCase {
    const char* name;
    const char* mask;
    const char* asSet;  // what the program put into the field
    const char* now;    // what it holds when read
    bool leftEmpty;
};

// With "12/27/26" as set, " 2/27/26" has lost a digit the program put there. With "1/2/26" as set,
// the same leading blank was there from the start and is no gap. A blank after a digit, as in
// "10:3 ", or a wholly empty group counts even when the program set nothing there.
const LeftEmptyCase kLeftEmptyCases[] = {
    {"as set, full", kDate, "12/21/26", "12/21/26", false},
    {"as set, short groups", kDate, "1/2/26", " 1/ 2/26", false},
    {"as set, clock", kClock, "9:05 pm", " 9:05 PM", false},
    {"month digit erased", kDate, "12/27/26", " 2/27/26", true},
    {"day digit erased", kDate, "12/21/26", "12/2 /26", true},
    {"warn minute erased", kTime, "00:10", "00:1 ", true},
    {"whole group empty although set so", kDate, "12/  /26", "12/  /26", true},
    {"retyped whole", kDate, "12/21/26", "02/21/26", false},
    {"short group retyped", kClock, "3:00 pm", " 5:00 PM", false},
    {"never set", kTime, "", "10:30", false},
    {"never set, a short group", kTime, "", " 9:30", false},
    {"never set, a trailing blank", kTime, "", "10:3 ", true},
};

class EditMaskLeftEmpty : public ::testing::TestWithParam<LeftEmptyCase> {};

TEST_P(EditMaskLeftEmpty, Table) {
    const LeftEmptyCase& c = GetParam();
    EditMask mask(c.mask, RegionalSettings::EnUs());
    // An empty string in the row stands for a field never set, which is compared against empty
    // cells.
    const EditMask::Cells asSet = *c.asSet ? mask.CellsFromText(c.asSet) : mask.EmptyCells();
    // The current cells come first and those set by the program second. Both have the same type,
    // so swapping them would compile and miss an erased digit.
    EXPECT_EQ(mask.LeavesPlaceEmpty(mask.CellsFromText(c.now), asSet), c.leftEmpty);
}

INSTANTIATE_TEST_SUITE_P(Table, EditMaskLeftEmpty, ::testing::ValuesIn(kLeftEmptyCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(EditMask, PositionsAreCharactersEvenForAWideSeparator) {
    RegionalSettings r;
    r.DateSeparator = "\xC2\xB7";  // a middle dot: two bytes, one position
    EditMask date(kDate, r);
    ASSERT_EQ(date.Size(), 8u);
    EXPECT_TRUE(date.IsLiteral(2));
    // The literals are split because a hex escape takes in all hex digits that follow: "\xB721"
    // would be one oversized escape.
    EXPECT_EQ(date.TextOf(date.CellsFromText("12\xC2\xB7" "21\xC2\xB7" "26")),
              "12\xC2\xB7" "21\xC2\xB7" "26");
    // The dot's two bytes make one character, and the stray byte 0xFF still counts as one of its
    // own: a, dot, b, 0xFF.
    EXPECT_EQ(SplitCharacters("a\xC2\xB7" "b\xFF").size(), 4u);
}

TEST(EditMask, EscapedLettersAreLiterals) {
    // The backslash turns L from a letter position into a fixed character. Input may contain it or
    // leave it out; both give "L42".
    EditMask mask("\\L00;1;_", RegionalSettings::EnUs());
    ASSERT_EQ(mask.Size(), 3u);
    EXPECT_TRUE(mask.IsLiteral(0));
    EXPECT_EQ(mask.TextOf(mask.CellsFromText("L42")), "L42");
    EXPECT_EQ(mask.TextOf(mask.CellsFromText("42")), "L42");
}

namespace {

// The expected mask keeps "/" whatever the separator is, since EditMask puts in the regional one.
// Day and month get two positions even for "d" and "m", and a blank in the pattern becomes an
// escaped literal.
struct DateMaskCase {
    const char* name;
    const char* pattern;
    const char* separator;
    const char* mask;
};

// A date written in the short date form must come back whole from its field: a mask with
// room for two year digits turns 2026 into 2020 under a four-digit-year pattern.
const DateMaskCase kDateMaskCases[] = {
    {"month day year", "mm/dd/YY", "/", "!99/99/00;1;_"},
    {"short month day year", "m/d/yy", "/", "!99/99/00;1;_"},
    {"day month two-digit year", "dd/mm/yy", ".", "!99/99/00;1;_"},
    {"day month four-digit year", "dd/mm/yyyy", "/", "!99/99/0000;1;_"},
    {"year first", "yyyy/mm/dd", "-", "!0000/99/99;1;_"},
    {"blanks after the separators", "d/ m/ yyyy", ".", "!99/\\ 99/\\ 0000;1;_"},
    {"wide separator", "dd/mm/yyyy", "\xC2\xB7", "!99/99/0000;1;_"},
};

}  // namespace

class DateEditMaskFor : public ::testing::TestWithParam<DateMaskCase> {};

TEST_P(DateEditMaskFor, HoldsEveryDateOfTheShortForm) {
    const DateMaskCase& c = GetParam();
    RegionalSettings r;
    r.ShortDateFormat = c.pattern;
    r.DateSeparator = c.separator;
    EXPECT_EQ(DateEditMask(r), c.mask);
    const DateText dates(r, 2026);
    const EditMask mask(DateEditMask(r), r);
    // The days all lie in the current century, because a two-digit year is read into the century
    // of the 2026 given above; 1999 would come back as 2099. 5 January adds one-digit groups,
    // whose padding Parse has to accept.
    for (double day : {*EncodeDate(2026, 12, 21), *EncodeDate(2001, 1, 5), *EncodeDate(2099, 10, 31)}) {
        const std::string text = mask.TextOf(mask.CellsFromText(dates.Format(day)));
        EXPECT_EQ(dates.Parse(text), std::optional<double>(day)) << dates.Format(day) << " -> " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, DateEditMaskFor, ::testing::ValuesIn(kDateMaskCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Typing into a field that holds the program's value replaces that value.
TEST(EditMask, TypingOverADefaultReplacesIt) {
    const RegionalSettings us = RegionalSettings::EnUs();
    struct Case {
        const char* mask;
        const char* value;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"!90,00;1;_", "00,00", "1,5", "01,50"},
        {"!90,00;1;_", "00,00", "12,25", "12,25"},
        {"!90,00;1;_", "00,00", "3,", "03,00"},
        {"!90,00;1;_", "00,00", "0150", "01,50"},
        {"!99/99/00;1;_", "12/21/26", "1/5/27", "01/05/27"},
        {"!99/99/00;1;_", "12/21/26", "3/", "03/21/26"},
        {"!99/99/00;1;_", "12/21/26", "010527", "01/05/27"},
    };
    for (const Case& c : cases) {
        EditMask mask(c.mask, us);
        // Typing starts from empty cells, not from the value, so that OverDefault can tell typed
        // positions from untouched ones.
        EditMask::Cells typed = mask.EmptyCells();
        size_t cursor = 0;
        mask.Type(typed, cursor, 0, 0, c.typed);
        // A group with nothing typed keeps the value's digits, but a blank in front of a typed
        // digit becomes 0: "3/" over "12/21/26" gives month 03, not 13, and leaves 21 and 26
        // alone. "1,5" is held as " 1,5 " and becomes "01,50".
        EXPECT_EQ(mask.TextOf(mask.OverDefault(typed, mask.CellsFromText(c.value))), c.expected) << c.typed;
    }
}

// The field's text is quoted with its blanks, so the user can see which place is still empty.
TEST(EditMask, IncompleteFieldMessageNamesTheField) {
    const std::string message = IncompleteFieldMessage("Time spent", "5 ,  ");
    EXPECT_NE(message.find("\"Time spent\""), std::string::npos);
    EXPECT_NE(message.find("\"5 ,  \""), std::string::npos);
}
