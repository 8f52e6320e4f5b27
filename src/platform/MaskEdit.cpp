// The line edit under an edit mask.
#include "platform/MaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "platform/QtConvert.h"

namespace veldrin {

// Keeps the masked text as cells and uses the line edit's own text only to display them. Keys,
// input method commits, paste and cut end in UserType or UserErase, which let the EditMask work on
// a copy of the cells, store the result and redraw through Show. While a value set by SetText is
// still untouched, typing is gathered apart from it and merged over it. With an empty mask the
// event handlers hand over to QLineEdit and the cells play no part.
TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &TMaskEdit::Changed);
    // Without a mask the line edit edits by itself; its own signal tells the user's edits.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (mask_.Empty()) modified_ = true;
    });
}

void TMaskEdit::SetEditMask(const QString& mask, const RegionalSettings& regional) {
    // Read before mask_ is replaced, since Text() reads the cells through the mask they were made
    // for.
    QString current = Text();
    mask_ = EditMask(FromQt(mask), regional);
    if (mask_.Empty()) {
        cells_.clear();
        setAcceptDrops(true);
        QLineEdit::setText(current);
        return;
    }
    // Dropped text would bypass the mask.
    setAcceptDrops(false);
    cells_ = mask_.CellsFromText(FromQt(current));
    Show(0);
}

QSize TMaskEdit::minimumSizeHint() const {
    QSize hint = QLineEdit::minimumSizeHint();
    if (mask_.Empty()) return hint;
    const QFontMetrics metrics = fontMetrics();
    // What may be typed stands in for the blanks: digits mostly, letters as wide as "M".
    QString widest = text();
    // An empty date shown as "__/__/__" is measured as "00/00/00", so the field does not need to
    // grow once it is filled.
    for (QChar& c : widest) {
        if (c.isLetter()) c = QLatin1Char('M');
        else if (c.isSpace() || c == QLatin1Char('_') || c.isDigit()) c = QLatin1Char('0');
    }
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    // The text margins of a line edit's own drawing (two pixels a side) and its cursor.
    const QSize content(metrics.horizontalAdvance(widest) + margins.left() + margins.right() + 6,
                        metrics.height() + margins.top() + margins.bottom());
    const QSize need = style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this);
    // Only the width is raised; the height stays the line edit's own.
    return QSize(std::max(hint.width(), need.width()), hint.height());
}

QString TMaskEdit::Text() const {
    if (mask_.Empty()) return text();
    return ToQt(mask_.TextOf(cells_));
}

void TMaskEdit::SetText(const QString& text) {
    // Cleared before the text is set, because setting it emits Changed and a listener may ask
    // Modified().
    modified_ = false;
    if (mask_.Empty()) {
        QLineEdit::setText(text);
        return;
    }
    cells_ = mask_.CellsFromText(FromQt(text));
    defaults_ = cells_;
    typed_ = mask_.EmptyCells();
    typedCursor_ = -1;
    // A text that fills no position leaves nothing to replace, so typing then edits the cells
    // directly.
    overDefault_ = cells_ != typed_;
    // The cursor goes to 0, where UserType takes the first key as replacing the value.
    Show(0);
}

bool TMaskEdit::Complete() const { return mask_.Empty() || mask_.Complete(cells_); }

bool TMaskEdit::LeavesPlaceEmpty() const { return !mask_.Empty() && mask_.LeavesPlaceEmpty(cells_, defaults_); }

// Draws cells_, which must already be up to date, as must modified_: setText emits Changed when
// the text differs. It also drops the selection and moves the cursor to the end, so the cursor is
// placed afterwards.
void TMaskEdit::Show(int cursor) {
    QLineEdit::setText(ToQt(mask_.DisplayOf(cells_)));
    setCursorPosition(cursor);
}

// With nothing selected, this and SelectionEnd both give the cursor, which makes an empty range.
size_t TMaskEdit::SelectionStart() const {
    return hasSelectedText() ? static_cast<size_t>(selectionStart())
                             : static_cast<size_t>(cursorPosition());
}

size_t TMaskEdit::SelectionEnd() const {
    return hasSelectedText() ? static_cast<size_t>(selectionEnd())
                             : static_cast<size_t>(cursorPosition());
}

