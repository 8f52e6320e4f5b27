// Dates and times as text: the program's patterns, formatting, parsing, and the integer reader.
#include "plan/DateText.h"

#include <cmath>
#include <limits>

#include "plan/DayNumber.h"
#include "plan/TextScan.h"

namespace veldrin {

namespace {

// Compares ASCII letters without regard to case. A text shorter than the prefix is refused first,
// so the loop can index both views freely; an empty prefix matches everything.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(s[i]) != LowerAscii(prefix[i])) return false;
    return true;
}

// Collects a short text on the stack and hands it to the string in one append: dates are
// written by the hundred thousand, and many tiny appends cost more than the digits.
class Sink {
public:
    explicit Sink(std::string& out) : out_(out) {}
    // What is still in the buffer reaches the string here, so the target is complete once the sink
    // has gone out of scope or Flush has been called. The string must outlive the sink.
    ~Sink() { Flush(); }
    void Put(char c) {
        if (n_ == sizeof buf_) Flush();
        buf_[n_++] = c;
    }
    void Put(const std::string& s) {
        // A text that does not fit in the space left goes straight to the string. The buffer is
        // flushed before it, or the earlier characters would land after the text.
        if (s.size() > sizeof buf_ - n_) {
            Flush();
            out_ += s;
            return;
        }
        for (char c : s) buf_[n_++] = c;
    }
    void Number(long long value, int minDigits) {
        // WriteDecimal checks no bounds. Its digit buffer holds 24 characters and a long long
        // needs at most 20 with its sign, so 24 free bytes are enough for the small digit counts
        // used here.
        if (sizeof buf_ - n_ < 24) Flush();
        n_ = static_cast<size_t>(WriteDecimal(buf_ + n_, value, minDigits) - buf_);
    }
    void Flush() {
        out_.append(buf_, n_);
        n_ = 0;
    }

private:
    std::string& out_;
    char buf_[64];
    size_t n_ = 0;
};

void AppendNumber(std::string& out, long long value, int minDigits) {
    Sink sink(out);
    sink.Number(value, minDigits);
}

// Compile tests this between pattern parts, so it is a soft limit: the levels of a nested pattern
// that are still open may each add one more token after it is reached.
constexpr size_t kMostTokens = 256;

enum class FieldOrder { MDY, DMY, YMD };

// The first d, y or m decides the whole order: "dd.mm.yyyy" gives DMY, "yyyy-mm-dd" gives YMD. A
// pattern without any of these letters counts as MDY.
FieldOrder OrderOf(std::string_view pattern) {
    for (char c : pattern) {
        switch (LowerAscii(c)) {
            case 'd': return FieldOrder::DMY;
            case 'y': return FieldOrder::YMD;
            case 'm': return FieldOrder::MDY;
            default: break;
        }
    }
    return FieldOrder::MDY;
}

// Reads two or three numbers with the separator between them and hands year, month and day to
// EncodeDate. A missing second number or anything left over at the end gives nullopt.
std::optional<double> ParseDateIn(std::string_view s, std::string_view separator, FieldOrder order,
                                  int currentYear) {
    size_t pos = 0;
    int n1 = 0, n2 = 0, n3 = 0;
    if (!ScanNumber(s, pos, n1) || !ScanText(s, pos, separator) || !ScanNumber(s, pos, n2))
        return std::nullopt;
    int y = 0, m = 0, d = 0;
    // The attempt at a third number may use up a separator before it fails. Going back to this
    // position lets "12/31/" be read as two numbers, with the last separator taken by the optional
    // ScanText further down.
    size_t afterTwo = pos;
    if (ScanText(s, pos, separator) && ScanNumber(s, pos, n3)) {
        switch (order) {
            case FieldOrder::MDY: m = n1; d = n2; y = n3; break;
            case FieldOrder::DMY: d = n1; m = n2; y = n3; break;
            case FieldOrder::YMD: y = n1; m = n2; d = n3; break;
        }
        // The integer division keeps the century: with current year 2025, 2025 / 100 * 100 is
        // 2000, so 24 becomes 2024. Years from 100 up are taken as written.
        if (y < 100) y += currentYear / 100 * 100;
    } else {
        pos = afterTwo;
        y = currentYear;
        // With no year in the text, YMD and MDY both leave the month before the day, so DMY is the
        // one order that needs its own case.
        if (order == FieldOrder::DMY) { d = n1; m = n2; }
        else { m = n1; d = n2; }
    }
    ScanText(s, pos, separator);
    SkipBlanks(s, pos);
    if (pos != s.size()) return std::nullopt;
    return EncodeDate(y, m, d);
}

}  // namespace

