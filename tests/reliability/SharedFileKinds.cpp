/*
 * Builds a table that lets the stress programs treat differing shared files alike: each entry can
 * predict a file's bytes after a numbered step, perform that step through the program's own
 * writer, and judge whether bytes read back are whole. The content comes from generators seeded
 * with the step number alone, so prediction and save agree without passing data between them, even
 * across processes. Most entries replace the whole file and ignore what it held; the usage file
 * appends or deletes one line, so its prediction starts from the earlier bytes. A Session supplies
 * the directory, lock, date form and injected write faults that the entries use.
 */
#include "SharedFileKinds.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "appointments/Appointments.h"
#include "categories/CategoryFile.h"
#include "plan/AtomicFile.h"
#include "plan/DayNumber.h"
#include "plan/Plan.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"
#include "timemgmt/TimeListFiles.h"
#include "timemgmt/TimeLists.h"
#include "timemgmt/TimeRates.h"
#include "timemgmt/UsageFile.h"
#include "timemgmt/UsageRecords.h"
#include "support/FileSizeLimit.h"

namespace veldrin::reliability {

// The cast comes before the multiplication, so the product is worked out in the unsigned type that
// usleep takes: 250 milliseconds become 250000 microseconds.
void UnattendedDesktop::Pause(int milliseconds) { ::usleep(static_cast<useconds_t>(milliseconds) * 1000); }

// Desktop is declared before Lock in the class, so the prompts that Lock is built with already
// exist. The recovery callback captures this session by address, so the session must stay where it
// is until its destructor has run.
Session::Session(const std::string& dataDir) : DataDir(dataDir) {
    Lock.SetDataDir(dataDir);
    // Where this user's in-place rewrites keep their copy; a test that reaches that path
    // gives each account one of its own.
    if (const char* recovery = std::getenv(kRecoveryDirVariable))
        SetInPlaceRecovery(recovery, [this](const std::string& text) { Desktop.Messages.push_back(text); });
}

// Takes back the callback that points into this session, before Desktop goes away. The environment
// is asked again here, so the variable must not be unset while a session lives, or the callback
// would be left behind.
Session::~Session() {
    if (std::getenv(kRecoveryDirVariable)) SetInPlaceRecovery({}, {});
}

std::string Session::PathOf(const std::string& name) const { return SharedFilePath(DataDir, name); }

// Adding a constant, folding high bits down and multiplying by odd numbers can each be undone
// modulo 2^64, so two different inputs never give the same result. It has no state of its own,
// which lets another process repeat a sequence from its seed.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// This is 64-bit FNV-1a. The order matters: each byte is folded in before the multiplication.
// Reading the bytes as unsigned char keeps those above 127 from being sign-extended into the upper
// bits. Empty input returns the starting value, so a missing file that the caller reads as empty
// still has a definite hash.
std::uint64_t HashOf(const std::string& bytes) {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001B3ULL;
    }
    return h;
}

// For Projects.txt this gives ".Projects.txt.tmp-"; whatever follows the prefix differs from save
// to save, so leftovers have to be matched by prefix. It must stay in step with the names the
// atomic save uses.
std::string TemporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

