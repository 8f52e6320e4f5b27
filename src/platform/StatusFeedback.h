#pragma once
// Says on the main window's status bar what a save, a commit or a reload came to.
#include <string>
#include <vector>

#include "plan/SharedSave.h"
#include "platform/Feedback.h"

class QWidget;

namespace veldrin {

// Says on the status bar of the main window holding `anywhere` what a save, a commit or a
// reload came to, stamped with the time of day. A window without a status bar (a dialog
// on its own in a test) says nothing.
void ShowFeedback(QWidget* anywhere, FeedbackKind kind, const std::string& path);

// A finished save: "Saved ..." when it was written, "Could not save ..." when it failed or
// was refused. An edit kept in memory (Auto save off) or one that gave way to the other
// copy's file says nothing here; the dialogs have said what there was to say. Returns
// the result, so that a save reads as one line: ShowSaveFeedback(this, SaveShared(...), path).
const SaveResult& ShowSaveFeedback(QWidget* anywhere, const SaveResult& saved, const std::string& path);

// While one lives, the feedback for the main window holding `anywhere` is gathered, and
// said as one line when it ends: a save of four files would otherwise leave only the last
// one's word on the status bar.
class FeedbackBatch {
public:
    explicit FeedbackBatch(QWidget* anywhere);
    ~FeedbackBatch();
    FeedbackBatch(const FeedbackBatch&) = delete;
    FeedbackBatch& operator=(const FeedbackBatch&) = delete;

    bool Gather(QWidget* main, FeedbackKind kind, const std::string& path);

private:
    QWidget* main_;
    FeedbackBatch* outer_;
    std::vector<FeedbackItem> items_;
};

}  // namespace veldrin
