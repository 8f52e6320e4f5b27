// Says on the main window's status bar what a save, a commit or a reload came to.
#include "shell/StatusFeedback.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTime>
#include <QWidget>

#include "platform/QtConvert.h"

namespace veldrin {
namespace {

// Long enough to be read after a message box closes; the panels come back afterwards.
constexpr int kFeedbackMs = 8000;

QMainWindow* MainWindowOf(QWidget* anywhere) {
    for (QWidget* w = anywhere; w; w = w->parentWidget())
        if (auto* main = qobject_cast<QMainWindow*>(w)) return main;
    return nullptr;
}

}  // namespace

void ShowFeedback(QWidget* anywhere, FeedbackKind kind, const std::string& path) {
    QMainWindow* main = MainWindowOf(anywhere);
    if (!main) return;
    QTime now = QTime::currentTime();
    main->statusBar()->showMessage(ToQt(FeedbackText(kind, path, now.hour(), now.minute())), kFeedbackMs);
}

const SaveResult& ShowSaveFeedback(QWidget* anywhere, const SaveResult& saved, const std::string& path) {
    if (saved.Failed || saved.Refused)
        ShowFeedback(anywhere, FeedbackKind::SaveFailed, path);
    else if (saved.Written)
        ShowFeedback(anywhere, FeedbackKind::Saved, path);
    return saved;
}

}  // namespace veldrin
