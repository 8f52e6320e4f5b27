// The project file: reading and writing the plan, its header check, and the recovery file.
#include "plan/ProjectFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plan/PlainText.h"
#include "plan/SharedPaths.h"
#include "plan/SharedSave.h"
#include "plan/TextCase.h"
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
        // Nearly no text has one: eight bytes at a time are asked only whether one of them
        // is below 14 (CR is 13, LF 10), and only a text where one is gets the exact loop.
        if (MayHoldLineBreak(p, text.size()))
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
    static bool MayHoldLineBreak(const char* p, size_t n) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, 8);
            // Sets a byte's high bit where that byte is below 14 (and may set it for a byte
            // of 0x80 or more after one such, which only sends the text to the exact loop).
            if ((word - kOnes * 14) & ~word & kHighs) return true;
        }
        for (; i < n; ++i)
            if (static_cast<unsigned char>(p[i]) < 14) return true;
        return false;
    }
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

// Follows the reader through the file, so that a value that does not convert can be
// named with its line and what stood there.
// Lines as LineReader reads them (LF or CR LF, the byte-order mark skipped, empty lines
// past the end). A plan file's lines are short, so the line end is looked for in the next
// sixteen bytes first, where the buffer holds that many; a library search per line costs
// more than the search itself.
class CountedLines {
public:
    explicit CountedLines(std::string_view bytes) : bytes_(bytes), pos_(SkipByteOrderMark(bytes)) {}
    std::string_view Next() {
        ++line_;
        const size_t size = bytes_.size();
        if (pos_ >= size) return {};
        const char* data = bytes_.data();
        size_t end = std::string_view::npos;
#if defined(__SSE2__)
        if (size - pos_ >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos_));
            const unsigned mask =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
            if (mask != 0) end = pos_ + static_cast<size_t>(__builtin_ctz(mask));
        }
#endif
        if (end == std::string_view::npos) end = bytes_.find('\n', pos_);
        const size_t next = end == std::string_view::npos ? size : end + 1;
        if (end == std::string_view::npos) end = size;
        const size_t stop = (end > pos_ && data[end - 1] == '\r') ? end - 1 : end;
        const std::string_view line(data + pos_, stop - pos_);
        pos_ = next;
        return line;
    }
    void Skip(int n) {
        while (n-- > 0) Next();
    }
    int Line() const { return line_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
    int line_ = 0;
};

// What a read found before any of it goes into the plan: texts as views into the bytes.
struct ReadPlan {
    struct Part {
        std::string_view Name;
        std::int32_t Count = 0;
    };
    struct EventRead {
        std::string_view Description;
        std::int8_t Catagory = 0;
        double StartDate = 0;
        double EndDate = 0;
    };
    std::int32_t NrProjects = 0;
    std::array<Part, kProjectSlots> Projects{};
    std::array<std::array<Part, kProcessSlots>, kProjectSlots> Processes{};
    std::vector<EventRead> Events;  // in file order
};

// A plan names the same few thousand days over and over, each one twice per event; a
// date text already read is looked up instead of read again. Within one file the form
// and the year are fixed, so the same text always reads as the same day. Texts that did
// not read are never kept (the read stops at the first).
class DateMemo {
public:
    DateMemo(const RegionalSettings& regional, int year)
        : regional_(regional), year_(year), slots_(std::make_unique<Slot[]>(kSlots)) {}
    std::optional<double> Parse(std::string_view text) {
        if (text.empty() || text.size() > kLongest) return ParseDate(text, regional_, year_);
        // With the length known, the first eight bytes and the last eight (overlapping on
        // a shorter text) name the text; fixed-size loads cost less than a copy of n bytes.
        std::uint64_t key[2] = {0, 0};
        if (text.size() >= 8) {
            std::memcpy(&key[0], text.data(), 8);
            std::memcpy(&key[1], text.data() + text.size() - 8, 8);
        } else {
            for (size_t i = 0; i < text.size(); ++i)
                key[0] |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        }
        std::uint64_t h = (key[0] * 0x9E3779B97F4A7C15ULL) ^ (key[1] * 0xC2B2AE3D27D4EB4FULL) ^ text.size();
        Slot& slot = slots_[(h ^ (h >> 29)) & (kSlots - 1)];
        if (slot.Length == text.size() && slot.Key[0] == key[0] && slot.Key[1] == key[1]) return slot.Day;
        auto day = ParseDate(text, regional_, year_);
        if (day) {
            slot.Key[0] = key[0];
            slot.Key[1] = key[1];
            slot.Length = text.size();
            slot.Day = *day;
        }
        return day;
    }

private:
    static constexpr size_t kLongest = 16;
    static constexpr size_t kSlots = 4096;
    struct Slot {
        std::uint64_t Key[2] = {0, 0};
        size_t Length = 0;  // 0: empty, as an empty text never gets here
        double Day = 0;
    };
    const RegionalSettings& regional_;
    int year_;
    std::unique_ptr<Slot[]> slots_;
};

