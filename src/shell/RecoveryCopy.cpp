// The copy of edits that are only in memory, kept in the user's own data directory.
#include "shell/RecoveryCopy.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "plan/SharedPaths.h"

namespace veldrin {
namespace {

constexpr std::string_view kHeader = "[Veldrin unsaved edits]\r\n";
constexpr std::string_view kEnd = "End\r\n";

void Put(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += ' ';
    out += std::to_string(value.size());
    out += "\r\n";
    out += value;
    out += "\r\n";
}

std::string StampText(const FileStamp& stamp) {
    return std::to_string(stamp.Seconds) + " " + std::to_string(stamp.Nanoseconds) + " " +
           std::to_string(stamp.Size) + " " + std::to_string(stamp.Hash);
}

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
    if (!Field(p, end, stamp.Seconds, true) || !Field(p, end, stamp.Nanoseconds, false) ||
        !Field(p, end, stamp.Size, false) || !Field(p, end, stamp.Hash, false) || p != end)
        return std::nullopt;
    return stamp;
}

}  // namespace

std::string RecoveryCopyPath(const std::string& appDir) { return SharedFilePath(appDir, "UnsavedEdits.txt"); }

std::string FormatRecoveryCopy(const RecoveryContent& c) {
    std::string out(kHeader);
    Put(out, "ProjectFile", c.ProjectFile);
    if (c.Plan) Put(out, "Plan", *c.Plan);
    if (c.PlanBase) Put(out, "PlanBase", StampText(*c.PlanBase));
    if (c.Catagories) Put(out, "Catagories", *c.Catagories);
    if (c.CategoriesBase) Put(out, "CatagoriesBase", StampText(*c.CategoriesBase));
    if (c.TimeProjects) Put(out, "TimeProjects", *c.TimeProjects);
    if (c.TimeProjectsBase) Put(out, "TimeProjectsBase", StampText(*c.TimeProjectsBase));
    if (c.TimeCategories) Put(out, "TimeCategories", *c.TimeCategories);
    out += kEnd;
    return out;
}

std::optional<RecoveryContent> ParseRecoveryCopy(std::string_view bytes) {
    if (bytes.substr(0, kHeader.size()) != kHeader) return std::nullopt;
    size_t at = kHeader.size();
    RecoveryContent c;
    for (;;) {
        if (bytes.substr(at) == kEnd) return c;
        const size_t space = bytes.find(' ', at);
        const size_t lineEnd = bytes.find("\r\n", at);
        if (space == std::string_view::npos || lineEnd == std::string_view::npos || space > lineEnd)
            return std::nullopt;
        const std::string_view key = bytes.substr(at, space - at);
        size_t length = 0;
        auto [next, ec] = std::from_chars(bytes.data() + space + 1, bytes.data() + lineEnd, length);
        if (ec != std::errc() || next != bytes.data() + lineEnd) return std::nullopt;
        const size_t valueAt = lineEnd + 2;
        if (valueAt > bytes.size() || bytes.size() - valueAt < length + 2) return std::nullopt;
        if (bytes.substr(valueAt + length, 2) != "\r\n") return std::nullopt;
        const std::string value(bytes.substr(valueAt, length));
        at = valueAt + length + 2;
        auto stamp = [&](std::optional<FileStamp>& into) {
            into = StampFrom(value);
            return into.has_value();
        };
        if (key == "ProjectFile") c.ProjectFile = value;
        else if (key == "Plan") c.Plan = value;
        else if (key == "Catagories") c.Catagories = value;
        else if (key == "TimeProjects") c.TimeProjects = value;
        else if (key == "TimeCategories") c.TimeCategories = value;
        else if (key == "PlanBase") {
            if (!stamp(c.PlanBase)) return std::nullopt;
        } else if (key == "CatagoriesBase") {
            if (!stamp(c.CategoriesBase)) return std::nullopt;
        } else if (key == "TimeProjectsBase") {
            if (!stamp(c.TimeProjectsBase)) return std::nullopt;
        }
        // A key of a later version is passed over.
    }
}

WriteOutcome WriteRecoveryCopy(const std::string& appDir, const RecoveryContent& content) {
    return WriteFileAtomically(RecoveryCopyPath(appDir), FormatRecoveryCopy(content));
}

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
    look.Status = content->Empty() ? RecoveryLook::Status::None : RecoveryLook::Status::Found;
    look.Content = std::move(*content);
    return look;
}

void DropRecoveryCopy(const std::string& appDir) { std::remove(RecoveryCopyPath(appDir).c_str()); }

std::string RestoreQuestion(const RecoveryContent& c, const std::string& path) {
    std::vector<std::string> parts;
    if (c.Plan) parts.push_back("the plan");
    if (c.Catagories) parts.push_back("the categories");
    if (c.TimeProjects) parts.push_back("the time projects");
    if (c.TimeCategories) parts.push_back("the time categories");
    std::string what;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) what += i + 1 == parts.size() ? " and " : ", ";
        what += parts[i];
    }
    return "Veldrin ended last time with changes to " + what + " that were not saved (" + c.ProjectFile +
           "). A copy was kept in " + path +
           ".\rRestore them now? They stay unsaved until you save them.\rClick No to throw the copy away.";
}

std::string UnreadableRecoveryMessage(const std::string& path) {
    return "The copy of unsaved changes " + path +
           " could not be read and was left where it is. Open it in a text editor to take what you need from it.";
}

}  // namespace veldrin

namespace veldrin {
std::string SetAsideRecoveryCopy(const std::string& appDir) {
    for (int n = 1; n < 1000; ++n) {
        const std::string aside =
            SharedFilePath(appDir, "UnsavedEdits.unreadable" + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt");
        if (FileExists(aside)) continue;
        if (std::rename(RecoveryCopyPath(appDir).c_str(), aside.c_str()) == 0) return aside;
        return "";
    }
    return "";
}
}  // namespace veldrin
