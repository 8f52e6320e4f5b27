#pragma once
// The file-open and file-save dialogs, reached through one call that tests replace.
#include <QString>
#include <optional>

class QWidget;

namespace veldrin {

// One file-open or file-save dialog as a form asks for it. Forms call it through a
// std::function member, so that tests answer it without a modal loop.
struct FileDialogRequest {
    enum class Kind { Open, Save } Mode = Kind::Open;
    QString Title;
    QString Filter;         // Qt form: "Project Files (*.txt *.TXT);;All files (*)"
    QString DefaultSuffix;  // added to a typed name without one
    QString InitialName;
    QString InitialDirectory;  // empty: the dialog's own choice
};

// Where the user's own files go: the documents directory where it exists, else the home
// directory. Never the working directory, which is wherever the program was started from.
QString UserDocumentsDirectory();

// The real dialog: Open takes only an existing file; Save takes a name in an existing
// directory and does not ask before an existing file is chosen. nullopt on cancel.
std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request);

}  // namespace veldrin
