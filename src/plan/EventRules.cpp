// The event dialog's rules without Qt: the checks of a new or changed event against its neighbours.
#include "plan/EventRules.h"

#include <algorithm>
#include <array>
#include <vector>

#include "plan/TextEncoding.h"

namespace veldrin {

namespace {

int EventCount(const Process& process) {
    return std::clamp<int>(process.NrEvents, 0, kEventSlots);
}

void Shift(Event& event, double days) {
    event.StartDate += days;
    event.EndDate += days;
}

EventChangeResult Refuse(const char* message) { return {false, message}; }

}  // namespace

EventChangeResult CreateNewEvent(Process& process, const EventChange& change) {
    const double s = change.Start;
    const double e = change.End;
    const int n = EventCount(process);
    const int c = change.NewEventMode ? -1 : change.CurrentEvent;
    // The dialog opens create mode only below the editing limit and modify mode only on an
    // existing event, but the change watch may reload the plan while it is open; what no
    // longer fits is refused rather than written past the slots.
    if (change.NewEventMode && n >= kEventSlots) return Refuse(kLastEventPossible);
    if (!change.NewEventMode && (c < 0 || c >= n)) return Refuse(kEventGone);

    std::array<Event, kEventSlots> work = process.Events;
    bool visited = false;
    for (int k = 0; k < n; ++k) {
        if (k == c) continue;
        visited = true;
        const double es = work[static_cast<size_t>(k)].StartDate;
        const double ee = work[static_cast<size_t>(k)].EndDate;
        if (es <= s && s <= ee) return Refuse(kStartInsideEvent);
        if (e < s) return Refuse(kStartAfterEnd);
        if (s < es && e < es) continue;
        // Reached only by an event stored with its end before its start.
        if (s == es) return Refuse(kSameStartDate);
        if (s > es) continue;
        if (change.Collision == CollisionRule::DoNotMove) return Refuse(kCollision);
        const double d = e - es + 1;
        for (int m = 0; m < n; ++m)
            if (work[static_cast<size_t>(m)].StartDate >= s) Shift(work[static_cast<size_t>(m)], d);
    }
    if (!visited && e < s) return Refuse(kStartAfterEnd);

    EventChangeResult result{true, {}};
    int slot = c;
    if (change.NewEventMode) {
        slot = n;
    } else if (change.Shorten == ShortenRule::MoveEvents && e < work[static_cast<size_t>(c)].EndDate) {
        const double d = work[static_cast<size_t>(c)].EndDate - e;
        for (int k = 0; k < n; ++k)
            if (work[static_cast<size_t>(k)].StartDate > e) Shift(work[static_cast<size_t>(k)], -d);
    }
    Event& target = work[static_cast<size_t>(slot)];
    target.StartDate = s;
    target.EndDate = e;
    target.Description = change.Description;
    target.Catagory = static_cast<std::int8_t>(change.Catagory);

    process.Events = std::move(work);
    if (change.NewEventMode) {
        process.NrEvents = n + 1;
        if (process.NrEvents >= kMaxEditEvents) result.Message = kLastEventPossible;
    }
    return result;
}

bool EventsCollide(const Event& a, const Event& b) {
    return a.StartDate <= b.EndDate && b.StartDate <= a.EndDate;
}

bool DeleteEvent(Process& process, int index) {
    const int n = EventCount(process);
    if (index < 0 || index >= n) return false;
    process.Events[static_cast<size_t>(index)].Description.clear();
    process.Events[static_cast<size_t>(index)].Catagory = 0;
    for (int k = index; k + 1 < n; ++k)
        process.Events[static_cast<size_t>(k)] = process.Events[static_cast<size_t>(k + 1)];
    process.Events[static_cast<size_t>(n - 1)] = Event{};
    process.NrEvents = n - 1;
    return true;
}

std::string FitName(std::string_view name, int room, const std::function<int(std::string_view)>& width) {
    if (width(name) <= room) return std::string(name);
    std::vector<std::string> chars = SplitCharacters(name);
    std::string cut(name);
    while (!chars.empty() && width(cut) > room) {
        cut.resize(cut.size() - chars.back().size());
        chars.pop_back();
    }
    return cut + "...";
}

}  // namespace veldrin
