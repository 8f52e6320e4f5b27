// iCalendar files: the plan and the appointments written as VEVENTs, appointments read from one.
#include "reports/ICalendar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "plan/DayNumber.h"
#include "plan/TextCase.h"
#include "plan/TextLines.h"
#include "plan/TextEncoding.h"

namespace veldrin {
namespace {

// Turns the plan and the appointments into calendar events, writes these as iCalendar text, and
// reads such text back as appointments. PlanCalendarEvents and AppointmentCalendarEvents build the
// lists that WriteCalendar prints; PlanEventMemory::Assign can replace the UIDs of a plan's list
// with those its events had before, and ReadPlanEventIdentities gets such identities back out of a
// written file. Reading goes from unfolded lines through ParseContentLine to ReadCalendar, which
// asks the caller's toLocal to place times that are not plain dates. Its result goes to
// AddImportedAppointments, and the counts of both to ImportMessage.
constexpr double kDefaultWarn = 10.0 / (24 * 60);
// Counted in bytes, without the CR LF.
constexpr size_t kFoldAt = 75;

// Takes each byte in by xor, then multiplies and lets the product wrap at 64 bits. UIDs are built
// from the result, so a change to either constant would give unchanged events new UIDs.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 1469598103934665603ULL) {
    for (char c : text) {
        // Without the cast a byte above 127 could be sign-extended and flip the upper bits of the
        // hash as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    // Filled from the right, four bits a digit, so the length stays 16: 255 gives fourteen zeros
    // and then ff.
    for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = digits[value & 0xF];
    return out;
}

// UIDs follow the content, not the slot: a subscribing calendar then keeps an event that
// did not change, and two equal events get a running number to stay apart.
class UidMaker {
public:
    explicit UidMaker(std::string prefix) : prefix_(std::move(prefix)) {}
    // The first use of a key is hashed with 0, the second with 1, and so on. One UidMaker must
    // therefore serve a whole list, and the UIDs of equal events depend on their order in it.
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

// Writes exactly two digits, 7 as 07. A hundreds digit is dropped and a negative number gives no
// digits, so callers pass 0 to 99.
void Append2(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// Writes the day as YYYYMMDD, with the year filled up to four digits: 5 March 2024 gives 20240305.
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
    // Milliseconds are dropped, not rounded: 34205999 ms is 34205 s, written as T093005.
    long long seconds = parts.MsOfDay / 1000;
    out += 'T';
    Append2(out, static_cast<int>(seconds / 3600));
    Append2(out, static_cast<int>(seconds / 60 % 60));
    Append2(out, static_cast<int>(seconds % 60));
    return out;
}

// Writes a lead before the start as a duration, so a positive lead gets the minus sign: ten
// minutes is 600 s and gives -PT10M, an hour and a half gives -PT1H30M. A negative lead lies after
// the start and gives PT. Hours are not gathered into days, so a full day reads -PT24H.
std::string TriggerText(double before) {
    long long seconds = std::llround(before * 86400.0);
    std::string out = seconds < 0 ? "PT" : "-PT";
    if (seconds < 0) seconds = -seconds;
    // With no part above zero the text would end at PT, which is not a duration, so zero is
    // written out.
    if (seconds == 0) return "PT0S";
    const long long h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h) out += std::to_string(h) + "H";
    if (m) out += std::to_string(m) + "M";
    if (s) out += std::to_string(s) + "S";
    return out;
}

// The value goes out as it is, so text must be escaped by the caller. The name may bring
// parameters along, as in DTSTART;VALUE=DATE.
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

// Splits an unfolded line into name, parameters and value: DTSTART;TZID="A:B":20240305T093000
// gives the name DTSTART, the parameter TZID with A:B, and the rest as value. The value stays
// escaped, because only some properties hold text. A parameter given twice keeps its last value.
std::optional<ContentLine> ParseContentLine(std::string_view line) {
    ContentLine out;
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    // The line ended before any separator, so it holds no property.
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
                // Only what stands between the quotes is taken, and reading goes on after the
                // closing one, so quoted and plain pieces may follow each other in one value.
                value += line.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                value += line[i++];
            }
        }
        out.Params[name] = value;
    }
    // The parameters must end at a colon; a line that stops before it has no value.
    if (i >= line.size() || line[i] != ':') return std::nullopt;
    out.Value = std::string(line.substr(i + 1));
    return out;
}

// The file's lines with the folds undone; LF alone is taken for CR LF.
std::vector<std::string> UnfoldedLines(std::string_view bytes) {
    // A byte-order mark would stick to the first line's name, and BEGIN would not be recognised.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::vector<std::string> lines;
    LineReader reader(bytes);
    while (!reader.AtEnd()) {
        std::string_view line = reader.Next();
        // Exactly one blank belongs to the fold; further ones are part of the text. A blank at the
        // start of the very first line has nothing to continue, so that line is kept whole.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.emplace_back(line);
    }
    return lines;
}

