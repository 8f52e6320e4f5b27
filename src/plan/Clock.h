#pragma once
// The wall clock the core asks for the time, so tests can set it.

namespace veldrin {

// Local wall-clock time as a day number with the time of day as the fraction.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

}  // namespace veldrin
