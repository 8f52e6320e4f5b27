// The edits that are only in memory: their mark, their kept copy, and the offer to restore it.
#include "shell/UnsavedEdits.h"

#include <QLabel>
#include <QTimer>
#include <utility>
#include <vector>

#include "categories/CategoryFile.h"
#include "plan/ProjectFile.h"
#include "timemgmt/TimeListFiles.h"

namespace veldrin {

UnsavedEdits::UnsavedEdits(AppState& state, UserPrompts& prompts, Hooks hooks, QLabel* mark, QObject* parent)
    : QObject(parent), state_(state), prompts_(prompts), hooks_(std::move(hooks)), mark_(mark) {
    timer_ = new QTimer(this);
    timer_->setInterval(kCopyEveryMs);
    connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_->start();
    if (mark_) {
        // One character, so that the three panels keep their widths at the window's first size.
        mark_->setText(QString(QChar(0x25CF)));
        mark_->setToolTip(QStringLiteral("Some changes are only in memory. File > Save writes them."));
        mark_->setAccessibleName(QStringLiteral("Unsaved changes"));
        mark_->hide();
    }
}

bool UnsavedEdits::Any() const {
    const AppState::SharedFiles& f = state_.Shared;
    return f.Plan.Unsaved || f.Catagories.Unsaved || f.TimeProjects.Unsaved || f.TimeCategories.Unsaved;
}

std::string UnsavedEdits::WhatIsUnsaved() const {
    const AppState::SharedFiles& f = state_.Shared;
    std::vector<std::string> parts;
    if (f.Plan.Unsaved) parts.push_back("the plan");
    if (f.Catagories.Unsaved) parts.push_back("the categories");
    if (f.TimeProjects.Unsaved) parts.push_back("the time projects");
    if (f.TimeCategories.Unsaved) parts.push_back("the time categories");
    std::string what;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) what += i + 1 == parts.size() ? " and " : ", ";
        what += parts[i];
    }
    return what;
}

UnsavedEdits::Signature UnsavedEdits::Now() const {
    const AppState::SharedFiles& f = state_.Shared;
    Signature now;
    now.Undo = state_.Undo.Generation();
    now.Edits = state_.EditGeneration;
    now.Typed = typed_;
    size_t i = 0;
    for (const SharedFileState* file : {&f.Plan, &f.Catagories, &f.TimeProjects, &f.TimeCategories}) {
        now.Unsaved[i] = file->Unsaved;
        now.Stamps[i] = file->Stamp;
        ++i;
    }
    return now;
}

RecoveryContent UnsavedEdits::Gather() const {
    const AppState::SharedFiles& f = state_.Shared;
    RecoveryContent c;
    c.ProjectFile = state_.ProjectFile;
    const bool typed = NameTyped() && hooks_.PutPendingName;
    if ((f.Plan.Unsaved || typed) && state_.FileDates) {
        if (typed) {
            // The name goes into a copy: the plan itself gets it only when the box is left.
            Plan withName = *state_.ThePlan;
            hooks_.PutPendingName(withName);
            c.Plan = FormatProjectFile(withName, *state_.FileDates);
        } else {
            c.Plan = FormatProjectFile(*state_.ThePlan, *state_.FileDates);
        }
        c.PlanBase = f.Plan.Stamp;
        c.PlanBaseBytes = state_.PlanBase;
    }
    if (f.Catagories.Unsaved) {
        c.Catagories = FormatCategoryFile(state_.Catagories);
        c.CategoriesBase = f.Catagories.Stamp;
        c.CategoriesBaseBytes = FormatCategoryFile(state_.CategoryBase);
    }
    if (f.TimeProjects.Unsaved) {
        c.TimeProjects = FormatTimeProjects(state_.TimeManagement.Projects);
        c.TimeProjectsBase = f.TimeProjects.Stamp;
        c.TimeProjectsBaseBytes = FormatTimeProjects(state_.TimeProjectBase);
    }
    if (hooks_.OpenDialog) c.EventDialog = hooks_.OpenDialog();
    if (f.TimeCategories.Unsaved) {
        c.TimeCategories = FormatTimeCategories(state_.TimeManagement.Catagories);
        c.TimeCategoriesBase = f.TimeCategories.Stamp;
        c.TimeCategoriesBaseBytes = FormatTimeCategories(state_.TimeCategoryBase);
    }
    return c;
}

void UnsavedEdits::Refresh(bool force) {
    const bool any = Any();
    if (mark_) mark_->setVisible(any);
    if (state_.AppDir.empty()) return;
    if (!any && !NameTyped() && !DialogShown()) {
        if (written_) DropRecoveryCopy(state_.AppDir);
        written_.reset();
        writtenFrom_.reset();
        return;
    }
    // The round every two seconds costs next to nothing while nothing changed: formatting
    // a whole plan each time would keep an idle program busy.
    const Signature now = Now();
    if (!force && written_ && writtenFrom_ == now) return;
    ++formatted_;
    std::string bytes = FormatRecoveryCopy(Gather());
    if (written_ && *written_ == bytes) {
        writtenFrom_ = now;
        return;
    }
    // A copy that cannot be written is tried again at the next round; the edits are still
    // in memory and the mark still shows them.
    if (WriteFileAtomically(RecoveryCopyPath(state_.AppDir), bytes).Ok) {
        written_ = std::move(bytes);
        writtenFrom_ = now;
    }
}

