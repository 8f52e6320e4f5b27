// The Categories page: the list of catagor.txt's categories and their colours.
#include "categories/CategoriesPage.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>

#include "categories/CategoryFile.h"
#include "platform/HelpTopic.h"
#include "categories/ColorProperties.h"
#include "platform/QtConvert.h"

namespace veldrin {

// Paints from the outside in, each square one pixel further in than the last: 16 black, 14 window
// colour, 12 black, 10 category colour. What stays visible of the first three is a ring one pixel
// wide each.
QPixmap CategorySwatch(std::int32_t color, const QColor& windowColor) {
    QPixmap swatch(16, 16);
    QPainter painter(&swatch);
    painter.fillRect(0, 0, 16, 16, Qt::black);
    painter.fillRect(1, 1, 14, 14, windowColor);
    painter.fillRect(2, 2, 12, 12, Qt::black);
    painter.fillRect(3, 3, 10, 10, QColor(RedOf(color), GreenOf(color), BlueOf(color)));
    // The painter lets go of the pixmap before it is returned.
    painter.end();
    return swatch;
}

CategoriesPage::CategoriesPage(AppState& state, SharedFileLock& lock, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent), state_(state), lock_(lock), prompts_(prompts) {
    setObjectName(QStringLiteral("CatagoriesPage"));
    group_ = new QGroupBox(QStringLiteral("Catagories available:"), this);
    list_ = new QListWidget(group_);
    list_->setObjectName(QStringLiteral("ListView1"));
    SetHelpTopic(list_, 12);
    list_->setViewMode(QListView::ListMode);
    list_->setIconSize(QSize(16, 16));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* inGroup = new QVBoxLayout(group_);
    inGroup->addWidget(list_);

    auto* hint = new QLabel(QStringLiteral("Double click on an item to display its properties"), this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* row = new QHBoxLayout(this);
    row->addWidget(group_, 1);
    row->addWidget(hint);

    editor_ = new TForm2(state_, lock_, prompts_, this);
    // The editor calls this to have the table read again. The load comes first because the drawing
    // takes its names and colours from state_.Catagories.
    editor_->ReloadCategories = [this] {
        InitCatagories();
        DrawCatagories();
    };
    connect(list_, &QListWidget::itemDoubleClicked, this, &CategoriesPage::ListView1DblClick);
    // With the filter installed, eventFilter sees the list's events before the list does, so it
    // can take a key away from it.
    list_->installEventFilter(this);
}

bool CategoriesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_) return QWidget::eventFilter(watched, event);
    // The keyboard's ways to the editor of the item under the cursor: what a double click
    // does with the mouse.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter key of the number pad arrives with KeypadModifier set, so that bit is masked
        // out; Ctrl, Shift or Alt with any of these keys still goes to the list.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2 ||
                      key->key() == Qt::Key_Menu)) {
            event->accept();
            ListView1DblClick();
            return true;
        }
    }
    // Shift+F10 and a menu key the platform turns into a request for the context menu.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // Only a request made from the keyboard opens the editor; a right click has another reason
        // and falls through to the default handling.
        event->accept();
        ListView1DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CategoriesPage::InitCatagories() {
    // The qualifier is needed: inside the class the bare name finds this member, not the free
    // function that reads the file.
    CategoryLoad loaded = veldrin::InitCatagories(state_.Catagories, state_.DataDir, lock_);
    SharedFileState& file = state_.Shared.Catagories;
    switch (loaded.Status) {
        case CategoryLoad::Status::Read:
            file.ReadSucceeded(loaded.Stamp);
            file.Encoding = loaded.Encoding;
            // The base is the table as last read from the file, against which a later merge tells
            // this user's edits from another's. It is replaced only when the table matches what
            // was read, or is the defaults because there is no file.
            state_.CategoryBase = state_.Catagories;
            break;
        // Nothing there to write over; a save may create it.
        case CategoryLoad::Status::Missing:
            // A missing file brings no stamp of its own, so the one already held is passed back
            // in.
            file.ReadSucceeded(file.Stamp);
            state_.CategoryBase = state_.Catagories;
            break;
        // What shows is partly the defaults, not the file: it must not be saved over it.
        case CategoryLoad::Status::Malformed:
        case CategoryLoad::Status::Unreadable: file.ReadFailed(loaded.Stamp, loaded.Message); break;
        // The load gave up before touching the table, so the stamp, the encoding and the base
        // still belong to it and stay too.
        case CategoryLoad::Status::GaveUp: break;
    }
    if (!loaded.Message.empty()) prompts_.ShowMessage(loaded.Message, MessageIcon::Warning);
}

// Rebuilds the whole list, so the current item and the selection are lost. Items are added in
// table order, which makes an item's row its category index; ListView1DblClick relies on that.
void CategoriesPage::DrawCatagories() {
    list_->clear();
    const QColor window = palette().color(QPalette::Base);
    for (int i = 0; i < kCategoriesListed; ++i) {
        auto* item = new QListWidgetItem(QIcon(CategorySwatch(state_.Catagories[i].Color, window)),
                                         ToQt(state_.Catagories[i].Name), list_);
        item->setData(Qt::UserRole, i);
    }
}

void CategoriesPage::ListView1DblClick() {
    QListWidgetItem* item = list_->currentItem();
    // An item can be current without being selected, for instance after the selection is cleared;
    // nothing opens then.
    if (!item || !item->isSelected()) return;
    // The row goes to the editor as the category number, and with fifty rows (0 to 49) it fits in
    // eight signed bits. The list is redrawn only when the dialog is accepted.
    if (editor_->Open(static_cast<std::int8_t>(list_->row(item))) == QDialog::Accepted) DrawCatagories();
}

}  // namespace veldrin
