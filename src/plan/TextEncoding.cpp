// Texts keep their bytes: UTF-8 or the single-byte Windows-1252 of older copies' files.
#include "plan/TextEncoding.h"

#include <cstdint>
#include <cstring>

namespace veldrin {
namespace {

// Judges by the lead byte alone: 0xC5 & 0xE0 is 0xC0, so two bytes. A stray continuation byte or
// 0xF8 and above gives 1, never 0, so SplitCharacters moves on whatever it meets.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Windows-1252 bytes 0x80 to 0x9F; the undefined ones stand for the C1 control of their value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes three bytes at most, so c must not pass 0xFFFF; the callers pass only kHigh entries and
// byte values. 0x20AC becomes E2 82 AC: the top four bits, then two groups of six.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of valid UTF-8 at i, moving i on; nullopt where the bytes are not.
std::optional<char32_t> NextCodePoint(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int more = 0;
    char32_t c = 0;
    // 0xC0 and 0xC1 could only begin overlong two-byte forms. Leaving them out here is why the
    // overlong check below needs no case for one continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // The last continuation byte sits at i + more, so a sequence cut off by the end of the text
    // fails here, before b reads past it.
    if (i + static_cast<size_t>(more) >= s.size()) return std::nullopt;
    for (int k = 1; k <= more; ++k) {
        const unsigned char cont = b(i + static_cast<size_t>(k));
        if ((cont & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // Only a whole, accepted sequence moves i by more than ASCII's one byte; after nullopt it
    // still points at the lead byte.
    i += static_cast<size_t>(more) + 1;
    return c;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        // Runs of ASCII, which is nearly all of a file, go by without decoding, eight
        // bytes at a time while no high bit is set.
        while (bytes.size() - i >= 8) {
            std::uint64_t word;
            // memcpy because the text need not be aligned for a 64-bit read. Byte order does not
            // matter, as the mask tests the same bit in each byte.
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        // The eight-byte steps can land exactly on the end, where bytes[i] below would read past
        // it.
        if (i == bytes.size()) break;
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!NextCodePoint(bytes, i)) return false;
    }
    return true;
}

TextEncoding EncodingOf(std::string_view fileBytes) {
    return IsValidUtf8(fileBytes) ? TextEncoding::Utf8 : TextEncoding::SingleByte;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // ASCII stays one byte, and from 0xA0 up the byte value is itself the code point: 0xE9
        // becomes C3 A9.
        if (b < 0x80) out += ch;
        else if (b < 0xA0) AppendUtf8(out, kHigh[b - 0x80]);
        else AppendUtf8(out, b);
    }
    return out;
}

// Broken UTF-8 gives nullopt too, not just a character without a byte.
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        std::optional<char32_t> c = NextCodePoint(utf8, i);
        if (!c) return std::nullopt;
        // U+0080 to U+009F must go through the table: U+0081 is found at index 1 and gives byte
        // 0x81, while U+0080 is not in it and is refused.
        if (*c < 0x80 || (*c >= 0xA0 && *c <= 0xFF)) {
            out += static_cast<char>(*c);
            continue;
        }
        bool found = false;
        for (int k = 0; k < 32 && !found; ++k) {
            if (kHigh[k] == *c) {
                out += static_cast<char>(0x80 + k);
                found = true;
            }
        }
        if (!found) return std::nullopt;
    }
    return out;
}

std::string ShownText(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

std::optional<std::string> StoredText(std::string_view shown, std::string_view original, TextEncoding encoding) {
    // Must come before the encoding is looked at. In a single-byte file an original of C3 A9 is
    // valid UTF-8 and shows as é; converted, the untouched text would be stored as E9.
    if (shown == ShownText(original)) return std::string(original);
    if (encoding == TextEncoding::Utf8) return std::string(shown);
    return Utf8ToWindows1252(shown);
}

std::string CannotStoreMessage(std::string_view shown, const std::string& fileName) {
    std::string bad;
    for (size_t i = 0; i < shown.size();) {
        const size_t start = i;
        std::optional<char32_t> c = NextCodePoint(shown, i);
        if (!c) break;
        // NextCodePoint has moved i past the character, so start to i is exactly its bytes;
        // converting it alone finds the first one that Windows-1252 lacks.
        std::string one(shown.substr(start, i - start));
        if (!Utf8ToWindows1252(one)) {
            bad = one;
            break;
        }
    }
    return "'" + std::string(shown) + "' cannot be stored: " + fileName +
           " holds single-byte (Windows-1252) text, which has no '" + bad +
           "'. Older copies of the program share this file. Use other characters; nothing was changed.";
}

std::vector<std::string> SplitCharacters(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
        if (i + n > text.size()) n = 1;
        // Setting n to 1 also ends this loop. The bytes after the lead are then looked at afresh,
        // so no byte is lost and the pieces joined give the text back.
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 1;
        out.emplace_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace veldrin
