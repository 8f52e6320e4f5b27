/*
 * Brings text of either of two encodings to UTF-8. AsUtf8 asks IsValidUtf8 first and returns valid
 * text as it is; otherwise it translates byte by byte through AppendCodePoint. The decision covers
 * the whole text, so one invalid byte makes its valid multi-byte sequences be read as single
 * characters too. Nothing is kept between calls.
 */
#include "reports/TextEncoding.h"

#include <array>
#include <cstdint>

namespace veldrin {
namespace {

// 0x80 to 0x9F of Windows-1252; the five holes come out as the replacement character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Writes one to three bytes: 0xE9 becomes C3 A9, 0x20AC becomes E2 82 AC. There is no four-byte
// form, so cp must stay below 0x10000, as the table and single bytes do.
void AppendCodePoint(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow;
        std::uint32_t cp;
        // C0 and C1 could only begin overlong forms, so two-byte sequences need no check further
        // down.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            // A sequence cut off by the end of the text is invalid.
            if (i + static_cast<size_t>(k) >= text.size()) return false;
            const auto f = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((f & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC gives 0x2, 0x82, 0x20AC.
            cp = cp << 6 | (f & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((follow == 2 && cp < 0x800) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(follow) + 1;
    }
    return true;
}

std::string AsUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Outside this range a Windows-1252 byte equals its code point.
        if (c >= 0x80 && c <= 0x9F)
            AppendCodePoint(out, kHighControls[c - 0x80]);
        else
            AppendCodePoint(out, c);
    }
    return out;
}

}  // namespace veldrin
