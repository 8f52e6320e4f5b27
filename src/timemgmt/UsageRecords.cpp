// A time usage record and its line in TimeUse.txt.
#include "timemgmt/UsageRecords.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plan/TextLines.h"

namespace veldrin {
namespace {

// The scanner looks for the two border bytes on every byte of a long file; a table keeps
// that to one load per byte.
struct BorderTable {
    bool Is[256] = {};
    constexpr BorderTable() {
        Is[static_cast<unsigned char>(';')] = true;
        Is[static_cast<unsigned char>('"')] = true;
    }
};
constexpr BorderTable kBorders;

// The first border at or after pos, or n. A long file is mostly field text, so sixteen
// bytes are looked at a time where that many can be read from the buffer (avail counts
// the bytes from line on, past the line's end too); the answer is still cut at n.
size_t FindBorder(const char* line, size_t n, size_t avail, size_t pos) {
#if defined(__SSE2__)
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i quote = _mm_set1_epi8('"');
    while (pos < n && pos + 16 <= avail) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + pos));
        int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, semicolon), _mm_cmpeq_epi8(block, quote)));
        if (mask != 0) {
            size_t at = pos + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            return at < n ? at : n;
        }
        pos += 16;
    }
#else
    (void)avail;
#endif
    while (pos < n && !kBorders.Is[static_cast<unsigned char>(line[pos])]) ++pos;
    return pos < n ? pos : n;
}

// A text's first sixteen bytes and its length: most texts of a column are shorter, so
// two of them are compared as numbers, not by their bytes far off in the file.
struct TextKey {
    std::uint64_t A = 0, B = 0;
    size_t Size = 0;
    bool operator==(const TextKey&) const = default;
};

std::uint64_t LoadUpTo8(const char* p, size_t n, bool wide) {
    std::uint64_t word = 0;
    if (n >= 8) {
        std::memcpy(&word, p, 8);
    } else if (wide) {
        std::memcpy(&word, p, 8);  // the bytes past n are in the buffer, and masked off
        word &= (std::uint64_t{1} << (8 * n)) - 1;
    } else {
        std::memcpy(&word, p, n);
    }
    return word;
}

// avail counts the bytes that may be read from text on, past its end too.
TextKey KeyOf(std::string_view text, size_t avail) {
    TextKey key;
    key.Size = text.size();
    const size_t n = text.size();
    key.A = LoadUpTo8(text.data(), n < 8 ? n : 8, avail >= 8);
    if (n > 8) key.B = LoadUpTo8(text.data() + 8, n - 8 < 8 ? n - 8 : 8, avail >= 16);
    return key;
}

