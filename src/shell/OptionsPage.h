#pragma once
// The Options page: initial view mode, start minimised, project file, user name, Auto save
// and the date form of the shared files.
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/FileDialogs.h"

class QCheckBox;
class QEvent;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace veldrin {

struct AppState;
class UserPrompts;

// The page keeps the program's state of the values it shows (user name, Auto save, the
// shared date form) and tells the main window of what reaches beyond it: another project
// file, another date form of the files, the wish to start minimised.
class OptionsPage : public QWidget {
    Q_OBJECT
public:
    OptionsPage(AppState& state, UserPrompts& prompts, QWidget* parent = nullptr);

    // "Initial view mode": its group and its four items, in the order of kViewModes.
    QGroupBox* RadioGroup1() const { return radioGroup1_; }
    QRadioButton* RadioItem(int index) const { return radioItems_.at(static_cast<size_t>(index)); }
    // The item chosen; -1 when none is.
    int RadioGroup1ItemIndex() const;
    void SetRadioGroup1ItemIndex(int index);
    // "Auto save".
    QCheckBox* CheckBox1() const { return checkBox1_; }
    // "Start" "minimized".
    QCheckBox* CheckBox2() const { return checkBox2_; }
    // The location of the shared project file, read-only; a double click browses for another.
    QLineEdit* Edit9() const { return edit9_; }
    // The user name.
    QLineEdit* Edit10() const { return edit10_; }
    // "Date form of the shared files": empty means the regional short date form.
    QLineEdit* SharedDateFormEdit() const { return sharedDateForm_; }
    // "New": creates an empty project file and takes it.
    QPushButton* CreateNewPrjFile() const { return createNewPrjFile_; }

    // What the settings read and write, without the handlers of the user's own clicks
    // (those save the settings or change the state while the settings are being read).
    std::string ProjectFile() const;
    void ShowProjectFile(const std::string& path);
    bool StartMinimized() const;
    void SetStartMinimized(bool on);
    void SetAutoSave(bool on);
    void ShowSharedDateForm(const std::string& form);
    // Through the user's own path: the state and the time page take the name from here.
    void ShowUserName(const std::string& name);

    // Asks for a file; the main window passes its own seam, so that tests answer for it.
    std::function<std::optional<QString>(const FileDialogRequest&)> RunFileDialog;

signals:
    // A project file the user chose or created, its header already checked.
    void ProjectFileChosen(const std::string& path);
    // State().UserName has changed.
    void UserNameChanged();
    // State().SharedDateForm has changed to a form that reads back.
    void SharedDateFormChanged();
    // "Start minimized" was clicked.
    void StartMinimizedClicked();

public slots:
    // The user name was edited.
    void Edit10Change(const QString& text);
    // "Auto save" was switched.
    void CheckBox1Click();
    // The date form of the shared files was left: taken when it reads back, else put back.
    void SharedDateFormEditingFinished();
    // Browses for another project file.
    void Edit9DblClick();
    // "New": asks for a name and creates an empty project file there.
    void CreateNewPrjFileClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppState& state_;
    UserPrompts& prompts_;

    QGroupBox* radioGroup1_ = nullptr;           // RadioGroup1: "Initial view mode"
    std::array<QRadioButton*, 4> radioItems_{};  // its items, one week to three months
    QCheckBox* checkBox1_ = nullptr;             // CheckBox1: "Auto save"
    QCheckBox* checkBox2_ = nullptr;             // CheckBox2: "Start" minimized
    QLineEdit* edit9_ = nullptr;                 // Edit9: the shared project file's location
    QLineEdit* edit10_ = nullptr;                // Edit10: the user name
    QLineEdit* sharedDateForm_ = nullptr;        // the date form of the shared files
    QPushButton* createNewPrjFile_ = nullptr;    // CreateNewPrjFile: "New" project file
};

}  // namespace veldrin
