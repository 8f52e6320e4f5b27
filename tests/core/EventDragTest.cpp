/*
 * Checks dragging an event in the plan view as a chain of small steps: the pressed day picks a
 * grip, the grip and the day reached give a new span, and the span goes to the same change routine
 * that the collision tests call directly. The first tests take each step alone. The table with two
 * events runs the whole chain on a process and compares the stored dates afterwards. The helpers
 * at the top turn plain day pairs into events and back, so cases can be written as numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plan/EventRules.h"
#include "planview/EventDrag.h"

using namespace veldrin;

namespace {

using Range = std::pair<double, double>;

// The description and category are set to recognisable values, so that a step which drops them
// does not go unnoticed. The step name test relies on the default text "Layout".
Event EventOf(Range r, std::string description = "Layout") {
    Event e;
    e.StartDate = r.first;
    e.EndDate = r.second;
    e.Description = std::move(description);
    e.Catagory = 3;
    return e;
}

// NrEvents and the filled slots must agree, because Events is a fixed array and only the first
// NrEvents slots count. A list longer than that array would write past it; nothing here checks the
// length.
Process ProcessOf(const std::vector<Range>& events) {
    Process p;
    p.Name = "Row";
    p.NrEvents = static_cast<int>(events.size());
    for (size_t i = 0; i < events.size(); ++i) p.Events[i] = EventOf(events[i], "event " + std::to_string(i));
    return p;
}

// Reads the counted slots in stored order without sorting, so an event that changes slot shows up
// as a difference.
std::vector<Range> RangesOf(const Process& p) {
    std::vector<Range> out;
    for (int i = 0; i < p.NrEvents; ++i) out.emplace_back(p.Events[i].StartDate, p.Events[i].EndDate);
    return out;
}

TEST(EventDrag, TheDayPressedDecidesWhatIsHeld) {
    struct Case {
        Range event;
        double day;
        DragGrip grip;
    } cases[] = {
        {{10, 14}, 10, DragGrip::Start}, {{10, 14}, 14, DragGrip::End},  {{10, 14}, 12, DragGrip::Move},
        {{10, 11}, 10, DragGrip::Start}, {{10, 11}, 11, DragGrip::End},
        // One day is both ends: it can only be moved.
        {{10, 10}, 10, DragGrip::Move},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GripAt(EventOf(c.event), c.day), c.grip) << c.event.first << "-" << c.event.second << " at " << c.day;
}

TEST(EventDrag, TheSpanFollowsTheHeldDay) {
    struct Case {
        const char* name;
        Range event;
        DragGrip grip;
        // The day pressed and the day the pointer has reached. A move shifts both ends by to -
        // from: 15 - 12 = 3 turns 10-14 into 13-17. With a start or end grip only the held end
        // follows, and it stops at the other end, so the span never gets shorter than one day.
        double from, to;
        DaySpan span;
    } cases[] = {
        {"move later keeps the length", {10, 14}, DragGrip::Move, 12, 15, {13, 17}},
        {"move earlier keeps the length", {10, 14}, DragGrip::Move, 12, 9, {7, 11}},
        {"start earlier lengthens", {10, 14}, DragGrip::Start, 10, 8, {8, 14}},
        {"start later shortens", {10, 14}, DragGrip::Start, 10, 13, {13, 14}},
        {"start past the end stops on it", {10, 14}, DragGrip::Start, 10, 20, {14, 14}},
        {"end later lengthens", {10, 14}, DragGrip::End, 14, 18, {10, 18}},
        {"end past the start stops on it", {10, 14}, DragGrip::End, 14, 2, {10, 10}},
        {"back where it started", {10, 14}, DragGrip::Move, 12, 12, {10, 14}},
    };
    for (const Case& c : cases) EXPECT_EQ(DraggedSpan(EventOf(c.event), c.grip, c.from, c.to), c.span) << c.name;
}

// A drag is the event dialog's change with new dates: the collision rules decide alike.
TEST(EventDrag, DragsKeepTheEventDialogsRules) {
    // Both enums have a MoveEvents value with a different meaning: one slides events out of the
    // way, the other closes up after a shortening. The local names keep them apart in the table.
    constexpr auto Slide = CollisionRule::MoveEvents;
    constexpr auto Refuse = CollisionRule::DoNotMove;
    constexpr auto Leave = ShortenRule::LeaveEvents;
    constexpr auto Pull = ShortenRule::MoveEvents;
    struct Case {
        const char* name;
        std::vector<Range> events;
        // Index into events, and so also the slot in the process.
        int dragged;
        DragGrip grip;
        double from, to;
        CollisionRule collision;
        ShortenRule shorten;
        const char* refusal;  // nullptr when accepted
        std::vector<Range> after;
    } cases[] = {
        {"move into a free stretch", {{10, 12}, {20, 22}}, 0, DragGrip::Move, 11, 14, Slide, Leave, nullptr,
         {{13, 15}, {20, 22}}},
        {"move onto the next event slides it", {{10, 12}, {20, 22}}, 0, DragGrip::Move, 10, 18, Slide, Leave,
         nullptr, {{18, 20}, {21, 23}}},
        {"move onto the next event refused", {{10, 12}, {20, 22}}, 0, DragGrip::Move, 10, 18, Refuse, Leave,
         kCollision, {{10, 12}, {20, 22}}},
        {"start into the event before", {{10, 12}, {20, 22}}, 1, DragGrip::Start, 20, 11, Slide, Leave,
         kStartInsideEvent, {{10, 12}, {20, 22}}},
        {"end over the next event slides it", {{10, 12}, {20, 22}}, 0, DragGrip::End, 12, 21, Slide, Leave, nullptr,
         {{10, 21}, {22, 24}}},
        {"shortening pulls later events left", {{10, 14}, {20, 22}}, 0, DragGrip::End, 14, 12, Slide, Pull, nullptr,
         {{10, 12}, {18, 20}}},
        {"shortening leaves later events", {{10, 14}, {20, 22}}, 0, DragGrip::End, 14, 12, Slide, Leave, nullptr,
         {{10, 12}, {20, 22}}},
    };
    for (const Case& c : cases) {
        Process p = ProcessOf(c.events);
        // A copy, not a reference: CreateNewEvent changes p in place, and the checks below need
        // the event as it was before the drag.
        const Event held = p.Events[static_cast<size_t>(c.dragged)];
        const DaySpan span = DraggedSpan(held, c.grip, c.from, c.to);
        // Example from the second row: from 10 to 18 shifts 10-12 to 18-20. Its end lands on the
        // start of 20-22, so that event slides by 20 - 20 + 1 = 1 day to 21-23. With Refuse the
        // same drag leaves both events alone.
        const EventChangeResult result =
            CreateNewEvent(p, DragChange(held, c.dragged, span, c.collision, c.shorten));
        EXPECT_EQ(result.Accepted, c.refusal == nullptr) << c.name;
        // The message is compared only for refusals, as an accepted change may still carry a
        // notice.
        if (c.refusal) EXPECT_EQ(result.Message, c.refusal) << c.name;
        EXPECT_EQ(RangesOf(p), c.after) << c.name;
        // Only the dates change: what the event says and its colour stay.
        EXPECT_EQ(p.Events[static_cast<size_t>(c.dragged)].Description, held.Description) << c.name;
        EXPECT_EQ(p.Events[static_cast<size_t>(c.dragged)].Catagory, held.Catagory) << c.name;
    }
}

// A move has its own wording, while pulling an end counts as a change. The hint must follow the
// regional settings it is given, and it shows both ends, the last day included.
TEST(EventDrag, StepNamesAndHintSayWhatTheDragDoes) {
    const Event e = EventOf({10, 12});
    EXPECT_EQ(DragStepName(DragGrip::Move, e), "move event 'Layout'");
    EXPECT_EQ(DragStepName(DragGrip::End, e), "change event 'Layout'");
    RegionalSettings us;
    us.ShortDateFormat = "mm/dd/yy";
    us.DateSeparator = "/";
    // 46000 is 12/09/25 in the day numbers of the plan.
    EXPECT_EQ(DragHintText({46000, 46002}, us), "12/09/25 - 12/11/25");
}

}  // namespace
