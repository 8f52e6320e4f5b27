#pragma once
// The record of what the plan view shows and what the pointer last touched; its rules are planview's.
#include <cstdint>

namespace veldrin {

// What the plan view shows and what the pointer last touched. The main window owns the
// one instance; every change here is followed by a redraw.
struct ViewState {
    double FirstDate = 0;  // always a whole day
    std::int32_t ViewDays = 31;
    bool SingleProjectView = false;
    std::int8_t TopProject = 0;
    std::int8_t TopProcess = 0;
    std::int8_t SavedTopProject = 0;
    std::int8_t CurrentProject = 0;
    std::int8_t CurrentProcess = 0;
    std::int8_t CurrentEvent = 0;
    std::int32_t CurrentRow = 0;
    double PointerDate = 0;
    int LastScrollPos = 0;
};

}  // namespace veldrin