// Builds the digits backwards from the end of a local buffer, then copies them after the sign. The
// minus is not counted in minDigits, so -5 with two digits gives "-05". No terminating zero is
// written; the caller goes on from the returned end.
char* WriteDecimal(char* dst, long long value, int minDigits) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    bool negative = value < 0;
    // Negating as unsigned is defined for every value. The smallest long long has no positive
    // counterpart, and -value would overflow on it.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value)
                                    : static_cast<unsigned long long>(value);
    // The test stands at the end so that zero still yields one digit.
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (end - p < minDigits && p > digits) *--p = '0';
    if (negative) *dst++ = '-';
    while (p < end) *dst++ = *p++;
    return dst;
}

void AppendDecimal(std::string& out, long long value) { AppendNumber(out, value, 1); }

std::string AdjustDatePattern(const std::string& pattern) {
    std::string lowered;
    for (char c : pattern) lowered.push_back(LowerAscii(c));
    // The lowered copy serves the comparison alone; other patterns are returned with their case
    // intact. The capital YY makes no difference to DateTimeFormat, which reads letters in either
    // case.
    return lowered == "m/d/yy" ? std::string("mm/dd/YY") : pattern;
}

// Keeps a pointer to the settings, which must outlive this object. Separators are copied into the
// tokens here, while day and month names and the local AM/PM texts are looked up at each
// formatting.
DateTimeFormat::DateTimeFormat(std::string_view pattern, const RegionalSettings& regional)
    : regional_(&regional) {
    Compile(pattern, 0);
}

void DateTimeFormat::Push(Kind kind, std::string text) {
    // Any token that shows a time of day sets needsTime_, which AppendTo uses to skip decoding the
    // time. A new time kind must be added to this list, or it would be written from an all-zero
    // time.
    switch (kind) {
        case Kind::Hour: case Kind::Hour2: case Kind::Minute: case Kind::Minute2:
        case Kind::Second: case Kind::Second2: case Kind::Milli: case Kind::Milli3:
        case Kind::AmPm: case Kind::AP: case Kind::AmPmLocal: case Kind::TimeIfNotMidnight:
            needsTime_ = true;
            break;
        default: break;
    }
    // Neighbouring literals are joined into one token, so plain text copied letter by letter does
    // not use up the token limit.
    if (kind == Kind::Literal && !tokens_.empty() && tokens_.back().kind == Kind::Literal) {
        tokens_.back().text += text;
        return;
    }
    tokens_.push_back({kind, std::move(text)});
}

