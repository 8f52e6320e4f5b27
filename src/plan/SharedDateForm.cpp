// The team's date form for the shared files, set on the Options page.
#include "plan/SharedDateForm.h"

#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "plan/PlainText.h"

namespace veldrin {

// Works in three passes: splits form into three letter runs and two separators, checks each run
// while building the pattern, then proves the result by writing and reading two dates. Each
// failure leaves through refuse, so problem is set only when nullopt is returned.
std::optional<RegionalSettings> SharedDateRegional(const RegionalSettings& own, const std::string& form,
                                                   std::string* problem) {
    if (form.empty()) return own;
    auto refuse = [&]() -> std::optional<RegionalSettings> {
        if (problem)
            *problem = "'" + form +
                       "' is not a date form that can be read back. Write the day as d or dd, the month as M or "
                       "MM and the year as yy or yyyy, once each, with the same separator between them, such as "
                       "dd.MM.yyyy, MM/dd/yy or yyyy-MM-dd.";
        return std::nullopt;
    };
    // Three runs of letters with one separator text between them, and nothing around them.
    std::string fields[3];
    std::string separators[2];
    size_t i = 0;
    for (int f = 0; f < 3; ++f) {
        // The 0 stands for the end of the text, so a form that stops early, such as "dd.MM.", is
        // refused by the letter check.
        const char letter = i < form.size() ? form[i] : 0;
        if (letter != 'd' && letter != 'M' && letter != 'm' && letter != 'y') return refuse();
        while (i < form.size() && form[i] == letter) fields[f] += form[i++];
        // Nothing may follow the third run: i stays just past it, and the length check after the
        // loop refuses "dd.MM.yyyy.".
        if (f == 2) break;
        while (i < form.size() && !(form[i] == 'd' || form[i] == 'M' || form[i] == 'm' || form[i] == 'y'))
            separators[f] += form[i++];
        // Also refuses mixed case such as "Mm", where the second letter starts no new separator.
        if (separators[f].empty()) return refuse();
    }
    if (i != form.size() || separators[0] != separators[1]) return refuse();
    // A digit between the fields would run into the day, month or year numbers.
    for (char c : separators[0])
        if ((c >= '0' && c <= '9') || c == '"' || c == '\'') return refuse();
    std::string seen;
    std::string pattern;
    for (int f = 0; f < 3; ++f) {
        // M and m both mean the month here, so "MM/dd/mm" is caught as a repeat.
        const char kind = fields[f][0] == 'M' ? 'm' : fields[f][0];
        const size_t n = fields[f].size();
        // Three runs of three possible kinds without a repeat means each kind occurs exactly once.
        if (seen.find(kind) != std::string::npos) return refuse();
        if (kind == 'y' ? (n != 2 && n != 4) : n > 2) return refuse();
        seen += kind;
        // The pattern takes '/' whatever the separator; the real one goes in DateSeparator, so
        // "dd.MM.yyyy" becomes "dd/mm/yyyy" with ".".
        if (f > 0) pattern += '/';
        pattern += std::string(n, kind);
    }
    RegionalSettings shared = own;
    shared.ShortDateFormat = pattern;
    shared.DateSeparator = separators[0];
    // What is written must read back, or the team's file would be lost at the next read.
    const DateText dates(shared, 2026);
    for (double day : {*EncodeDate(2026, 12, 21), *EncodeDate(2001, 1, 5)})
        if (dates.Parse(dates.Format(day)) != day) return refuse();
    return shared;
}

std::string DateFormDifferenceText(const std::string& file, const std::string& lastSaver,
                                   const std::string& theirForm, const std::string& ownForm,
                                   const std::string& sharedForm) {
    // The forms are compared as text, so "d/m/yy" and "dd/mm/yy" count as different.
    if (!sharedForm.empty() || theirForm.empty() || theirForm == ownForm) return {};
    const std::string who = lastSaver.empty() ? std::string("another user") : EscapedForDisplay(lastSaver);
    return file + " was last saved by " + who + " with dates in the form " + EscapedForDisplay(theirForm) +
           ", and this copy writes dates in the form " + ownForm +
           " (its regional settings).\rA date such as 03/04/26 is read as a different day by the two, and saved "
           "so.\rSet one \"Date form of the shared files\" on the Options page, the same for every member, before "
           "anyone saves again.";
}

}  // namespace veldrin
