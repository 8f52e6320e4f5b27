#pragma once
// Text from a shared file made safe to show: control and direction-changing characters spelled out.
#include <string>
#include <string_view>

namespace veldrin {

// The text with every control character (C0, DEL, C1) and every character that changes
// the direction of the text around it (the embeddings, overrides and isolates, the marks)
// written out as "[U+202E]": a name a teammate's file gives must not reorder or hide the
// rest of a message or a status line. Everything else, UTF-8 or single-byte, is left byte
// for byte.
std::string EscapedForDisplay(std::string_view text);

}  // namespace veldrin
