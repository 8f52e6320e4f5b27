#pragma once
// The print dialog of the time usage report.
#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace veldrin {

inline constexpr const char* kFontSizeNotANumber =
    "The font size must be a whole number, such as 10.\rNothing was printed.";

// The report's set-up: paper orientation, font size and whether only the selected rows
// print. Made once and reused, so its settings stay as the user left them.
class TPrintTimeUsageConfigureForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrintTimeUsageConfigureForm(QWidget* parent = nullptr);

    bool Landscape() const;
    // Whether only the selected rows are to be printed.
    bool SelectedOnly() const;
    // The font size field as a whole number; nullopt when it holds none.
    std::optional<int> FontSizeValue() const;

    // Whether the usage list has a selected row; asked each time the dialog activates.
    std::function<bool()> AnyRowSelected;
    // Shows the dialog modally; tests put a script here instead.
    std::function<int()> RunModal;
    int ShowModal();

public slots:
    void UpDown1Click(bool up);
    void FormActivate();

protected:
    void changeEvent(QEvent* event) override;

private:
    QGroupBox* PaperOrientation = nullptr;  // the portrait / landscape group
    QRadioButton* Portrait = nullptr;
    QRadioButton* LandscapeItem = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* Label1 = nullptr;  // "Font size:"
    QLineEdit* FontSize = nullptr;
    QToolButton* UpDown1Up = nullptr;  // the font size's up arrow
    QToolButton* UpDown1Down = nullptr;  // the font size's down arrow
    QCheckBox* SelectedTextOnly = nullptr;  // "Selected only"

    // The arrows keep a position of their own within their range, as the control does;
    // the field is changed by one on each click whatever that position is.
    int UpDown1Position = 0;

public:
    static constexpr int kUpDownMin = -5;
    static constexpr int kUpDownMax = 30;
    int UpDownPosition() const { return UpDown1Position; }
};

}  // namespace veldrin
