#pragma once
// The change watch's timer over the shared files, and the File menu's Reload and Save.
#include <QObject>
#include <functional>

#include "plan/MergingSave.h"
#include "plan/SharedFileLock.h"
#include "plan/UserPrompts.h"
#include "state/AppState.h"

class QTimer;

namespace veldrin {

// The main window's side of sharing the data directory with other users: the change watch
// timer, File > Reload and File > Save. What each step does to the pages comes in as hooks,
// so this class holds the order and the timing and nothing of the pages; each file's
// stamp, unsaved mark and declined version live in the program's state.
class SharedFilesSync : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> SetSingleProjectViewOff;
        std::function<void()> ReadProjects;
        std::function<void()> DrawEverything;
        std::function<void()> InitCatagories;
        std::function<void()> DrawCatagories;
        std::function<void()> LoadTimeManagement;
        std::function<void()> LoadTimeRates;  // TimeRates.txt
        std::function<void(bool force)> SaveTimeCategories;  // TimeTypes.txt
        std::function<void(bool force)> SaveProjects;
        std::function<void(bool force)> SaveCatagories;      // catagor.txt
        std::function<void(bool force)> SaveTimeProjects;    // TimePrjs.txt
        // With Auto save on: merges another user's save of the project file into unsaved
        // edits and saves it.
        std::function<void()> MergePlan;
        std::function<void()> MergeCategories;  // the same for catagor.txt
        std::function<void()> MergeTimeLists;   // and for TimePrjs.txt with TimeTypes.txt
        // With Auto save off the merge is taken into memory here and nothing is written;
        // these redraw what it changed and say so (how many changes of theirs it took).
        ConflictResolver ResolveConflicts;
        std::function<void(int theirChanges)> PlanMerged;
        std::function<void(int theirChanges)> CategoriesMerged;
        std::function<void(int theirChanges)> TimeListsMerged;
        // True while another file operation or a modal box runs its own event loop; a tick
        // then waits instead of starting a second file operation inside the first.
        std::function<bool()> Busy;
    };

    static constexpr int kFirstCheckMs = 10000;
    static constexpr int kCheckEveryMs = 120000;
    static constexpr int kRetryBusyMs = 1000;

    SharedFilesSync(AppState& state, SharedFileLock& lock, UserPrompts& prompts, Hooks hooks,
                    QObject* parent = nullptr);

    QTimer* CheckForChangesTimer() const { return timer_; }
    void Start();

public slots:
    void CheckForChangesTimerTimer();
    void ReloadClick();
    void SaveClick();

    // Another user's save taken into unsaved edits without writing them (Auto save off):
    // their version becomes what the edits are merged against, and the edits stay unsaved.
    void MergePlanKeepingUnsaved();
    void MergeCategoriesKeepingUnsaved();
    void MergeTimeListsKeepingUnsaved();

private:
    bool BusyNow() const;

    AppState& state_;
    SharedFileLock& lock_;
    UserPrompts& prompts_;
    Hooks hooks_;
    QTimer* timer_ = nullptr;
    bool inTick_ = false;
};

}  // namespace veldrin
