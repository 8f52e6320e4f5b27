#pragma once
// ASCII case folding for the program's own keywords and file headers; bytes above 0x7F
// (a single-byte or UTF-8 letter) are never touched, whatever the locale.
#include <string>

namespace veldrin {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string UpperAscii(std::string s) {
    for (char& c : s) c = UpperAscii(c);
    return s;
}

// Some languages write their day and month names in lower case; a date that opens a line
// starts with a capital.
inline std::string CapitalizeFirst(std::string text) {
    if (!text.empty()) text[0] = UpperAscii(text[0]);
    return text;
}

}  // namespace veldrin