// Reads exactly n digits from position at; signs and blanks fail. When it returns false, value may
// hold the digits read so far, so it must not be used.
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
    // With the time counted away from zero, -2.25 is day -2 at 06:00, which is -1.75 on the
    // straight scale.
    MomentParts parts = SplitMoment(value);
    return static_cast<double>(parts.Day) + static_cast<double>(parts.MsOfDay) / kMsPerDay;
}

// Accepts three forms: eight digits for a date, 15 characters for a date with a time, and 16 when
// a Z marks UTC. Any other tail, such as an offset, is refused. The time is not converted here;
// Utc and TzId tell toLocal what has to be done.
std::optional<IcsDateTime> ParseIcsTime(const ContentLine& line) {
    IcsDateTime out;
    std::string_view v = line.Value;
    int year, month, day;
    if (!Digits(v, 0, 4, year) || !Digits(v, 4, 2, month) || !Digits(v, 6, 2, day)) return std::nullopt;
    std::optional<double> date = EncodeDate(year, month, day);
    if (!date) return std::nullopt;
    auto value = line.Params.find("VALUE");
    // Eight characters make it a date even when no VALUE parameter says so.
    if (v.size() == 8) {
        out.DateOnly = true;
        out.Value = *date;
        return out;
    }
    // The property promised a date but carries a time as well, so it is refused instead of guessed
    // at.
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
    // A Z settles the zone, so a TZID beside it is ignored.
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
    // -1 means that no digits are waiting for their unit, which tells a missing number from a
    // zero. In -P1DT2H the 1 is used up by D and the 2 by H, giving -(1 + 2/24) days.
    long long number = -1;
    for (char c : v) {
        char u = Upper(c);
        if (u >= '0' && u <= '9') {
            number = (number < 0 ? 0 : number) * 10 + (u - '0');
            // Tested after each digit, so the number cannot overflow however many digits follow.
            if (number > 100000000) return std::nullopt;
            continue;
        }
        if (u == 'T') {
            // T may come once, and not between a number and its unit.
            if (inTime || number >= 0) return std::nullopt;
            inTime = true;
            continue;
        }
        if (number < 0) return std::nullopt;
        const double n = static_cast<double>(number);
        // The units depend on the side of T: M counts minutes after it and is refused before it,
        // where it would mean months, which have no fixed length in days.
        if (!inTime && u == 'W') days += 7 * n;
        else if (!inTime && u == 'D') days += n;
        else if (inTime && u == 'H') days += n / 24;
        else if (inTime && u == 'M') days += n / 1440;
        else if (inTime && u == 'S') days += n / 86400;
        else return std::nullopt;
        number = -1;
        any = true;
    }
    // Refuses a bare P or PT, and a number left without a unit, as in PT10.
    if (!any || number >= 0) return std::nullopt;
    return sign * days;
}

// The trigger is kept as a line, since it can only be turned into a lead once the event's start
// and end are known.
struct ReadAlarm {
    std::optional<ContentLine> Trigger;
    std::string Action;  // upper case; empty when the alarm gives none
};

// Gathers the properties of one VEVENT as they stand in the file. They may come in any order, so
// times are placed and texts unescaped only at its END.
struct ReadEvent {
    std::optional<ContentLine> Start, End, Duration;
    std::string Uid, Summary, Description;
    bool Recurs = false;  // a repeat no appointment keeps
    // Rules is a list so that a second RRULE is noticed and the repeat refused; EXDATE may be
    // spread over several lines.
    std::vector<ContentLine> Rules, ExDates;
    std::optional<ContentLine> RecurrenceId;
    std::vector<ReadAlarm> Alarms;
};

// The longest warning the appointment file keeps: its warn time is a time of day.
constexpr double kLongestWarn = 1439.0 / 1440;

// An alarm's lead before the start in days (negative after it); nullopt when it does not
// read or cannot be placed. start and end are on the straight scale.
std::optional<double> AlarmLead(const ContentLine& trigger, double start, std::optional<double> end,
                                const IcsTimeToLocal& toLocal) {
    auto value = trigger.Params.find("VALUE");
    if (value != trigger.Params.end() && UpperText(value->second) == "DATE-TIME") {
        std::optional<IcsDateTime> at = ParseIcsTime(trigger);
        std::optional<double> local = !at ? std::nullopt : at->DateOnly ? std::optional<double>(at->Value) : toLocal(*at);
        if (!local) return std::nullopt;
        // An absolute trigger becomes a lead by difference: 09:00 for a start at 10:00 gives one
        // hour, a moment after the start a negative lead.
        return start - Linear(*local);
    }
    std::optional<double> offset = ParseDuration(trigger.Value);
    if (!offset) return std::nullopt;
    auto related = trigger.Params.find("RELATED");
    if (related != trigger.Params.end() && UpperText(related->second) == "END") {
        if (!end) return std::nullopt;
        // The offset counts from the end here: start 10:00, end 11:00 and -PT15M put the alarm at
        // 10:45, a lead of minus 45 minutes.
        return start - (*end + *offset);
    }
    // The trigger counts forward from the start and a lead counts back, hence the sign: -PT10M is
    // a lead of ten minutes.
    return -*offset;
}

