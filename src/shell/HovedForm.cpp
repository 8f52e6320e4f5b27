#include "shell/HovedForm.h"

namespace veldrin {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Veldrin"));
    resize(536, 369);
}

}  // namespace veldrin
