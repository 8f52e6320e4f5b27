#pragma once
// The Categories page: the list of catagor.txt's categories and their colours.
#include <QWidget>
#include <functional>

#include "plan/SharedFileLock.h"
#include "plan/UserPrompts.h"
#include "state/AppState.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPixmap;

namespace veldrin {

class TForm2;

// The "Catagories" page: the list of the first fifty categories with their colours;
// a double click opens the editor on one, and so do Enter, F2 and the context-menu key.
class CategoriesPage : public QWidget {
    Q_OBJECT
public:
    CategoriesPage(AppState& state, SharedFileLock& lock, UserPrompts& prompts, QWidget* parent = nullptr);

    // Loads the table from catagor.txt (the defaults when there is none), remembers the
    // file's stamp and reports a broken file once. Every caller then calls DrawCatagories.
    void InitCatagories();
    void DrawCatagories();

    QListWidget* ListView1() const { return list_; }
    TForm2* Editor() const { return editor_; }

public slots:
    void ListView1DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppState& state_;
    SharedFileLock& lock_;
    UserPrompts& prompts_;
    QGroupBox* group_ = nullptr;
    QListWidget* list_ = nullptr;
    TForm2* editor_ = nullptr;
};

// The 16 by 16 picture of a category in the list: a framed square of the window colour
// with a framed square of the category's colour inside.
QPixmap CategorySwatch(std::int32_t color, const QColor& windowColor);

}  // namespace veldrin
