// The change watch's timer over the shared files, and the File menu's Reload and Save.
#include "shell/SharedFilesSync.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "categories/CategoryFile.h"
#include "plan/ChangeWatch.h"
#include "shell/StatusFeedback.h"
#include "timemgmt/TimeListFiles.h"

namespace veldrin {
namespace {

void Call(const std::function<void()>& f) {
    if (f) f();
}
void Call(const std::function<void(bool)>& f, bool force) {
    if (f) f(force);
}

}  // namespace

SharedFilesSync::SharedFilesSync(AppState& state, SharedFileLock& lock, UserPrompts& prompts, Hooks hooks,
                                 QObject* parent)
    : QObject(parent), state_(state), lock_(lock), prompts_(prompts), hooks_(std::move(hooks)) {
    timer_ = new QTimer(this);
    timer_->setInterval(kFirstCheckMs);
    connect(timer_, &QTimer::timeout, this, &SharedFilesSync::CheckForChangesTimerTimer);
}

void SharedFilesSync::Start() {
    timer_->setInterval(kFirstCheckMs);
    timer_->start();
}

bool SharedFilesSync::BusyNow() const {
    return inTick_ || lock_.Waiting() || QApplication::activeModalWidget() != nullptr ||
           (hooks_.Busy && hooks_.Busy());
}

void SharedFilesSync::CheckForChangesTimerTimer() {
    timer_->setInterval(kCheckEveryMs);
    if (BusyNow()) {
        // Whatever is running now may hold indices into the plan or the lock itself; look
        // again once it has finished rather than reload underneath it.
        QTimer::singleShot(kRetryBusyMs, this, &SharedFilesSync::CheckForChangesTimerTimer);
        return;
    }
    inTick_ = true;
    std::vector<WatchedFile> files{
        {state_.ProjectFile, &state_.Shared.Plan,
         [this] {
             Call(hooks_.SetSingleProjectViewOff);
             Call(hooks_.ReadProjects);
             Call(hooks_.DrawEverything);
         },
         nullptr, hooks_.MergePlan},
        {TimeProjectsFilePath(state_.DataDir), &state_.Shared.TimeProjects,
         [this] { Call(hooks_.LoadTimeManagement); }, &state_.Shared.TimeCategories, hooks_.MergeTimeLists},
        {CategoryFilePath(state_.DataDir), &state_.Shared.Catagories,
         [this] {
             Call(hooks_.InitCatagories);
             Call(hooks_.DrawCatagories);
         },
         nullptr, hooks_.MergeCategories},
    };
    CheckForChanges(files, lock_, prompts_);
    inTick_ = false;
}

void SharedFilesSync::ReloadClick() {
    Call(hooks_.SetSingleProjectViewOff);
    Call(hooks_.InitCatagories);
    Call(hooks_.LoadTimeManagement);
    Call(hooks_.ReadProjects);
    Call(hooks_.DrawCatagories);
    Call(hooks_.DrawEverything);
    ShowFeedback(qobject_cast<QWidget*>(parent()), FeedbackKind::Reloaded, {});
}

void SharedFilesSync::SaveClick() {
    Call(hooks_.SaveTimeCategories, true);
    Call(hooks_.SaveProjects, true);
    Call(hooks_.SaveCatagories, true);
    Call(hooks_.SaveTimeProjects, true);
}

}  // namespace veldrin
