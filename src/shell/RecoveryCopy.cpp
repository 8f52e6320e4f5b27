// The copy of edits that are only in memory, kept in the user's own data directory.
#include "shell/RecoveryCopy.h"

#include <charconv>
#include <functional>
#include <cstdio>
#include <vector>

#include "categories/CategoryFile.h"
#include "categories/CategoryMerge.h"
#include "plan/PlanMerge.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"
#include "state/AppState.h"
#include "timemgmt/TimeListFiles.h"
#include "timemgmt/TimeListMerge.h"

namespace veldrin {
namespace {

constexpr std::string_view kHeader = "[Veldrin unsaved edits]\r\n";
// Closes the copy and also the event dialog nested in it; a text without it counts as cut short.
constexpr std::string_view kEnd = "End\r\n";

// Appends one entry: key, space, length of the value in bytes, line break, value, line break. Key
// "Start" with the value "9:00" gives "Start 4\r\n9:00\r\n". The length lets ForEachValue step
// over line breaks inside a value. A key must hold no space, because the reader ends it at the
// first one.
void Put(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += ' ';
    out += std::to_string(value.size());
    out += "\r\n";
    out += value;
    out += "\r\n";
}

// The order of the four numbers and the single spaces between them are what StampFrom expects, so
// the two have to change together.
std::string StampText(const FileStamp& stamp) {
    return std::to_string(stamp.Seconds) + " " + std::to_string(stamp.Nanoseconds) + " " +
           std::to_string(stamp.Size) + " " + std::to_string(stamp.Hash);
}

// Reads one number at p and moves p behind it. Every field but the first must follow exactly one
// space; from_chars skips no white space, so a second space fails. With "12 5" the first call
// stops at the space and the second reads 5.
template <typename T>
bool Field(const char*& p, const char* end, T& into, bool first) {
    if (!first) {
        if (p == end || *p != ' ') return false;
        ++p;
    }
    auto [next, ec] = std::from_chars(p, end, into);
    if (ec != std::errc() || next == p) return false;
    p = next;
    return true;
}

std::optional<FileStamp> StampFrom(std::string_view text) {
    FileStamp stamp;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    // p has to arrive at end, so a fifth number or trailing text makes the stamp invalid.
    if (!Field(p, end, stamp.Seconds, true) || !Field(p, end, stamp.Nanoseconds, false) ||
        !Field(p, end, stamp.Size, false) || !Field(p, end, stamp.Hash, false) || p != end)
        return std::nullopt;
    return stamp;
}

}  // namespace

namespace {
// Declared ahead because FormatRecoveryCopy calls it before its definition further down.
std::string FormatDialog(const EventDialogFields& f);
}  // namespace

std::string RecoveryCopyPath(const std::string& appDir) { return SharedFilePath(appDir, "UnsavedEdits.txt"); }

// ProjectFile is written even when empty, the other entries only when they are set. A missing key
// therefore reads back as nullopt, and an empty file's text stays distinct from no text.
// ParseRecoveryCopy compares these keys letter by letter.
std::string FormatRecoveryCopy(const RecoveryContent& c) {
    std::string out(kHeader);
    Put(out, "ProjectFile", c.ProjectFile);
    if (c.Plan) Put(out, "Plan", *c.Plan);
    if (c.PlanBase) Put(out, "PlanBase", StampText(*c.PlanBase));
    if (c.PlanBaseBytes) Put(out, "PlanBaseBytes", *c.PlanBaseBytes);
    if (c.Catagories) Put(out, "Catagories", *c.Catagories);
    // The key is spelled Catagories though the field is not. With another spelling here the reader
    // would pass over the entry as unknown and the base would be lost.
    if (c.CategoriesBase) Put(out, "CatagoriesBase", StampText(*c.CategoriesBase));
    if (c.CategoriesBaseBytes) Put(out, "CatagoriesBaseBytes", *c.CategoriesBaseBytes);
    if (c.TimeProjects) Put(out, "TimeProjects", *c.TimeProjects);
    if (c.TimeProjectsBase) Put(out, "TimeProjectsBase", StampText(*c.TimeProjectsBase));
    if (c.TimeProjectsBaseBytes) Put(out, "TimeProjectsBaseBytes", *c.TimeProjectsBaseBytes);
    if (c.TimeCategories) Put(out, "TimeCategories", *c.TimeCategories);
    if (c.TimeCategoriesBase) Put(out, "TimeCategoriesBase", StampText(*c.TimeCategoriesBase));
    if (c.TimeCategoriesBaseBytes) Put(out, "TimeCategoriesBaseBytes", *c.TimeCategoriesBaseBytes);
    // The dialog goes in as one value with its own End line; the length in front keeps that inner
    // End from closing the outer copy.
    if (c.EventDialog) Put(out, "EventDialog", FormatDialog(*c.EventDialog));
    out += kEnd;
    return out;
}

namespace {

// Walks the values of a copy from at to its end line; false when the text is cut short or
// not one of ours.
bool ForEachValue(std::string_view bytes, size_t at,
                  const std::function<bool(std::string_view key, std::string value)>& take) {
    for (;;) {
        // Only an End line with nothing behind it finishes the walk. The word inside a value does
        // no harm, since this test is made at the start of an entry.
        if (bytes.substr(at) == kEnd) return true;
        const size_t space = bytes.find(' ', at);
        const size_t lineEnd = bytes.find("\r\n", at);
        // The space has to lie on the key's own line; one found beyond the line break means this
        // line carries no length.
        if (space == std::string_view::npos || lineEnd == std::string_view::npos || space > lineEnd) return false;
        const std::string_view key = bytes.substr(at, space - at);
        size_t length = 0;
        auto [next, ec] = std::from_chars(bytes.data() + space + 1, bytes.data() + lineEnd, length);
        // The length must fill the rest of the line: "Plan 12" passes, "Plan 12x" stops at the x
        // and is refused.
        if (ec != std::errc() || next != bytes.data() + lineEnd) return false;
        const size_t valueAt = lineEnd + 2;
        if (valueAt > bytes.size() || bytes.size() - valueAt < length + 2) return false;
        if (bytes.substr(valueAt + length, 2) != "\r\n") return false;
        // A false from take ends the walk as a failure, so one value that does not parse rejects
        // the whole text.
        if (!take(key, std::string(bytes.substr(valueAt, length)))) return false;
        // Steps over the value and its line break. For "Plan 3\r\nabc\r\n" at 0, valueAt is 8 and
        // the next entry begins at 13.
        at = valueAt + length + 2;
    }
}

// Writes the fields as entries of the same shape as the copy's, but with no header line, which is
// why ParseDialog starts its walk at 0.
std::string FormatDialog(const EventDialogFields& f) {
    std::string out;
    Put(out, "Modify", f.Modify ? "1" : "0");
    Put(out, "Project", f.Project);
    Put(out, "Process", f.Process);
    Put(out, "Event", std::to_string(f.Event));
    Put(out, "EventWas", f.EventWas);
    Put(out, "Start", f.Start);
    // This key does not clash with the closing line: an entry has a space and a length after
    // "End", the closing line has the line break at once.
    Put(out, "End", f.End);
    Put(out, "Description", f.Description);
    Put(out, "Catagory", std::to_string(f.Catagory));
    out += kEnd;
    return out;
}

// Begins with default fields and overwrites those found, so a missing key keeps its default and an
// unknown one is passed over. A broken entry, or a number that does not parse, gives nullopt for
// the dialog as a whole.
std::optional<EventDialogFields> ParseDialog(std::string_view bytes) {
    EventDialogFields f;
    // The number must reach the last character of the text: "3" passes, while "3 " and an empty
    // text fail.
    auto number = [](const std::string& text, int& into) {
        auto [next, ec] = std::from_chars(text.data(), text.data() + text.size(), into);
        return ec == std::errc() && next == text.data() + text.size();
    };
    const bool whole = ForEachValue(bytes, 0, [&](std::string_view key, std::string value) {
        if (key == "Modify") f.Modify = value == "1";
        else if (key == "Project") f.Project = std::move(value);
        else if (key == "Process") f.Process = std::move(value);
        else if (key == "Event") return number(value, f.Event);
        else if (key == "EventWas") f.EventWas = std::move(value);
        else if (key == "Start") f.Start = std::move(value);
        else if (key == "End") f.End = std::move(value);
        else if (key == "Description") f.Description = std::move(value);
        else if (key == "Catagory") return number(value, f.Catagory);
        return true;
    });
    if (!whole) return std::nullopt;
    return f;
}

}  // namespace

// The header must match byte for byte. A stamp or dialog that is there but does not parse fails
// the whole copy, whereas one that is missing just stays nullopt. If a key comes twice, the later
// value wins.
std::optional<RecoveryContent> ParseRecoveryCopy(std::string_view bytes) {
    if (bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
    RecoveryContent c;
    const bool whole = ForEachValue(bytes, kHeader.size(), [&c](std::string_view key, std::string value) {
        // Stores the parsed stamp and passes its success on as the result of take, which is how a
        // malformed stamp stops the walk.
        auto stamp = [&](std::optional<FileStamp>& into) {
            into = StampFrom(value);
            return into.has_value();
        };
        if (key == "ProjectFile") c.ProjectFile = value;
        else if (key == "Plan") c.Plan = value;
        else if (key == "Catagories") c.Catagories = value;
        else if (key == "TimeProjects") c.TimeProjects = value;
        else if (key == "TimeCategories") c.TimeCategories = value;
        else if (key == "PlanBaseBytes") c.PlanBaseBytes = value;
        else if (key == "CatagoriesBaseBytes") c.CategoriesBaseBytes = value;
        else if (key == "TimeProjectsBaseBytes") c.TimeProjectsBaseBytes = value;
        else if (key == "TimeCategoriesBaseBytes") c.TimeCategoriesBaseBytes = value;
        else if (key == "PlanBase") return stamp(c.PlanBase);
        else if (key == "CatagoriesBase") return stamp(c.CategoriesBase);
        else if (key == "TimeProjectsBase") return stamp(c.TimeProjectsBase);
        else if (key == "TimeCategoriesBase") return stamp(c.TimeCategoriesBase);
        else if (key == "EventDialog") {
            c.EventDialog = ParseDialog(value);
            return c.EventDialog.has_value();
        }
        // A key of a later version is passed over.
        return true;
    });
    // Fields filled before the failure are discarded with c, so a caller never gets part of a
    // copy.
    if (!whole) return std::nullopt;
    return c;
}

WriteOutcome WriteRecoveryCopy(const std::string& appDir, const RecoveryContent& content) {
    return WriteFileAtomically(RecoveryCopyPath(appDir), FormatRecoveryCopy(content));
}

// A missing file gives None. A file that cannot be read and one that does not parse both give
// Unreadable, with Content left at its defaults.
RecoveryLook ReadRecoveryCopy(const std::string& appDir) {
    RecoveryLook look;
    const std::string path = RecoveryCopyPath(appDir);
    if (!FileExists(path)) return look;
    std::string bytes;
    std::optional<RecoveryContent> content;
    if (ReadWholeFile(path, bytes)) content = ParseRecoveryCopy(bytes);
    if (!content) {
        look.Status = RecoveryLook::Status::Unreadable;
        return look;
    }
    // A copy that parses but holds no part and no dialog has nothing to restore and counts as
    // None, even if it names a project file.
    look.Status = content->Empty() ? RecoveryLook::Status::None : RecoveryLook::Status::Found;
    look.Content = std::move(*content);
    return look;
}

// Does nothing when there is no copy; the result of remove is not looked at.
void DropRecoveryCopy(const std::string& appDir) { std::remove(RecoveryCopyPath(appDir).c_str()); }

namespace {
// Joins the parts as in a sentence: one stands alone, two give "a and b", three give "a, b and c".
// The separator is put before each part after the first, and the last one gets the "and".
std::string Listed(const std::vector<std::string>& parts) {
    std::string what;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) what += i + 1 == parts.size() ? " and " : ", ";
        what += parts[i];
    }
    return what;
}
}  // namespace