std::uint64_t HashOf(const TextKey& key, std::string_view text) {
    std::uint64_t h = (key.A ^ (key.B * 0x9E3779B97F4A7C15ull) ^ key.Size) * 0xFF51AFD7ED558CCDull;
    for (size_t i = 16; i < text.size(); ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

// Numbers the distinct texts of one field as rows come, in an open table that stays small
// (a column holds a few hundred texts); gives up past what 16 bits can number. Rows come
// mostly in the order written, so the text of the row before is tried first. Each slot
// holds its text's key beside its number, so a look-up is decided in the slot itself
// rather than through the lists of the texts.
class TextGroups {
public:
    TextGroups(std::vector<std::uint16_t>& groups, std::vector<std::string_view>& texts)
        : groups_(groups), texts_(texts), slots_(1024) {}
    void Add(std::string_view text, size_t avail) {
        if (!live_) return;
        if (Number(text, avail)) groups_.push_back(static_cast<std::uint16_t>(last_));
    }
    bool Live() const { return live_; }
    // Takes the numbers another table gave the rows of a later part of the same file: its
    // texts are numbered here as if these rows had come after this table's own.
    void Append(const TextGroups& later, const char* data, size_t size) {
        if (!live_) return;
        if (!later.live_) return GiveUp();
        std::vector<std::uint16_t> renumber(later.texts_.size());
        for (size_t g = 0; g < later.texts_.size(); ++g) {
            const std::string_view text = later.texts_[g];
            if (!Number(text, size - static_cast<size_t>(text.data() - data))) return;
            renumber[g] = static_cast<std::uint16_t>(last_);
        }
        for (std::uint16_t g : later.groups_) groups_.push_back(renumber[g]);
    }

private:
    // The number of text in last_; false when the table gave up.
    bool Number(std::string_view text, size_t avail) {
        const TextKey key = KeyOf(text, avail);
        if (!texts_.empty() && key == keys_[last_] && Same(last_, text)) return true;
        const std::uint64_t h = HashOf(key, text);
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.Group == 0) {
                if (texts_.size() > 0xFFFF) {
                    GiveUp();
                    return false;
                }
                last_ = texts_.size();
                slots_[i] = {key.A, key.B, key.Size, static_cast<std::uint32_t>(last_) + 1};
                hashes_.push_back(h);
                keys_.push_back(key);
                texts_.push_back(text);
                if (texts_.size() * 2 > slots_.size()) Grow();
                return true;
            }
            if (slot.A == key.A && slot.B == key.B && slot.Size == key.Size) {
                const size_t g = slot.Group - 1;
                if (Same(g, text)) {
                    last_ = g;
                    return true;
                }
            }
        }
    }
    void GiveUp() {
        live_ = false;
        std::vector<std::uint16_t>().swap(groups_);
        std::vector<std::string_view>().swap(texts_);
    }

    struct Slot {
        std::uint64_t A = 0, B = 0;
        size_t Size = 0;
        std::uint32_t Group = 0;  // the text's number + 1; 0 for an empty slot
    };
    // Past the sixteen bytes of the keys, which are equal already.
    bool Same(size_t g, std::string_view text) const {
        return text.size() <= 16 || std::memcmp(texts_[g].data() + 16, text.data() + 16, text.size() - 16) == 0;
    }
    void Grow() {
        std::vector<Slot> bigger(slots_.size() * 2);
        const size_t mask = bigger.size() - 1;
        for (size_t g = 0; g < texts_.size(); ++g) {
            size_t i = hashes_[g] & mask;
            while (bigger[i].Group != 0) i = (i + 1) & mask;
            bigger[i] = {keys_[g].A, keys_[g].B, keys_[g].Size, static_cast<std::uint32_t>(g) + 1};
        }
        slots_ = std::move(bigger);
    }
    std::vector<std::uint16_t>& groups_;
    std::vector<std::string_view>& texts_;
    std::vector<Slot> slots_;
    std::vector<std::uint64_t> hashes_;
    std::vector<TextKey> keys_;
    size_t last_ = 0;
    bool live_ = true;
};

// A record is one line of the file: a line break in a value (a paste can bring one)
// would cut the record in two and move the number of every line after it.
void AppendValue(std::string& out, std::string_view value) { AppendAsOneLine(out, value); }

void AppendQuoted(std::string& out, std::string_view value) {
    out += '"';
    AppendValue(out, value);
    out += '"';
}

}  // namespace

void AppendUsageLine(std::string& out, const UsageRecord& r) {
    AppendQuoted(out, r[kUsageClient]);
    out += ';';
    AppendQuoted(out, r[kUsageProject]);
    out += ';';
    AppendValue(out, r[kUsageProjectId]);
    out += ';';
    AppendValue(out, r[kUsageDate]);
    out += ';';
    for (UsageField f : {kUsageUser, kUsageTimeCategory, kUsageTimeSpent, kUsageChargeable}) {
        AppendQuoted(out, r[f]);
        out += ';';
    }
    AppendQuoted(out, r[kUsageComment]);
}

std::string FormatUsageLine(const UsageRecord& record) {
    std::string out;
    AppendUsageLine(out, record);
    return out;
}

std::string_view NextUsageField(std::string_view line, size_t& pos) {
    const size_t n = line.size();
    if (pos < n && line[pos] == '"') ++pos;
    const size_t start = pos;
    while (pos < n && !kBorders.Is[static_cast<unsigned char>(line[pos])]) ++pos;
    std::string_view field = line.substr(start < n ? start : n, pos - start);
    if (pos < n && line[pos] == '"') ++pos;
    if (pos < n && line[pos] == ';') ++pos;
    return field;
}

UsageRecord SplitUsageLine(std::string_view line) {
    UsageRecord record;
    size_t pos = 0;
    for (auto& field : record.Fields) field = NextUsageField(line, pos);
    return record;
}

bool BreaksUsageField(std::string_view value) {
    return value.find_first_of(";\"") != std::string_view::npos;
}

std::string_view UsageRows::Field(size_t row, int field) const {
    const std::string_view line = Line(row);
    const char* text = line.data();
    const size_t n = line.size();
    const size_t avail = size_ - static_cast<size_t>(text - data_.get());
    // The steps of NextUsageField, with the border search done in blocks.
    size_t at = 0;
    for (int f = 0;; ++f) {
        if (at < n && text[at] == '"') ++at;
        const size_t begin = at < n ? at : n;
        at = FindBorder(text, n, avail, begin);
        if (f == field) return line.substr(begin, at - begin);
        if (at < n && text[at] == '"') ++at;
        if (at < n && text[at] == ';') ++at;
    }
}

