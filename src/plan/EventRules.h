#pragma once
// The event dialog's rules without Qt: the checks of a new or changed event against its neighbours.
#include <functional>
#include <string>
#include <string_view>

#include "plan/Plan.h"

namespace veldrin {

inline constexpr const char* kStartInsideEvent = "New event Start date is in the middle of existing event";
inline constexpr const char* kStartAfterEnd = "Start of event is after end.";
inline constexpr const char* kSameStartDate = "Other event has same start date.";
inline constexpr const char* kCollision = "Collision with other event!";
inline constexpr const char* kLastEventPossible =
    "Maximum number of events reached. This was the last one possible.";
inline constexpr const char* kEventGone = "The event to change is no longer in the plan.";
inline constexpr const char* kMustChooseCategory = "Must choose a catagory to create a new event";

enum class CollisionRule { MoveEvents, DoNotMove };
enum class ShortenRule { LeaveEvents, MoveEvents };

// One OK of the event dialog: the dates and texts it holds and the options chosen.
struct EventChange {
    double Start = 0;
    double End = 0;
    std::string Description;
    int Catagory = 0;
    bool NewEventMode = true;
    int CurrentEvent = -1;  // the event modified; ignored when creating
    CollisionRule Collision = CollisionRule::MoveEvents;
    ShortenRule Shorten = ShortenRule::LeaveEvents;
};

struct EventChangeResult {
    bool Accepted = false;
    // Why it was refused; when accepted, the notice that the process is now full, or empty.
    std::string Message;
};

// Creates or changes one event of a process under the collision rules. The other events are
// met in their stored order, which can decide the outcome; a collision either refuses or
// slides every event starting on or after the new start far enough to make room. All of it
// is worked out on a copy: a refusal leaves the process exactly as it was.
EventChangeResult CreateNewEvent(Process& process, const EventChange& change);

// Two events that share a day: an event covers its start and its end day. Nothing the event
// dialog accepts leaves two such events in one process.
bool EventsCollide(const Event& a, const Event& b);

// Removes an event, closing the gap so that the others keep their order. False (and nothing
// changed) for an index that holds no event.
bool DeleteEvent(Process& process, int index);

// A name for a list line that must fit a room of pixels: cut one character at a time from
// the end until it fits, then "..." appended. width measures a text in pixels.
std::string FitName(std::string_view name, int room, const std::function<int(std::string_view)>& width);

}  // namespace veldrin