namespace {

// A stream of numbers from one seed.
class Draw {
public:
    // Two streams with the same seed give the same numbers, but only if they are asked in the same
    // order. Adding, removing or moving a draw in a generator below changes everything drawn after
    // it.
    explicit Draw(std::uint64_t seed) : state_(Mix(seed)) {}
    std::uint64_t Next() { return state_ = Mix(state_); }
    // Gives 0 to n - 1. n must be above zero, since the remainder by zero is undefined; callers
    // that want n itself included pass n + 1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // A text of the sort users type, with a few bytes beyond ASCII; never a line break.
    std::string Text(int maxLength) {
        // The limit counts pieces and not bytes: a piece takes up to three bytes, so Text(20) can
        // return 60. A piece is added whole, so no multi-byte character is ever cut. The 10 drawn
        // below must match the number of pieces.
        static const char* const pieces[] = {"a", "Q", "7", " ", "-", "\xC3\xA6", "\xC3\xB8", "\xE2\x82\xAC", "[", "#"};
        std::string out;
        int n = Below(maxLength + 1);
        for (int i = 0; i < n; ++i) out += pieces[Below(10)];
        return out;
    }

private:
    std::uint64_t state_;
};

// Whole days of this century, which the two-digit years of the short date form keep.
double DayOf(Draw& draw) { return *EncodeDate(2000, 1, 1) + draw.Below(36000); }

// Depends on the step and nothing else, so a second call rebuilds the same plan. The kind below
// relies on this to predict the file and to check that a save left its plan alone.
std::unique_ptr<Plan> PlanFor(std::uint64_t step) {
    Draw draw(step);
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 1 + draw.Below(12);
    for (int p = 0; p < plan->NrProjects; ++p) {
        Project& project = plan->Projects[p];
        project.Name = "P" + std::to_string(step) + draw.Text(20);
        // Gives from none up to a fifth of the editing limit, both ends included, so projects
        // without processes occur as well.
        project.NrProcesses = draw.Below(kMaxEditProcesses / 5 + 1);
        for (int q = 0; q < project.NrProcesses; ++q) {
            Process& process = project.Processes[q];
            process.Name = draw.Text(16);
            process.NrEvents = draw.Below(kMaxEditEvents + 1);
            for (int e = 0; e < process.NrEvents; ++e) {
                Event& event = process.Events[e];
                event.Description = draw.Text(30);
                // Shifts 0..255 down to -128..127, the full range of the signed byte, so negative
                // values are written and read back too.
                event.Catagory = static_cast<std::int8_t>(draw.Below(256) - 128);
                event.StartDate = DayOf(draw);
                // At most 59 days are added. The latest start is 35999 days after 1 January 2000,
                // in July 2098, so the end also stays within the century.
                event.EndDate = event.StartDate + draw.Below(60);
            }
        }
    }
    return plan;
}

SharedFileKind ProjectFileKind() {
    SharedFileKind kind;
    kind.Name = "Projects.txt";
    kind.After = [](Session& s, const std::string&, std::uint64_t step) {
        return FormatProjectFile(*PlanFor(step), s.Dates);
    };
    // The name is copied into the closure because the local kind is gone by the time the step
    // runs.
    kind.Apply = [name = kind.Name](Session& s, std::uint64_t step) {
        auto plan = PlanFor(step);
        // The nullopt stands where the concurrent worker passes a SaveGuard with the stamp of its
        // read. No earlier read is given here, so the step is not tied to one.
        SaveResult saved = SaveProjects(*plan, true, false, s.PathOf(name), s.Lock, s.Dates, std::nullopt, s.Faults);
        // The comparison is with a freshly generated plan and not a copy, and it is made whether
        // or not the save succeeded, so a refused save that damaged the plan shows up as well.
        return SaveReport{saved.Written, saved.Message, SamePlan(*plan, *PlanFor(step))};
    };
    kind.Parses = [](Session& s, const std::string& bytes) {
        auto plan = std::make_unique<Plan>();
        return ParseProjectFile(bytes, *plan, s.Dates);
    };
    return kind;
}

CategoryTable CategoriesFor(std::uint64_t step) {
    Draw draw(step);
    CategoryTable table;
    for (int i = 0; i < CategoryTable::Size(); ++i) {
        table[i].Name = "C" + draw.Text(60);
        // The cast keeps the low 32 bits of the draw, so colours may be negative.
        table[i].Color = static_cast<std::int32_t>(draw.Next());
    }
    return table;
}

SharedFileKind CategoryFileKind() {
    SharedFileKind kind;
    kind.Name = kCategoryFileName;
    kind.After = [](Session&, const std::string&, std::uint64_t step) { return FormatCategoryFile(CategoriesFor(step)); };
    kind.Apply = [](Session& s, std::uint64_t step) {
        CategoryTable table = CategoriesFor(step);
        SaveResult saved = SaveCatagories(table, true, false, s.DataDir, s.Lock, std::nullopt, s.Faults);
        return SaveReport{saved.Written, saved.Message, table == CategoriesFor(step)};
    };
    kind.Parses = [](Session&, const std::string& bytes) {
        CategoryTable table;
        CategoryParse parse = ParseCategoryFile(bytes, table);
        // The count is checked beside the bad line, so a file that ends early but has no malformed
        // line is still turned down.
        return !parse.BadLine && parse.EntriesRead == kCategoriesRead;
    };
    return kind;
}

TimeProjectList TimeProjectsFor(std::uint64_t step) {
    Draw draw(step);
    TimeProjectList list;
    // Gives 0 to 59 entries, so an empty list is among the cases saved. The leading letter on the
    // first field keeps that field from being empty.
    int n = draw.Below(60);
    for (int i = 0; i < n; ++i) list.Append("T" + draw.Text(30), draw.Text(30), draw.Text(8));
    return list;
}

// The time categories sorted, as the save sorts them before writing.
std::vector<std::string> TimeCategoriesFor(std::uint64_t step) {
    Draw draw(step);
    std::vector<std::string> list;
    int n = draw.Below(80);
    for (int i = 0; i < n; ++i) list.push_back("K" + draw.Text(40));
    // The entries leave here in the order drawn. Code that needs the saved order passes its copy
    // through SortTimeCategories.
    return list;
}

SharedFileKind TimeProjectFileKind() {
    SharedFileKind kind;
    kind.Name = kTimeProjectsFileName;
    kind.MessageGivesTheReason = false;  // the program's own fixed text
    kind.After = [](Session&, const std::string&, std::uint64_t step) { return FormatTimeProjects(TimeProjectsFor(step)); };
    kind.Apply = [](Session& s, std::uint64_t step) {
        TimeLists lists;
        lists.Projects = TimeProjectsFor(step);
        SharedFileState projects, catagories;
        // The save takes a state for each of the two time lists, and both get the session's
        // faults, so an injected failure is present whichever state the writer consults.
        projects.Faults = catagories.Faults = s.Faults;
        SaveResult saved = SaveTimeProjects(lists, true, false, s.DataDir, s.Lock, projects, catagories);
        // A good save reads the file back, sorted; a refused one keeps the list as it was.
        return SaveReport{saved.Written, saved.Message, saved.Written || lists.Projects == TimeProjectsFor(step)};
    };
    kind.Parses = [](Session& s, const std::string& bytes) {
        // The reader takes any bytes; what it must do is give back the list that was written.
        TimeProjectList list;
        ParseTimeProjects(bytes, list);
        // Because any bytes parse, acceptance is tested by a round trip: the list must format back
        // to exactly the bytes it came from.
        return FormatTimeProjects(list) == bytes;
    };
    return kind;
}

// Rates of projects and clients, in the key order the table keeps.
TimeRateTable TimeRatesFor(std::uint64_t step) {
    Draw draw(step);
    TimeRateTable table;
    static const char* const currencies[] = {"EUR", "USD", "NOK"};
    int n = draw.Below(60);
    for (int i = 0; i < n; ++i) {
        // About one key in four belongs to a client. The choice is drawn before the text, and both
        // branches then draw one text of the same limit.
        const std::string key = draw.Below(4) == 0 ? ClientRateKey("C" + draw.Text(30)) : "R" + draw.Text(30);
        // The amount lies between 0 and 99999999. Braces evaluate from left to right, so the
        // amount is always drawn before the currency.
        table.Set(key, TimeRate{key, static_cast<long long>(draw.Next() % 100000000), currencies[draw.Below(3)]});
    }
    return table;
}

SharedFileKind TimeRateFileKind() {
    SharedFileKind kind;
    kind.Name = kTimeRatesFileName;
    kind.After = [](Session&, const std::string&, std::uint64_t step) { return FormatTimeRates(TimeRatesFor(step)); };
    kind.Apply = [](Session& s, std::uint64_t step) {
        TimeRateTable table = TimeRatesFor(step);
        SharedFileState state;
        state.Faults = s.Faults;
        // This only describes the save, with its path, content and label; the writing happens in
        // SaveSharedFile below, which is handed the faults directly.
        const SharedFileSave save = TimeRatesSave(table, s.DataDir, s.Lock, state);
        // Written whatever the file holds, as one copy that asks no one.
        SaveResult saved = SaveSharedFile(save.Path, save.Content(), s.Lock, std::nullopt, true, save.What, s.Faults);
        return SaveReport{saved.Written, saved.Message, table == TimeRatesFor(step)};
    };
    kind.Parses = [](Session&, const std::string& bytes) {
        TimeRateTable table;
        // Starts at a value that is not zero, so a parse that never reported its count of bad
        // lines could not pass for one that found none.
        int bad = -1;
        ParseTimeRates(bytes, table, &bad);
        return bad == 0 && FormatTimeRates(table) == bytes;
    };
    return kind;
}

SharedFileKind TimeCategoryFileKind() {
    SharedFileKind kind;
    kind.Name = kTimeCategoriesFileName;
    kind.MessageGivesTheReason = false;
    kind.After = [](Session&, const std::string&, std::uint64_t step) {
        std::vector<std::string> list = TimeCategoriesFor(step);
        // The writer sorts before it writes, so the prediction must sort too, or the hashes would
        // differ after a good save.
        SortTimeCategories(list);
        return FormatTimeCategories(list);
    };
    kind.Apply = [](Session& s, std::uint64_t step) {
        TimeLists lists;
        lists.Catagories = TimeCategoriesFor(step);
        SharedFileState catagories;
        catagories.Faults = s.Faults;
        SaveResult saved = SaveCatagories(lists, true, false, s.DataDir, s.Lock, catagories);
        std::vector<std::string> sorted = TimeCategoriesFor(step);
        SortTimeCategories(sorted);
        // The sorted order is expected even after a refused save, since the list is sorted before
        // the write is tried.
        return SaveReport{saved.Written, saved.Message, lists.Catagories == sorted};
    };
    kind.Parses = [](Session&, const std::string& bytes) {
        std::vector<std::string> list;
        ParseTimeCategories(bytes, list);
        return FormatTimeCategories(list) == bytes;
    };
    return kind;
}

UsageRecord UsageFor(std::uint64_t step) {
    Draw draw(step);
    UsageRecord record;
    for (std::string& field : record.Fields) field = draw.Text(12);
    // Replaces the random comment with the step number, so records from different steps always
    // differ and an appended line can be traced to its step.
    record[kUsageComment] = "#" + std::to_string(step);
    return record;
}

// Every third step deletes a line (when there is one), the others append a record, as
// users of the time-usage list do.
struct UsageStep {
    // False means append, which is what a default-made plan asks for; Line has meaning only when
    // this is true.
    bool Delete = false;
    UsageLineRef Line;
};

// The returned line is a view into before, so the caller must keep that string alive and unchanged
// for as long as it uses the plan. Never pass a temporary.
UsageStep UsageStepFor(const std::string& before, std::uint64_t step) {
    UsageStep plan;
    std::vector<std::string_view> lines;
    // Accepts both "\n" and "\r\n" and counts a last line without a break. A break at the very end
    // opens no further line: "a\r\nb" and "a\r\nb\r\n" both give two lines.
    for (size_t pos = 0; pos < before.size();) {
        size_t nl = before.find('\n', pos);
        size_t next = nl == std::string::npos ? before.size() : nl + 1;
        size_t end = nl == std::string::npos ? before.size() : nl;
        if (end > pos && before[end - 1] == '\r') --end;
        lines.push_back(std::string_view(before).substr(pos, end - pos));
        pos = next;
    }
    if (step % 3 != 0 || lines.empty()) return plan;
    plan.Delete = true;
    // Steps that get here are multiples of three, so they are divided by three first; otherwise a
    // file of three lines would always lose its first. Step 21 with four lines gives 7 % 4 = 3, so
    // line number 4 goes.
    size_t index = (step / 3) % lines.size();
    plan.Line = {static_cast<std::uint32_t>(index + 1), lines[index]};  // a view of before
    return plan;
}

std::string UsageAfter(const std::string& before, std::uint64_t step) {
    UsageStep plan = UsageStepFor(before, step);
    if (!plan.Delete) {
        std::string after = before;
        // A last line without a break gets one first, or the new record would run on from it.
        if (!after.empty() && after.back() != '\n') after += "\r\n";
        return after + FormatUsageLine(UsageFor(step)) + "\r\n";
    }
    size_t pos = 0;
    for (std::uint32_t n = 1; n < plan.Line.LineNumber; ++n) pos = before.find('\n', pos) + 1;
    size_t nl = before.find('\n', pos);
    return before.substr(0, pos) + (nl == std::string::npos ? std::string() : before.substr(nl + 1));
}

SharedFileKind UsageFileKind() {
    SharedFileKind kind;
    kind.Name = kTimeUsageFileName;
    kind.MessageGivesTheReason = false;  // a failed delete tells a fixed text
    kind.After = [](Session&, const std::string& before, std::uint64_t step) { return UsageAfter(before, step); };
    kind.Apply = [name = kind.Name](Session& s, std::uint64_t step) {
        std::string before;
        // A file that cannot be read counts as empty, which always leads to an append. The kill
        // loop treats its own read the same way, so both choose the same change as long as no one
        // else writes in between.
        if (!ReadWholeFile(s.PathOf(name), before)) before.clear();
        UsageStep plan = UsageStepFor(before, step);
        if (!plan.Delete) {
            AppendUsageResult added = AppendUsageRecord(UsageFor(step), s.DataDir, s.Lock, s.Faults);
            return SaveReport{added.Written, added.Message, true};
        }
        // The entry is named by number and text together. The text still points into before, which
        // lives until this lambda returns.
        DeleteUsageResult deleted = DeleteUsageEntries({plan.Line}, s.DataDir, s.Lock, s.Faults);
        return SaveReport{deleted.Status == DeleteUsageResult::Status::Deleted, deleted.Message, true};
    };
    kind.Parses = [](Session&, const std::string& bytes) {
        // Every line must be a whole record: nine fields that write back as the same line.
        UsageRows rows;
        rows.Assign(bytes);
        // An empty file passes, as there is no row to refuse.
        for (size_t r = 0; r < rows.Size(); ++r)
            if (FormatUsageLine(rows.Record(r)) != rows.Line(r)) return false;
        return true;
    };
    return kind;
}

AppointmentTable AppointmentsFor(std::uint64_t step) {
    Draw draw(step);
    AppointmentTable table;
    // The limit itself can be drawn, so a completely full table is saved at times, and so is an
    // empty one.
    table.AppointmentCount = draw.Below(kMaxAppointments + 1);
    for (int k = 0; k < table.AppointmentCount; ++k) {
        TAppointment& a = table.Appointments[k];
        a.Description = draw.Text(30);
        // The time is a whole day plus a fraction in whole minutes: a draw of 90 gives 90 / 1440 =
        // 0.0625, which is 01:30.
        a.AppointmentTime = DayOf(draw) + draw.Below(24 * 60) / (24.0 * 60);
        a.WarnBefore = draw.Below(24 * 60) / (24.0 * 60);
    }
    return table;
}

// Appoint.txt lives in the per-user directory and takes no lock, but its save is the same
// atomic replacement and must stand the same kills.
SharedFileKind AppointmentFileKind() {
    SharedFileKind kind;
    kind.Name = std::string(kAppointmentFileName);
    kind.MessageGivesTheReason = false;
    kind.After = [](Session& s, const std::string&, std::uint64_t step) {
        return FormatAppointmentFile(AppointmentsFor(step), s.Regional);
    };
    kind.Apply = [](Session& s, std::uint64_t step) {
        AppointmentTable table = AppointmentsFor(step);
        // The appointment save takes no faults: a file-size limit makes its write fail.
        std::optional<test::FileSizeLimit> full;
        // The limit is held in an optional outside the if so that it is still in force during the
        // save below, and is lifted when the lambda returns.
        if (s.Faults.FailWriteWithErrno != 0) full.emplace(0);
        bool written = SaveAppointments(s.DataDir, table, s.Regional);
        return SaveReport{written, written ? std::string() : std::string(kAppointmentWriteError), true};
    };
    kind.Parses = [](Session& s, const std::string& bytes) {
        auto table = std::make_unique<AppointmentTable>();
        return ReadAppointmentFile(bytes, s.Regional, s.Dates.CurrentYear(), *table);
    };
    return kind;
}

}  // namespace

const std::vector<SharedFileKind>& SharedFileKinds() {
    // Built on the first call and kept until the program ends, so pointers from FindKind stay
    // valid. The kill loop picks by position modulo the size, so adding or reordering entries
    // changes which files a given seed touches.
    static const std::vector<SharedFileKind> kinds = {
        ProjectFileKind(), CategoryFileKind(), TimeProjectFileKind(), TimeCategoryFileKind(),
        UsageFileKind(),   AppointmentFileKind(), TimeRateFileKind(),
    };
    return kinds;
}

// The name must match exactly; an unknown one gives null, which the caller has to check.
const SharedFileKind* FindKind(const std::string& name) {
    for (const SharedFileKind& kind : SharedFileKinds())
        if (kind.Name == name) return &kind;
    return nullptr;
}

}  // namespace veldrin::reliability
