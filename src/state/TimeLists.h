#pragma once
// The time projects and time categories lists as the program keeps them; their files are timemgmt's.
#include <string>
#include <vector>

#include "state/TimeProjectList.h"

namespace veldrin {

// Both lists the time-entry page offers; the main window keeps one for the whole run.
struct TimeLists {
    TimeProjectList Projects;
    std::vector<std::string> Catagories;
};

}  // namespace veldrin