// Expects a copy that is not Empty, as the list of changes in the question would otherwise be
// blank. With nothing in savedSince the sentence about another user drops out.
std::string RestoreQuestion(const RecoveryContent& c, const std::string& path,
                            const std::vector<std::string>& savedSince) {
    std::vector<std::string> parts;
    if (c.Plan) parts.push_back("the plan");
    if (c.Catagories) parts.push_back("the categories");
    if (c.TimeProjects) parts.push_back("the time projects");
    if (c.TimeCategories) parts.push_back("the time categories");
    if (c.EventDialog) parts.push_back("the event being edited");
    // Only a copy that kept the version its edits were made on can be merged now; an older
    // one is merged at its save, against the files as this start read them.
    const bool merges = (!c.Plan || c.PlanBaseBytes) && (!c.Catagories || c.CategoriesBaseBytes) &&
                        (!c.TimeProjects || c.TimeProjectsBaseBytes);
    // The time categories have no term in merges. SavedSinceCopy names them only when their base
    // bytes are there, so they cannot be listed as saved since without being mergeable.
    std::string since;
    if (!savedSince.empty())
        since = "Another user has saved " + Listed(savedSince) + " since then." +
                (merges ? " Restoring merges your changes with theirs and asks where you both changed the same thing."
                        : "") +
                "\r";
    return "Veldrin ended last time with changes to " + Listed(parts) + " that were not saved (" + c.ProjectFile +
           "). A copy was kept in " + path + ".\r" + since +
           "Restore them now? They stay unsaved until you save them.\rClick No to throw the copy away.";
}