// The earliest reminder of the event's alarms. A mail or a program run is not a reminder
// on this desktop, so those count only where the event has no other.
std::optional<double> EarliestLead(const std::vector<ReadAlarm>& alarms, double start, std::optional<double> end,
                                   const IcsTimeToLocal& toLocal) {
    for (bool desktopOnly : {true, false}) {
        std::optional<double> best;
        for (const ReadAlarm& alarm : alarms) {
            const bool desktop = alarm.Action.empty() || alarm.Action == "DISPLAY" || alarm.Action == "AUDIO";
            if (!alarm.Trigger || desktop != desktopOnly) continue;
            std::optional<double> lead = AlarmLead(*alarm.Trigger, start, end, toLocal);
            // The earliest reminder has the largest lead: of 10 and 60 minutes, 60 is kept.
            if (lead && (!best || *lead > *best)) best = lead;
        }
        // Desktop alarms whose triggers cannot be read or placed leave best empty, so the second
        // pass over the other kinds still runs.
        if (best) return best;
    }
    return std::nullopt;
}

std::string IsoDayText(double day) {
    CivilDate d = DecodeDate(std::floor(day));
    std::string out = std::to_string(d.Year);
    while (out.size() < 4) out.insert(out.begin(), '0');
    out += '-';
    Append2(out, d.Month);
    out += '-';
    Append2(out, d.Day);
    return out;
}

}  // namespace

// Puts a backslash before the characters that have a meaning in iCalendar text and writes line
// breaks as a backslash and n. Lists such as CATEGORIES are escaped item by item, since the commas
// between items must stay bare.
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
                // CR LF is one break, so its LF is skipped; a CR alone counts as a break too.
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

// Undoes the escapes: a backslash before n or N gives a line feed, before any other character that
// character itself. A backslash at the very end has nothing to escape and is kept.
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
    // An ASCII line of 200 bytes goes out in pieces of 75, 74 and 51. The loop condition also
    // makes sure that line[cut] below lies inside the line.
    while (line.size() > width) {
        // line[cut] would be the first byte of the next piece, so cut moves back until a character
        // starts there. It stops at 1, so each piece takes at least one byte and the loop ends
        // even on text that is not valid UTF-8.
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
    // The counts are clamped to the slots of their arrays, here and in the loops below, so a count
    // out of range cannot index past them.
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
                // End is the last day itself, not the day after it. An end before the start gives
                // an event of one day.
                out.End = std::max(out.Start, std::floor(ev.EndDate));
                out.Summary = ShownText(project.Name) + " / " + ShownText(process.Name);
                out.Description = ShownText(ev.Description);
                const std::string& cat = catagories.NameFor(ev.Catagory);
                if (!cat.empty()) out.Categories.push_back(ShownText(cat));
                // The identity holds the texts as they are shown, the same ones WriteCalendar puts
                // into the file, so that an identity read back from there can be compared with a
                // new one.
                PlanEventIdentity id;
                id.Project = ShownText(project.Name);
                id.Process = ShownText(process.Name);
                id.Description = out.Description;
                id.Category = cat.empty() ? std::string() : ShownText(cat);
                id.Start = out.Start;
                id.End = out.End;
                id.ProjectSlot = p;
                id.ProcessSlot = q;
                id.EventSlot = e;
                out.PlanEvent = std::move(id);
                // The key takes the stored texts and the category's number. Renaming a category or
                // moving the event to another slot therefore keeps the UID, while a new date or
                // description changes it; Assign can then carry the old one over.
                out.Uid = uids.Make(project.Name + '\x1f' + process.Name + '\x1f' + NumberKey(ev.StartDate) + '\x1f' +
                                    NumberKey(ev.EndDate) + '\x1f' + std::to_string(ev.Catagory) + '\x1f' +
                                    ev.Description);
                // The UID is made after the identity was moved into the event, so it is copied in
                // here.
                out.PlanEvent->Uid = out.Uid;
                events.push_back(std::move(out));
            }
        }
    }
    return events;
}

namespace {

// Ends each part with a separator, so that "ab" and "c" do not give the same key as "a" and "bc".
std::string Joined(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& part : parts) {
        out += part;
        out += '\x1f';
    }
    return out;
}

// Also written as the X-VELDRIN-SLOT value, which ReadPlanEventIdentities takes apart again, so
// both must keep to the same form.
std::string SlotKey(const PlanEventIdentity& e) {
    return std::to_string(e.ProjectSlot) + "/" + std::to_string(e.ProcessSlot) + "/" + std::to_string(e.EventSlot);
}
std::string NamesKey(const PlanEventIdentity& e) { return Joined({e.Project, e.Process}); }
std::string WhatKey(const PlanEventIdentity& e) { return Joined({e.Description, e.Category}); }
std::string DatesKey(const PlanEventIdentity& e) { return Joined({NumberKey(e.Start), NumberKey(e.End)}); }

}  // namespace