const std::vector<std::uint16_t>& UsageRows::Groups(UsageField field) const { return groups_[field]; }

const std::vector<std::string_view>& UsageRows::GroupTexts(UsageField field) const { return texts_[field]; }

bool UsageRows::NumberTexts(UsageField field) const {
    std::vector<std::uint16_t>& groups = groups_[field];
    std::vector<std::string_view>& texts = texts_[field];
    if (numbered_[field]) return groups.size() == Size();
    numbered_[field] = true;
    groups.clear();
    texts.clear();
    const size_t n = Size();
    const char* data = data_.get();
    auto run = [this, field, data](TextGroups& table, size_t from, size_t to) {
        for (size_t row = from; row < to; ++row) {
            if (!table.Live()) return;
            const std::string_view text = Field(row, field);
            table.Add(text, size_ - static_cast<size_t>(text.data() - data));
        }
    };
    // A long list is numbered in parts side by side, one thread each, every later part's
    // texts then numbered anew as if met in order: the same numbers one pass gives. The
    // user waits on a sort, so it may take the machine's cores.
    constexpr size_t kRowsPerPart = 1 << 17;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::clamp<size_t>(n / kRowsPerPart, 1, std::min<size_t>(cores, 8));
    struct Part {
        std::vector<std::uint16_t> Groups;
        std::vector<std::string_view> Texts;
        std::unique_ptr<TextGroups> Table;
        std::future<void> Done;
    };
    std::vector<Part> later(parts - 1);
    auto bound = [n, parts](size_t k) { return n / parts * k; };
    for (size_t k = 1; k < parts; ++k) {
        Part& part = later[k - 1];
        const size_t from = bound(k), to = k + 1 == parts ? n : bound(k + 1);
        part.Groups.reserve(to - from);
        part.Table = std::make_unique<TextGroups>(part.Groups, part.Texts);
        try {
            part.Done = std::async(std::launch::async, [&run, &part, from, to] { run(*part.Table, from, to); });
        } catch (const std::system_error&) {
            run(*part.Table, from, to);  // no thread to be had: in turn
        }
    }
    groups.reserve(n);
    TextGroups table(groups, texts);
    run(table, 0, parts > 1 ? bound(1) : n);
    for (Part& part : later) {
        if (part.Done.valid()) part.Done.get();
        table.Append(*part.Table, data, size_);
    }
    return table.Live();
}

UsageRecord UsageRows::Record(size_t row) const {
    UsageRecord record;
    size_t pos = 0;
    const std::string_view line = Line(row);
    for (auto& field : record.Fields) field = NextUsageField(line, pos);
    return record;
}

void UsageRows::Clear() {
    data_.reset();
    size_ = 0;
    lastEnd_ = 0;
    std::vector<std::uint32_t>().swap(starts_);
    std::vector<size_t>().swap(highRows_);
    for (auto& groups : groups_) std::vector<std::uint16_t>().swap(groups);
    for (auto& texts : texts_) std::vector<std::string_view>().swap(texts);
    numbered_.fill(false);
}

namespace {

// How many lines a file of this size holds, judged by its first 64 KiB, a little over so
// that the guess is rarely short; 0 for a file too small to matter.
size_t ExpectedRows(const char* data, size_t size, size_t from) {
    constexpr size_t kSample = 64 * 1024;
    if (size - from < 4 * kSample) return 0;
    size_t lines = 0;
    for (const char* p = data + from; (p = static_cast<const char*>(std::memchr(p, '\n', data + from + kSample - p)));
         ++p)
        ++lines;
    if (lines == 0) return 0;
    const double perByte = static_cast<double>(lines) / kSample;
    return static_cast<size_t>(perByte * static_cast<double>(size - from) * 1.02) + 64;
}

}  // namespace

void UsageRows::Assign(std::string_view bytes, const std::function<void(double)>& progress) {
    FileBytes copy;
    copy.Data.reset(new char[bytes.size() + 1]);
    if (!bytes.empty()) std::memcpy(copy.Data.get(), bytes.data(), bytes.size());
    copy.Size = bytes.size();
    Assign(std::move(copy), progress);
}

namespace {

// The rows of the lines that start in [pos, stop) of the file: their starts (low 32 bits;
// the first row past each further 4 GiB noted in highRows, counted from rowBase).
struct LineScan {
    std::vector<std::uint32_t>& Starts;
    std::vector<size_t>& HighRows;
    size_t LastEnd = 0;

