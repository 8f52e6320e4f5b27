// The rules of the typed fields' edit masks, without Qt.
#include "platform/EditMask.h"

#include <algorithm>

#include "plan/TextCase.h"
#include "plan/TextEncoding.h"

namespace veldrin {

namespace {

// Turns a mask string into a row of slots, either literals or places to type in, and applies
// typing, erasing and whole texts to cells that run parallel to those slots. An empty cell is an
// unfilled place, which DisplayOf shows as the blank character and TextOf writes as a space. The
// slots are built by the constructor, while cells and cursor belong to the caller and pass through
// Type and Erase. Places between two literals form a group, the unit for closing early, aligning
// right and filling in defaults. DateEditMask builds such a mask from the regional short date
// pattern.
bool IsAsciiDigit(std::string_view ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }

bool IsAsciiLetter(std::string_view ch) {
    if (ch.size() != 1) return false;
    char c = ch[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string FirstCharacterOr(const std::string& text, const char* fallback) {
    // A literal slot stands for one character, so only the first one of a longer separator is
    // used: ". " gives ".".
    std::vector<std::string> chars = SplitCharacters(text);
    return chars.empty() ? std::string(fallback) : chars.front();
}

}  // namespace

EditMask::EditMask(std::string_view mask, const RegionalSettings& regional) {
    // The trailing fields are fixed in form: ";" then one blank character, and before
    // that ";0" or ";1". What remains is the mask itself.
    if (mask.size() >= 2 && mask[mask.size() - 2] == ';') {
        // Read from the back: "!99/99/00;1;_" gives "_" as the blank, then "1" for saving
        // literals, and leaves "!99/99/00".
        blank_ = mask.back();
        mask.remove_suffix(2);
        if (mask.size() >= 2 && mask[mask.size() - 2] == ';' &&
            (mask.back() == '0' || mask.back() == '1')) {
            saveLiterals_ = mask.back() == '1';
            mask.remove_suffix(2);
        }
    }
    const std::string dateSeparator = FirstCharacterOr(regional.DateSeparator, "/");
    const std::string timeSeparator = FirstCharacterOr(regional.TimeSeparator, ":");

    Case caseMode = Case::AsTyped;
    std::vector<std::string> chars = SplitCharacters(mask);
    for (size_t i = 0; i < chars.size(); ++i) {
        const std::string& c = chars[i];
        auto input = [&](Kind kind, bool required) {
            Slot slot;
            slot.kind = kind;
            slot.required = required;
            // A place keeps the case mode in force where it stands in the mask; a later ">" or "<"
            // does not reach back to it.
            slot.caseMode = caseMode;
            slots_.push_back(slot);
        };
        auto literal = [&](std::string text) {
            Slot slot;
            slot.literal = std::move(text);
            slots_.push_back(slot);
        };
        if (c == "!") {
            fillFromRight_ = true;
        } else if (c == ">") {
            caseMode = Case::Upper;
        } else if (c == "<") {
            // "<>" is one sign that ends case folding. The ">" has to be skipped here, or the next
            // round would read it as the switch to upper case.
            if (i + 1 < chars.size() && chars[i + 1] == ">") {
                caseMode = Case::AsTyped;
                ++i;
            } else {
                caseMode = Case::Lower;
            }
        } else if (c == "\\") {
            // The escaped character becomes a literal even if it is a mask letter. A backslash at
            // the very end adds no slot.
            if (i + 1 < chars.size()) literal(chars[++i]);
        } else if (c == "0") {
            input(Kind::Digit, true);
        } else if (c == "9") {
            input(Kind::Digit, false);
        } else if (c == "#") {
            input(Kind::DigitSign, false);
        } else if (c == "L") {
            input(Kind::Letter, true);
        } else if (c == "l") {
            input(Kind::Letter, false);
        } else if (c == "A") {
            input(Kind::AlphaNum, true);
        } else if (c == "a") {
            input(Kind::AlphaNum, false);
        } else if (c == "C") {
            input(Kind::Any, true);
        } else if (c == "c") {
            input(Kind::Any, false);
        } else if (c == "/") {
            literal(dateSeparator);
        } else if (c == ":") {
            literal(timeSeparator);
        } else {
            literal(c);
        }
    }
}

bool EditMask::IsLiteral(size_t index) const {
    return index < slots_.size() && slots_[index].kind == Kind::Literal;
}

bool EditMask::IsRequired(size_t index) const {
    return index < slots_.size() && slots_[index].kind != Kind::Literal && slots_[index].required;
}

std::string EditMask::Fold(size_t index, std::string_view ch) const {
    std::string out(ch);
    // Only single bytes are folded; a character of several bytes is kept as typed.
    if (out.size() != 1) return out;
    char& c = out[0];
    switch (slots_[index].caseMode) {
        case Case::Upper:
            c = UpperAscii(c);
            break;
        case Case::Lower:
            c = LowerAscii(c);
            break;
        case Case::AsTyped:
            break;
    }
    return out;
}

bool EditMask::Accepts(size_t index, std::string_view ch) const {
    if (index >= slots_.size() || ch.empty()) return false;
    const Slot& slot = slots_[index];
    switch (slot.kind) {
        case Kind::Literal: return false;
        case Kind::Digit: return IsAsciiDigit(ch);
        case Kind::DigitSign: return IsAsciiDigit(ch) || ch == "+" || ch == "-";
        case Kind::Letter: return IsAsciiLetter(ch);
        case Kind::AlphaNum: return IsAsciiLetter(ch) || IsAsciiDigit(ch);
        // Refuses control characters. Without the cast, the bytes of a wider character could be
        // negative where char is signed and would be refused too.
        case Kind::Any: return static_cast<unsigned char>(ch[0]) >= 0x20;
    }
    return false;
}

EditMask::Cells EditMask::EmptyCells() const {
    Cells cells(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].kind == Kind::Literal) cells[i] = slots_[i].literal;
    return cells;
}

EditMask::Cells EditMask::CellsFromText(std::string_view text) const {
    Cells cells = EmptyCells();
    std::vector<std::string> chars = SplitCharacters(text);
    const std::string blank(1, blank_);
    size_t i = 0, j = 0;
    while (i < slots_.size() && j < chars.size()) {
        if (slots_[i].kind == Kind::Literal) {
            // The separator may be missing from the text: the slot is passed either way, and an
            // unmatched character waits for the next group. So "0102" and "01/02" fill "99/99"
            // alike.
            if (chars[j] == slots_[i].literal) ++j;
            ++i;
            continue;
        }
        size_t groupEnd = i;
        while (groupEnd < slots_.size() && slots_[groupEnd].kind != Kind::Literal) ++groupEnd;
        const std::string* closing = groupEnd < slots_.size() ? &slots_[groupEnd].literal : nullptr;
        Cells taken;
        bool closedEarly = false;
        while (i + taken.size() < groupEnd && j < chars.size()) {
            const std::string& c = chars[j];
            size_t k = i + taken.size();
            // Tested before Accepts, so that the separator closes the group even where a place
            // would take that character.
            if (closing && c == *closing) {
                closedEarly = true;
                break;
            }
            // A space or the blank character uses up a place and leaves it empty, while a refused
            // character is dropped without using one.
            if (c == " " || c == blank) taken.emplace_back();
            else if (Accepts(k, c)) taken.push_back(Fold(k, c));
            else {
                ++j;
                continue;
            }
            ++j;
        }
        // Only a group closed by its separator moves right. With "!99/99" the text "1/2" puts the
        // 1 in the second place of its group, but the 2 stays in the first place because the text
        // ended without a separator.
        size_t offset = (fillFromRight_ && closedEarly) ? groupEnd - i - taken.size() : 0;
        for (size_t t = 0; t < taken.size(); ++t) cells[i + offset + t] = taken[t];
        i = groupEnd;
    }
    return cells;
}

std::string EditMask::DisplayOf(const Cells& cells) const {
    std::string out;
    for (size_t i = 0; i < slots_.size() && i < cells.size(); ++i)
        if (cells[i].empty()) out.push_back(blank_);
        else out += cells[i];
    return out;
}

std::string EditMask::TextOf(const Cells& cells) const {
    std::string out;
    for (size_t i = 0; i < slots_.size() && i < cells.size(); ++i) {
        if (slots_[i].kind == Kind::Literal) {
            if (saveLiterals_) out += slots_[i].literal;
        } else if (cells[i].empty()) {
            // A space holds the position, so the characters after an empty place do not move up.
            out.push_back(' ');
        } else {
            out += cells[i];
        }
    }
    return out;
}

bool EditMask::Complete(const Cells& cells) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (IsRequired(i) && (i >= cells.size() || cells[i].empty())) return false;
    return true;
}

// Judges each group by itself, whether or not its places are required. A gap before the first
// filled place passes unless asSet had something there: " 1" passes against " 5" but not against
// "15", while "1 " is reported in both cases.
bool EditMask::LeavesPlaceEmpty(const Cells& cells, const Cells& asSet) const {
    auto filled = [](const Cells& c, size_t k) { return k < c.size() && !c[k].empty(); };
    size_t i = 0;
    while (i < slots_.size()) {
        if (slots_[i].kind == Kind::Literal) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < slots_.size() && slots_[end].kind != Kind::Literal) ++end;
        bool seenFilled = false;
        for (size_t k = i; k < end; ++k) {
            if (filled(cells, k)) {
                seenFilled = true;
                continue;
            }
            // After a digit of the group, or where the program's own text had one.
            if (seenFilled || filled(asSet, k)) return true;
        }
        if (!seenFilled) return true;
        i = end;
    }
    return false;
}

