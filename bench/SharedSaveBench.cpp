// The plan's save and the change watch's look as the program does them, each against a
// floor measured in the same run.
//
// Save: a plan filled to capacity (100 x 31 x 21 = 65,100 events) saved the way every edit
// and File > Save save it: the undo step recorded, the shared save flow with its guard under
// a lock that writes its holder record, the replaced version kept in History, the
// last-save record written, the bytes kept as the base. Floor: "format + crash-safe
// write", the same plan formatted and written once the least crash-safe way (a temporary
// written and flushed, renamed over the file, the directory flushed). Both are timed in
// turn within one loop (MeasureInterleaved), once with an empty History and once with
// History as 16,000 earlier saves spread over thirty days left it.
//
// Change watch: a look at the three watched files when none of them changed, against a
// floor of one lstat of each; and the bytes such a look reads and writes, from the
// process's own counters (/proc/self/io), against a few kilobytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Baselines.h"
#include "FullPlan.h"
#include "RatioReporter.h"
#include "plan/ChangeWatch.h"
#include "plan/DateText.h"
#include "plan/LockHolder.h"
#include "plan/PlanFileSave.h"
#include "plan/ProjectFile.h"
#include "plan/SaveHistory.h"
#include "plan/UndoStack.h"
#include "support/SilentDesktop.h"

using namespace veldrin;

namespace {

struct DataDir {
    RegionalSettings regional;
    std::unique_ptr<DateText> dates;
    std::unique_ptr<Plan> plan = bench::FullPlan();
    CategoryTable catagories;
    UndoStack undo;
    std::string dir, file, base;
    veldrin::test::SilentDesktop ui;
    LockHolderRecord record;
    std::unique_ptr<SharedFileLock> lock;
    SharedFileState state;
    int edits = 0;

    explicit DataDir(int earlierSaves) {
        regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
        dates = std::make_unique<DateText>(regional, 2026);
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-save-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        file = dir + "/Projects.txt";
        record.UserName = [] { return std::string("Ann Tester"); };
        lock = std::make_unique<SharedFileLock>(ui, ui);
        lock->SetDataDir(dir);
        lock->SetHolderRecord(&record);
        // History as that many saves left it, a save every 160 s for thirty days, each
        // through the same keeping and thinning as a real save (with a small plan, so the
        // set-up does not write 40 GB).
        const std::time_t now = std::time(nullptr);
        {
            std::ofstream(file, std::ios::binary) << "[Projects]\r\n0\r\n";
        }
        for (int i = 0; i < earlierSaves; ++i) {
            const std::string bytes = "[Projects]\r\n1\r\n\r\n[Name]\r\nSave " + std::to_string(i) + "\r\n[NrProcesses]\r\n0\r\n";
            KeepReplacedVersion(file, bytes, "Bo", now - static_cast<std::time_t>(earlierSaves - i) * 160);
        }
        base = FormatProjectFile(*plan, *dates);
        {
            std::ofstream(file, std::ios::binary) << base;
        }
        state.ReadSucceeded(StampOf(file));
        undo.Clear(*plan, catagories);
    }
    ~DataDir() { std::filesystem::remove_all(dir); }

    // One edit of an event's text, as a user makes one before each save.
    void Edit() {
        Event& e = plan->Projects[edits % kProjectSlots].Processes[0].Events[0];
        e.Description = (edits % 2 ? "Changed description " : "Event description 0");
        ++edits;
    }

    bool Save(bool recordUndo = true) {
        Edit();
        if (recordUndo) undo.Record(*plan);
        SaveResult saved = SaveShared(state, PlanFileSave(*plan, file, *dates, "Ann Tester"), true, true, *lock, ui);
        if (!saved.Written) return false;
        base = std::move(saved.Bytes);
        return true;
    }

    bool Floor() {
        const std::string bytes = FormatProjectFile(*plan, *dates);
        return bench::WriteCrashSafely(dir + "/floor.txt", bytes);
    }
};

struct IoCounters {
    long long Read = 0, Written = 0;
};

IoCounters ProcessIo() {
    IoCounters io;
    std::ifstream in("/proc/self/io");
    std::string key;
    long long value = 0;
    while (in >> key >> value) {
        if (key == "rchar:") io.Read = value;
        if (key == "wchar:") io.Written = value;
    }
    return io;
}

DataDir& Fresh() {
    static DataDir d(0);
    return d;
}

void BM_FormatAndCrashSafeWrite(benchmark::State& state) {
    DataDir& d = Fresh();
    for (auto _ : state)
        if (!d.Floor()) state.SkipWithError("write failed");
}

void BM_SavePlanRealPath(benchmark::State& state) {
    DataDir& d = Fresh();
    for (auto _ : state)
        if (!d.Save()) state.SkipWithError("save failed");
}

}  // namespace

