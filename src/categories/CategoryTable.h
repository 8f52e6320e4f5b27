#pragma once
// The category table and its file, catagor.txt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "plan/SharedFileLock.h"

namespace veldrin {

// One kind of work: its name and the colour its days are painted in. The colour is laid
// out 0x00BBGGRR (low byte red) and kept signed, because the file stores it as a signed
// decimal and a value read from a file must be written back unchanged.
struct CatagoryEntry {
    std::string Name;
    std::int32_t Color = 0;
    bool operator==(const CatagoryEntry&) const = default;
};

// The table has one entry more than the file gives back and the list shows: entry 50 is
// written and can be chosen for an event, but every load resets it to its default.
inline constexpr int kCatagoryCount = 51;
inline constexpr int kCatagoriesRead = 50;
inline constexpr int kCatagoriesListed = 50;

inline constexpr const char* kCatagoryFileName = "catagor.txt";
inline constexpr const char* kCatagoryFileHeader = "[Catagories]";
inline constexpr const char* kCatagoryFileWhat = "The catagory file";

// The colour of an event whose category number has no entry (a plan file written
// elsewhere may hold any byte there): a mid grey that none of the defaults uses.
inline constexpr std::int32_t kUnknownCatagoryColor = 0x808080;

inline constexpr std::uint8_t RedOf(std::int32_t color) { return static_cast<std::uint8_t>(color & 0xFF); }
inline constexpr std::uint8_t GreenOf(std::int32_t color) { return static_cast<std::uint8_t>((color >> 8) & 0xFF); }
inline constexpr std::uint8_t BlueOf(std::int32_t color) { return static_cast<std::uint8_t>((color >> 16) & 0xFF); }
inline constexpr std::int32_t ColorOfRgb(int red, int green, int blue) {
    return static_cast<std::int32_t>((blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF));
}

// The built-in entry of an index 0 to 50.
CatagoryEntry DefaultCatagory(int index);

class CategoryTable {
public:
    CategoryTable() { SetDefaults(); }
    void SetDefaults();

    // Indexes 0 to 50 only.
    CatagoryEntry& operator[](int index) { return entries_[static_cast<size_t>(index)]; }
    const CatagoryEntry& operator[](int index) const { return entries_[static_cast<size_t>(index)]; }
    static constexpr int Size() { return kCatagoryCount; }

    // The colour an event of this category is drawn in; any number, in range or not.
    std::int32_t ColorFor(int catagory) const {
        return catagory >= 0 && catagory < kCatagoryCount ? entries_[static_cast<size_t>(catagory)].Color
                                                           : kUnknownCatagoryColor;
    }

    // The name the hint shows for a category number; empty when there is no entry.
    const std::string& NameFor(int catagory) const {
        static const std::string kNone;
        return catagory >= 0 && catagory < kCatagoryCount ? entries_[static_cast<size_t>(catagory)].Name : kNone;
    }

    bool operator==(const CategoryTable&) const = default;

private:
    std::array<CatagoryEntry, kCatagoryCount> entries_;
};

// The header and all 51 pairs, lines ended by CR LF.
std::string FormatCatagoryFile(const CategoryTable& table);

struct CatagoryParse {
    int EntriesRead = 0;           // leading entries taken from the file
    std::optional<int> BadLine;    // 1-based line of the colour that did not convert
};

// Resets the table to the defaults, then takes the first 50 pairs. The first colour that
// does not convert ends the read; what was read before it stays.
CatagoryParse ParseCatagoryFile(std::string_view bytes, CategoryTable& table);

std::string CatagoryFilePath(const std::string& dataDir);

struct CatagoryLoad {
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
CatagoryLoad InitCatagories(CategoryTable& table, const std::string& dataDir, SharedFileLock& lock);

// The save of catagor.txt as the shared save flow takes it.
SharedFileSave CatagoryFileSave(const CategoryTable& table, const std::string& dataDir);

// Writes catagor.txt under the lock; with force false only when Auto save is on. With a
// guard it stops with Conflict rather than write over another user's save unseen.
SaveResult SaveCatagories(const CategoryTable& table, bool force, bool autoSave,
                            const std::string& dataDir, SharedFileLock& lock,
                            const std::optional<SaveGuard>& guard = std::nullopt, const WriteFaults& faults = {});

}  // namespace veldrin
