// Reading and saving a plan filled to capacity (100 x 31 x 21 = 65,100 events), each
// against the floor of the same work: for reading, the bytes read into a buffer and cut
// into lines with memchr; for saving, a minimal crash-safe write of the same bytes (a
// temporary written and flushed, renamed over the file, the directory flushed). The save
// builds its text from the plan, which the floor is given ready.
//
// The checked ratios come from the floor and the real work timed in turn within one loop
// (MeasureInterleaved), so the load of a shared machine and the disk's other traffic fall
// on both alike; the table above them times each on its own, for the parts' sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Baselines.h"
#include "FullPlan.h"
#include "RatioReporter.h"
#include "plan/DateText.h"
#include "plan/ProjectFile.h"
#include "support/SilentDesktop.h"

using namespace veldrin;

namespace {

struct Fixture {
    RegionalSettings regional;
    std::unique_ptr<DateText> dates;
    std::unique_ptr<Plan> plan = bench::FullPlan();
    std::string dir;
    std::string file;
    std::string bytes;
    veldrin::test::SilentDesktop ui;
    std::unique_ptr<SharedFileLock> lock;

    Fixture() {
        regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
        dates = std::make_unique<DateText>(regional, 2026);
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        file = dir + "/Projects.txt";
        bytes = FormatProjectFile(*plan, *dates);
        std::ofstream(file, std::ios::binary) << bytes;
        lock = std::make_unique<SharedFileLock>(ui, ui);
        lock->SetDataDir(dir);
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_ReadFloor(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(bench::ReadAndSplitWithMemchr(f.file).LineBytes);
}

void BM_ReadProjects(benchmark::State& state) {
    Fixture& f = Shared();
    auto plan = std::make_unique<Plan>();
    for (auto _ : state) {
        auto result = ReadProjects(*plan, f.file, *f.lock, *f.dates);
        if (result.Status != ReadProjectsResult::Status::Read) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(plan->NrProjects);
    }
}

void BM_SaveFloor(benchmark::State& state) {
    Fixture& f = Shared();
    std::string target = f.dir + "/floor.txt";
    for (auto _ : state)
        if (!bench::WriteCrashSafely(target, f.bytes)) state.SkipWithError("write failed");
}

void BM_SaveProjects(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        auto result = SaveProjects(*f.plan, true, true, f.file, *f.lock, *f.dates);
        if (!result.Written) state.SkipWithError("save failed");
    }
}

void BM_FormatProjectFile(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(FormatProjectFile(*f.plan, *f.dates).size());
}

void BM_WriteFileAtomically(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state)
        if (!WriteFileAtomically(f.file, f.bytes).Ok) state.SkipWithError("write failed");
}

}  // namespace

BENCHMARK(BM_WriteFileAtomically)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatProjectFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProjects)->Unit(benchmark::kMillisecond);

// The seconds PlanReadOnce reports for one read in a fresh process; negative on failure.
double ReadInFreshProcess(const char* how, const std::string& file) {
    const std::string command = std::string(VELDRIN_PLAN_READ_ONCE) + " " + how + " '" + file + "'";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return -1;
    double seconds = -1;
    if (std::fscanf(out, "%lf", &seconds) != 1) seconds = -1;
    return ::pclose(out) == 0 ? seconds : -1;
}

int main(int argc, char** argv) {
    Fixture& f = Shared();
    // A first read into an empty plan, in a process of its own as at the program's start,
    // against the floor read in a process of its own.
    const bench::Interleaved first = bench::MeasureInterleaved(
        60, [&] { return ReadInFreshProcess("floor", f.file); }, [&] { return ReadInFreshProcess("read", f.file); });
    auto readPlan = std::make_unique<Plan>();
    const bench::Interleaved read = bench::MeasureInterleaved(
        400,
        [&] { return bench::SecondsOf([&] { return bench::ReadAndSplitWithMemchr(f.file).Size == f.bytes.size(); }); },
        [&] {
            return bench::SecondsOf([&] {
                return ReadProjects(*readPlan, f.file, *f.lock, *f.dates).Status == ReadProjectsResult::Status::Read;
            });
        });
    const std::string floorFile = f.dir + "/floor.txt";
    const bench::Interleaved save = bench::MeasureInterleaved(
        300, [&] { return bench::SecondsOf([&] { return bench::WriteCrashSafely(floorFile, f.bytes); }); },
        [&] { return bench::SecondsOf([&] { return SaveProjects(*f.plan, true, true, f.file, *f.lock, *f.dates).Written; }); });
    return veldrin::bench::RunWithRatios(
        argc, argv, {},
        {bench::InterleavedFigure("plan read / read + memchr split", read, 2.0),
         bench::InterleavedFigure("first plan read, fresh process / floor", first, 2.0),
         bench::InterleavedFigure("plan save / minimal crash-safe write", save, 1.3)});
}
