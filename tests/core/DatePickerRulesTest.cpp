/*
 * Checks the rules behind a date picker: moving a date by one month, telling from two scroll
 * positions whether to go back, and wording the message for an invalid date. Month steps and
 * scroll moves run from tables whose rows are independent.
 */
#include <gtest/gtest.h>

#include <climits>

#include "dialogs/DatePickerRules.h"

using namespace veldrin;

namespace {

struct StepCase {
    CivilDate from;
    bool forward;
    CivilDate to;
};

// Steps need not undo each other: 2026-03-31 goes forward to 04-29, and the original 31 cannot be
// recovered from that date alone.
const StepCase kSteps[] = {
    {{2026, 5, 17}, true, {2026, 6, 17}},   // the day is kept
    {{2026, 3, 31}, true, {2026, 4, 29}},   // lowered by two, not to the last day
    {{2027, 1, 30}, true, {2027, 2, 28}},
    {{2028, 1, 31}, true, {2028, 2, 29}},   // leap year: two lower fits
    {{2027, 1, 31}, true, {2027, 2, 28}},   // two lower does not fit either: the last day
    {{2027, 3, 31}, false, {2027, 2, 28}},
    {{2028, 3, 31}, false, {2028, 2, 29}},
    {{2026, 5, 31}, false, {2026, 4, 29}},
    {{2026, 12, 15}, true, {2027, 1, 15}},  // the year rolls on
    {{2026, 12, 31}, true, {2027, 1, 31}},
    {{2027, 1, 15}, false, {2026, 12, 15}}, // and back
    {{2026, 8, 31}, true, {2026, 9, 29}},
};

}  // namespace

TEST(DatePicker, StepsOneMonthWithTheDayLoweringRule) {
    for (const StepCase& c : kSteps) {
        CivilDate got = StepMonth(c.from, c.forward);
        EXPECT_EQ(got, c.to) << c.from.Year << "-" << c.from.Month << "-" << c.from.Day
                             << (c.forward ? " forward" : " back") << " gave " << got.Year << "-"
                             << got.Month << "-" << got.Day;
    }
}

TEST(DatePicker, OnlyALeftwardMoveGoesBack) {
    // Going back means now is below last, as in 5 to 0. The INT_MIN and INT_MAX rows need a direct
    // comparison, because subtracting the two would overflow int.
    struct Case {
        int last, now;
        bool back;
    } cases[] = {
        {0, -1, true}, {0, 1, false}, {0, 7, false}, {5, 0, true}, {-1000, 1000, false},
        {1000, -1000, true}, {INT_MIN, INT_MAX, false}, {INT_MAX, INT_MIN, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollMovesBack(c.last, c.now), c.back) << c.last << " -> " << c.now;
}

TEST(DatePicker, InvalidDateMessageQuotesTheText) {
    EXPECT_EQ(InvalidDateMessage("  /  /  "), "'  /  /  ' is not a valid date");
    EXPECT_EQ(InvalidDateMessage("13/45/26"), "'13/45/26' is not a valid date");
}
