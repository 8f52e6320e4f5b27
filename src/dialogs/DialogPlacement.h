#pragma once

class QWidget;

namespace veldrin {

// Brings a dialog that is about to be shown to the size its contents need and centres it
// over its parent window (or the screen), kept inside the screen's free area. Called from
// the dialog's show event, after it has filled its controls and before the window is
// mapped: the place Qt gave it was worked out from its size before the filling, which on
// the first opening is not the size it shows with.
void PlaceFromRealSize(QWidget& dialog);

}  // namespace veldrin
