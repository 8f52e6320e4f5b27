// The print dialog of the time usage report.
#include "timemgmt/PrintTimeUsageFormUnit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/QtConvert.h"
#include "plan/DateText.h"

namespace veldrin {

// Collects the settings for a printout of the usage report; nothing is printed from here. The
// constructor builds and wires the controls, ShowModal brings the selection check box up to date
// and then runs the dialog, and the getters read orientation, font size and selection straight
// from the widgets. The widgets are the only store of those settings, so a cancelled run keeps
// what the user changed.
TPrintTimeUsageConfigureForm::TPrintTimeUsageConfigureForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("PrintTimeUsageConfigureForm"));
    setWindowTitle(QStringLiteral("Print Time Usage"));
    setModal(true);

    PaperOrientation = new QGroupBox(QStringLiteral("Paper orientation"), this);
    PaperOrientation->setObjectName(QStringLiteral("PaperOrientation"));
    Portrait = new QRadioButton(QStringLiteral("Portrait"), PaperOrientation);
    Portrait->setObjectName(QStringLiteral("Portrait"));
    LandscapeItem = new QRadioButton(QStringLiteral("Landscape"), PaperOrientation);
    LandscapeItem->setObjectName(QStringLiteral("LandscapeItem"));
    // Radio buttons under one parent exclude each other, so with one ticked from the start
    // Landscape() needs to look at just one of them.
    Portrait->setChecked(true);
    auto* orientation = new QVBoxLayout(PaperOrientation);
    orientation->addWidget(Portrait);
    orientation->addWidget(LandscapeItem);

    Label1 = new QLabel(QStringLiteral("Font size:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    FontSize = new QLineEdit(QStringLiteral("10"), this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setMaxLength(2);
    FontSize->setMaximumWidth(40);
    Label1->setBuddy(FontSize);
    UpDown1Up = new QToolButton(this);
    UpDown1Up->setObjectName(QStringLiteral("UpDown1Up"));
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Down = new QToolButton(this);
    UpDown1Down->setObjectName(QStringLiteral("UpDown1Down"));
    UpDown1Down->setArrowType(Qt::DownArrow);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(UpDown1Up);
    arrows->addWidget(UpDown1Down);

    SelectedTextOnly = new QCheckBox(QStringLiteral("Selected only"), this);
    SelectedTextOnly->setObjectName(QStringLiteral("SelectedTextOnly"));

    PrintButton = new QPushButton(QStringLiteral("&Print"), this);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    PrintButton->setDefault(true);

    auto* size = new QHBoxLayout;
    size->addWidget(Label1);
    size->addWidget(FontSize);
    size->addLayout(arrows);
    size->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PrintButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PaperOrientation);
    layout->addLayout(size);
    layout->addWidget(SelectedTextOnly);
    layout->addLayout(buttons);
    // The dialog takes its size from the layout's size hint and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(UpDown1Up, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(UpDown1Down, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    // Print closes the dialog without checking the font size, so a caller must still expect
    // nullopt from FontSizeValue after an accepted run.
    connect(PrintButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TPrintTimeUsageConfigureForm::SelectedOnly() const { return SelectedTextOnly->isChecked(); }

bool TPrintTimeUsageConfigureForm::Landscape() const { return LandscapeItem->isChecked(); }

std::optional<int> TPrintTimeUsageConfigureForm::FontSizeValue() const {
    std::optional<long long> value = ParseInteger(FromQt(FontSize->text()));
    // The limits also make the narrowing to int lossless. Zero and negative sizes pass, so -5
    // comes back as -5; text that does not parse, or a number beyond 99 either way, gives nullopt.
    if (!value || *value < -99 || *value > 99) return std::nullopt;
    return static_cast<int>(*value);
}

void TPrintTimeUsageConfigureForm::UpDown1Click(bool up) {
    // At 30 a further click up leaves the position at 30, yet the field still moves, say from 40
    // to 41.
    UpDown1Position = std::clamp(UpDown1Position + (up ? 1 : -1), kUpDownMin, kUpDownMax);
    std::optional<int> value = FontSizeValue();
    // A field without a usable number restarts at 10 and is not stepped by that click.
    FontSize->setText(value ? QString::number(*value + (up ? 1 : -1)) : QStringLiteral("10"));
}

// An unset AnyRowSelected counts as no selection; calling an empty std::function would throw.
void TPrintTimeUsageConfigureForm::FormActivate() {
    // Only enabled or not: a tick given earlier stays, and still counts when printing.
    SelectedTextOnly->setEnabled(AnyRowSelected && AnyRowSelected());
}

void TPrintTimeUsageConfigureForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends ActivationChange when the window loses activation as well; only gaining it asks for
    // the selection again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

int TPrintTimeUsageConfigureForm::ShowModal() {
    // Offscreen and scripted runs never activate the window; the check is made here too.
    FormActivate();
    return RunModal ? RunModal() : exec();
}

}  // namespace veldrin
