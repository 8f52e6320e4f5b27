#pragma once
#include <string>
#include <string_view>

namespace veldrin {

// The shared files hold UTF-8 from this program and single-byte Windows-1252 text from
// older copies. Files for other programs must be UTF-8 throughout: a text that is valid
// UTF-8 is kept byte for byte, any other is read as Windows-1252.
std::string AsUtf8(std::string_view text);

bool IsValidUtf8(std::string_view text);

}  // namespace veldrin
