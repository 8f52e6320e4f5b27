// iCalendar files: the plan and the appointments written as VEVENTs, appointments read from one.
#include "reports/ICalendar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "plan/DayNumber.h"
#include "plan/TextCase.h"
#include "plan/TextLines.h"
#include "plan/TextEncoding.h"

namespace veldrin {
namespace {

constexpr double kDefaultWarn = 10.0 / (24 * 60);
constexpr size_t kFoldAt = 75;

std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 1469598103934665603ULL) {
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = digits[value & 0xF];
    return out;
}

// UIDs follow the content, not the slot: a subscribing calendar then keeps an event that
// did not change, and two equal events get a running number to stay apart.
class UidMaker {
public:
    explicit UidMaker(std::string prefix) : prefix_(std::move(prefix)) {}
    std::string Make(const std::string& key) {
        int n = seen_[key]++;
        return prefix_ + "-" + Hex(Fnv1a(key + '\x1f' + std::to_string(n))) + "@veldrin";
    }

private:
    std::string prefix_;
    std::map<std::string, int> seen_;
};

std::string NumberKey(double value) {
    // Whole milliseconds, so that the key does not depend on how a double prints.
    return std::to_string(std::llround(value * kMsPerDay));
}

void Append2(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

std::string IcsDate(double day) {
    CivilDate d = DecodeDate(std::floor(day));
    std::string out = std::to_string(d.Year);
    while (out.size() < 4) out.insert(out.begin(), '0');
    Append2(out, d.Month);
    Append2(out, d.Day);
    return out;
}

std::string IcsDateTimeText(double value) {
    MomentParts parts = SplitMoment(value);
    std::string out = IcsDate(static_cast<double>(parts.Day));
    long long seconds = parts.MsOfDay / 1000;
    out += 'T';
    Append2(out, static_cast<int>(seconds / 3600));
    Append2(out, static_cast<int>(seconds / 60 % 60));
    Append2(out, static_cast<int>(seconds % 60));
    return out;
}

std::string TriggerText(double before) {
    long long seconds = std::llround(before * 86400.0);
    std::string out = seconds < 0 ? "PT" : "-PT";
    if (seconds < 0) seconds = -seconds;
    if (seconds == 0) return "PT0S";
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h) out += std::to_string(h) + "H";
    if (m) out += std::to_string(m) + "M";
    if (s) out += std::to_string(s) + "S";
    return out;
}

void Property(std::string& out, std::string_view name, std::string_view value) {
    std::string line(name);
    line += ':';
    line += value;
    AppendFoldedLine(out, line);
}

// ---- reading

struct ContentLine {
    std::string Name;  // upper case
    std::map<std::string, std::string> Params;  // names upper case, quotes removed
    std::string Value;
};

char Upper(char c) { return UpperAscii(c); }
std::string UpperText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Upper(c);
    return out;
}

std::optional<ContentLine> ParseContentLine(std::string_view line) {
    ContentLine out;
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    if (i == line.size()) return std::nullopt;
    out.Name = UpperText(line.substr(0, i));
    while (i < line.size() && line[i] == ';') {
        ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string_view::npos) return std::nullopt;
        std::string name = UpperText(line.substr(i, eq - i));
        i = eq + 1;
        std::string value;
        // A parameter value may be quoted and then hold ':' and ';'.
        while (i < line.size() && line[i] != ';' && line[i] != ':') {
            if (line[i] == '"') {
                size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                value += line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                value += line[i++];
            }
        }
        out.Params[name] = value;
    }
    if (i >= line.size() || line[i] != ':') return std::nullopt;
    out.Value = std::string(line.substr(i + 1));
    return out;
}

// The file's lines with the folds undone; LF alone is taken for CR LF.
std::vector<std::string> UnfoldedLines(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::vector<std::string> lines;
    LineReader reader(bytes);
    while (!reader.AtEnd()) {
        std::string_view line = reader.Next();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.emplace_back(line);
    }
    return lines;
}

bool Digits(std::string_view s, size_t at, size_t n, int& value) {
    if (at + n > s.size()) return false;
    value = 0;
    for (size_t k = at; k < at + n; ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        value = value * 10 + (s[k] - '0');
    }
    return true;
}

// Day numbers before 30 December 1899 are negative and carry the time of day as a fraction
// counted away from zero, so a date and a time join by moving away from zero too.
double JoinDateAndTime(double day, double time) { return day < 0 ? day - time : day + time; }

