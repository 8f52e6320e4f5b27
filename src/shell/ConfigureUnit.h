#pragma once
// The first-run wizard: the user's name, the project file's place and the first settings.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "plan/UserPrompts.h"
#include "platform/FileDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace veldrin {

class SettingsStore;

// The first-run wizard: asks for the user's name and the project file's place and
// leaves the first settings. Accepted only when finished; any other way out means the
// program ends without settings.
class TInitiateForm : public QDialog {
    Q_OBJECT
public:
    TInitiateForm(SettingsStore& settings, std::string appDir, UserPrompts& prompts,
                  QWidget* parent = nullptr);

    QStackedWidget* Notebook1() const { return notebook_; }
    int PageIndex() const;
    QPushButton* NextButton() const { return nextButton_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }
    QPushButton* Button3() const { return button3_; }
    QLineEdit* Edit1() const { return edit1_; }
    QLineEdit* Edit2() const { return edit2_; }
    QTextEdit* PageText(int page) const { return texts_[page]; }
    // What is wrong with the typed location; hidden while nothing is.
    QLabel* LocationProblem() const { return locationProblem_; }
    bool Finished() const { return finished_; }

    // Replaced by tests, so that "&Browse" needs no modal loop.
    std::function<std::optional<QString>(QWidget*, const FileDialogRequest&)> RunFileDialog =
        veldrin::RunFileDialog;

public slots:
    void NextButtonClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Edit1Change(const QString& text);

private:
    // Leaving the location page: a directory becomes its Projects.txt, created empty when
    // missing so that the team's other members find it. False when it cannot be made.
    bool TakeLocation();

    void ChangePage();
    void WriteFirstSettings();

    SettingsStore& settings_;
    std::string appDir_;
    UserPrompts& prompts_;
    QStackedWidget* notebook_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    QPushButton* button3_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QLabel* locationProblem_ = nullptr;
    QTextEdit* texts_[4] = {};
    bool finished_ = false;
};

}  // namespace veldrin
