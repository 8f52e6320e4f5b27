#pragma once

class QWidget;

namespace veldrin {

// Brings a dialog that is about to be shown to the size its contents need and centres it
// over its parent window (or the screen), kept inside the screen's free area. Called from
// the dialog's show event, after it has filled its controls and before the window is
// mapped: the place Qt gave it was worked out from its size before the filling, which on
// the first opening is not the size it shows with.
void PlaceFromRealSize(QWidget& dialog);

// Widens a dialog that is being shown until its title fits in the title bar beside the
// window manager's buttons, keeping it centred where it was. A window manager cuts a
// title in the middle ("Add projec...t database"), which no later glance puts right.
void WidenToTitle(QWidget& dialog);

// The width WidenToTitle gives room for: the title in a title bar's bold font, and the
// buttons and the icon beside it.
int TitleWidth(const QWidget& dialog);

}  // namespace veldrin
