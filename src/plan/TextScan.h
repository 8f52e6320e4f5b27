#pragma once
// The small scanners the date and time readers share.
#include <string_view>

#include "plan/TextCase.h"

namespace veldrin {

// The small scanners the date and time readers share. Each moves pos past what it read
// and leaves it where it was when it reads nothing.

inline void SkipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

// Blanks, then one to four digits: enough for any field, and no overflow on a long run.
inline bool ScanNumber(std::string_view s, size_t& pos, int& value) {
    size_t at = pos;
    SkipBlanks(s, at);
    const size_t start = at;
    int v = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 4) {
        v = v * 10 + (s[at] - '0');
        ++at;
    }
    if (at == start) return false;
    pos = at;
    value = v;
    return true;
}

// Exactly this text (a separator); an empty one never matches.
inline bool ScanText(std::string_view s, size_t& pos, std::string_view what) {
    if (what.empty() || s.substr(pos, what.size()) != what) return false;
    pos += what.size();
    return true;
}

inline bool ScanWordNoCase(std::string_view s, size_t& pos, std::string_view word) {
    if (word.empty() || pos > s.size() || s.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (LowerAscii(s[pos + i]) != LowerAscii(word[i])) return false;
    pos += word.size();
    return true;
}

}  // namespace veldrin
