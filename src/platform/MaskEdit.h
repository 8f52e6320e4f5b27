#pragma once
// The line edit under an edit mask.
#include <QLineEdit>
#include <QString>

#include "platform/EditMask.h"
#include "plan/RegionalSettings.h"

class QContextMenuEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

namespace veldrin {

// A line edit under one of the program's edit masks (see EditMask). It hands out the text as
// the program reads it: one character per position, literals kept, empty positions as
// spaces. Only the user's own typing marks it modified; text set by the program does not.
// Without a mask it is a plain line edit with the same interface.
class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    void SetEditMask(const QString& mask, const RegionalSettings& regional);
    QString Text() const;
    void SetText(const QString& text);
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    // Every required position of the mask is filled.
    bool Complete() const;
    // A place of the mask left empty by the user (see EditMask::LeavesPlaceEmpty): what it
    // holds is half typed, not a date or a time.
    bool LeavesPlaceEmpty() const;
    const EditMask& Mask() const { return mask_; }

    // Under a mask, never narrower than the mask's text in the widest digits or letters.
    QSize minimumSizeHint() const override;

signals:
    // Every change of the text, by the user or by the program.
    void Changed();
    void DoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Show(int cursor);
    void UserType(const QString& text);
    void UserErase(bool forward);
    void PasteFromClipboard();
    void CutToClipboard();
    size_t SelectionStart() const;
    size_t SelectionEnd() const;

    EditMask mask_;
    EditMask::Cells cells_;
    bool modified_ = false;
    // While the field holds the value the program set, typing replaces it (see
    // EditMask::OverDefault): typed_ is the typing alone, defaults_ the value it replaces.
    bool overDefault_ = false;
    EditMask::Cells defaults_;
    EditMask::Cells typed_;
    int typedCursor_ = -1;  // where that typing left the cursor; -1 before the first key
};

}  // namespace veldrin
