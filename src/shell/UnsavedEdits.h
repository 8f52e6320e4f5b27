#pragma once
// The edits that are only in memory: their mark, their kept copy, and the offer to restore it.
#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "plan/MergingSave.h"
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
        // A restored copy is merged with another user's later save under this lock, and
        // asks about conflicts here.
        SharedFileLock* Lock = nullptr;
        ConflictResolver ResolveConflicts;
        // A name typed into a name box but not stored yet: true when there is one; puts it
        // into the given copy of the plan, as leaving the box would.
        std::function<bool()> NamePending;
        std::function<void(Plan&)> PutPendingName;
        // The event dialog: whether it is open, what it holds, and showing it again with
        // what a copy kept of it.
        std::function<bool()> DialogShown;
        std::function<std::optional<EventDialogFields>()> OpenDialog;
        std::function<void(const EventDialogFields&)> ReopenDialog;
        std::function<void()> DroppedAtClose;  // the close question was answered No
    };

    static constexpr int kCopyEveryMs = 2000;

    UnsavedEdits(AppState& state, UserPrompts& prompts, Hooks hooks, QLabel* mark, QObject* parent = nullptr);

    bool Any() const;
    QTimer* CopyTimer() const { return timer_; }
    // Brings the mark and the copy up to date with the edits now in memory. The copy is
    // formatted again only when something it holds may have changed since it was written,
    // unless force says otherwise.
    void Refresh(bool force = false);
    // A key typed in a name box: the copy takes the name at its next round.
    void Typed() { ++typed_; }
    // How many times the copy was formatted anew, for checks of its cost.
    std::uint64_t Formatted() const { return formatted_; }
    // At start-up, once the shared files are read.
    void OfferRestore();
    // Once the dialogs exist: shows the event dialog a restored copy kept, if any.
    void ReopenRestoredDialog();
    // After the closing question: false keeps the program running.
    bool AskBeforeClosing();
    // Before File > Reload: false leaves everything as it is.
    bool AskBeforeReload();
    // The session ends: writes what Auto save would write, without asking anything, and
    // keeps the rest in the copy.
    void SaveForSessionEnd(SharedFileLock& lock);

private:
    // What the copy was made from, told apart cheaply: the undo stack's and the state's
    // generations, the typing, and each file's unsaved mark and stamp.
    struct Signature {
        std::uint64_t Undo = 0, Edits = 0, Typed = 0;
        std::array<bool, 4> Unsaved{};
        std::array<std::optional<FileStamp>, 4> Stamps;
        bool operator==(const Signature&) const = default;
    };
    Signature Now() const;
    bool NameTyped() const { return hooks_.NamePending && hooks_.NamePending(); }
    bool DialogShown() const { return hooks_.DialogShown && hooks_.DialogShown(); }
    std::string WhatIsUnsaved() const;
    RecoveryContent Gather() const;
    void Restore(const RecoveryContent& content);

    AppState& state_;
    UserPrompts& prompts_;
    Hooks hooks_;
    QLabel* mark_ = nullptr;
    QTimer* timer_ = nullptr;
    std::optional<std::string> written_;  // what the copy on disk holds now
    std::optional<Signature> writtenFrom_;  // and what it was made from
    std::uint64_t typed_ = 0;
    std::optional<EventDialogFields> restoredDialog_;
    std::uint64_t formatted_ = 0;
};

}  // namespace veldrin