std::string UnreadableRecoveryMessage(const std::string& path) {
    return "The copy of unsaved changes " + path +
           " could not be read and was left where it is. Open it in a text editor to take what you need from it.";
}

}  // namespace veldrin

namespace veldrin {
// Tries UnsavedEdits.unreadable.txt, then the same name with -2, -3 and so on up to -999, and
// takes the first that is not in use. Copies set aside earlier are kept that way, since rename
// would replace an existing file.
std::string SetAsideRecoveryCopy(const std::string& appDir) {
    for (int n = 1; n < 1000; ++n) {
        const std::string aside =
            SharedFilePath(appDir, "UnsavedEdits.unreadable" + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt");
        if (FileExists(aside)) continue;
        if (std::rename(RecoveryCopyPath(appDir).c_str(), aside.c_str()) == 0) return aside;
        // Only a name in use leads on to the next number; a rename that fails ends the search.
        return "";
    }
    return "";
}
}  // namespace veldrin

namespace veldrin {

// Has to run before RestoreRecoveryCopy, which puts the copy's stamps into state.Shared; after
// that the comparison would no longer show what was on disk at the start.
std::vector<std::string> SavedSinceCopy(const RecoveryContent& c, const AppState& state) {
    const AppState::SharedFiles& f = state.Shared;
    std::vector<std::string> since;
    auto look = [&](bool part, const std::optional<FileStamp>& base, const SharedFileState& now, const char* what) {
        // Two missing stamps are equal and report nothing, while one missing and one present
        // counts as a save in between.
        if (part && base != now.Stamp) since.push_back(what);
    };
    look(c.Plan.has_value(), c.PlanBase, f.Plan, "the plan");
    look(c.Catagories.has_value(), c.CategoriesBase, f.Catagories, "the categories");
    look(c.TimeProjects.has_value(), c.TimeProjectsBase, f.TimeProjects, "the time projects");
    // Older copies kept no stamp of the time categories; nothing can be said of them.
    look(c.TimeCategories && c.TimeCategoriesBaseBytes, c.TimeCategoriesBase, f.TimeCategories,
         "the time categories");
    return since;
}

namespace {

// Expects the caller to have put both the restored edits and their base into the state already;
// here the stamp follows them, and the merge runs if the file has moved on.
void MergeRestored(const MergeableFile& file, SharedFileState& state, const std::optional<FileStamp>& base,
                   SharedFileLock* lock, const ConflictResolver& resolve, UserPrompts& prompts) {
    // Taken before the stamp is overwritten on the next line, after which the two could not
    // differ.
    const bool savedSince = base != state.Stamp;
    state.Stamp = base;
    state.Declined.reset();
    // lock may be null. Then no merge runs, and the old stamp set above stays as the sign that the
    // file has changed since.
    if (savedSince && lock) MergeKeepingUnsaved(file, state, *lock, resolve, prompts);
    // Set last, so that the part counts as unsaved whatever the merge did with the flag.
    state.Unsaved = true;
}

}  // namespace

// Restores part by part and leaves alone what the copy does not hold. The plan is merged with the
// file at state.ProjectFile, not c.ProjectFile, so the caller must see that they agree.
// c.EventDialog is not used here and remains for the caller.
void RestoreRecoveryCopy(const RecoveryContent& c, AppState& state, SharedFileLock* lock,
                         const ConflictResolver& resolve, UserPrompts& prompts) {
    AppState::SharedFiles& f = state.Shared;
    ++state.EditGeneration;
    if (c.Plan && state.FileDates) {
        // Parsed into a new Plan, so a text that fails to parse leaves the present plan, its base
        // and its stamp as they were.
        auto plan = std::make_unique<Plan>();
        if (ParseProjectFile(*c.Plan, *plan, *state.FileDates)) {
            // The restored plan must be in place before MergeablePlan is built, because that is
            // given *state.ThePlan to work on.
            state.ThePlan = std::move(plan);
            if (c.PlanBaseBytes) {
                state.PlanBase = *c.PlanBaseBytes;
                // Both lambdas read the state when they are called. The categories are restored
                // only further down, so a name asked for during this merge comes from the table
                // before its restore.
                MergeTexts texts{[&state](double day) { return state.Dates ? state.Dates->Format(day) : std::string(); },
                                 [&state](int catagory) { return state.Catagories.NameFor(catagory); }};
                MergeRestored(MergeablePlan(state.ProjectFile, *state.ThePlan, state.PlanBase, *state.FileDates, texts),
                              f.Plan, c.PlanBase, lock, resolve, prompts);
            } else {
                f.Plan.Unsaved = true;
                f.Plan.Stamp = c.PlanBase;
            }
        }
    }
    if (c.Catagories) {
        // The copy's text is parsed over the present table, so whatever the parser does not set
        // keeps its current value; the base below starts from a default table instead.
        CategoryTable table = state.Catagories;
        ParseCategoryFile(*c.Catagories, table);
        state.Catagories = table;
        if (c.CategoriesBaseBytes) {
            CategoryTable base;
            ParseCategoryFile(*c.CategoriesBaseBytes, base);
            state.CategoryBase = base;
            MergeRestored(MergeableCategories(CategoryFilePath(state.DataDir), state.Catagories, state.CategoryBase),
                          f.Catagories, c.CategoriesBase, lock, resolve, prompts);
        } else {
            f.Catagories.Unsaved = true;
            f.Catagories.Stamp = c.CategoriesBase;
        }
    }
    // TimeTypes.txt first, as at a save: both lists come back from the two files together.
    if (c.TimeCategories) {
        state.TimeManagement.Catagories.clear();
        ParseTimeCategories(*c.TimeCategories, state.TimeManagement.Catagories);
        if (c.TimeCategoriesBaseBytes) {
            state.TimeCategoryBase.clear();
            ParseTimeCategories(*c.TimeCategoriesBaseBytes, state.TimeCategoryBase);
            // This merge gets a default resolver, where the other three pass on resolve.
            MergeRestored(MergeableTimeCategories(TimeCategoriesFilePath(state.DataDir), state.TimeManagement.Catagories,
                                                  state.TimeCategoryBase),
                          f.TimeCategories, c.TimeCategoriesBase, lock, {}, prompts);
        }
        // Also covers a copy without base bytes. In that case the stamp in the state is left
        // alone, since such copies hold none for this file.
        f.TimeCategories.Unsaved = true;
    }
    if (c.TimeProjects) {
        state.TimeManagement.Projects.Clear();
        ParseTimeProjects(*c.TimeProjects, state.TimeManagement.Projects);
        if (c.TimeProjectsBaseBytes) {
            state.TimeProjectBase.Clear();
            ParseTimeProjects(*c.TimeProjectsBaseBytes, state.TimeProjectBase);
            MergeRestored(MergeableTimeProjects(TimeProjectsFilePath(state.DataDir), state.TimeManagement.Projects,
                                                state.TimeProjectBase),
                          f.TimeProjects, c.TimeProjectsBase, lock, resolve, prompts);
        } else {
            // With no base to merge against, the stamp alone records which version the edits were
            // made on.
            f.TimeProjects.Stamp = c.TimeProjectsBase;
        }
        // MergeRestored has already set this; it is needed for the branch without base bytes.
        f.TimeProjects.Unsaved = true;
    }
}

}  // namespace veldrin
