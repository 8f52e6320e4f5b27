// The change watch's timer over the shared files, and the File menu's Reload and Save.
#include "shell/SharedFilesSync.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "categories/CategoryFile.h"
#include "categories/CategoryMerge.h"
#include "plan/PlanMerge.h"
#include "plan/ProjectFile.h"
#include "plan/ChangeWatch.h"
#include "platform/StatusFeedback.h"
#include "timemgmt/TimeListFiles.h"
#include "timemgmt/TimeListMerge.h"
#include "timemgmt/TimeRates.h"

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
    // Auto save off: the others do not see these edits until the user saves, so their save
    // is merged in and nothing is written.
    auto merge = [this](const std::function<void()>& writing, void (SharedFilesSync::*keeping)()) {
        return std::function<void()>([this, writing, keeping] {
            if (state_.AutoSave)
                Call(writing);
            else
                (this->*keeping)();
        });
    };
    std::vector<WatchedFile> files{
        {state_.ProjectFile, &state_.Shared.Plan,
         [this] {
             Call(hooks_.SetSingleProjectViewOff);
             Call(hooks_.ReadProjects);
             Call(hooks_.DrawEverything);
         },
         nullptr, merge(hooks_.MergePlan, &SharedFilesSync::MergePlanKeepingUnsaved)},
        {TimeProjectsFilePath(state_.DataDir), &state_.Shared.TimeProjects,
         [this] { Call(hooks_.LoadTimeManagement); }, &state_.Shared.TimeCategories,
         merge(hooks_.MergeTimeLists, &SharedFilesSync::MergeTimeListsKeepingUnsaved)},
        {CategoryFilePath(state_.DataDir), &state_.Shared.Catagories,
         [this] {
             Call(hooks_.InitCatagories);
             Call(hooks_.DrawCatagories);
         },
         nullptr, merge(hooks_.MergeCategories, &SharedFilesSync::MergeCategoriesKeepingUnsaved)},
        // Rates are written at once, so they are unsaved only after a failed save: then the
        // watch asks before it reads another user's over them.
        {TimeRatesFilePath(state_.DataDir), &state_.Shared.TimeRates, [this] { Call(hooks_.LoadTimeRates); }, nullptr,
         nullptr},
    };
    CheckForChanges(files, lock_, prompts_);
    inTick_ = false;
}

void SharedFilesSync::MergePlanKeepingUnsaved() {
    if (!state_.FileDates || !state_.Dates) return;
    // Edits no form has reported yet become their own undo step before the plan changes.
    state_.Undo.Record(*state_.ThePlan);
    MergeTexts texts{[this](double day) { return state_.Dates->Format(day); },
                     [this](int catagory) { return state_.Catagories.NameFor(catagory); }};
    SharedFileState& file = state_.Shared.Plan;
    const MergeOutcome outcome = MergeKeepingUnsaved(
        MergeablePlan(state_.ProjectFile, *state_.ThePlan, state_.PlanBase, *state_.FileDates, texts), file, lock_,
        hooks_.ResolveConflicts, prompts_);
    if (outcome.Status != MergeOutcome::Status::Merged) return;
    // Their version may already hold all of mine: then there is nothing left to save.
    if (FormatProjectFile(*state_.ThePlan, *state_.FileDates) == state_.PlanBase) file.Unsaved = false;
    ++state_.EditGeneration;
    if (hooks_.PlanMerged) hooks_.PlanMerged(outcome.TheirChanges);
}

void SharedFilesSync::MergeCategoriesKeepingUnsaved() {
    state_.Undo.Record(state_.Catagories);
    SharedFileState& file = state_.Shared.Catagories;
    const MergeOutcome outcome =
        MergeKeepingUnsaved(MergeableCategories(CategoryFilePath(state_.DataDir), state_.Catagories, state_.CategoryBase),
                            file, lock_, hooks_.ResolveConflicts, prompts_);
    if (outcome.Status != MergeOutcome::Status::Merged) return;
    if (state_.Catagories == state_.CategoryBase) file.Unsaved = false;
    ++state_.EditGeneration;
    if (hooks_.CategoriesMerged) hooks_.CategoriesMerged(outcome.TheirChanges);
}

void SharedFilesSync::MergeTimeListsKeepingUnsaved() {
    // The two files are read together, so both are merged: a list without edits of its
    // own merges into just their version.
    TimeLists& lists = state_.TimeManagement;
    const MergeOutcome kinds = MergeKeepingUnsaved(
        MergeableTimeCategories(TimeCategoriesFilePath(state_.DataDir), lists.Catagories, state_.TimeCategoryBase),
        state_.Shared.TimeCategories, lock_, {}, prompts_);
    const MergeOutcome projects = MergeKeepingUnsaved(
        MergeableTimeProjects(TimeProjectsFilePath(state_.DataDir), lists.Projects, state_.TimeProjectBase),
        state_.Shared.TimeProjects, lock_, hooks_.ResolveConflicts, prompts_);
    int changes = 0;
    bool merged = false;
    for (const MergeOutcome* outcome : {&kinds, &projects}) {
        if (outcome->Status != MergeOutcome::Status::Merged) continue;
        merged = true;
        changes += outcome->TheirChanges;
    }
    if (!merged) return;
    // In the order a save and a load give them, so that the lists read the same.
    SortTimeProjects(lists.Projects);
    SortTimeCategories(lists.Catagories);
    if (lists.Catagories == state_.TimeCategoryBase) state_.Shared.TimeCategories.Unsaved = false;
    if (lists.Projects == state_.TimeProjectBase) state_.Shared.TimeProjects.Unsaved = false;
    ++state_.EditGeneration;
    if (hooks_.TimeListsMerged) hooks_.TimeListsMerged(changes);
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
