#pragma once
// The user guide installed with the program: where it is found.
#include <string>

namespace veldrin {

// The user guide installed with the program, found beside the program's own place
// (bin/ and share/ of one prefix, or the build tree, which copies the guide the same way).
// Empty when it is not there.
std::string InstalledUserGuide();

}  // namespace veldrin