size_t EditMask::NextInput(size_t from) const {
    while (from < slots_.size() && slots_[from].kind == Kind::Literal) ++from;
    return from;
}

size_t EditMask::SkipLiterals(size_t from) const { return NextInput(from); }

bool EditMask::ClearRange(Cells& cells, size_t from, size_t to) const {
    bool changed = false;
    for (size_t i = from; i < to && i < slots_.size(); ++i) {
        // Literals are left alone, so a selection across a separator empties the places on both
        // sides and keeps the separator.
        if (slots_[i].kind != Kind::Literal && !cells[i].empty()) {
            cells[i].clear();
            changed = true;
        }
    }
    return changed;
}

bool EditMask::AlignGroupRight(Cells& cells, size_t cursor, size_t groupEnd) const {
    // Only a group typed from its start and closed early: "1/" becomes " 1/", as the
    // same text set by the program would.
    size_t groupStart = cursor;
    while (groupStart > 0 && slots_[groupStart - 1].kind != Kind::Literal) --groupStart;
    // Something at or behind the cursor means the group is being changed in the middle, so it must
    // not move.
    for (size_t i = cursor; i < groupEnd; ++i)
        if (!cells[i].empty()) return false;
    size_t shift = groupEnd - cursor;
    if (shift == 0 || cursor == groupStart) return false;
    // Runs downwards so that no cell is overwritten before it has moved: "12" in a group of four
    // goes from places 0 and 1 to 2 and 3, the 2 first. The test before the decrement keeps the
    // unsigned index from wrapping at 0.
    for (size_t i = cursor; i-- > groupStart;) {
        cells[i + shift] = cells[i];
        cells[i].clear();
    }
    return true;
}