    void Run(const char* data, size_t size, size_t pos, size_t stop, size_t rowBase, std::uint64_t nextHigh,
             const std::function<void(double)>& progress) {
        constexpr size_t kProgressEvery = 1 << 16;
        while (pos < stop) {
            if (pos >= nextHigh) {
                HighRows.push_back(rowBase + Starts.size());
                nextHigh += std::uint64_t{1} << 32;
            }
            Starts.push_back(static_cast<std::uint32_t>(pos));
            const void* nl = std::memchr(data + pos, '\n', size - pos);
            LastEnd = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
            if (!nl) break;
            pos = LastEnd + 1;
            if (progress && Starts.size() % kProgressEvery == 0) progress(static_cast<double>(pos) / stop);
        }
    }
};

// Where the second of two halves read side by side begins: just after the line end
// nearest the middle; 0 where the file is too small to be worth a second thread or has
// no line end there.
size_t SecondHalf(const char* data, size_t size, size_t first) {
    constexpr size_t kWorthIt = 16 << 20;
    if (size - first < kWorthIt) return 0;
    const size_t middle = first + (size - first) / 2;
    const void* nl = std::memchr(data + middle, '\n', size - middle);
    if (!nl) return 0;
    const size_t at = static_cast<size_t>(static_cast<const char*>(nl) - data) + 1;
    return at < size ? at : 0;
}

}  // namespace

void UsageRows::Assign(FileBytes bytes, const std::function<void(double)>& progress) {
    Clear();
    data_ = std::move(bytes.Data);
    size_ = bytes.Size;
    const char* data = data_.get();
    const size_t size = size_;
    // A byte-order mark would shift every field of the first record.
    const size_t first = SkipByteOrderMark(std::string_view(data, size));
    // Room for the rows as the first lines' length foretells, so the lists are neither
    // grown by doubling (each time a copy) nor cut down to size afterwards (one more).
    const size_t rowsExpected = ExpectedRows(data, size, first);
    starts_.reserve(rowsExpected);
    LineScan scan{starts_, highRows_};
    const std::uint64_t firstHigh = std::uint64_t{1} << 32;

    // A long file is read in two halves side by side: the second half's rows are kept
    // apart, then put after the first's, so the result is the one a single pass gives.
    const size_t middle = SecondHalf(data, size, first);
    // On its own cache lines: the two threads write their lists' ends on every row, and
    // sharing a line would make each wait for the other.
    struct alignas(64) Half {
        std::vector<std::uint32_t> Starts;
        std::vector<size_t> High;
        LineScan Scan{Starts, High};
    };
    auto half = std::make_unique<Half>();
    std::vector<std::uint32_t>& laterStarts = half->Starts;
    LineScan& later = half->Scan;
    std::future<void> second;
    if (middle != 0) {
        // The first half's last row starts after the line end before it; past which
        // 4 GiB marks the second half's rows are counted from.
        size_t lastFirst = first;
        for (size_t i = middle - 1; i > first; --i)
            if (data[i - 1] == '\n') {
                lastFirst = i;
                break;
            }
        const std::uint64_t laterHighStart = ((static_cast<std::uint64_t>(lastFirst) >> 32) + 1) << 32;
        laterStarts.reserve(rowsExpected / 2 + 64);
        try {
            second = std::async(std::launch::async, [&later, data, size, middle, laterHighStart] {
                later.Run(data, size, middle, size, 0, laterHighStart, {});
            });
        } catch (const std::system_error&) {
            second = {};  // no thread to be had: one pass
        }
    }
    if (second.valid()) {
        scan.Run(data, size, first, middle, 0, firstHigh, progress);
        second.get();
        const size_t base = starts_.size();
        starts_.insert(starts_.end(), laterStarts.begin(), laterStarts.end());
        for (size_t row : half->High) highRows_.push_back(base + row);
        lastEnd_ = laterStarts.empty() ? scan.LastEnd : later.LastEnd;
    } else {
        scan.Run(data, size, first, size, 0, firstHigh, progress);
        lastEnd_ = scan.LastEnd;
    }
    // Where the guess was far off (or the lists grew by doubling past it), the spare room
    // would be a tenth of a long list's memory; a few hundredths are left as they are.
    auto fit = [](auto& list) {
        if (list.capacity() - list.size() > list.size() / 32 + 1024) list.shrink_to_fit();
    };
    fit(starts_);
}

}  // namespace veldrin