// Gives the events of a new list the UIDs that the same events had in the list before, then
// remembers the new list for the next call. When a project is renamed, the first four passes find
// nothing for its events because their keys hold its name; the fifth pairs those with the same
// slot, text, category and dates. An event that no pass pairs counts as new.
void PlanEventMemory::Assign(std::vector<CalendarEvent>& events) {
    // From the surest sign of sameness to the weakest; each pass pairs what the earlier
    // ones left, and keys are hashed so that a full plan pairs in a moment.
    using KeyOf = std::string (*)(const PlanEventIdentity&);
    const KeyOf passes[] = {
        [](const PlanEventIdentity& e) { return SlotKey(e) + NamesKey(e) + WhatKey(e) + DatesKey(e); },
        [](const PlanEventIdentity& e) { return NamesKey(e) + WhatKey(e) + DatesKey(e); },
        [](const PlanEventIdentity& e) { return SlotKey(e) + NamesKey(e) + WhatKey(e); },  // moved
        [](const PlanEventIdentity& e) { return NamesKey(e) + WhatKey(e); },               // moved, and shifted
        [](const PlanEventIdentity& e) { return SlotKey(e) + WhatKey(e) + DatesKey(e); },  // renamed
        [](const PlanEventIdentity& e) { return SlotKey(e) + NamesKey(e); },               // edited in place
    };
    // An old event gives its UID away once and a new one takes one once; both marks hold across
    // the passes, so a weaker sign cannot undo a surer one.
    std::vector<bool> oldUsed(known_.size(), false), matched(events.size(), false);
    std::set<std::string> taken;
    for (KeyOf key : passes) {
        std::map<std::string, std::vector<size_t>> open;
        // Filled from the last index down and emptied from the back, so of several equal events
        // the first old one goes to the first new one.
        for (size_t k = known_.size(); k-- > 0;)
            if (!oldUsed[k]) open[key(known_[k])].push_back(k);
        for (size_t i = 0; i < events.size(); ++i) {
            if (matched[i] || !events[i].PlanEvent) continue;
            auto found = open.find(key(*events[i].PlanEvent));
            if (found == open.end() || found->second.empty()) continue;
            const size_t k = found->second.back();
            found->second.pop_back();
            oldUsed[k] = true;
            matched[i] = true;
            events[i].Uid = known_[k].Uid;
            taken.insert(events[i].Uid);
        }
    }
    // A new event's content UID may be one that a paired event carries on.
    for (size_t i = 0; i < events.size(); ++i) {
        if (matched[i]) continue;
        // For example, an event edited in place carries on its old UID, and a new event with the
        // former content hashes to that same UID. It then tries its own UID with #1, #2 and so on
        // hashed in, until one is free.
        std::string uid = events[i].Uid;
        for (int n = 1; taken.count(uid); ++n) uid = "plan-" + Hex(Fnv1a(events[i].Uid + '#' + std::to_string(n))) + "@veldrin";
        events[i].Uid = uid;
        // Later new events must keep clear of this UID as well.
        taken.insert(uid);
    }
    // Only the events of this list are remembered; one that is gone from it has no UID to carry
    // over if it comes back later.
    known_.clear();
    for (CalendarEvent& e : events) {
        if (!e.PlanEvent) continue;
        // The identity still holds the UID made from the content, so it is brought into line
        // before it is stored.
        e.PlanEvent->Uid = e.Uid;
        known_.push_back(*e.PlanEvent);
    }
}

// Lists the table's appointments as events that end where they start. The UID comes from the time
// and the description, so a change to either gives a new one.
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
        // A lead of 0 is handed on too and written as PT0S; with no alarm at all, ReadCalendar
        // would give the appointment its ten-minute default.
        out.AlarmBefore = a.WarnBefore;
        out.Uid = uids.Make(NumberKey(a.AppointmentTime) + '\x1f' + a.Description);
        if (a.Repeat.Repeats()) {
            out.RepeatRule = FormatRepeatRule(a.AppointmentTime, a.Repeat);
            out.SkippedDays = a.Repeat.Skipped;
        }
        events.push_back(std::move(out));
    }
    return events;
}