bool EditMask::Type(Cells& cells, size_t& cursor, size_t selStart, size_t selEnd,
                    std::string_view text) const {
    if (cells.size() != slots_.size()) cells = EmptyCells();
    // Worked on a copy: a text of which no character is taken leaves the field as it was,
    // selection and all, instead of wiping what was selected.
    const Cells before = cells;
    const size_t cursorBefore = cursor;
    bool took = false;
    bool changed = false;
    if (selStart < selEnd) {
        // Clearing counts as a change by itself, even if the same characters are then typed back
        // in.
        changed = ClearRange(cells, selStart, selEnd);
        cursor = selStart;
    }
    if (cursor > slots_.size()) cursor = slots_.size();
    for (const std::string& ch : SplitCharacters(text)) {
        // Typing a separator moves to the group after it; typed right after the cursor
        // skipped that separator by itself, it is simply taken as already there.
        if (cursor > 0 && slots_[cursor - 1].kind == Kind::Literal &&
            slots_[cursor - 1].literal == ch) {
            took = true;
            continue;
        }
        size_t literalAt = cursor;
        while (literalAt < slots_.size() && slots_[literalAt].kind != Kind::Literal) ++literalAt;
        if (literalAt < slots_.size() && slots_[literalAt].literal == ch) {
            if (fillFromRight_) changed |= AlignGroupRight(cells, cursor, literalAt);
            cursor = SkipLiterals(literalAt + 1);
            took = true;
            continue;
        }
        size_t n = NextInput(cursor);
        // The mask is full, so the rest of the text is ignored.
        if (n >= slots_.size()) break;
        // A space empties an optional place. In a required one it goes through Accepts, where only
        // Kind::Any takes it.
        if (ch == " " && !slots_[n].required) {
            if (!cells[n].empty()) changed = true;
            cells[n].clear();
        } else if (Accepts(n, ch)) {
            std::string folded = Fold(n, ch);
            if (cells[n] != folded) changed = true;
            cells[n] = std::move(folded);
        } else {
            continue;
        }
        took = true;
        // Moves past the separator at once, so after "01" in "99/99" the cursor stands at slot 3
        // and a "/" typed next meets the check at the top of the loop.
        cursor = SkipLiterals(n + 1);
    }
    if (!took) {
        cells = before;
        cursor = cursorBefore;
        return false;
    }
    return changed;
}

