#include "dialogs/DialogPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace veldrin {

void PlaceFromRealSize(QWidget& dialog) {
    if (QLayout* layout = dialog.layout()) layout->activate();
    dialog.resize(dialog.size().expandedTo(dialog.sizeHint()).expandedTo(dialog.minimumSizeHint()));

    QWidget* over = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    QScreen* screen = over ? over->screen() : dialog.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect anchor = over && over->isVisible() ? over->frameGeometry() : area;
    // A move places the frame. Its width is known once the window has been mapped (on the
    // first opening without a window manager it is nothing); until then the client area
    // alone is kept on the screen and the manager fits its frame around it.
    const QSize size = dialog.size() + (dialog.frameGeometry().size() - dialog.geometry().size());
    QPoint at = anchor.center() - QPoint(size.width() / 2, size.height() / 2);
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    dialog.move(at);
}

}  // namespace veldrin