// Writes one VCALENDAR. Event times go out with neither Z nor TZID, as local time wherever the
// file is read; only the stamp is marked as UTC, so stampUtc must already be in UTC.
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
            // Without an end, calendar programs give the appointment an hour of their own
            // choosing; an appointment here is a moment.
            Property(out, "DTEND", IcsDateTimeText(std::max(e.Start, e.End)));
        }
        if (!e.RepeatRule.empty()) {
            Property(out, "RRULE", e.RepeatRule);
            if (!e.SkippedDays.empty()) {
                // Each left-out occurrence at the start's own time, in the start's form.
                const MomentParts start = SplitMoment(e.Start);
                std::string list;
                // For a start at 09:30 and 12 March 2024 left out, the list gets 20240312T093000.
                // An exception only takes effect in other programs when it matches the
                // occurrence's start exactly.
                for (double day : e.SkippedDays) {
                    if (!list.empty()) list += ',';
                    list += e.AllDay ? IcsDate(day)
                                     : IcsDateTimeText(static_cast<double>(SplitMoment(day).Day) +
                                                       static_cast<double>(start.MsOfDay) / kMsPerDay);
                }
                Property(out, e.AllDay ? "EXDATE;VALUE=DATE" : "EXDATE", list);
            }
        }
        Property(out, "SUMMARY", EscapeIcsText(e.Summary));
        if (!e.Description.empty()) Property(out, "DESCRIPTION", EscapeIcsText(e.Description));
        if (!e.Categories.empty()) {
            std::string list;
            for (size_t i = 0; i < e.Categories.size(); ++i) {
                // The comma between categories is bare; commas inside a name are escaped, which
                // keeps the two apart.
                if (i) list += ',';
                list += EscapeIcsText(e.Categories[i]);
            }
            Property(out, "CATEGORIES", list);
        }
        // Marks the day as free, so a plan event that runs for weeks does not make its owner look
        // busy.
        if (e.AllDay) Property(out, "TRANSP", "TRANSPARENT");
        // These lines let ReadPlanEventIdentities recognise the events later; other calendar
        // programs may ignore X- properties.
        if (e.PlanEvent) {
            Property(out, "X-VELDRIN-PROJECT", EscapeIcsText(e.PlanEvent->Project));
            Property(out, "X-VELDRIN-PROCESS", EscapeIcsText(e.PlanEvent->Process));
            Property(out, "X-VELDRIN-SLOT", SlotKey(*e.PlanEvent));
        }
        if (e.AlarmBefore) {
            Property(out, "BEGIN", "VALARM");
            Property(out, "ACTION", "DISPLAY");
            // A DISPLAY alarm has to carry a description, so an event with no summary gets a word
            // in its place.
            Property(out, "DESCRIPTION", EscapeIcsText(e.Summary.empty() ? std::string("Reminder") : e.Summary));
            Property(out, "TRIGGER", TriggerText(*e.AlarmBefore));
            Property(out, "END", "VALARM");
        }
        Property(out, "END", "VEVENT");
    }
    Property(out, "END", "VCALENDAR");
    return out;
}

namespace {

// The local day a DATE or DATE-TIME value names; nothing where it cannot be placed.
std::optional<double> DayOf(const ContentLine& line, const IcsTimeToLocal& toLocal) {
    std::optional<IcsDateTime> t = ParseIcsTime(line);
    if (!t) return std::nullopt;
    // A time is converted before its day is taken, because the day can differ: 23:00 UTC on 5
    // March is 6 March two hours further east. A plain date already names the day.
    std::optional<double> local = t->DateOnly ? std::optional<double>(t->Value) : toLocal(*t);
    if (!local) return std::nullopt;
    return static_cast<double>(SplitMoment(*local).Day);
}

// A rule's UNTIL and the EXDATEs are often in UTC or a zone; the repeat keeps local days.
// Nothing when one of them cannot be placed: a repeat that would run on or lose days is refused.
std::optional<RepeatRule> WithLocalEnds(RepeatRule rule, const ContentLine& ruleLine,
                                        const std::vector<ContentLine>& exDates, const IcsTimeToLocal& toLocal) {
    if (rule.End == RepeatEnd::Until) {
        const std::string upper = UpperText(ruleLine.Value);
        const size_t at = upper.find("UNTIL=");
        // Cuts out what follows UNTIL=, six characters long, up to the next semicolon or the end:
        // FREQ=DAILY;UNTIL=20240401T000000Z;INTERVAL=2 gives 20240401T000000Z.
        std::string value = upper.substr(at + 6, upper.find(';', at) == std::string::npos ? std::string::npos
                                                                                            : upper.find(';', at) - at - 6);
        ContentLine until{"UNTIL", {}, value};
        std::optional<double> day = DayOf(until, [&](const IcsDateTime& t) -> std::optional<double> {
            // A floating UNTIL goes with a floating start, as here; one in UTC is placed.
            if (!t.Utc) return t.Value;
            return toLocal(t);
        });
        if (!day) return std::nullopt;
        rule.UntilDay = *day;
    }
    for (const ContentLine& line : exDates) {
        size_t begin = 0;
        const std::string& v = line.Value;
        // i runs one past the last character, so the piece after the last comma is taken too.
        for (size_t i = 0; i <= v.size(); ++i) {
            if (i < v.size() && v[i] != ',') continue;
            // Each date gets the parameters of the whole line, since a TZID or VALUE there holds
            // for all of them. An empty piece, as after a trailing comma, does not parse and
            // refuses the repeat.
            ContentLine one{line.Name, line.Params, v.substr(begin, i - begin)};
            begin = i + 1;
            std::optional<double> day = DayOf(one, toLocal);
            if (!day) return std::nullopt;
            rule.Skipped.push_back(*day);
        }
    }
    // Sorted and without doubles, as the binary search at the end of ReadCalendar needs it.
    std::sort(rule.Skipped.begin(), rule.Skipped.end());
    rule.Skipped.erase(std::unique(rule.Skipped.begin(), rule.Skipped.end()), rule.Skipped.end());
    return rule;
}

}  // namespace

