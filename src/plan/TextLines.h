#pragma once
// Reading and writing the shared files' lines: CR LF ends, the byte-order mark, one line per text.
#include <string>
#include <string_view>

namespace veldrin {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Where the first line of a file starts: after a UTF-8 byte-order mark that an editor put
// there. Kept, it would make the first value fail or shift every field after it.
inline size_t SkipByteOrderMark(std::string_view bytes) {
    return bytes.substr(0, 3) == kUtf8ByteOrderMark ? 3 : 0;
}

// Reads the lines of a text file held in memory, LF or CR LF alike. Reading past the
// end yields empty lines, which is what the positional file formats rely on: a file
// that ends early fails at its next number or date, a missing text reads as empty.
class LineReader {
public:
    explicit LineReader(std::string_view bytes) : bytes_(bytes), pos_(SkipByteOrderMark(bytes)) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    std::string_view Next() {
        if (pos_ >= bytes_.size()) return {};
        size_t end = bytes_.find('\n', pos_);
        size_t next = end == std::string_view::npos ? bytes_.size() : end + 1;
        if (end == std::string_view::npos) end = bytes_.size();
        size_t stop = (end > pos_ && bytes_[end - 1] == '\r') ? end - 1 : end;
        std::string_view line = bytes_.substr(pos_, stop - pos_);
        pos_ = next;
        return line;
    }
    void Skip(int n) {
        while (n-- > 0) Next();
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

// Every text of the line-based files is one line: a line break in it (a paste can bring
// one) would push every later value off its line. Each CR and LF inside it is written as a
// blank instead; this appends the text so, without its own line end.
inline void AppendAsOneLine(std::string& out, std::string_view text) {
    const size_t at = out.size();
    out += text;
    if (text.find_first_of("\r\n") == std::string_view::npos) return;
    for (size_t i = at; i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
}

}  // namespace veldrin
