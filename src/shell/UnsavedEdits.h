#pragma once
// The edits that are only in memory: their mark, their kept copy, and the offer to restore it.
#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "plan/SharedFileLock.h"
#include "plan/UserPrompts.h"
#include "state/AppState.h"
#include "shell/RecoveryCopy.h"

class QLabel;
class QTimer;

namespace veldrin {

// Keeps track of the edits that are only in memory: shows a mark while there are any,
// keeps the copy of them in the user's own data directory a moment after each edit, drops
// it once they are saved or thrown away, offers it back at the next start, and asks before
// a close or a reload would lose them.
class UnsavedEdits : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(bool projects, bool categories)> ShowRestoredLists;
        std::function<void()> Redraw;   // the plan view and the category list
        std::function<void()> SaveAll;  // File > Save
        std::function<void()> DroppedAtClose;  // the close question was answered No
    };

    static constexpr int kCopyEveryMs = 2000;

    UnsavedEdits(AppState& state, UserPrompts& prompts, Hooks hooks, QLabel* mark, QObject* parent = nullptr);

    bool Any() const;
    QTimer* CopyTimer() const { return timer_; }
    // Brings the mark and the copy up to date with the edits now in memory.
    void Refresh();
    // At start-up, once the shared files are read.
    void OfferRestore();
    // After the closing question: false keeps the program running.
    bool AskBeforeClosing();
    // Before File > Reload: false leaves everything as it is.
    bool AskBeforeReload();
    // The session ends: writes what Auto save would write, without asking anything, and
    // keeps the rest in the copy.
    void SaveForSessionEnd(SharedFileLock& lock);

private:
    std::string WhatIsUnsaved() const;
    RecoveryContent Gather() const;
    void Restore(const RecoveryContent& content);

    AppState& state_;
    UserPrompts& prompts_;
    Hooks hooks_;
    QLabel* mark_ = nullptr;
    QTimer* timer_ = nullptr;
    std::optional<std::string> written_;  // what the copy on disk holds now
};

}  // namespace veldrin