// Can serve as toLocal where no time zones are at hand: a time without Z or TZID is taken as
// local, any other is not placed. ReadCalendar then counts an event with such a start as
// unreadable.
std::optional<double> FloatingTimeOnly(const IcsDateTime& time) {
    if (time.Utc || !time.TzId.empty()) return std::nullopt;
    return time.Value;
}

// Walks through the lines with a stack of open components, gathers the properties of one VEVENT in
// event, and turns them into an appointment at its END. An event that cannot be kept is counted or
// listed by its text in the result and does not stop the reading. Without any BEGIN:VCALENDAR,
// IsCalendar stays as it was.
CalendarImport ReadCalendar(std::string_view bytes, const IcsTimeToLocal& toLocal, const DayTextFunction& dayText) {
    CalendarImport result;
    std::vector<std::string> stack;
    std::optional<ReadEvent> event;
    std::set<std::string> uids;
    std::map<std::string, size_t> series;  // UID of a repeating event to its appointment
    std::vector<std::pair<std::string, double>> moved;  // UID and day of a moved occurrence
    for (const std::string& raw : UnfoldedLines(bytes)) {
        if (raw.empty()) continue;
        std::optional<ContentLine> line = ParseContentLine(raw);
        // A line that does not parse is passed over, and its event goes on without it.
        if (!line) continue;
        if (line->Name == "BEGIN") {
            std::string what = UpperText(line->Value);
            if (what == "VCALENDAR") result.IsCalendar = true;
            // Only an event directly inside a calendar starts a new one, and only an alarm
            // directly inside an event is added to it. Other components are just pushed, so that
            // their END finds its match.
            if (what == "VEVENT" && !stack.empty() && stack.back() == "VCALENDAR") event.emplace();
            if (what == "VALARM" && event && !stack.empty() && stack.back() == "VEVENT") event->Alarms.emplace_back();
            stack.push_back(what);
            continue;
        }
        if (line->Name == "END") {
            std::string what = UpperText(line->Value);
            if (stack.empty() || stack.back() != what) continue;  // a stray END changes nothing
            stack.pop_back();
            if (what != "VEVENT" || !event) continue;
            ReadEvent ev = std::move(*event);
            // Emptied before any of the ways out below, so that lines after this event cannot land
            // in it.
            event.reset();
            std::string text = UnescapeIcsText(ev.Summary.empty() ? ev.Description : ev.Summary);
            std::optional<RepeatRule> repeat;
            if (!ev.Rules.empty()) {
                // More than one RRULE is refused, because an appointment keeps a single rule.
                repeat = ev.Rules.size() == 1 ? ParseRepeatRule(ev.Rules[0].Value) : std::nullopt;
                if (repeat) repeat = WithLocalEnds(*repeat, ev.Rules[0], ev.ExDates, toLocal);
                // A repeat that cannot be kept puts the whole event on the Recurring list;
                // importing its first occurrence alone would look as if the series had come in.
                if (!repeat) ev.Recurs = true;
            }
            if (ev.Recurs || (repeat && ev.RecurrenceId)) {
                result.Recurring.push_back(text);
                continue;
            }
            std::optional<IcsDateTime> start = ev.Start ? ParseIcsTime(*ev.Start) : std::nullopt;
            std::optional<double> when = !start ? std::nullopt
                                         : start->DateOnly ? std::optional<double>(start->Value)
                                                           : toLocal(*start);
            // Covers an event without DTSTART, one that does not parse and one that toLocal could
            // not place.
            if (!when) {
                ++result.Unreadable;
                continue;
            }
            // An occurrence moved: an appointment of its own, left out of its series below.
            if (ev.RecurrenceId) {
                // A moved occurrence shares the UID of its series, so it is kept out of the test
                // for doubles in the next branch, which would drop one of the two. If its original
                // day cannot be placed, it still comes in, but no day is taken out of the series.
                if (std::optional<double> day = DayOf(*ev.RecurrenceId, toLocal))
                    moved.push_back({ev.Uid, *day});
            } else if (!ev.Uid.empty() && !uids.insert(ev.Uid).second) {
                // One event given twice in a file (a calendar written by two tools) is one appointment.
                continue;
            }
            // The end, where the file tells it: DTEND, or the start and a DURATION. Kept on
            // the straight scale, where only differences and whole days matter.
            std::optional<double> end;
            // DTEND goes before DURATION. If it cannot be read, the event has no known end, and
            // DURATION is not tried instead.
            if (ev.End) {
                std::optional<IcsDateTime> e = ParseIcsTime(*ev.End);
                std::optional<double> local = !e ? std::nullopt : e->DateOnly ? std::optional<double>(e->Value) : toLocal(*e);
                if (local) end = Linear(*local);
            } else if (ev.Duration) {
                // A negative duration would end the event before it starts, so it is ignored.
                if (std::optional<double> d = ParseDuration(ev.Duration->Value); d && *d >= 0) end = Linear(*when) + *d;
            }
            const double begin = Linear(*when);
            const double firstDay = std::floor(begin);
            // The last day the event covers: an end at midnight (and every date-only end) is
            // the first moment after it.
            double lastDay = firstDay;
            if (end && *end > begin) {
                double endDay = std::floor(*end);
                // Dates from 5 to 8 March end at midnight of the 8th, so the last day is the 7th.
                // An end at 02:00 is not a whole number and keeps its own day.
                if (*end == endDay) endDay -= 1;
                lastDay = std::max(firstDay, endDay);
            }

            TAppointment a;
            a.AppointmentTime = *when;
            // A day-long event without an alarm of its own is told on its day, not ten minutes
            // before its midnight the evening before.
            a.WarnBefore = start->DateOnly ? 0 : kDefaultWarn;
            if (std::optional<double> lead = EarliestLead(ev.Alarms, begin, end, toLocal)) {
                // A reminder after the start is given at the start.
                a.WarnBefore = *lead < 0 ? 0 : *lead;
                // A warning of two days becomes 23:59 and is counted, so that ImportMessage can
                // tell of it.
                if (a.WarnBefore > kLongestWarn) {
                    a.WarnBefore = kLongestWarn;
                    ++result.Shortened;
                }
            }
            // An appointment has no end of its own, so the last day of a longer event goes into
            // its text. Without a dayText function it is written like 2024-03-07.
            if (lastDay > firstDay) text += " (until " + (dayText ? dayText(lastDay) : IsoDayText(lastDay)) + ")";
            // The appointment file keeps a description on one line.
            std::string description;
            AppendAsOneLine(description, text);
            a.Description = std::move(description);
            if (repeat) {
                a.Repeat = *repeat;
                // The index is kept, not a pointer, because the vector may move its elements as it
                // grows.
                if (!ev.Uid.empty()) series[ev.Uid] = result.Appointments.size();
            }
            result.Appointments.push_back(std::move(a));
            continue;
        }
        if (!event || stack.empty()) continue;
        // The innermost open component decides where a line belongs. Without this test an alarm's
        // DESCRIPTION or DURATION would overwrite the event's own.
        if (stack.back() == "VEVENT") {
            if (line->Name == "DTSTART") event->Start = *line;
            else if (line->Name == "DTEND") event->End = *line;
            else if (line->Name == "DURATION") event->Duration = *line;
            else if (line->Name == "UID") event->Uid = line->Value;
            else if (line->Name == "SUMMARY") event->Summary = line->Value;
            else if (line->Name == "DESCRIPTION") event->Description = line->Value;
            else if (line->Name == "RRULE") event->Rules.push_back(*line);
            else if (line->Name == "EXDATE") event->ExDates.push_back(*line);
            else if (line->Name == "RECURRENCE-ID") event->RecurrenceId = *line;
            else if (line->Name == "RDATE" || line->Name == "EXRULE")
                event->Recurs = true;
        } else if (stack.back() == "VALARM" && !event->Alarms.empty()) {
            ReadAlarm& alarm = event->Alarms.back();
            // The first TRIGGER of an alarm counts; later ones are ignored.
            if (line->Name == "TRIGGER" && !alarm.Trigger) alarm.Trigger = *line;
            else if (line->Name == "ACTION") alarm.Action = UpperText(line->Value);
        }
    }
    // Done after the whole file is read, because a moved occurrence may stand before its series.
    // If the one of 12 March was moved to the 13th, the 13th is already an appointment and the
    // 12th is now left out of the series.
    for (const auto& [uid, day] : moved) {
        auto found = series.find(uid);
        // The series was not in the file or was refused; the moved occurrence stays as a single
        // appointment.
        if (found == series.end()) continue;
        std::vector<double>& skipped = result.Appointments[found->second].Repeat.Skipped;
        // Inserted at its sorted place and only once, so Skipped stays fit for the next search.
        if (!std::binary_search(skipped.begin(), skipped.end(), day))
            skipped.insert(std::upper_bound(skipped.begin(), skipped.end(), day), day);
    }
    return result;
}