// A moment on one straight scale, for differences of two moments.
double Linear(double value) {
    MomentParts parts = SplitMoment(value);
    return static_cast<double>(parts.Day) + static_cast<double>(parts.MsOfDay) / kMsPerDay;
}

std::optional<IcsDateTime> ParseIcsTime(const ContentLine& line) {
    IcsDateTime out;
    std::string_view v = line.Value;
    int year, month, day;
    if (!Digits(v, 0, 4, year) || !Digits(v, 4, 2, month) || !Digits(v, 6, 2, day)) return std::nullopt;
    std::optional<double> date = EncodeDate(year, month, day);
    if (!date) return std::nullopt;
    auto value = line.Params.find("VALUE");
    if (v.size() == 8) {
        out.DateOnly = true;
        out.Value = *date;
        return out;
    }
    if (value != line.Params.end() && UpperText(value->second) == "DATE") return std::nullopt;
    int h, m, s;
    if (v.size() < 15 || v[8] != 'T' || !Digits(v, 9, 2, h) || !Digits(v, 11, 2, m) || !Digits(v, 13, 2, s))
        return std::nullopt;
    // A leap second is kept in its minute.
    std::optional<double> time = EncodeTime(h, m, s > 59 ? 59 : s);
    if (!time) return std::nullopt;
    out.Value = JoinDateAndTime(*date, *time);
    if (v.size() == 16 && (v[15] == 'Z' || v[15] == 'z'))
        out.Utc = true;
    else if (v.size() != 15)
        return std::nullopt;
    auto tz = line.Params.find("TZID");
    if (!out.Utc && tz != line.Params.end()) out.TzId = tz->second;
    return out;
}

// A duration ("-PT10M", "P1DT2H", "-P1W") in days; nullopt when it does not read.
std::optional<double> ParseDuration(std::string_view v) {
    double sign = 1;
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        if (v[0] == '-') sign = -1;
        v.remove_prefix(1);
    }
    if (v.empty() || Upper(v[0]) != 'P') return std::nullopt;
    v.remove_prefix(1);
    double days = 0;
    bool inTime = false, any = false;
    long long number = -1;
    for (char c : v) {
        char u = Upper(c);
        if (u >= '0' && u <= '9') {
            number = (number < 0 ? 0 : number) * 10 + (u - '0');
            if (number > 100000000) return std::nullopt;
            continue;
        }
        if (u == 'T') {
            if (inTime || number >= 0) return std::nullopt;
            inTime = true;
            continue;
        }
        if (number < 0) return std::nullopt;
        const double n = static_cast<double>(number);
        if (!inTime && u == 'W') days += 7 * n;
        else if (!inTime && u == 'D') days += n;
        else if (inTime && u == 'H') days += n / 24;
        else if (inTime && u == 'M') days += n / 1440;
        else if (inTime && u == 'S') days += n / 86400;
        else return std::nullopt;
        number = -1;
        any = true;
    }
    if (!any || number >= 0) return std::nullopt;
    return sign * days;
}

struct ReadEvent {
    std::optional<ContentLine> Start;
    std::string Summary, Description;
    bool Recurs = false;
    bool HasAlarm = false;
    std::optional<ContentLine> Trigger;
};

}  // namespace

std::string EscapeIcsText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

std::string UnescapeIcsText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += (next == 'n' || next == 'N') ? '\n' : next;
    }
    return out;
}

void AppendFoldedLine(std::string& out, std::string_view line) {
    // Folds fall between characters: a continuation byte of UTF-8 never starts a piece.
    size_t width = kFoldAt;
    while (line.size() > width) {
        size_t cut = width;
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out += line.substr(0, cut);
        out += "\r\n ";
        line.remove_prefix(cut);
        width = kFoldAt - 1;  // the leading blank counts
    }
    out += line;
    out += "\r\n";
}

