#pragma once
#include <string>
#include <vector>

namespace veldrin::fuzz {

// What a text becomes in a one-line file: every CR and LF inside it is written as a blank,
// so that it cannot shift the lines after it. A round trip is exact up to that.
inline std::string AsWritten(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// Any container of texts: a list, or the fields of a record.
template <typename Texts>
Texts AsWritten(Texts texts) {
    for (std::string& t : texts) t = AsWritten(std::move(t));
    return texts;
}

}  // namespace veldrin::fuzz
