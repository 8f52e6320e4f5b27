// Sizes and places a dialog for what it shows.
#include "dialogs/DialogPlacement.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/WindowPlacement.h"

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
    const ScreenPoint at = KeptInside({dialog.x(), dialog.y()}, {size.width(), size.height()},
                                      {area.x(), area.y(), area.width(), area.height()});
    if (at.X != dialog.x() || at.Y != dialog.y()) dialog.move(at.X, at.Y);
}

void CentreOnScreen(QWidget& window, QScreen* screen) {
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const ScreenPoint at = CentredIn({window.width(), window.height()}, {area.x(), area.y(), area.width(), area.height()});
    window.move(at.X, at.Y);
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
