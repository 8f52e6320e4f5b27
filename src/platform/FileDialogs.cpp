// The file-open and file-save dialogs, reached through one call that tests replace.
#include "platform/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace veldrin {

// Gives a starting directory for the user's files and runs one modal file dialog from a plain
// request. The request's fields are copied onto a QFileDialog before it is shown, and the choice
// comes back as a single path.
QString UserDocumentsDirectory() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt can name a documents directory that does not exist, hence the check on disk as well as
    // for an empty name.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

std::optional<QString> RunFileDialog(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent, request.Title);
    if (!request.InitialDirectory.isEmpty()) dialog.setDirectory(request.InitialDirectory);
    dialog.setNameFilter(request.Filter);
    if (!request.DefaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.DefaultSuffix);
    if (request.Mode == FileDialogRequest::Kind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // No question is asked about an existing file, so a caller that wants one has to ask it on
        // the returned path.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    // Comes after setDirectory, so that a bare name is taken within the requested directory.
    if (!request.InitialName.isEmpty()) dialog.selectFile(request.InitialName);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

}  // namespace veldrin
