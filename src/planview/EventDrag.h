#pragma once
// Rescheduling an event by dragging it on its bar: the part held, the span asked for, its texts.
#include <string>

#include "plan/EventRules.h"
#include "plan/Plan.h"
#include "plan/RegionalSettings.h"

namespace veldrin {

// What a press on an event holds: its first or last day changes that end, any other day
// moves the whole event. An event of one day has no ends apart from its middle, so it moves.
enum class DragGrip { Move, Start, End };

DragGrip GripAt(const Event& event, double day);

struct DaySpan {
    double Start = 0;
    double End = 0;
    bool operator==(const DaySpan&) const = default;
};

// The span the event asks for when the day held goes from `from` to `to`. A move keeps the
// length; an end pulled past the other one stops there, leaving a one-day event, because a
// drag that turned the event round would surprise more than it helps.
DaySpan DraggedSpan(const Event& event, DragGrip grip, double from, double to);

// The event dialog's change for that span: the event keeps its description and category,
// and the collision and shortening choices are the dialog's, so a drag follows the same
// rules as typing the dates.
EventChange DragChange(const Event& event, int index, DaySpan span, CollisionRule collision, ShortenRule shorten);

// The undo step's name: "move event 'Layout'", or "change event 'Layout'" for an end.
std::string DragStepName(DragGrip grip, const Event& event);

// What the hint shows while dragging: the span in the short date form, "12/03/26 - 12/05/26".
std::string DragHintText(DaySpan span, const RegionalSettings& regional);

}  // namespace veldrin
