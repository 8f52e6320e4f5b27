// The category file, catagor.txt: its format, its reading and its save.
#include "categories/CategoryFile.h"

#include <limits>

#include "plan/AtomicFile.h"
#include "plan/DateText.h"
#include "plan/SharedPaths.h"
#include "plan/SharedSave.h"
#include "plan/TextLines.h"

namespace veldrin {

namespace {

// A line break in a name would push every later name and colour off its line, and the
// next load would lose them.
void AppendNameLine(std::string& out, const std::string& name) {
    AppendAsOneLine(out, name);
    out += "\r\n";
}

}  // namespace

std::string FormatCategoryFile(const CategoryTable& table) {
    std::string out;
    out.reserve(2048);
    out += kCategoryFileHeader;
    out += "\r\n";
    for (int i = 0; i < kCategoryCount; ++i) {
        AppendNameLine(out, table[i].Name);
        AppendDecimal(out, table[i].Color);
        out += "\r\n";
    }
    return out;
}

CategoryParse ParseCategoryFile(std::string_view bytes, CategoryTable& table) {
    CategoryParse result;
    table.SetDefaults();
    LineReader in(bytes);
    in.Skip(1);  // the header is not compared
    // Counts the lines consumed so far, here the header. Adding 2 for each pair makes it the
    // number of the colour line: 3 for entry 0, 5 for entry 1.
    int line = 1;
    for (int i = 0; i < kCategoriesRead; ++i) {
        // The name is stored before its colour is known to be good: a broken pair keeps
        // the name it read, as the entries before it keep theirs.
        table[i].Name = in.Next();
        line += 2;
        auto color = ParseInteger(in.Next());
        // A number outside 32 bits counts as a bad line. Cast down instead, it would become
        // another colour, and the next save would write that one.
        if (!color || *color < std::numeric_limits<std::int32_t>::min() ||
            *color > std::numeric_limits<std::int32_t>::max()) {
            result.BadLine = line;
            return result;
        }
        table[i].Color = static_cast<std::int32_t>(*color);
        result.EntriesRead = i + 1;
    }
    return result;
}

std::string CategoryFilePath(const std::string& dataDir) { return SharedFilePath(dataDir, kCategoryFileName); }

CategoryLoad InitCatagories(CategoryTable& table, const std::string& dataDir, SharedFileLock& lock) {
    CategoryLoad result;
    // Held until the function returns, so the existence check, the read and the stamp all happen
    // under the one lock.
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.Status = CategoryLoad::Status::GaveUp;
        return result;
    }
    // Comes after the lock check, so giving up leaves the table alone, and before the existence
    // check, so a missing or unreadable file leaves the defaults.
    table.SetDefaults();
    const std::string path = CategoryFilePath(dataDir);
    // The result still has its initial values here: status Missing, no stamp and no message.
    if (!FileExists(path)) return result;
    std::string bytes;
    std::string reason;
    if (!ReadFileWithReason(path, bytes, reason, kLargestCategoryFile)) {
        result.Status = CategoryLoad::Status::Unreadable;
        result.Message = "The catagory file " + path + " could not be read (" + reason +
                         "). The default catagories are used.";
        result.Stamp = StampOf(path);
        return result;
    }
    CategoryParse parsed = ParseCategoryFile(bytes, table);
    result.Encoding = EncodingOf(bytes);
    if (parsed.BadLine) {
        result.Status = CategoryLoad::Status::Malformed;
        // The parse reports only a line number, so the lines are walked again to quote the text:
        // for BadLine 5, the fifth call of Next returns it.
        LineReader in(bytes);
        std::string_view found;
        for (int line = 0; line < *parsed.BadLine; ++line) found = in.Next();
        result.Message = BaseNameOf(path) + ", line " + std::to_string(*parsed.BadLine) + ": '" +
                         std::string(found) + "' is not a colour number (in " + path + "). " +
                         std::to_string(parsed.EntriesRead) +
                         " catagories were read; the others keep their defaults.";
    } else {
        result.Status = CategoryLoad::Status::Read;
    }
    // Taken for a malformed file as well as a good one, and from the very bytes that were parsed.
    result.Stamp = StampOf(path, bytes);
    return result;
}

SharedFileSave CategoryFileSave(const CategoryTable& table, const std::string& dataDir) {
    SharedFileSave save;
    save.Path = CategoryFilePath(dataDir);
    save.What = kCategoryFileWhat;
    // The table is captured by reference and formatted only when Content is called. The save
    // therefore writes the table as it is at that moment, and the table must outlive the returned
    // object.
    save.Content = [&table] { return FormatCategoryFile(table); };
    return save;
}

SaveResult SaveCatagories(const CategoryTable& table, bool force, bool autoSave, const std::string& dataDir,
                          SharedFileLock& lock, const std::optional<SaveGuard>& guard, const WriteFaults& faults) {
    if (!force && !autoSave) return {};
    const std::string path = CategoryFilePath(dataDir);
    // Without a guard there is no last seen stamp to compare, and the overwrite argument is true.
    return SaveSharedFile(path, FormatCategoryFile(table), lock, guard ? guard->LastSeen : std::nullopt,
                          !guard || guard->Overwrite, kCategoryFileWhat, faults);
}

}  // namespace veldrin