// Reads back the identities that WriteCalendar put into a file. Events without a usable slot line
// or without a UID are left out, so those of other programs do not come in.
std::vector<PlanEventIdentity> ReadPlanEventIdentities(std::string_view bytes) {
    std::vector<PlanEventIdentity> out;
    std::optional<PlanEventIdentity> event;
    bool hasSlot = false;
    int depth = 0;  // inside VEVENT: 1, deeper: more
    for (const std::string& raw : UnfoldedLines(bytes)) {
        std::optional<ContentLine> line = ParseContentLine(raw);
        if (!line) continue;
        const std::string what = UpperText(line->Value);
        if (line->Name == "BEGIN") {
            // Inside an event each BEGIN goes one level deeper, so the END of an alarm does not
            // end the event.
            if (event) ++depth;
            else if (what == "VEVENT") event.emplace(), depth = 1, hasSlot = false;
            continue;
        }
        if (line->Name == "END" && event) {
            if (--depth > 0) continue;
            if (hasSlot && !event->Uid.empty()) out.push_back(std::move(*event));
            event.reset();
            continue;
        }
        // Lines of an alarm lie deeper and are skipped; its DESCRIPTION holds the summary and
        // would replace the event's.
        if (!event || depth != 1) continue;
        if (line->Name == "UID") event->Uid = line->Value;
        else if (line->Name == "X-VELDRIN-PROJECT") event->Project = UnescapeIcsText(line->Value);
        else if (line->Name == "X-VELDRIN-PROCESS") event->Process = UnescapeIcsText(line->Value);
        else if (line->Name == "DESCRIPTION") event->Description = UnescapeIcsText(line->Value);
        else if (line->Name == "CATEGORIES") event->Category = UnescapeIcsText(line->Value);
        else if (line->Name == "DTSTART" || line->Name == "DTEND") {
            std::optional<IcsDateTime> t = ParseIcsTime(*line);
            if (!t) continue;
            // A last day of 7 March was written as DTEND 8 March; taking one off gives the 7th
            // again, so the dates compare equal with the plan's.
            if (line->Name == "DTSTART") event->Start = t->Value;
            else event->End = t->Value - 1;  // the day after the last
        } else if (line->Name == "X-VELDRIN-SLOT") {
            int p = 0, q = 0, e = 0;
            // All three numbers must be read, as in 0/2/5; otherwise hasSlot stays false and the
            // event is dropped at its END.
            if (std::sscanf(line->Value.c_str(), "%d/%d/%d", &p, &q, &e) == 3) {
                event->ProjectSlot = p;
                event->ProcessSlot = q;
                event->EventSlot = e;
                hasSlot = true;
            }
        }
    }
    return out;
}

