#pragma once
// Texts that come from files a teammate can write, made safe to show as plain text.
#include <string>
#include <string_view>

namespace veldrin {

// A text from a shared record as UTF-8 for the screen (ShownText), with every character
// that could hide or reorder what is shown written out as <U+XXXX>: control characters
// (a line break, an escape) and the bidirectional and invisible formatting characters (a
// right-to-left override turns "txt.exe" round). Shown as plain text, never as markup.
std::string EscapedOutsideText(std::string_view bytes);

}  // namespace veldrin