BENCHMARK(BM_FormatAndCrashSafeWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePlanRealPath)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::vector<bench::Figure> figures;
    {
        DataDir& d = Fresh();
        const bench::Interleaved save = bench::MeasureInterleaved(
            120, [&] { return bench::SecondsOf([&] { return d.Floor(); }); },
            [&] { return bench::SecondsOf([&] { return d.Save(); }); });
        figures.push_back(bench::InterleavedFigure("plan save, real path / format + crash-safe write", save, 1.3));
        // The same without the undo step, to tell its share from the save's own.
        const bench::Interleaved noUndo = bench::MeasureInterleaved(
            120, [&] { return bench::SecondsOf([&] { return d.Floor(); }); },
            [&] { return bench::SecondsOf([&] { return d.Save(false); }); });
        std::printf("  (plan save without the undo step: %.2fx the floor, %.2f ms against %.2f ms)\n", noUndo.Ratio(),
                    noUndo.MeasuredMedian * 1e3, noUndo.FloorMedian * 1e3);
        std::printf("History after them: %zu versions\n", HistoryOf(d.file).size());
    }
    {
        DataDir d(16000);
        std::printf("History after 16,000 earlier saves: %zu versions\n", HistoryOf(d.file).size());
        const bench::Interleaved save = bench::MeasureInterleaved(
            120, [&] { return bench::SecondsOf([&] { return d.Floor(); }); },
            [&] { return bench::SecondsOf([&] { return d.Save(); }); });
        figures.push_back(
            bench::InterleavedFigure("plan save after 16,000 saves / format + crash-safe write", save, 1.3));
    }
    {
        // The three watched files, each read once by the look before (as after a start).
        DataDir d(0);
        const std::string timeProjects = d.dir + "/TimePrjs.txt", catagories = d.dir + "/catagor.txt";
        std::ofstream(timeProjects, std::ios::binary) << std::string(200000, 'p');
        std::ofstream(catagories, std::ios::binary) << std::string(2000, 'c');
        SharedFileState times, cats;
        auto reload = [](SharedFileState& s, const std::string& path) {
            return [&s, path] { s.Stamp = StampOf(path); };
        };
        std::vector<WatchedFile> files{{d.file, &d.state, reload(d.state, d.file)},
                                       {timeProjects, &times, reload(times, timeProjects)},
                                       {catagories, &cats, reload(cats, catagories)}};
        // Looked at once the files have settled, as a look two minutes after a save is.
        const WatchClock later = [] { return WallClockNs() + 10'000'000'000; };
        CheckForChanges(files, *d.lock, d.ui, later);
        CheckForChanges(files, *d.lock, d.ui, later);
        const IoCounters before = ProcessIo();
        constexpr int kLooks = 1000;
        for (int i = 0; i < kLooks; ++i) CheckForChanges(files, *d.lock, d.ui, later);
        const IoCounters after = ProcessIo();
        const double readPerLook = static_cast<double>(after.Read - before.Read) / kLooks;
        const double writtenPerLook = static_cast<double>(after.Written - before.Written) / kLooks;
        std::printf("quiet change-watch look: %.0f bytes read, %.0f bytes written (plan file %zu bytes)\n",
                    readPerLook, writtenPerLook, d.base.size());
        figures.push_back({"quiet look: bytes read / 4 KiB", readPerLook / 4096.0, 1.0});
        figures.push_back({"quiet look: bytes written + 1 / 1", writtenPerLook + 1.0, 1.0});
        const bench::Interleaved look = bench::MeasureInterleaved(
            400,
            [&] {
                return bench::SecondsOf([&] {
                    struct stat st {};
                    bool ok = true;
                    for (const WatchedFile& f : files) ok = ::lstat(f.Path.c_str(), &st) == 0 && ok;
                    return ok;
                });
            },
            [&] {
                return bench::SecondsOf([&] {
                    CheckForChanges(files, *d.lock, d.ui, later);
                    return true;
                });
            });
        std::printf("  (quiet look: %.1f us against %.1f us)\n", look.MeasuredMedian * 1e6, look.FloorMedian * 1e6);
        figures.push_back(bench::InterleavedFigure("quiet look / lstat of the three files", look, 3.0));
    }
    return veldrin::bench::RunWithRatios(argc, argv, {}, figures);
}
