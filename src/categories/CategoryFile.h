#pragma once
// The category file, catagor.txt: its format, its reading and its save.
#include <optional>
#include <string>
#include <string_view>

#include "plan/AtomicFile.h"
#include "plan/CategoryTable.h"
#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "plan/SharedFileLock.h"
#include "plan/SharedSave.h"
#include "plan/TextEncoding.h"

namespace veldrin {

inline constexpr const char* kCategoryFileName = "catagor.txt";
inline constexpr const char* kCategoryFileHeader = "[Catagories]";
inline constexpr const char* kCategoryFileWhat = "The catagory file";

// The header and all 51 pairs, lines ended by CR LF.
std::string FormatCategoryFile(const CategoryTable& table);

struct CategoryParse {
    int EntriesRead = 0;           // leading entries taken from the file
    std::optional<int> BadLine;    // 1-based line of the colour that did not convert
};

// Resets the table to the defaults, then takes the first 50 pairs. The first colour that
// does not convert ends the read; what was read before it stays.
CategoryParse ParseCategoryFile(std::string_view bytes, CategoryTable& table);

std::string CategoryFilePath(const std::string& dataDir);

struct CategoryLoad {
    enum class Status { Read, Missing, Malformed, Unreadable, GaveUp } Status = Status::Missing;
    // The file's stamp after the read; empty when there is no file, so the caller keeps
    // the one it had.
    std::optional<FileStamp> Stamp;
    std::string Message;  // for the user when Malformed or Unreadable
    TextEncoding Encoding = TextEncoding::Utf8;  // of the names read
};

// Defaults, then catagor.txt of the data directory when it exists, all under the lock.
// A broken file is reported and still loads as far as it goes, so start-up goes on; the
// caller then keeps it from being written over (what is shown is not what the file holds).
// When the user gives up waiting for the lock the table is left as it was.
CategoryLoad InitCatagories(CategoryTable& table, const std::string& dataDir, SharedFileLock& lock);

// The save of catagor.txt as the shared save flow takes it.
SharedFileSave CategoryFileSave(const CategoryTable& table, const std::string& dataDir);

// Writes catagor.txt under the lock; with force false only when Auto save is on. With a
// guard it stops with Conflict rather than write over another user's save unseen.
SaveResult SaveCatagories(const CategoryTable& table, bool force, bool autoSave,
                            const std::string& dataDir, SharedFileLock& lock,
                            const std::optional<SaveGuard>& guard = std::nullopt, const WriteFaults& faults = {});

}  // namespace veldrin
