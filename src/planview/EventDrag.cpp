// Rescheduling an event by dragging it on its bar: the part held, the span asked for, its texts.
#include "planview/EventDrag.h"

#include <algorithm>

#include "plan/DateText.h"

namespace veldrin {

// Turns a drag on an event into a new span, the change that requests it and the texts that go with
// it. The grip found here decides which ends DraggedSpan shifts and how the step is named. One-day
// events are tested first, since their only day would otherwise match as the start.
DragGrip GripAt(const Event& event, double day) {
    if (event.StartDate >= event.EndDate) return DragGrip::Move;
    if (day == event.StartDate) return DragGrip::Start;
    if (day == event.EndDate) return DragGrip::End;
    return DragGrip::Move;
}

DaySpan DraggedSpan(const Event& event, DragGrip grip, double from, double to) {
    // Only the distance dragged counts. For an event from 10 to 14, moving from 12 to 15 gives 13
    // to 17, while pulling the end from 14 to 8 stops at 10.
    const double by = to - from;
    switch (grip) {
        case DragGrip::Start: return {std::min(event.StartDate + by, event.EndDate), event.EndDate};
        case DragGrip::End: return {event.StartDate, std::max(event.EndDate + by, event.StartDate)};
        case DragGrip::Move: break;
    }
    return {event.StartDate + by, event.EndDate + by};
}

EventChange DragChange(const Event& event, int index, DaySpan span, CollisionRule collision, ShortenRule shorten) {
    EventChange change;
    change.Start = span.Start;
    change.End = span.End;
    change.Description = event.Description;
    change.Catagory = event.Catagory;
    change.NewEventMode = false;
    // Must be this same event's index, as the description and category are copied from it.
    change.CurrentEvent = index;
    change.Collision = collision;
    change.Shorten = shorten;
    return change;
}

std::string DragStepName(DragGrip grip, const Event& event) {
    return (grip == DragGrip::Move ? "move event '" : "change event '") + event.Description + "'";
}

std::string DragHintText(DaySpan span, const RegionalSettings& regional) {
    return FormatDateTime("ddddd", span.Start, regional) + " - " + FormatDateTime("ddddd", span.End, regional);
}

}  // namespace veldrin
