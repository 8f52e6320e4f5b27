#include "plan/ProjectFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "plan/SharedPaths.h"
#include "plan/SharedSave.h"
#include "plan/TextLines.h"

namespace veldrin {
namespace {

// The project file is written as a few hundred thousand short lines; appending each to a
// std::string one call at a time costs more than the text itself, so lines go straight
// into a buffer, with fixed-size copies where the length is bounded.
class LineWriter {
public:
    explicit LineWriter(size_t estimate) { buf_.resize(estimate); }
    void Line(std::string_view text) {
        char* p = Room(text.size() + 2);
        // An empty line's view may have no data pointer, and memcpy from null is undefined
        // even for no bytes.
        if (!text.empty()) std::memcpy(p, text.data(), text.size());
        EndLine(p + text.size());
    }
    // A value that held a line break would push every later value off its line.
    void Text(std::string_view text) {
        char* p = Room(text.size() + 2);
        std::memcpy(p, text.data(), text.size());
        // Searched first: nearly no text has one, and the search costs less than the loop.
        if (std::memchr(p, '\n', text.size()) || std::memchr(p, '\r', text.size()))
            for (char* c = p; c != p + text.size(); ++c)
                if (*c == '\r' || *c == '\n') *c = ' ';
        EndLine(p + text.size());
    }
    void Number(long long value) { EndLine(WriteDecimal(Room(24), value)); }
    void Date(const DateText& dates, double day) {
        size_t length = 0;
        if (const char* text = dates.CachedText(day, length)) {
            char* p = Room(DateText::kCachedTextRoom + 2);
            std::memcpy(p, text, DateText::kCachedTextRoom);
            EndLine(p + length);
        } else {
            Line(dates.Format(day));
        }
    }
    std::string Take() {
        buf_.resize(used_);
        return std::move(buf_);
    }

private:
    char* Room(size_t n) {
        if (used_ + n > buf_.size()) buf_.resize(std::max(buf_.size() * 2, used_ + n));
        return buf_.data() + used_;
    }
    void EndLine(char* p) {
        p[0] = '\r';
        p[1] = '\n';
        used_ = static_cast<size_t>(p + 2 - buf_.data());
    }
    std::string buf_;
    size_t used_ = 0;
};

bool ReadCount(LineReader& in, int capacity, std::int32_t& count) {
    auto v = ParseInteger(in.Next());
    if (!v || *v < 0 || *v > capacity) return false;
    count = static_cast<std::int32_t>(*v);
    return true;
}

}  // namespace

std::string FormatProjectFile(const Plan& plan, const DateText& dates) {
    // A guess from the counts alone: walking every text just to size the buffer would
    // cost as much as writing them.
    size_t estimate = 32;
    for (int p = 0; p < plan.NrProjects; ++p) {
        const Project& project = plan.Projects[p];
        estimate += 64;
        for (int q = 0; q < project.NrProcesses; ++q)
            estimate += 48 + 64 * static_cast<size_t>(project.Processes[q].NrEvents);
    }
    LineWriter out(estimate);
    out.Line(kProjectFileHeader);
    out.Number(plan.NrProjects);
    for (int p = 0; p < plan.NrProjects; ++p) {
        const Project& project = plan.Projects[p];
        out.Line({});
        out.Line("[Name]");
        out.Text(project.Name);
        out.Line("[NrProcesses]");
        out.Number(project.NrProcesses);
        for (int q = 0; q < project.NrProcesses; ++q) {
            const Process& process = project.Processes[q];
            out.Text(process.Name);
            out.Line("[NrEvents]");
            out.Number(process.NrEvents);
            for (int e = 0; e < process.NrEvents; ++e) {
                const Event& event = process.Events[e];
                out.Text(event.Description);
                out.Number(event.Catagory);
                out.Date(dates, event.StartDate);
                out.Date(dates, event.EndDate);
            }
        }
    }
    return out.Take();
}

bool ParseProjectFile(std::string_view bytes, Plan& plan, const DateText& dates) {
    LineReader in(bytes);
    in.Skip(1);  // the header is not compared
    if (!ReadCount(in, kProjectSlots, plan.NrProjects)) return false;
    for (int p = 0; p < plan.NrProjects; ++p) {
        Project& project = plan.Projects[p];
        in.Skip(2);
        project.Name = in.Next();
        in.Skip(1);
        if (!ReadCount(in, kProcessSlots, project.NrProcesses)) return false;
        for (int q = 0; q < project.NrProcesses; ++q) {
            Process& process = project.Processes[q];
            process.Name = in.Next();
            in.Skip(1);
            if (!ReadCount(in, kEventSlots, process.NrEvents)) return false;
            for (int e = 0; e < process.NrEvents; ++e) {
                Event& event = process.Events[e];
                event.Description = in.Next();
                auto catagory = ParseInteger(in.Next());
                if (!catagory) return false;
                // Only the low eight bits are kept, as a signed byte.
                event.Catagory = static_cast<std::int8_t>(static_cast<std::uint8_t>(*catagory & 0xFF));
                auto start = dates.Parse(in.Next());
                if (!start) return false;
                event.StartDate = *start;
                auto end = dates.Parse(in.Next());
                if (!end) return false;
                event.EndDate = *end;
            }
        }
    }
    return true;
}

ReadProjectsResult ReadProjects(Plan& plan, const std::string& projectFile, SharedFileLock& lock,
                                const DateText& dates) {
    ReadProjectsResult result;
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.Status = ReadProjectsResult::Status::GaveUp;
        return result;
    }
    if (!FileExists(projectFile)) return result;
    std::string bytes;
    auto scratch = std::make_unique<Plan>();
    bool ok = ReadWholeFile(projectFile, bytes) && ParseProjectFile(bytes, *scratch, dates);
    if (ok) plan = std::move(*scratch);
    result.Status = ok ? ReadProjectsResult::Status::Read : ReadProjectsResult::Status::Failed;
    result.Stamp = StampOf(projectFile);
    return result;
}

SaveResult SaveProjects(const Plan& plan, bool force, bool autoSave, const std::string& projectFile,
                        SharedFileLock& lock, const DateText& dates, const std::optional<SaveGuard>& guard) {
    if (!force && !autoSave) return {};
    std::string bytes = FormatProjectFile(plan, dates);
    return ToSaveResult(SaveSharedFile(projectFile, bytes, lock, guard ? guard->LastSeen : std::nullopt,
                                       !guard || guard->Overwrite),
                        "The project file", projectFile);
}

bool HasProjectFileHeader(const std::string& path, HeaderCheck check) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    LineReader in(bytes);
    std::string line(in.Next());
    if (check == HeaderCheck::CaseSensitive) return line == kProjectFileHeader;
    for (char& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return line == "[PROJECTS]";
}

WriteOutcome CreateEmptyProjectFile(const std::string& path) {
    return WriteFileAtomically(path, std::string(kProjectFileHeader) + "\r\n0\r\n");
}

std::string RecoveryFilePath(const std::string& appDir) {
    return SharedFilePath(appDir, "RecoveredProjects.txt");
}

WriteOutcome WriteRecoveryFile(const Plan& plan, const std::string& appDir, const DateText& dates) {
    return WriteFileAtomically(RecoveryFilePath(appDir), FormatProjectFile(plan, dates));
}

}  // namespace veldrin