std::vector<CalendarEvent> PlanCalendarEvents(const Plan& plan, const CategoryTable& catagories) {
    std::vector<CalendarEvent> events;
    UidMaker uids("plan");
    const int projects = std::clamp(plan.NrProjects, 0, kProjectSlots);
    for (int p = 0; p < projects; ++p) {
        const Project& project = plan.Projects[static_cast<size_t>(p)];
        const int processes = std::clamp(project.NrProcesses, 0, kProcessSlots);
        for (int q = 0; q < processes; ++q) {
            const Process& process = project.Processes[static_cast<size_t>(q)];
            const int count = std::clamp(process.NrEvents, 0, kEventSlots);
            for (int e = 0; e < count; ++e) {
                const Event& ev = process.Events[static_cast<size_t>(e)];
                CalendarEvent out;
                out.AllDay = true;
                out.Start = std::floor(ev.StartDate);
                out.End = std::max(out.Start, std::floor(ev.EndDate));
                out.Summary = ShownText(project.Name) + " / " + ShownText(process.Name);
                out.Description = ShownText(ev.Description);
                const std::string& cat = catagories.NameFor(ev.Catagory);
                if (!cat.empty()) out.Categories.push_back(ShownText(cat));
                out.Uid = uids.Make(project.Name + '\x1f' + process.Name + '\x1f' + NumberKey(ev.StartDate) + '\x1f' +
                                    NumberKey(ev.EndDate) + '\x1f' + std::to_string(ev.Catagory) + '\x1f' +
                                    ev.Description);
                events.push_back(std::move(out));
            }
        }
    }
    return events;
}

std::vector<CalendarEvent> AppointmentCalendarEvents(const AppointmentTable& table) {
    std::vector<CalendarEvent> events;
    UidMaker uids("appointment");
    const int count = std::clamp(table.AppointmentCount, 0, kMaxAppointments);
    for (int k = 0; k < count; ++k) {
        const TAppointment& a = table.Appointments[static_cast<size_t>(k)];
        CalendarEvent out;
        out.Start = a.AppointmentTime;
        out.End = a.AppointmentTime;
        out.Summary = ShownText(a.Description);
        out.AlarmBefore = a.WarnBefore;
        out.Uid = uids.Make(NumberKey(a.AppointmentTime) + '\x1f' + a.Description);
        events.push_back(std::move(out));
    }
    return events;
}

std::string WriteCalendar(const std::vector<CalendarEvent>& events, double stampUtc) {
    std::string out;
    Property(out, "BEGIN", "VCALENDAR");
    Property(out, "VERSION", "2.0");
    Property(out, "PRODID", "-//Quillmere//Veldrin//EN");
    Property(out, "CALSCALE", "GREGORIAN");
    const std::string stamp = IcsDateTimeText(stampUtc) + "Z";
    for (const CalendarEvent& e : events) {
        Property(out, "BEGIN", "VEVENT");
        Property(out, "UID", e.Uid);
        Property(out, "DTSTAMP", stamp);
        if (e.AllDay) {
            Property(out, "DTSTART;VALUE=DATE", IcsDate(e.Start));
            // The end of an all-day event is the day after its last day.
            Property(out, "DTEND;VALUE=DATE", IcsDate(e.End + 1));
        } else {
            Property(out, "DTSTART", IcsDateTimeText(e.Start));
        }
        Property(out, "SUMMARY", EscapeIcsText(e.Summary));
        if (!e.Description.empty()) Property(out, "DESCRIPTION", EscapeIcsText(e.Description));
        if (!e.Categories.empty()) {
            std::string list;
            for (size_t i = 0; i < e.Categories.size(); ++i) {
                if (i) list += ',';
                list += EscapeIcsText(e.Categories[i]);
            }
            Property(out, "CATEGORIES", list);
        }
        if (e.AllDay) Property(out, "TRANSP", "TRANSPARENT");
        if (e.AlarmBefore) {
            Property(out, "BEGIN", "VALARM");
            Property(out, "ACTION", "DISPLAY");
            Property(out, "DESCRIPTION", EscapeIcsText(e.Summary.empty() ? std::string("Reminder") : e.Summary));
            Property(out, "TRIGGER", TriggerText(*e.AlarmBefore));
            Property(out, "END", "VALARM");
        }
        Property(out, "END", "VEVENT");
    }
    Property(out, "END", "VCALENDAR");
    return out;
}

std::optional<double> FloatingTimeOnly(const IcsDateTime& time) {
    if (time.Utc || !time.TzId.empty()) return std::nullopt;
    return time.Value;
}