// Turns the pattern into tokens. Forms that stand for a whole other pattern (ddddd, dddddd, t, tt,
// c) are compiled in place one level deeper, and their tokens go into the same list. Levels 0 to 2
// are read; anything nested deeper adds nothing.
void DateTimeFormat::Compile(std::string_view p, int depth) {
    // Patterns that name each other (a short date format made of "c") must not recurse forever.
    if (depth > 2) return;
    const RegionalSettings& r = *regional_;
    // Tells minutes from months. In "hh:mm" the hour sets it, the colon leaves it alone, and mm
    // becomes minutes; that m then clears it, so a later mm is a month again. Literals, separators
    // and am/pm markers do not change it.
    bool lastWasHour = false;
    size_t i = 0;
    auto runOf = [&](char lower) {
        size_t n = 0;
        while (i + n < p.size() && LowerAscii(p[i + n]) == lower) ++n;
        return n;
    };
    while (i < p.size()) {
        // Patterns made of many "c" (each one the whole short date again) grow by a power
        // with every level; no real form comes near this many parts.
        if (tokens_.size() >= kMostTokens) return;
        char c = p[i];
        char l = LowerAscii(c);
        bool hourToken = false;
        if (c == '\'' || c == '"') {
            size_t end = p.find(c, i + 1);
            // A quote without its partner takes the rest of the pattern as literal text.
            if (end == std::string_view::npos) end = p.size();
            Push(Kind::Literal, std::string(p.substr(i + 1, end - i - 1)));
            i = end < p.size() ? end + 1 : end;
            continue;
        }
        switch (l) {
            case 'd': {
                size_t n = runOf('d');
                i += n;
                if (n == 1) Push(Kind::Day);
                else if (n == 2) Push(Kind::Day2);
                else if (n == 3) Push(Kind::DayShortName);
                else if (n == 4) Push(Kind::DayLongName);
                else if (n == 5) Compile(r.ShortDateFormat, depth + 1);
                else Compile(r.LongDateFormat, depth + 1);
                break;
            }
            case 'm': {
                size_t n = runOf('m');
                i += n;
                // Three or more m are a month name even right after an hour.
                if (lastWasHour && n <= 2) Push(n == 1 ? Kind::Minute : Kind::Minute2);
                else if (n == 1) Push(Kind::Month);
                else if (n == 2) Push(Kind::Month2);
                else if (n == 3) Push(Kind::MonthShortName);
                else Push(Kind::MonthLongName);
                break;
            }
            case 'y': {
                size_t n = runOf('y');
                i += n;
                Push(n <= 2 ? Kind::Year2 : Kind::Year4);
                break;
            }
            case 'h': {
                size_t n = runOf('h');
                i += n;
                Push(n == 1 ? Kind::Hour : Kind::Hour2);
                hourToken = true;
                break;
            }
            case 'n': {
                size_t n = runOf('n');
                i += n;
                Push(n == 1 ? Kind::Minute : Kind::Minute2);
                break;
            }
            case 's': {
                size_t n = runOf('s');
                i += n;
                Push(n == 1 ? Kind::Second : Kind::Second2);
                break;
            }
            case 'z': {
                size_t n = runOf('z');
                i += n;
                Push(n >= 3 ? Kind::Milli3 : Kind::Milli);
                break;
            }
            case 't': {
                size_t n = runOf('t');
                i += n;
                Compile(n == 1 ? r.ShortTimeFormat : r.LongTimeFormat, depth + 1);
                break;
            }
            case 'c': {
                ++i;
                Compile(r.ShortDateFormat, depth + 1);
                // The time and the blank before it appear only when there is a time of day.
                Push(Kind::TimeIfNotMidnight);
                break;
            }
            case 'a': {
                std::string_view rest = p.substr(i);
                if (StartsWithNoCase(rest, "am/pm")) {
                    // The two halves are cut from the pattern itself, so their case is kept:
                    // "AM/PM" is stored as "AM|PM", "am/pm" as "am|pm". AppendTo splits them at
                    // the bar.
                    Push(Kind::AmPm, std::string(rest.substr(0, 2)) + "|" + std::string(rest.substr(3, 2)));
                    i += 5;
                    twelveHour_ = true;
                } else if (StartsWithNoCase(rest, "a/p")) {
                    Push(Kind::AP, std::string(rest.substr(0, 1)) + "|" + std::string(rest.substr(2, 1)));
                    i += 3;
                    twelveHour_ = true;
                } else if (StartsWithNoCase(rest, "ampm")) {
                    Push(Kind::AmPmLocal);
                    i += 4;
                    twelveHour_ = true;
                } else {
                    // An "a" that starts no marker is copied alone, and the letters after it are
                    // still read as pattern letters.
                    Push(Kind::Literal, std::string(1, c));
                    ++i;
                }
                break;
            }
            case '/':
                Push(Kind::Literal, r.DateSeparator);
                ++i;
                break;
            case ':':
                Push(Kind::Literal, r.TimeSeparator);
                ++i;
                break;
            default:
                Push(Kind::Literal, std::string(1, c));
                ++i;
                break;
        }
        // Nested patterns track their own hour, so after t or c the outer flag is cleared whatever
        // the inner pattern ended with.
        if (hourToken) lastWasHour = true;
        else if (l == 'd' || l == 'm' || l == 'y' || l == 'n' || l == 's' || l == 'z' || l == 't' ||
                 l == 'c')
            lastWasHour = false;
    }
}

