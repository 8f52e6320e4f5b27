#pragma once
#include <QMainWindow>

namespace veldrin {

// The main window. It owns the program's long-lived state and hands it to its pages.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};

}  // namespace veldrin
