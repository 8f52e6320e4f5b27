// Text from a shared file made safe to show: control and direction-changing characters spelled out.
#include "plan/PlainText.h"

#include <cstdio>

namespace veldrin {
namespace {

void AppendCode(std::string& out, unsigned code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "[U+%04X]", code);
    out += buf;
}

bool ChangesDirection(unsigned code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string EscapedForDisplay(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            AppendCode(out, c);
            ++i;
            continue;
        }
        // Two- and three-byte UTF-8 forms of the characters that matter; a byte that starts
        // no such form (single-byte text) is left as it is.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            if (c1 >= 0x80 && c1 <= 0x9F) {
                AppendCode(out, c1);
                i += 2;
                continue;
            }
        }
        if ((c == 0xD8 || c == 0xE2) && i + 1 < text.size()) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            unsigned code = 0;
            size_t length = 0;
            if (c == 0xD8 && c1 == 0x9C) {
                code = 0x061C;
                length = 2;
            } else if (c == 0xE2 && i + 2 < text.size() && (c1 & 0xC0) == 0x80) {
                const auto c2 = static_cast<unsigned char>(text[i + 2]);
                if ((c2 & 0xC0) == 0x80) {
                    code = ((c & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
                    length = 3;
                }
            }
            if (length > 0 && ChangesDirection(code)) {
                AppendCode(out, code);
                i += length;
                continue;
            }
        }
        out += static_cast<char>(c);
        ++i;
    }
    return out;
}

}  // namespace veldrin