// Combines what was typed with the old value, group by group. Over "15/06", a typed 3 closed by
// its separator gives "03/06": the first group gets a leading zero, and the untouched second one
// keeps its default.
EditMask::Cells EditMask::OverDefault(const Cells& typed, const Cells& defaults) const {
    if (typed.size() != slots_.size() || defaults.size() != slots_.size()) return typed;
    Cells out = typed;
    size_t i = 0;
    while (i < slots_.size()) {
        if (slots_[i].kind == Kind::Literal) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < slots_.size() && slots_[end].kind != Kind::Literal) ++end;
        // Starting values for a group without any typed cell: firstTyped then still equals end,
        // which is what the test below looks for.
        size_t firstTyped = end, lastTyped = i;
        for (size_t k = i; k < end; ++k)
            if (!typed[k].empty()) {
                firstTyped = std::min(firstTyped, k);
                lastTyped = k;
            }
        if (firstTyped == end) {
            // Not typed into: the default stays.
            for (size_t k = i; k < end; ++k) out[k] = defaults[k];
        } else if (firstTyped > i) {
            // Closed early and moved to the right: the places in front are leading zeros
            // where the mask takes a digit, as "1," means 01 and not a leftover 1 of the old value.
            for (size_t k = i; k < firstTyped; ++k) out[k] = Accepts(k, "0") ? "0" : "";
        } else {
            // Typed from the start and not closed: what was not typed over stays.
            for (size_t k = lastTyped + 1; k < end; ++k) out[k] = defaults[k];
        }
        i = end;
    }
    return out;
}

bool EditMask::Erase(Cells& cells, size_t& cursor, size_t selStart, size_t selEnd,
                     bool forward) const {
    if (cells.size() != slots_.size()) cells = EmptyCells();
    if (selStart < selEnd) {
        cursor = selStart;
        return ClearRange(cells, selStart, selEnd);
    }
    if (cursor > slots_.size()) cursor = slots_.size();
    if (forward) {
        // Deleting forward skips separators to the next place and leaves the cursor where it was.
        // The cells behind are not pulled up.
        size_t n = NextInput(cursor);
        if (n >= slots_.size()) return false;
        return ClearRange(cells, n, n + 1);
    }
    // Deleting backwards steps over separators first: in "99/99" a cursor at slot 3 passes the "/"
    // and clears slot 1, where it then stands.
    size_t p = cursor;
    while (p > 0 && slots_[p - 1].kind == Kind::Literal) --p;
    if (p == 0) {
        cursor = 0;
        return false;
    }
    cursor = p - 1;
    return ClearRange(cells, p - 1, p);
}

std::string IncompleteFieldMessage(std::string_view field, std::string_view text) {
    return "The field \"" + std::string(field) + "\" is not complete (\"" + std::string(text) +
           "\"). Fill in every place of it; nothing was written.";
}

// Keeps the order of the fields in the pattern: "dd.MM.yyyy" becomes "!99\.99\.0000;1;_". Day and
// month get optional digits, so that one digit is enough, and the year gets required ones.
std::string DateEditMask(const RegionalSettings& regional) {
    static constexpr const char* kDefault = "!99/99/00;1;_";
    const std::string& p = regional.ShortDateFormat;
    auto lower = [](char c) { return LowerAscii(c); };
    std::string fields;
    bool seen[3] = {false, false, false};  // d, m, y
    auto literal = [&](char c) {
        // Escaped, so that a letter or a colon of the pattern stays the character it is;
        // the bytes of a wider character are never mask letters and stay as they are.
        if (static_cast<unsigned char>(c) < 0x80) fields += '\\';
        fields += c;
    };
    size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\'' || c == '"') {
            size_t end = p.find(c, i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            if (end == std::string::npos) end = p.size();
            for (size_t k = i + 1; k < end; ++k) literal(p[k]);
            i = end < p.size() ? end + 1 : end;
            continue;
        }
        const char l = lower(c);
        size_t run = 1;
        while (i + run < p.size() && lower(p[i + run]) == l) ++run;
        const int field = l == 'd' ? 0 : l == 'm' ? 1 : l == 'y' ? 2 : -1;
        if (field >= 0) {
            // A field twice, or a day or month written as a name, has no digit mask.
            if (seen[field] || (field < 2 && run > 2) || run > 4) return kDefault;
            seen[field] = true;
            fields += field < 2 ? "99" : (run <= 2 ? "00" : "0000");
        } else if (c == '/') {
            // Left unescaped, unlike other characters, so that the EditMask constructor puts the
            // regional date separator in its place.
            fields.append(run, '/');
        } else {
            for (size_t k = 0; k < run; ++k) literal(p[i + k]);
        }
        i += run;
    }
    // A pattern without a day, month or year cannot give a full date, so the default mask is used
    // instead.
    if (!seen[0] || !seen[1] || !seen[2]) return kDefault;
    return "!" + fields + ";1;_";
}

}  // namespace veldrin
