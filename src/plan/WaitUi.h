#pragma once
// What a long wait on the user-interface thread needs from the desktop: pauses, pointer, status text.
#include <string>

namespace veldrin {

enum class PointerShape { Normal, AppStarting, Busy };

// What a long wait on the user-interface thread needs from the desktop.
class WaitUi {
public:
    virtual ~WaitUi() = default;
    virtual void Pause(int milliseconds) = 0;
    // Lets the desktop handle pending window messages (and so the timers).
    virtual void ProcessEvents() = 0;
    virtual std::string StatusText() const = 0;  // first panel of the status bar
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetPointer(PointerShape shape) = 0;
    // The program has been told to end (a logout, SIGTERM): a wait stops waiting.
    virtual bool Ending() const { return false; }
};

}  // namespace veldrin
