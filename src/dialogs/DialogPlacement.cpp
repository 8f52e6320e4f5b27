// Sizes and places a dialog for what it shows.
#include "dialogs/DialogPlacement.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace veldrin {

void BringToShownSize(QWidget& dialog) {
    if (QLayout* layout = dialog.layout()) layout->activate();
    dialog.resize(dialog.size().expandedTo(dialog.sizeHint()).expandedTo(dialog.minimumSizeHint()));
}

void KeepOnScreen(QWidget& dialog) {
    QScreen* screen = dialog.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // A move places the frame. Its width is known once the window has been mapped (on the
    // first opening without a window manager it is nothing); until then the client area
    // alone is kept on the screen and the manager fits its frame around it.
    const QSize size = dialog.size() + (dialog.frameGeometry().size() - dialog.geometry().size());
    QPoint at = dialog.pos();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    if (at != dialog.pos()) dialog.move(at);
}

int TitleWidth(const QWidget& dialog) {
    QFont font = QGuiApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(dialog.windowTitle()) + 6 * metrics.height();
}

void WidenToTitle(QWidget& dialog) {
    if (dialog.windowTitle().isEmpty()) return;
    const int need = std::min(TitleWidth(dialog), dialog.maximumWidth());
    if (dialog.width() >= need) return;
    const int grown = need - dialog.width();
    dialog.setMinimumWidth(std::max(dialog.minimumWidth(), need));
    dialog.resize(need, dialog.height());
    dialog.move(dialog.x() - grown / 2, dialog.y());
}

}  // namespace veldrin