CalendarImport ReadCalendar(std::string_view bytes, const IcsTimeToLocal& toLocal) {
    CalendarImport result;
    std::vector<std::string> stack;
    std::optional<ReadEvent> event;
    for (const std::string& raw : UnfoldedLines(bytes)) {
        if (raw.empty()) continue;
        std::optional<ContentLine> line = ParseContentLine(raw);
        if (!line) continue;
        if (line->Name == "BEGIN") {
            std::string what = UpperText(line->Value);
            if (what == "VCALENDAR") result.IsCalendar = true;
            if (what == "VEVENT" && !stack.empty() && stack.back() == "VCALENDAR") event.emplace();
            if (what == "VALARM" && event && !stack.empty() && stack.back() == "VEVENT") event->HasAlarm = true;
            stack.push_back(what);
            continue;
        }
        if (line->Name == "END") {
            std::string what = UpperText(line->Value);
            if (stack.empty() || stack.back() != what) continue;  // a stray END changes nothing
            stack.pop_back();
            if (what != "VEVENT" || !event) continue;
            ReadEvent ev = std::move(*event);
            event.reset();
            std::string text = UnescapeIcsText(ev.Summary.empty() ? ev.Description : ev.Summary);
            if (ev.Recurs) {
                result.Recurring.push_back(text);
                continue;
            }
            std::optional<IcsDateTime> start = ev.Start ? ParseIcsTime(*ev.Start) : std::nullopt;
            std::optional<double> when = !start ? std::nullopt
                                         : start->DateOnly ? std::optional<double>(start->Value)
                                                           : toLocal(*start);
            if (!when) {
                ++result.Unreadable;
                continue;
            }
            TAppointment a;
            a.AppointmentTime = *when;
            a.WarnBefore = kDefaultWarn;
            if (ev.Trigger) {
                auto rel = ev.Trigger->Params.find("RELATED");
                auto value = ev.Trigger->Params.find("VALUE");
                if (value != ev.Trigger->Params.end() && UpperText(value->second) == "DATE-TIME") {
                    std::optional<IcsDateTime> at = ParseIcsTime(*ev.Trigger);
                    std::optional<double> local = at ? (at->DateOnly ? std::optional<double>(at->Value) : toLocal(*at))
                                                     : std::nullopt;
                    if (local && Linear(*local) <= Linear(*when)) a.WarnBefore = Linear(*when) - Linear(*local);
                } else if (rel == ev.Trigger->Params.end() || UpperText(rel->second) == "START") {
                    std::optional<double> d = ParseDuration(ev.Trigger->Value);
                    // A reminder after the start is given at the start.
                    if (d) a.WarnBefore = *d < 0 ? -*d : 0;
                }
            }
            // The appointment file keeps a description on one line.
            std::string description;
            AppendAsOneLine(description, text);
            a.Description = std::move(description);
            result.Appointments.push_back(std::move(a));
            continue;
        }
        if (!event || stack.empty()) continue;
        if (stack.back() == "VEVENT") {
            if (line->Name == "DTSTART") event->Start = *line;
            else if (line->Name == "SUMMARY") event->Summary = line->Value;
            else if (line->Name == "DESCRIPTION") event->Description = line->Value;
            else if (line->Name == "RRULE" || line->Name == "RDATE" || line->Name == "RECURRENCE-ID" ||
                     line->Name == "EXRULE")
                event->Recurs = true;
        } else if (stack.back() == "VALARM" && line->Name == "TRIGGER" && !event->Trigger) {
            event->Trigger = *line;
        }
    }
    return result;
}

ImportOutcome AddImportedAppointments(AppointmentTable& table, const CalendarImport& import) {
    ImportOutcome outcome;
    for (const TAppointment& a : import.Appointments) {
        if (AddAppointment(table, a))
            ++outcome.Added;
        else
            ++outcome.LeftOut;
    }
    return outcome;
}

std::string ImportMessage(const CalendarImport& import, const ImportOutcome& outcome) {
    if (!import.IsCalendar) return kNotACalendar;
    std::string text;
    auto line = [&](const std::string& s) {
        if (!text.empty()) text += "\r";
        text += s;
    };
    if (!import.Recurring.empty()) {
        line(std::to_string(import.Recurring.size()) +
             " recurring appointment(s) were not imported: an appointment here happens once.");
        const size_t shown = std::min<size_t>(import.Recurring.size(), 10);
        for (size_t i = 0; i < shown; ++i) line("  " + ShownText(import.Recurring[i]));
        if (shown < import.Recurring.size()) line("  ...");
    }
    if (import.Unreadable > 0)
        line(std::to_string(import.Unreadable) + " event(s) without a start date that could be read were skipped.");
    if (outcome.LeftOut > 0)
        line(std::string(kAppointmentTableFull) + " " + std::to_string(outcome.LeftOut) +
             " appointment(s) were not imported.");
    if (!text.empty() || outcome.Added == 0)
        line(std::to_string(outcome.Added) + " appointment(s) imported.");
    return text;
}

}  // namespace veldrin
