// Texts that come from files a teammate can write, made safe to show as plain text.
#include "plan/OutsideText.h"

#include <cstdint>
#include <cstdio>

#include "plan/TextEncoding.h"

namespace veldrin {
namespace {

// Decodes the text one character at a time and tests each code point against the ranges in Hidden.
// A match is written out as its code, and any other character keeps its original bytes.
bool Hidden(std::uint32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

std::string EscapedOutsideText(std::string_view bytes) {
    const std::string text = ShownText(bytes);  // valid UTF-8 from here on
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the lead byte. For E2 80 AE the length is 3 and the mask 0x3F
        // >> 2 = 0x0F, which gives 2, then 0x80, then 0x202E, written as <U+202E>.
        std::uint32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (Hidden(c)) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "<U+%04X>", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

}  // namespace veldrin
