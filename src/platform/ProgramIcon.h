#pragma once
// The program's own icon, built into the program.
#include <QIcon>

namespace veldrin {

// The program's own icon for its windows and the notification area, built into the program
// so that it shows also where no icon theme knows it (a run from the build tree).
QIcon ProgramIcon();

}  // namespace veldrin
