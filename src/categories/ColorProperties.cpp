// The category editor: the name and colour of one category.
#include "categories/ColorProperties.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "categories/CategoryMerge.h"
#include "categories/CategoryFile.h"
#include "plan/SharedSave.h"
#include "platform/QtConvert.h"
#include "platform/StatusFeedback.h"

namespace veldrin {
namespace {
// Lets the user change the name and colour of one category and saves the category table when
// something changed. Open notes which entry is meant; showing the dialog runs FormShow, which
// fills the controls from the table and clears the two change flags. Typing and the colour button
// set those flags, and Button1Click looks at them to decide whether there is anything to store.
// The table in AppState is written to in Button1Click, after which SaveCatagories records the undo
// step, saves and settles conflicts with another user's save.
constexpr int kPreviewWidth = 127, kPreviewHeight = 19;

QColor QColorOf(std::int32_t color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }
}  // namespace

TForm2::TForm2(AppState& state, SharedFileLock& lock, UserPrompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), lock_(lock), prompts_(prompts) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Modify catagory"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    pages_ = new QTabWidget(this);
    auto* properties = new QWidget(pages_);
    auto* grid = new QVBoxLayout(properties);
    grid->addWidget(new QLabel(QStringLiteral("Current color:"), properties));
    auto* colorRow = new QHBoxLayout;
    image1_ = new QLabel(properties);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    image1_->setLineWidth(1);
    // The extra two pixels are the frame, one on each side: a 127 by 19 picture in a 129 by 21
    // label fills it with no gap.
    image1_->setFixedSize(kPreviewWidth + 2, kPreviewHeight + 2);
    colorRow->addWidget(image1_);
    changeColor_ = new QPushButton(QStringLiteral("Modify"), properties);
    changeColor_->setObjectName(QStringLiteral("ChangeColor"));
    // Enter after choosing a colour is for OK, not for choosing again.
    changeColor_->setAutoDefault(false);
    colorRow->addWidget(changeColor_);
    colorRow->addStretch();
    grid->addLayout(colorRow);
    grid->addWidget(new QLabel(QStringLiteral("Current name:"), properties));
    edit1_ = new QLineEdit(properties);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(edit1_);
    pages_->addTab(properties, QStringLiteral("Properties"));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("Button1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages_);
    outer->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Wraps the Qt dialog in the table's own colour number. An invalid QColor is how getColor
    // reports a cancel, and it becomes an empty result here.
    PickColor = [](QWidget* parent, std::int32_t initial) -> std::optional<std::int32_t> {
        QColor c = QColorDialog::getColor(QColorOf(initial), parent);
        if (!c.isValid()) return std::nullopt;
        return ColorOfRgb(c.red(), c.green(), c.blue());
    };

    connect(changeColor_, &QPushButton::clicked, this, &TForm2::ChangeColorClick);
    connect(ok_, &QPushButton::clicked, this, &TForm2::Button1Click);
    // Escape rejects a QDialog on its own.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user's typing counts as a change, not the text set on showing.
    connect(edit1_, &QLineEdit::textEdited, this, [this] { nameEdited_ = true; });
}

// The number is used as an index without a check, so it must be a valid entry. The controls are
// filled when the dialog is shown, not here.
int TForm2::Open(std::int8_t catagory) {
    editedCategory_ = catagory;
    return RunModal ? RunModal() : exec();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Runs at each showing, since the dialog keeps its controls and flags between them. Without the
// reset, a change made and cancelled earlier would count as one now.
void TForm2::FormShow() {
    colorChanged_ = false;
    nameEdited_ = false;
    const CatagoryEntry& entry = state_.Catagories[editedCategory_];
    edit1_->setText(ToQt(entry.Name));
    chosen_ = entry.Color;
    ShowPreview(entry.Color);
    // The name is what is mostly changed here; typing replaces it at once.
    edit1_->setFocus(Qt::OtherFocusReason);
    edit1_->selectAll();
}

void TForm2::ShowPreview(std::int32_t color) {
    QPixmap preview(kPreviewWidth, kPreviewHeight);
    preview.fill(QColorOf(color));
    QPainter painter(&preview);
    // A one-pixel outline drawn by Qt reaches one pixel past the given width and height, so 126 by
    // 18 covers the whole 127 by 19 picture.
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, kPreviewWidth - 1, kPreviewHeight - 1);
    painter.end();
    image1_->setPixmap(preview);
}

void TForm2::ChangeColorClick() {
    // The dialog opens on the colour shown, which is what the user came to change.
    std::optional<std::int32_t> picked = PickColor(this, chosen_);
    if (!picked) return;
    // Set even when the same colour was picked again; OK then saves all the same. The table itself
    // is untouched until OK, so Cancel needs nothing undone.
    colorChanged_ = true;
    chosen_ = *picked;
    ShowPreview(chosen_);
    // Back to the name, where Enter goes to the default button.
    edit1_->setFocus(Qt::OtherFocusReason);
}

void TForm2::Button1Click() {
    if (nameEdited_ || colorChanged_) {
        CatagoryEntry& entry = state_.Catagories[editedCategory_];
        // The name is converted before anything is stored. If that gives nothing, the entry keeps
        // both its old name and its old colour, and the dialog stays open for another try.
        const std::optional<std::string> name =
            FromQtAs(edit1_->text(), entry.Name, state_.Shared.Catagories.Encoding);
        if (!name) {
            prompts_.ShowMessage(CannotStoreMessage(FromQt(edit1_->text()), kCategoryFileName), MessageIcon::Warning);
            return;
        }
        entry.Name = *name;
        if (colorChanged_) entry.Color = chosen_;
        SaveCatagories(false);
    }
    // With neither flag set the dialog closes without a save or an undo step.
    accept();
}

void TForm2::SaveCatagories(bool force) {
    // Every edit of the table ends in a save, so this is where it becomes an undo step.
    state_.Undo.Record(state_.Catagories);
    SharedFileSave save = CategoryFileSave(state_.Catagories, state_.DataDir);
    save.LoadTheirs = [this] {
        if (ReloadCategories) ReloadCategories();
    };
    // Stays at -1 unless the merging step reports a merge, so that a merge that brought in 0
    // changes can be told from no merge at all. The callback holds a reference to this local,
    // which is why it must not be called after this method returns.
    int theirChanges = -1;
    save.OnConflict = MergingStep(MergeableCategories(save.Path, state_.Catagories, state_.CategoryBase),
                                  state_.Shared.Catagories, lock_, ResolveConflicts, prompts_,
                                  [&theirChanges](int changes) { theirChanges = changes; });
    const SaveResult saved = ShowSaveFeedback(
        parentWidget(), SaveShared(state_.Shared.Catagories, save, force, state_.AutoSave, lock_, prompts_),
        save.Path);
    // The base is what the next conflict is compared with, so it moves on only when the table was
    // really written. After a save that wrote nothing, the old base still tells which edits are
    // ours.
    if (saved.Written) state_.CategoryBase = state_.Catagories;
    if (theirChanges >= 0 && Merged) Merged(theirChanges, saved.Written);
}

}  // namespace veldrin