void UnsavedEdits::OfferRestore() {
    if (state_.AppDir.empty()) return;
    RecoveryLook look = ReadRecoveryCopy(state_.AppDir);
    const std::string path = RecoveryCopyPath(state_.AppDir);
    if (look.Status == RecoveryLook::Status::Unreadable) {
        std::string aside = SetAsideRecoveryCopy(state_.AppDir);
        prompts_.ShowMessage(UnreadableRecoveryMessage(aside.empty() ? path : aside), MessageIcon::Warning);
        return;
    }
    if (look.Status == RecoveryLook::Status::None) {
        DropRecoveryCopy(state_.AppDir);
        return;
    }
    if (look.Content.ProjectFile != state_.ProjectFile) {
        // Edits of another plan file would be saved into this one: keep them aside instead.
        std::string aside = SetAsideRecoveryCopy(state_.AppDir);
        prompts_.ShowMessage("Changes that were not saved to " + look.Content.ProjectFile +
                                 " were kept in " + (aside.empty() ? path : aside) +
                                 ". Veldrin now uses " + state_.ProjectFile +
                                 ", so they were not restored. Choose that project file on the Options page "
                                 "and start Veldrin again to restore them.",
                             MessageIcon::Warning);
        return;
    }
    if (!prompts_.AskYesNo(RestoreQuestion(look.Content, path, SavedSinceCopy(look.Content, state_)), MessageIcon::Question)) {
        DropRecoveryCopy(state_.AppDir);
        return;
    }
    Restore(look.Content);
    Refresh(true);
}

void UnsavedEdits::ReopenRestoredDialog() {
    if (!restoredDialog_ || !hooks_.ReopenDialog) return;
    const EventDialogFields fields = *std::exchange(restoredDialog_, std::nullopt);
    hooks_.ReopenDialog(fields);
}

void UnsavedEdits::Restore(const RecoveryContent& c) {
    RestoreRecoveryCopy(c, state_, hooks_.Lock, hooks_.ResolveConflicts, prompts_);
    restoredDialog_ = c.EventDialog;
    if (hooks_.ShowRestoredLists) hooks_.ShowRestoredLists(c.TimeProjects.has_value(), c.TimeCategories.has_value());
    if (hooks_.Redraw) hooks_.Redraw();
}

bool UnsavedEdits::AskBeforeClosing() {
    if (!Any()) return true;
    const Answer answer = prompts_.AskYesNoCancel(
        "Changes to " + WhatIsUnsaved() +
            " are not saved yet.\rSave them before Veldrin closes?\rNo closes without saving them.",
        MessageIcon::Warning);
    if (answer == Answer::Cancel) return false;
    if (answer == Answer::No) {
        for (SharedFileState* file : {&state_.Shared.Plan, &state_.Shared.Catagories, &state_.Shared.TimeProjects,
                                      &state_.Shared.TimeCategories})
            file->Unsaved = false;
        Refresh();
        if (hooks_.DroppedAtClose) hooks_.DroppedAtClose();
        return true;
    }
    if (hooks_.SaveAll) hooks_.SaveAll();
    Refresh();
    // A save that failed has said why; the edits are still here and so is the window.
    return !Any();
}

bool UnsavedEdits::AskBeforeReload() {
    if (!Any()) return true;
    const Answer answer = prompts_.AskYesNoCancel(
        "Changes to " + WhatIsUnsaved() +
            " are not saved yet, and Reload would replace them with the saved files.\rSave them first?\r"
            "No reloads and drops them.",
        MessageIcon::Warning);
    if (answer == Answer::Cancel) return false;
    if (answer == Answer::Yes) {
        if (hooks_.SaveAll) hooks_.SaveAll();
        if (Any()) {
            Refresh();
            return false;
        }
    }
    return true;
}

namespace {

// A save with nobody to ask: another user's newer save, a file this copy could not read or
// a failure leave the edit marked, and so in the copy.
void SaveQuietly(SharedFileState& file, const SharedFileSave& save, SharedFileLock& lock) {
    if (!file.Unsaved || file.Unread()) return;
    SaveResult result = SaveSharedFile(save.Path, save.Content(), lock, file.Stamp, false, save.What, file.Faults);
    if (!result.Written) return;
    file.Stamp = result.Stamp;
    file.Unsaved = false;
    file.Declined.reset();
    if (save.AfterWrite) save.AfterWrite(result);
}

}  // namespace

void UnsavedEdits::SaveForSessionEnd(SharedFileLock& lock) {
    // The copy first: whatever happens to the saves below, nothing is lost.
    Refresh(true);
    if (state_.AutoSave) {
        AppState::SharedFiles& f = state_.Shared;
        if (state_.FileDates)
            SaveQuietly(f.Plan, ProjectFileSave(*state_.ThePlan, state_.ProjectFile, *state_.FileDates), lock);
        SaveQuietly(f.Catagories, CategoryFileSave(state_.Catagories, state_.DataDir), lock);
        SaveQuietly(f.TimeCategories, TimeCategoriesSave(state_.TimeManagement, state_.DataDir, lock, f.TimeCategories),
                    lock);
        // Writing the time projects reads both lists back, which would drop time categories
        // that are still unsaved: those stay in the copy together with the projects.
        if (!f.TimeCategories.Unsaved)
            SaveQuietly(f.TimeProjects,
                        TimeProjectsSave(state_.TimeManagement, state_.DataDir, lock, f.TimeProjects, f.TimeCategories),
                        lock);
    }
    Refresh();
}

}  // namespace veldrin
