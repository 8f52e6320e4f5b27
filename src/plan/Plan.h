#pragma once
// The plan in memory: projects, their processes and the events on them.
#include <array>
#include <cstdint>
#include <string>

namespace veldrin {

// What the structure holds; a file may fill it this far.
inline constexpr int kProjectSlots = 100;
inline constexpr int kProcessSlots = 31;
inline constexpr int kEventSlots = 21;

// What editing allows; the slots beyond these are only ever filled by a file.
inline constexpr int kMaxEditProjects = 100;
inline constexpr int kMaxEditProcesses = 30;
inline constexpr int kMaxEditEvents = 10;

struct Event {
    std::string Description;
    std::int8_t Catagory = 0;
    double StartDate = 0;  // day numbers; an event covers both ends
    double EndDate = 0;
    bool operator==(const Event&) const = default;
};

struct Process {
    std::string Name;
    std::int32_t NrEvents = 0;
    std::array<Event, kEventSlots> Events{};
};

struct Project {
    std::string Name;
    std::int32_t NrProcesses = 0;
    std::array<Process, kProcessSlots> Processes{};
};

// Fixed capacity on purpose: every slot exists from the start and a count says how many
// leading slots hold data. Slots past a count may keep leftovers and are never data.
// The whole plan is a few megabytes, so it lives on the heap.
struct Plan {
    std::int32_t NrProjects = 0;
    std::array<Project, kProjectSlots> Projects{};
};

// Compares only the slots in use, which is what "the same plan" means.
bool SamePlan(const Plan& a, const Plan& b);

}  // namespace veldrin
