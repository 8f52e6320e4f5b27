// Says on the main window's status bar what a save, a commit or a reload came to.
#include "platform/StatusFeedback.h"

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

// The batch in force; one thread shows all feedback.
FeedbackBatch* activeBatch = nullptr;

}  // namespace

FeedbackBatch::FeedbackBatch(QWidget* anywhere) : main_(MainWindowOf(anywhere)), outer_(activeBatch) {
    activeBatch = this;
}

FeedbackBatch::~FeedbackBatch() {
    activeBatch = outer_;
    if (!main_ || items_.empty()) return;
    QTime now = QTime::currentTime();
    const std::string text = BatchFeedbackText(items_, now.hour(), now.minute());
    if (!text.empty()) static_cast<QMainWindow*>(main_)->statusBar()->showMessage(ToQt(text), kFeedbackMs);
}

bool FeedbackBatch::Gather(QWidget* main, FeedbackKind kind, const std::string& path) {
    if (main != main_) return outer_ && outer_->Gather(main, kind, path);
    items_.push_back({kind, path});
    return true;
}

void ShowFeedback(QWidget* anywhere, FeedbackKind kind, const std::string& path) {
    QMainWindow* main = MainWindowOf(anywhere);
    if (!main) return;
    if (activeBatch && activeBatch->Gather(main, kind, path)) return;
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