// A catagory is nearly always a few plain digits, read here in a short loop; anything
// else (a sign, a blank, a non-digit) takes the general reading.
std::optional<long long> CategoryNumber(std::string_view text) {
    if (!text.empty() && text.size() <= 18) {
        long long v = 0;
        size_t i = 0;
        for (; i < text.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9) break;
            v = v * 10 + digit;
        }
        if (i == text.size()) return v;
    }
    return ParseInteger(text);
}

bool Fail(ProjectFileError* error, const CountedLines& in, std::string_view found, std::string expected,
          bool date = false) {
    if (error) *error = {in.Line(), std::string(found), std::move(expected), date};
    return false;
}

bool ReadCount(CountedLines& in, int capacity, std::int32_t& count, const char* what, ProjectFileError* error) {
    std::string_view text = in.Next();
    auto v = ParseInteger(text);
    if (!v || *v < 0 || *v > capacity)
        return Fail(error, in, text, std::string("a number of ") + what + " from 0 to " + std::to_string(capacity));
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

bool ParseProjectFile(std::string_view bytes, Plan& plan, const DateText& dates, ProjectFileError* error) {
    CountedLines in(bytes);
    // Taken once: the year cannot change meaningfully while one file is read.
    const int year = dates.CurrentYear();
    DateMemo memo(dates.Regional(), year);
    auto date = [&](double& into) {
        std::string_view text = in.Next();
        auto day = memo.Parse(text);
        if (!day) return Fail(error, in, text, "a date in the form " + DateFormForUsers(dates.Regional()), true);
        into = *day;
        return true;
    };
    // Everything is converted first and kept as views into the bytes; only a file that
    // converts to the end is copied into the plan, so a broken one leaves it as it was.
    // Copying into the plan's own strings keeps their room, so a re-read of a file of the
    // same shape allocates nothing.
    auto owned = std::make_unique<ReadPlan>();
    ReadPlan& read = *owned;
    read.Events.reserve(static_cast<size_t>(kProjectSlots) * kProcessSlots * kEventSlots);
    in.Skip(1);  // the header is not compared
    if (!ReadCount(in, kProjectSlots, read.NrProjects, "projects", error)) return false;
    for (int p = 0; p < read.NrProjects; ++p) {
        ReadPlan::Part& project = read.Projects[p];
        in.Skip(2);
        project.Name = in.Next();
        in.Skip(1);
        if (!ReadCount(in, kProcessSlots, project.Count, "processes", error)) return false;
        for (int q = 0; q < project.Count; ++q) {
            ReadPlan::Part& process = read.Processes[p][q];
            process.Name = in.Next();
            in.Skip(1);
            if (!ReadCount(in, kEventSlots, process.Count, "events", error)) return false;
            for (int e = 0; e < process.Count; ++e) {
                ReadPlan::EventRead& event = read.Events.emplace_back();
                event.Description = in.Next();
                std::string_view text = in.Next();
                auto catagory = CategoryNumber(text);
                if (!catagory) return Fail(error, in, text, "a catagory number");
                // Only the low eight bits are kept, as a signed byte.
                event.Catagory = static_cast<std::int8_t>(static_cast<std::uint8_t>(*catagory & 0xFF));
                if (!date(event.StartDate) || !date(event.EndDate)) return false;
            }
        }
    }
    const ReadPlan::EventRead* next = read.Events.data();
    plan.NrProjects = read.NrProjects;
    for (int p = 0; p < read.NrProjects; ++p) {
        Project& project = plan.Projects[p];
        project.Name.assign(read.Projects[p].Name);
        project.NrProcesses = read.Projects[p].Count;
        for (int q = 0; q < project.NrProcesses; ++q) {
            Process& process = project.Processes[q];
            process.Name.assign(read.Processes[p][q].Name);
            process.NrEvents = read.Processes[p][q].Count;
            for (int e = 0; e < process.NrEvents; ++e, ++next) {
                Event& event = process.Events[e];
                event.Description.assign(next->Description);
                event.Catagory = next->Catagory;
                event.StartDate = next->StartDate;
                event.EndDate = next->EndDate;
            }
        }
    }
    return true;
}

std::string ProjectFileErrorText(const std::string& fileName, const ProjectFileError& error) {
    std::string text = fileName + ", line " + std::to_string(error.Line) + ": '" + EscapedForDisplay(error.Found) +
                       "' is not " +
                       error.Expected + ".";
    if (error.Date)
        text += " The file may have been written under other regional settings. A team whose members write "
                "dates in different forms sets one \"Date form of the shared files\" on the Options page.";
    return text;
}

ReadProjectsResult ReadProjects(Plan& plan, const std::string& projectFile, SharedFileLock& lock,
                                const DateText& dates) {
    ReadProjectsResult result;
    LockHold hold(lock);
    if (!hold.Ok()) {
        result.Status = ReadProjectsResult::Status::GaveUp;
        return result;
    }
    // A link that leads nowhere is still a link a teammate put there, not a missing plan.
    if (!FileExists(projectFile) && !IsSymbolicLink(projectFile)) return result;
    std::string bytes;
    std::string reason;
    if (!ReadFileWithReason(projectFile, bytes, reason, kLargestProjectFile)) {
        const int err = errno;
        result.Status = ReadProjectsResult::Status::Failed;
        result.Message = projectFile + " could not be read (" + reason + ").";
        // Said for the two that a teammate's hand put there; the reason says the rest.
        if (err == ELOOP)
            result.Message += " Choose the plan file itself on the Options page, or ask whoever made the link to "
                              "put the team's plan back in its place.";
        else if (err == kLargerThanWritten)
            result.Message += " Ask whoever put it there to put the team's plan back, or restore a version from "
                              "File > History....";
        result.Stamp = StampOf(projectFile);
        return result;
    }
    ProjectFileError error;
    // The plan is only written once the whole file converted.
    if (ParseProjectFile(bytes, plan, dates, &error)) {
        result.Status = ReadProjectsResult::Status::Read;
    } else {
        result.Status = ReadProjectsResult::Status::Failed;
        result.Message = ProjectFileErrorText(BaseNameOf(projectFile), error);
    }
    // Bytes all below 0x80 are UTF-8 as they stand; only others need the full check.
    bool ascii = false;
    result.Stamp = StampWithHash(projectFile, ContentHash(bytes, &ascii));
    if (result.Status == ReadProjectsResult::Status::Read)
        result.Encoding = ascii ? TextEncoding::Utf8 : EncodingOf(bytes);
    if (result.Status == ReadProjectsResult::Status::Read) result.Bytes = std::move(bytes);
    return result;
}

SaveResult SaveProjects(const Plan& plan, bool force, bool autoSave, const std::string& projectFile,
                        SharedFileLock& lock, const DateText& dates, const std::optional<SaveGuard>& guard,
                        const WriteFaults& faults) {
    if (!force && !autoSave) return {};
    return SaveSharedFile(projectFile, FormatProjectFile(plan, dates), lock, guard ? guard->LastSeen : std::nullopt,
                          !guard || guard->Overwrite, kProjectFileWhat, faults);
}

SharedFileSave ProjectFileSave(const Plan& plan, const std::string& projectFile, const DateText& dates) {
    SharedFileSave save;
    save.Path = projectFile;
    save.What = kProjectFileWhat;
    save.Content = [&plan, &dates] { return FormatProjectFile(plan, dates); };
    return save;
}

bool HasProjectFileHeader(const std::string& path, HeaderCheck check) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    LineReader in(bytes);
    std::string line(in.Next());
    if (check == HeaderCheck::CaseSensitive) return line == kProjectFileHeader;
    return UpperAscii(std::move(line)) == "[PROJECTS]";
}

WriteOutcome CreateEmptyProjectFile(const std::string& path) {
    return WriteFileAtomically(path, std::string(kProjectFileHeader) + "\r\n0\r\n");
}

std::string RecoveryFilePath(const std::string& appDir, std::time_t when, int attempt) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("RecoveredProjects-") + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return SharedFilePath(appDir, name + ".txt");
}

RecoveryFileOutcome WriteRecoveryFile(const Plan& plan, const std::string& appDir, const DateText& dates,
                                      std::time_t when) {
    RecoveryFileOutcome outcome;
    // An empty plan is what a copy holds before it has read anything: nothing to keep.
    if (plan.NrProjects <= 0) return outcome;
    std::string path;
    for (int attempt = 1;; ++attempt) {
        path = RecoveryFilePath(appDir, when, attempt);
        if (!FileExists(path)) break;
    }
    static_cast<WriteOutcome&>(outcome) = WriteFileAtomically(path, FormatProjectFile(plan, dates));
    if (outcome.Ok) outcome.Path = path;
    return outcome;
}

}  // namespace veldrin