// Takes typed, pasted and input method text alike, by one of two routes. Over a program's value
// the text goes into typed_ and the cells are rebuilt from it; otherwise it goes straight into the
// cells. If the last key left typedCursor_ at 2, a key at 2 continues the replacing, but after a
// click to 4 the key edits the field as shown.
void TMaskEdit::UserType(const QString& text) {
    if (overDefault_) {
        const size_t at = static_cast<size_t>(cursorPosition());
        const bool wholeSelected = hasSelectedText() && SelectionStart() == 0 &&
                                   SelectionEnd() >= static_cast<size_t>(QLineEdit::text().size());
        bool replacing = false;
        size_t cursor = 0;
        if (typedCursor_ < 0) {
            // The first key: at the start of the field, or over all of it.
            replacing = wholeSelected || (!hasSelectedText() && at == 0);
        } else {
            // Later keys go on where the last one left off; a click elsewhere or a selection
            // ends the replacing, and the field is edited as it stands.
            replacing = !hasSelectedText() && at == static_cast<size_t>(typedCursor_);
            cursor = at;
        }
        if (replacing) {
            EditMask::Cells typed = typed_;
            const EditMask::Cells before = typed;
            // Typed into the typing alone, with an empty selection, so the default's characters
            // are not mistaken for the user's.
            mask_.Type(typed, cursor, cursor, cursor, FromQt(text));
            // A refused later key leaves typedCursor_ alone, so the next key can still continue.
            // If only the cursor moved, the code goes on and records the new place.
            if (typed == before && typedCursor_ >= 0 && cursor == at) {
                Show(static_cast<int>(at));
                return;
            }
            if (typed == before && typedCursor_ < 0 && cursor == 0) {
                // A refused first key changes nothing, selection included.
                return;
            }
            typed_ = std::move(typed);
            typedCursor_ = static_cast<int>(cursor);
            // Merged afresh from the whole typing and the untouched defaults on every key, never
            // from the previous merge.
            cells_ = mask_.OverDefault(typed_, defaults_);
            modified_ = true;
            Show(static_cast<int>(cursor));
            return;
        }
        // Stays off until the next SetText, so the shown value now counts as ordinary content.
        overDefault_ = false;
    }
    size_t cursor = static_cast<size_t>(cursorPosition());
    EditMask::Cells cells = cells_;
    const size_t cursorBefore = cursor;
    const EditMask::Cells cellsBefore = cells;
    bool changed = mask_.Type(cells, cursor, SelectionStart(), SelectionEnd(), FromQt(text));
    // When only the cursor moved, modified_ is left alone and Show below just places the cursor.
    if (changed) {
        modified_ = true;
        cells_ = std::move(cells);
    } else if (cells == cellsBefore && cursor == cursorBefore) {
        // Refused: the field, its selection and its cursor stay as they were.
        return;
    }
    Show(static_cast<int>(cursor));
}

void TMaskEdit::UserErase(bool forward) {
    // Erasing ends the replacing even when nothing gets erased; the next key then edits the cells
    // as shown.
    overDefault_ = false;
    size_t cursor = static_cast<size_t>(cursorPosition());
    EditMask::Cells cells = cells_;
    bool changed = mask_.Erase(cells, cursor, SelectionStart(), SelectionEnd(), forward);
    if (changed) {
        modified_ = true;
        cells_ = std::move(cells);
    }
    Show(static_cast<int>(cursor));
}

void TMaskEdit::PasteFromClipboard() {
    if (isReadOnly()) return;
    UserType(QApplication::clipboard()->text());
}

void TMaskEdit::CutToClipboard() {
    if (!hasSelectedText()) return;
    // The selection is copied as displayed, blank characters included, and a read-only field is
    // copied from but not erased.
    QApplication::clipboard()->setText(selectedText());
    if (!isReadOnly()) UserErase(false);
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (mask_.Empty() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The shortcuts are caught ahead of QLineEdit, which would change its own text and leave
    // cells_ behind.
    if (event == QKeySequence::Paste) {
        PasteFromClipboard();
        event->accept();
        return;
    }
    if (event == QKeySequence::Cut) {
        CutToClipboard();
        event->accept();
        return;
    }
    // Swallowed, because the line edit's history holds texts and knows nothing of cells_ or
    // typed_.
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        event->accept();
        return;
    }
    // Keypad and Shift are left out of the test, so keypad digits and capital letters count as
    // plain typing.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods == Qt::NoModifier) {
        if (event->key() == Qt::Key_Backspace) {
            UserErase(false);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            UserErase(true);
            event->accept();
            return;
        }
        const QString typed = event->text();
        // Tab, Enter and Escape carry no printable text, so they fall through to the line edit.
        if (!typed.isEmpty() && typed[0].isPrint()) {
            UserType(typed);
            event->accept();
            return;
        }
    }
    // Moving, selecting, copying and the dialog's keys pass; any other edit the line edit
    // would make on its own is undone, since it would not respect the mask.
    const QString before = text();
    const int cursor = cursorPosition();
    {
        // Signals are blocked so that listeners never see an edit that is taken back at once;
        // cells_ is not touched here.
        QSignalBlocker blocker(this);
        QLineEdit::keyPressEvent(event);
        if (text() != before) {
            QLineEdit::setText(before);
            setCursorPosition(cursor);
        }
    }
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (mask_.Empty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Only committed text is typed; text still being composed is not shown in the field.
    if (!isReadOnly() && !event->commitString().isEmpty()) UserType(event->commitString());
    event->accept();
}

void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (mask_.Empty()) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    // Replaces the line edit's standard menu, so that cutting and pasting go through the mask.
    QMenu menu(this);
    QAction* cut = menu.addAction(tr("Cu&t"), this, &TMaskEdit::CutToClipboard);
    cut->setEnabled(hasSelectedText() && !isReadOnly());
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &QLineEdit::copy);
    copyAction->setEnabled(hasSelectedText());
    QAction* paste = menu.addAction(tr("&Paste"), this, &TMaskEdit::PasteFromClipboard);
    paste->setEnabled(!isReadOnly() && !QApplication::clipboard()->text().isEmpty());
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &QLineEdit::selectAll);
    menu.exec(event->globalPos());
}

void TMaskEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class goes first, so its selection is already made when DoubleClicked is emitted.
    QLineEdit::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

void TMaskEdit::dropEvent(QDropEvent* event) {
    if (mask_.Empty()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->ignore();
}

}  // namespace veldrin
