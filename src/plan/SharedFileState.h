#pragma once
// How this copy stands with one shared file: what it last saw, whether it could read it, what is unsaved.
#include <optional>
#include <string>

#include "plan/AtomicFile.h"
#include "plan/FileStamp.h"
#include "plan/TextEncoding.h"

namespace veldrin {

// How this copy stands with one shared file. One per file, kept in the program's state.
struct SharedFileState {
    // The stamp at this copy's last read or write; empty = never.
    std::optional<FileStamp> Stamp;
    // Why the last read failed; empty once a read succeeded. While it is set this copy
    // holds something other than the file, and no save may write over it.
    std::string ReadError;
    // Edits in memory that no save has written yet (Auto save off, a refused or failed
    // save); the change watch asks before it drops them.
    bool Unsaved = false;
    // Another user's version the user chose not to load over unsaved edits; not asked
    // about again until the file changes anew.
    std::optional<FileStamp> Declined;
    // The encoding of its texts as last read: an edited text is stored in it.
    TextEncoding Encoding = TextEncoding::Utf8;
    // What the change watch last saw of the file without reading it, the stamp its content
    // had then, and when (this machine's clock, nanoseconds since the epoch) that content
    // was read: a later look that sees the same needs no reading (see CheckForChanges).
    std::optional<FileLook> Looked;
    std::optional<FileStamp> LookedStamp;
    std::int64_t LookedAt = 0;
    // What the writes of this file's saves are made to meet; none outside tests.
    WriteFaults Faults;

    bool Unread() const { return !ReadError.empty(); }
    void ReadSucceeded(const std::optional<FileStamp>& stamp) {
        Stamp = stamp;
        ReadError.clear();
        Unsaved = false;
    }
    // The stamp is kept too, so that the change watch reads the file again only once it
    // changes, not at every look.
    void ReadFailed(const std::optional<FileStamp>& stamp, std::string why) {
        Stamp = stamp;
        ReadError = std::move(why);
    }
};

}  // namespace veldrin
