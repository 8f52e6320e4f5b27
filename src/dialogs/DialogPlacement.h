#pragma once
// Sizes and places a dialog for what it shows.

class QScreen;
class QWidget;

namespace veldrin {

// Brings a dialog to the size its contents need, as it will show with: before its first
// showing its size is a default of the toolkit's, and a place worked out from that lands
// elsewhere than the same place worked out later.
void BringToShownSize(QWidget& dialog);

// Moves a dialog that is about to be shown as far as needed to have it whole on its screen's
// free area (without a window manager nothing else would keep its buttons on the screen).
void KeepOnScreen(QWidget& dialog);

// Puts a window in the middle of the screen's free area.
void CentreOnScreen(QWidget& window, QScreen* screen);

// Widens a dialog that is being shown until its title fits in the title bar beside the
// window manager's buttons, keeping it centred where it was. A window manager cuts a
// title in the middle ("Add projec...t database"), which no later glance puts right.
void WidenToTitle(QWidget& dialog);

// The width WidenToTitle gives room for: the title in a title bar's bold font, and the
// buttons and the icon beside it.
int TitleWidth(const QWidget& dialog);

}  // namespace veldrin
