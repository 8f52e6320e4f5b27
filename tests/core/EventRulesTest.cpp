/*
 * Pins down how a new or modified event is fitted among the events a process already holds. A
 * table drives most of it: each row gives the stored events, the wanted change, the two rules and
 * the result, and one parameterised test runs them all. The order in the slots matters as much as
 * the dates, since the events are examined in stored order and a refusal must undo slides already
 * made. Separate tests cover the slot limits, deletion and the cutting of category names.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plan/EventRules.h"

using namespace veldrin;

namespace {

using Range = std::pair<double, double>;

// Each event gets a different description and category, so a slide or deletion that mixes up slots
// can be told from one that only changes dates. Categories start at 1: slot 2 holds category 3.
Process ProcessOf(const std::vector<Range>& events) {
    Process p;
    p.Name = "Row";
    p.NrEvents = static_cast<int>(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        p.Events[i].StartDate = events[i].first;
        p.Events[i].EndDate = events[i].second;
        p.Events[i].Description = "event " + std::to_string(i);
        p.Events[i].Catagory = static_cast<std::int8_t>(i + 1);
    }
    return p;
}

// Keeps the stored order; a new event is therefore expected last, even when its dates are
// earliest.
std::vector<Range> RangesOf(const Process& p) {
    std::vector<Range> out;
    for (int i = 0; i < p.NrEvents; ++i) out.emplace_back(p.Events[i].StartDate, p.Events[i].EndDate);
    return out;
}

constexpr auto Move = CollisionRule::MoveEvents;
constexpr auto Stay = CollisionRule::DoNotMove;
constexpr auto Leave = ShortenRule::LeaveEvents;
constexpr auto Pull = ShortenRule::MoveEvents;

struct Case {
    const char* name;
    std::vector<Range> events;
    // Otherwise the slot of the event to modify.
    int modify;  // -1 creates
    Range change;
    CollisionRule collision;
    ShortenRule shorten;
    const char* refusal;  // nullptr when accepted
    // The expected dates after a refusal are the original ones, not a half-done slide.
    std::vector<Range> after;
};

// A slide is the new end minus the blocking start plus one, given to later events alike: 8-15
// against 10-12 gives 15 - 10 + 1 = 6, so 16-18. In "stored Y then Z slides twice", 7 - 7 + 1 = 1
// makes the two 8-9 and 6-7; then 6-7 is in the way, and 7 - 6 + 1 = 2 makes them 10-11 and 8-9.
// Pulling works by the days cut off: 1-5 shortened to 1-3 takes 7-9 back two days to 5-7.
const Case kCases[] = {
    {"start inside", {{10, 12}}, -1, {11, 14}, Move, Leave, kStartInsideEvent, {{10, 12}}},
    {"start on the end", {{10, 12}}, -1, {12, 14}, Move, Leave, kStartInsideEvent, {{10, 12}}},
    {"start on the start", {{10, 12}}, -1, {10, 11}, Move, Leave, kStartInsideEvent, {{10, 12}}},
    {"right after", {{10, 12}}, -1, {13, 14}, Move, Leave, nullptr, {{10, 12}, {13, 14}}},
    {"end on the start slides by one", {{10, 12}}, -1, {8, 10}, Move, Leave, nullptr, {{11, 13}, {8, 10}}},
    {"end beyond slides past it", {{10, 12}}, -1, {8, 15}, Move, Leave, nullptr, {{16, 18}, {8, 15}}},
    {"every later event slides", {{10, 12}, {20, 21}}, -1, {8, 10}, Move, Leave, nullptr,
     {{11, 13}, {21, 22}, {8, 10}}},
    {"earlier event untouched", {{10, 12}, {1, 3}}, -1, {5, 10}, Move, Leave, nullptr,
     {{11, 13}, {1, 3}, {5, 10}}},
    {"slide undone by a later refusal", {{10, 12}, {1, 3}}, -1, {2, 10}, Move, Leave, kStartInsideEvent,
     {{10, 12}, {1, 3}}},
    {"stored Z then Y refuses", {{5, 6}, {7, 8}}, -1, {5, 7}, Move, Leave, kStartInsideEvent,
     {{5, 6}, {7, 8}}},
    {"stored Y then Z slides twice", {{7, 8}, {5, 6}}, -1, {5, 7}, Move, Leave, nullptr,
     {{10, 11}, {8, 9}, {5, 7}}},
    {"collision refused when not moving", {{10, 12}}, -1, {8, 10}, Stay, Leave, kCollision, {{10, 12}}},
    {"empty process end before start", {}, -1, {10, 8}, Move, Leave, kStartAfterEnd, {}},
    {"empty process one day", {}, -1, {10, 10}, Move, Leave, nullptr, {{10, 10}}},
    {"end before start beside another", {{10, 12}}, -1, {5, 3}, Move, Leave, kStartAfterEnd, {{10, 12}}},
    {"same start only for a reversed event", {{10, 8}}, -1, {10, 12}, Move, Leave, kSameStartDate,
     {{10, 8}}},
    {"shortening pulls later events", {{1, 5}, {7, 9}}, 0, {1, 3}, Move, Pull, nullptr, {{1, 3}, {5, 7}}},
    {"shortening leaves them", {{1, 5}, {7, 9}}, 0, {1, 3}, Move, Leave, nullptr, {{1, 3}, {7, 9}}},
    {"lengthening slides, no pull", {{1, 5}, {7, 9}}, 0, {1, 8}, Move, Pull, nullptr, {{1, 8}, {9, 11}}},
    {"modified alone end before start", {{1, 5}}, 0, {5, 3}, Move, Leave, kStartAfterEnd, {{1, 5}}},
    {"modified event is skipped by the pass", {{1, 5}}, 0, {2, 6}, Stay, Leave, nullptr, {{2, 6}}},
    {"modify the second, first in the way", {{1, 5}, {8, 9}}, 1, {3, 9}, Move, Leave, kStartInsideEvent,
     {{1, 5}, {8, 9}}},
};

}  // namespace

// Instantiated below under the prefix Table, so these cases run as Table/CollisionRules. The plain
// tests further down share the name but do not use this fixture.
class CollisionRules : public ::testing::TestWithParam<Case> {};

TEST_P(CollisionRules, DecideInStoredOrder) {
    const Case& c = GetParam();
    Process process = ProcessOf(c.events);
    // A full copy, because the refusal check also compares slots beyond the count, which RangesOf
    // does not look at.
    const Process before = process;
    EventChange change;
    change.Start = c.change.first;
    change.End = c.change.second;
    change.Description = "changed";
    change.Catagory = 7;
    // In the rows that create, CurrentEvent is set to -1 as well, so it is no valid slot there.
    change.NewEventMode = c.modify < 0;
    change.CurrentEvent = c.modify;
    change.Collision = c.collision;
    change.Shorten = c.shorten;

    EventChangeResult result = CreateNewEvent(process, change);

    EXPECT_EQ(RangesOf(process), c.after);
    if (c.refusal) {
        EXPECT_FALSE(result.Accepted);
        EXPECT_EQ(result.Message, c.refusal);
        // Exactly as it was, slots past the count included.
        EXPECT_EQ(process.NrEvents, before.NrEvents);
        // Compares the whole array. An event written to the next free slot and then given up would
        // leave the count right but fail here.
        EXPECT_EQ(process.Events, before.Events);
    } else {
        EXPECT_TRUE(result.Accepted);
        EXPECT_EQ(result.Message, "");
        // A new event goes into the first free slot, whose index is the old count; a modified one
        // stays where it was.
        const int slot = c.modify < 0 ? static_cast<int>(c.events.size()) : c.modify;
        EXPECT_EQ(process.Events[slot].Description, "changed");
        EXPECT_EQ(process.Events[slot].Catagory, 7);
        // Other events may have had their dates moved, but must keep their own text and category.
        for (int i = 0; i < process.NrEvents; ++i)
            if (i != slot) {
                EXPECT_EQ(process.Events[i].Description, before.Events[i].Description);
                EXPECT_EQ(process.Events[i].Catagory, before.Events[i].Catagory);
            }
    }
}

// Test names may hold only letters, digits and underscores and must be unique, so "start on the
// end" becomes start_on_the_end. Two row names that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Table, CollisionRules, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // isalnum needs a value in the range of unsigned char; a plain char can be negative.
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// An accepted change can still carry a message: the tenth event is stored and the notice comes
// with it. Starting from eight events shows that the ninth is stored silently, so the notice
// belongs to the tenth alone.
TEST(CollisionRules, TenthEventIsStoredWithTheNotice) {
    std::vector<Range> nine;
    // The events lie at 0-2, 10-12 and so on up to 80-82, well before day 200, so no collision
    // interferes.
    for (int i = 0; i < 9; ++i) nine.emplace_back(10 * i, 10 * i + 2);
    for (int existing : {8, 9}) {
        Process process = ProcessOf({nine.begin(), nine.begin() + existing});
        // NewEventMode is left unset: the test relies on a default EventChange creating an event.
        EventChange change;
        change.Start = 200;
        change.End = 201;
        EventChangeResult result = CreateNewEvent(process, change);
        EXPECT_TRUE(result.Accepted);
        EXPECT_EQ(process.NrEvents, existing + 1);
        EXPECT_EQ(process.Events[existing].StartDate, 200);
        EXPECT_EQ(result.Message, existing == 9 ? kLastEventPossible : "") << existing;
    }
}

TEST(CollisionRules, NothingWrittenPastTheSlotsOrForAVanishedEvent) {
    Process full = ProcessOf(std::vector<Range>(kEventSlots, Range{1, 1}));
    // Replaces the identical placeholders with one-day events a hundred days apart, so the stored
    // events do not overlap one another.
    for (int i = 0; i < kEventSlots; ++i) full.Events[i] = {"", 0, 100.0 * i, 100.0 * i};
    const Process before = full;
    EventChange create;
    create.Start = 5000;
    create.End = 5001;
    EXPECT_FALSE(CreateNewEvent(full, create).Accepted);
    EXPECT_EQ(full.NrEvents, kEventSlots);
    EXPECT_EQ(full.Events, before.Events);

    Process two = ProcessOf({{1, 2}, {5, 6}});
    EventChange modify;
    modify.NewEventMode = false;
    // With two events the valid slots are 0 and 1. Slot 2 exists in the array but is past the
    // count, as when the event was deleted while someone was still editing it.
    modify.CurrentEvent = 2;
    modify.Start = 10;
    modify.End = 11;
    EventChangeResult result = CreateNewEvent(two, modify);
    EXPECT_FALSE(result.Accepted);
    EXPECT_EQ(result.Message, kEventGone);
    EXPECT_EQ(RangesOf(two), (std::vector<Range>{{1, 2}, {5, 6}}));
}

// The text and category must travel with the dates when later events close up: category 3 belonged
// to slot 2 and is found in slot 1 after the first deletion.
TEST(CollisionRules, DeletionClosesTheGapInOrder) {
    Process process = ProcessOf({{1, 2}, {5, 6}, {9, 9}});
    ASSERT_TRUE(DeleteEvent(process, 0));
    EXPECT_EQ(RangesOf(process), (std::vector<Range>{{5, 6}, {9, 9}}));
    EXPECT_EQ(process.Events[0].Description, "event 1");
    EXPECT_EQ(process.Events[1].Description, "event 2");
    EXPECT_EQ(process.Events[1].Catagory, 3);
    ASSERT_TRUE(DeleteEvent(process, 1));
    EXPECT_EQ(RangesOf(process), (std::vector<Range>{{5, 6}}));
    // Only slot 0 is left, so an index equal to the count is refused just like a negative one, and
    // the count stays.
    EXPECT_FALSE(DeleteEvent(process, 1));
    EXPECT_FALSE(DeleteEvent(process, -1));
    EXPECT_EQ(process.NrEvents, 1);
}

// The dots are not counted in the room: "Meetings" takes 80 of 70 pixels, so seven bytes stay and
// "..." follows. With no room at all the dots still appear. The accented letter takes bytes four
// and five: at 45 pixels four bytes would fit, but that would split it, so only "Caf" is kept; at
// 50 it fits whole.
TEST(CategoryNames, CutToTheLongestBeginningThatFits) {
    // Ten pixels a byte makes the room easy to read.
    auto width = [](std::string_view s) { return static_cast<int>(s.size()) * 10; };
    EXPECT_EQ(FitName("Meeting", 70, width), "Meeting");
    EXPECT_EQ(FitName("Meetings", 70, width), "Meeting...");
    EXPECT_EQ(FitName("Travel abroad", 45, width), "Trav...");
    EXPECT_EQ(FitName("Long", 0, width), "...");
    // A character of two bytes goes as one.
    EXPECT_EQ(FitName("Caf\xC3\xA9s", 45, width), "Caf...");
    EXPECT_EQ(FitName("Caf\xC3\xA9s", 50, width), "Caf\xC3\xA9...");
}