namespace {

// Two appointments are the same when they fall in the same minute with the same text: the
// appointment file keeps no calendar UID, and an import of the same file again finds its
// appointments so.
std::pair<long long, std::string> SameAppointmentKey(const TAppointment& a) {
    MomentParts parts = SplitMoment(a.AppointmentTime);
    // Day number times 1440 plus the minute of the day: day 45000 at 09:30 gives 64800570. Seconds
    // are cut off, so 09:30:59 falls in the same minute.
    return {parts.Day * 1440 + parts.MsOfDay / kMsPerMinute, a.Description};
}

}  // namespace

// Adds the imported appointments that the table does not hold yet. Each of them ends up in exactly
// one of the three counts.
ImportOutcome AddImportedAppointments(AppointmentTable& table, const CalendarImport& import) {
    ImportOutcome outcome;
    // Each appointment already there answers for one imported twin, so that two equal
    // appointments of one file both come in, and both are found at the next import.
    std::map<std::pair<long long, std::string>, int> there;
    for (int k = 0; k < std::clamp(table.AppointmentCount, 0, kMaxAppointments); ++k)
        ++there[SameAppointmentKey(table.Appointments[static_cast<size_t>(k)])];
    for (const TAppointment& a : import.Appointments) {
        auto found = there.find(SameAppointmentKey(a));
        if (found != there.end() && found->second > 0) {
            // Each match uses up one of the table's twins: with one in the table and two in the
            // file, the first is already there and the second is added. Those added here are not
            // entered in the map.
            --found->second;
            ++outcome.AlreadyThere;
            continue;
        }
        // A refused appointment is only counted and the loop goes on, so LeftOut covers all that
        // found no place.
        if (AddAppointment(table, a))
            ++outcome.Added;
        else
            ++outcome.LeftOut;
    }
    return outcome;
}

// Puts together what the user should know about an import, a line for each thing out of the
// ordinary.
std::string ImportMessage(const CalendarImport& import, const ImportOutcome& outcome) {
    if (!import.IsCalendar) return kNotACalendar;
    std::string text;
    auto line = [&](const std::string& s) {
        if (!text.empty()) text += "\r";
        text += s;
    };
    if (!import.Recurring.empty()) {
        line(std::to_string(import.Recurring.size()) +
             " recurring appointment(s) were not imported: their repeat is not one an appointment here can keep "
             "(daily, on weekdays, weekly, monthly on a day or a weekday, yearly).");
        // At most ten are named: with 12, ten names appear and then the dots.
        const size_t shown = std::min<size_t>(import.Recurring.size(), 10);
        for (size_t i = 0; i < shown; ++i) line("  " + ShownText(import.Recurring[i]));
        if (shown < import.Recurring.size()) line("  ...");
    }
    if (import.Shortened > 0)
        line(std::to_string(import.Shortened) +
             " appointment(s) had a reminder a day or more ahead: they remind 23:59 before, the longest an "
             "appointment keeps.");
    if (outcome.AlreadyThere > 0)
        line(std::to_string(outcome.AlreadyThere) + " appointment(s) were there already and were not imported again.");
    if (import.Unreadable > 0)
        line(std::to_string(import.Unreadable) + " event(s) without a start date that could be read were skipped.");
    if (outcome.LeftOut > 0)
        line(std::string(kAppointmentTableFull) + " " + std::to_string(outcome.LeftOut) +
             " appointment(s) were not imported.");
    // An import that brought something in with nothing else to tell gives an empty text. The
    // number is said after other lines, or when nothing was added.
    if (!text.empty() || outcome.Added == 0)
        line(std::to_string(outcome.Added) + " appointment(s) imported.");
    return text;
}

}  // namespace veldrin