void DateTimeFormat::AppendTo(std::string& out, double value) const {
    const RegionalSettings& r = *regional_;
    CivilDate date = DecodeDate(value);
    // Plan dates have no time of day; decoding one costs more than the date itself.
    TimeOfDay time = needsTime_ ? DecodeTime(value) : TimeOfDay{};
    int hour = time.Hour;
    // The flag belongs to the whole pattern, so an am/pm marker also changes hours written before
    // it. Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
    if (twelveHour_) {
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    // Taken from the undivided hour, since the 12-hour value no longer tells noon from midnight.
    bool pm = time.Hour >= 12;
    Sink sink(out);
    for (const Token& t : tokens_) {
        switch (t.kind) {
            case Kind::Literal: sink.Put(t.text); break;
            case Kind::Day: sink.Number(date.Day, 1); break;
            case Kind::Day2: sink.Number(date.Day, 2); break;
            // DayOfWeek counts from 1, as does the month, while the name arrays start at 0.
            case Kind::DayShortName: sink.Put(r.ShortDayNames[DayOfWeek(value) - 1]); break;
            case Kind::DayLongName: sink.Put(r.LongDayNames[DayOfWeek(value) - 1]); break;
            case Kind::Month: sink.Number(date.Month, 1); break;
            case Kind::Month2: sink.Number(date.Month, 2); break;
            case Kind::MonthShortName: sink.Put(r.ShortMonthNames[date.Month - 1]); break;
            case Kind::MonthLongName: sink.Put(r.LongMonthNames[date.Month - 1]); break;
            case Kind::Year2: sink.Number(date.Year % 100, 2); break;
            case Kind::Year4: sink.Number(date.Year, 4); break;
            case Kind::Hour: sink.Number(hour, 1); break;
            case Kind::Hour2: sink.Number(hour, 2); break;
            case Kind::Minute: sink.Number(time.Minute, 1); break;
            case Kind::Minute2: sink.Number(time.Minute, 2); break;
            case Kind::Second: sink.Number(time.Second, 1); break;
            case Kind::Second2: sink.Number(time.Second, 2); break;
            case Kind::Milli: sink.Number(time.Millisecond, 1); break;
            case Kind::Milli3: sink.Number(time.Millisecond, 3); break;
            case Kind::AmPm:
            case Kind::AP: {
                size_t bar = t.text.find('|');
                sink.Put(pm ? t.text.substr(bar + 1) : t.text.substr(0, bar));
                break;
            }
            case Kind::AmPmLocal: sink.Put(pm ? r.TimePMString : r.TimeAMString); break;
            case Kind::TimeIfNotMidnight:
                if (time.Hour != 0 || time.Minute != 0 || time.Second != 0 || time.Millisecond != 0) {
                    sink.Put(' ');
                    // The nested format below appends directly to out, so everything collected so
                    // far must be there first.
                    sink.Flush();
                    // The long time form comes from the locale and may name "c" itself; the
                    // time inside that is not written again, or the nesting would not end.
                    static thread_local int nesting = 0;
                    if (nesting < 1) {
                        // The destructor lowers the count even if the formatting throws; a count
                        // left raised would suppress this time part for the rest of the thread's
                        // life.
                        struct Nest {
                            Nest() { ++nesting; }
                            ~Nest() { --nesting; }
                        } nest;
                        DateTimeFormat(r.LongTimeFormat, r).AppendTo(out, value);
                    }
                }
                break;
        }
    }
}

std::string DateTimeFormat::Format(double value) const {
    std::string out;
    AppendTo(out, value);
    return out;
}

// Compiles the pattern on every call; for many values with one pattern, keep a DateTimeFormat
// instead.
std::string FormatDateTime(std::string_view pattern, double value, const RegionalSettings& regional) {
    return DateTimeFormat(pattern, regional).Format(value);
}

std::optional<double> ParseDate(std::string_view text, const RegionalSettings& regional,
                                int currentYear) {
    return ParseDateIn(text, regional.DateSeparator, OrderOf(regional.ShortDateFormat), currentYear);
}

// Skips leading blanks and takes one sign, then accepts digits up to the end. Empty text, a sign
// alone, a trailing blank or a value out of range gives nullopt.
std::optional<long long> ParseInteger(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) negative = s[pos++] == '-';
    if (pos == s.size()) return std::nullopt;
    long long v = 0;
    for (; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c < '0' || c > '9') return std::nullopt;
        // Tests before multiplying, because signed overflow is undefined. With v at
        // 922337203685477580 a further 7 passes and gives the largest long long, while an 8 is
        // refused. The sign is applied afterwards, so negative values reach down to
        // -9223372036854775807.
        if (v > (std::numeric_limits<long long>::max() - (c - '0')) / 10) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

// The short date pattern is compiled once here, while Parse reads the settings at each call. The
// settings must therefore outlive this object and stay unchanged, or writing and reading would
// follow different forms.
DateText::DateText(const RegionalSettings& regional, int currentYear)
    : regional_(&regional),
      currentYear_(currentYear),
      shortDate_(regional.ShortDateFormat, regional) {}

DateText::DateText(const RegionalSettings& regional, std::function<int()> currentYear)
    : regional_(&regional),
      currentYear_(0),
      yearNow_(std::move(currentYear)),
      shortDate_(regional.ShortDateFormat, regional) {}

// Quotes are dropped and their content copied unchanged. With "." as the date separator,
// "dd/mm/yyyy" comes out as "dd.MM.yyyy".
std::string DateFormForUsers(const RegionalSettings& regional) {
    std::string out;
    bool quoted = false;
    char quote = 0;
    for (char c : regional.ShortDateFormat) {
        if (quoted) {
            if (c == quote) quoted = false;
            else out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quoted = true;
            quote = c;
        } else if (c == '/') {
            out += regional.DateSeparator;
        } else if (c == 'm' || c == 'M') {
            out += 'M';
        } else {
            out += LowerAscii(c);
        }
    }
    return out;
}

// The text has no terminating zero, so length must be used. The pointer holds until another day
// that falls into the same slot replaces the entry. The cache is filled from a const method
// without a lock, so threads must not share one object unguarded.
const char* DateText::CachedText(double day, size_t& length) const {
    // Only days that a date can name are cached: turning any other double into a slot
    // number is undefined.
    if (!(day > -1e9 && day < 1e9)) return nullptr;
    if (!cache_) cache_ = std::make_unique<std::array<CachedDay, kCacheSize>>();
    // Days 4096 apart share a slot. A negative day wraps to a large unsigned number, so the
    // remainder is still a valid index: -1 gives 4095.
    auto slot = static_cast<std::uint64_t>(static_cast<std::int64_t>(day)) % kCacheSize;
    CachedDay& entry = (*cache_)[slot];
    // Compares the full double, so a day with a fraction does not get the text of the whole day in
    // the same slot. The initial -1e300 lies outside the accepted range and matches no day.
    if (entry.Day != day) {
        std::string text = shortDate_.Format(day);
        // Leaves before the entry is touched, so the day cached there stays valid.
        if (text.size() > sizeof entry.Text) return nullptr;
        entry.Day = day;
        entry.Length = static_cast<std::uint8_t>(text.size());
        text.copy(entry.Text, text.size());
    }
    length = entry.Length;
    return entry.Text;
}

// Days outside the cache's range and texts over 23 characters are formatted directly, with the
// same result but no reuse.
void DateText::AppendTo(std::string& out, double day) const {
    size_t length = 0;
    if (const char* text = CachedText(day, length)) out.append(text, length);
    else shortDate_.AppendTo(out, day);
}

std::optional<double> DateText::Parse(std::string_view text) const {
    return ParseDate(text, *regional_, CurrentYear());
}

}  // namespace veldrin
