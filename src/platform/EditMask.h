#pragma once
// The rules of the typed fields' edit masks, without Qt.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plan/RegionalSettings.h"

namespace veldrin {

// The edit masks of the program's typed fields, written as "mask;save;blank", for example
// "!99/99/00;1;_". In the mask part:
//   0 digit required      9 digit or blank       # digit, sign or blank
//   L letter required     l letter or blank
//   A letter/digit req.   a letter/digit or blank
//   C any character req.  c any character or blank
//   > upper case from here on, < lower case, <> case as typed
//   / the date separator of the regional settings, : the time separator
//   \x the character x as a literal; any other character is a literal
//   ! a group that receives fewer characters than it holds is filled from the right
// "save" 1 keeps the literals in the text handed out, 0 leaves them out; "blank" is the
// character shown in an empty position. A text handed out has one character per position:
// an empty position is a space.
//
// Positions are cells of one character each (a UTF-8 sequence of one code point), so a cell
// index is also the character index of a line edit showing the mask.
class EditMask {
public:
    using Cells = std::vector<std::string>;  // "" marks an empty input position

    EditMask() = default;
    EditMask(std::string_view mask, const RegionalSettings& regional);

    bool Empty() const { return slots_.empty(); }
    size_t Size() const { return slots_.size(); }
    bool IsLiteral(size_t index) const;
    bool IsRequired(size_t index) const;
    char Blank() const { return blank_; }
    bool SavesLiterals() const { return saveLiterals_; }

    // Whether ch (one character) may stand in input position index; case is applied first.
    bool Accepts(size_t index, std::string_view ch) const;

    Cells EmptyCells() const;
    // Places a text as a program would set it: characters fill the input positions in order,
    // a literal of the mask met in the text closes the group it ends, a space or the blank
    // character leaves its position empty, and what does not fit or is not accepted is dropped.
    Cells CellsFromText(std::string_view text) const;
    std::string DisplayOf(const Cells& cells) const;  // empty positions as the blank character
    std::string TextOf(const Cells& cells) const;     // empty positions as spaces
    bool Complete(const Cells& cells) const;           // every required position filled
    // A place left empty by the user: a group with nothing in it, an empty place after a
    // filled one of its group, or one the program's text (asSet) had filled. A date or time
    // read from it would be another than the one meant: "12/2 /26" is not the 2nd, and
    // "_2/27/26" with the 1 of December erased is not February. The blanks in front of a
    // short group (" 9:05 PM", as the program writes it or "9:" typed) are not.
    bool LeavesPlaceEmpty(const Cells& cells, const Cells& asSet) const;

    // Typing and erasing on the cells, with the selection [selStart, selEnd) and the cursor,
    // both in cells. Each returns whether the cells changed; the cursor is moved as a user
    // expects (past the typed character and any literal after it).
    bool Type(Cells& cells, size_t& cursor, size_t selStart, size_t selEnd,
              std::string_view text) const;
    bool Erase(Cells& cells, size_t& cursor, size_t selStart, size_t selEnd, bool forward) const;

    // Typing into a field that holds a value the program put there (a default such as
    // "00,00" or today's date) replaces that value: typed is what the typing would give in an
    // empty field, and the result keeps the default only where nothing was typed. A group
    // closed early by its separator is right-aligned with leading zeros ("1," gives "01");
    // a group typed from its start keeps the default after the typed part.
    Cells OverDefault(const Cells& typed, const Cells& defaults) const;

private:
    enum class Kind { Literal, Digit, DigitSign, Letter, AlphaNum, Any };
    enum class Case { AsTyped, Upper, Lower };
    struct Slot {
        Kind kind = Kind::Literal;
        bool required = false;
        Case caseMode = Case::AsTyped;
        std::string literal;
    };

    std::string Fold(size_t index, std::string_view ch) const;
    bool ClearRange(Cells& cells, size_t from, size_t to) const;
    bool AlignGroupRight(Cells& cells, size_t cursor, size_t groupEnd) const;
    size_t NextInput(size_t from) const;  // Size() when none
    size_t SkipLiterals(size_t from) const;

    std::vector<Slot> slots_;
    bool saveLiterals_ = true;
    bool fillFromRight_ = false;
    char blank_ = '_';
};

// The mask of a typed date field: "!99/99/00;1;_" under a month-day-year pattern with a
// two-digit year; otherwise the fields in the pattern's order, the year as wide as the
// pattern writes it, so that every date the short form writes fits its field whole.
std::string DateEditMask(const RegionalSettings& regional);

// A field refused because a place the mask requires is empty; names the field.
std::string IncompleteFieldMessage(std::string_view field, std::string_view text);


}  // namespace veldrin
