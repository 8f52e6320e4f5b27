// A TimeUse.txt of 1,000,000 records (some years of a busy team): reading it into the
// usage list, sorting by "Date" and by "Project", and deleting 1,000 scattered lines,
// each against the plainest way to do the same work, and against coreutils sort.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Baselines.h"
#include "RatioReporter.h"
#include "../tests/support/SilentDesktop.h"
#include "plan/AtomicFile.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "timemgmt/UsageFile.h"
#include "timemgmt/UsageSort.h"

using namespace veldrin;

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kDeleted = 1'000;

struct Fixture {
    RegionalSettings regional;
    std::unique_ptr<DateText> dates;
    std::string dir;
    std::string file;
    std::string bytes;
    test::SilentDesktop ui;
    std::unique_ptr<SharedFileLock> lock;
    UsageRows rows;
    std::vector<UsageLineRef> doomed;

    Fixture() {
        regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
        dates = std::make_unique<DateText>(regional, 2026);
        std::mt19937 random(7);
        const char* users[] = {"kari", "Ola Nordmann", "anne-lise", "Per", "jonas", "Mette", "siri", "Bjørn"};
        const char* categories[] = {"Design", "meeting", "Travel", "Development", "support", "Admin"};
        const double first = *EncodeDate(2022, 1, 3);
        bytes.reserve(static_cast<size_t>(kRecords) * 110);
        for (int i = 0; i < kRecords; ++i) {
            UsageRecord r;
            int project = static_cast<int>(random() % 400);
            r[kUsageClient] = "Client " + std::to_string(project % 37);
            r[kUsageProject] = (project % 3 ? "Project " : "project ") + std::to_string(project);
            r[kUsageProjectId] = "P-" + std::to_string(1000 + project);
            // Mostly in the order written, with late entries for earlier days.
            double day = first + i / 700 - static_cast<int>(random() % 8);
            r[kUsageDate] = dates->Format(day);
            r[kUsageUser] = users[random() % 8];
            r[kUsageTimeCategory] = categories[random() % 6];
            int quarters = static_cast<int>(random() % 40) + 1;
            r[kUsageTimeSpent] = (quarters / 4 < 10 ? "0" : "") + std::to_string(quarters / 4) + "," +
                                 (quarters % 4 == 0 ? "00" : std::to_string(quarters % 4 * 25));
            r[kUsageChargeable] = random() % 2 ? "Yes" : "No";
            r[kUsageComment] = std::string(random() % 30, 'x');
            AppendUsageLine(bytes, r);
            bytes += "\r\n";
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        file = dir + "/TimeUse.txt";
        Restore();
        lock = std::make_unique<SharedFileLock>(ui, ui);
        lock->SetDataDir(dir);
        rows.Assign(bytes);
        for (int i = 0; i < kDeleted; ++i) {
            size_t row = static_cast<size_t>(i) * (kRecords / kDeleted) + random() % (kRecords / kDeleted);
            doomed.push_back({rows.LineNumber(row), std::string(rows.Line(row))});
        }
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
    // Written through to the disk, so that no write-back of it lands in a timed run.
    void Restore() const {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        ::fsync(fd);
        ::close(fd);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_ReadLinesBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(bench::ReadLinesWithGetline(f.file).data());
}

void BM_ReadUsageRecords(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        UsageRows rows;
        if (ReadUsageRecords(rows, f.dir, *f.lock).Status != ReadUsageResult::Status::Read)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rows.Size());
    }
}

void BM_SortByDate(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(SortUsageRows(f.rows, kUsageDateColumn, *f.dates).data());
}

void BM_SortByProject(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(SortUsageRows(f.rows, 0, *f.dates).data());
}

// What the list does when the user refreshes and then clicks "Date".
void BM_ReadAndSortByDate(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        UsageRows rows;
        ReadUsageRecords(rows, f.dir, *f.lock);
        benchmark::DoNotOptimize(SortUsageRows(rows, kUsageDateColumn, *f.dates).data());
    }
}

// A user with a shell: the fourth field is mm/dd/yy, so year, then month, then day.
void BM_CoreutilsSortByDate(benchmark::State& state) {
    Fixture& f = Shared();
    std::string command = "LC_ALL=C sort -s -t';' -k4.7,4.8 -k4.1,4.2 -k4.4,4.5 '" + f.file + "' > '" +
                          f.dir + "/sorted.txt'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("sort failed");
}

void BM_CopyFileBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    std::string copy = f.dir + "/copy.txt";
    for (auto _ : state) {
        std::string bytes;
        if (!ReadWholeFile(f.file, bytes)) state.SkipWithError("read failed");
        int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("write failed");
        ::fsync(fd);
        ::close(fd);
        // The same untimed restore as the deletion below, so both run on equal terms.
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
    }
}

void BM_DeleteScatteredLines(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        if (DeleteUsageEntries(f.doomed, f.dir, *f.lock).Status != DeleteUsageResult::Status::Deleted)
            state.SkipWithError("delete failed");
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_ReadLinesBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUsageRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndSortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreutilsSortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFileBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteScatteredLines)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The sorts have an absolute limit of one second each; against the line read they
    // are shown for scale, against coreutils sort for what a user would otherwise do.
    return veldrin::bench::RunWithRatios(argc, argv,
                                         {{"BM_ReadUsageRecords", "BM_ReadLinesBaseline", 2.0},
                                          {"BM_DeleteScatteredLines", "BM_CopyFileBaseline", 2.0},
                                          {"BM_SortByDate", "BM_ReadLinesBaseline", 10.0},
                                          {"BM_SortByProject", "BM_ReadLinesBaseline", 10.0},
                                          {"BM_ReadAndSortByDate", "BM_CoreutilsSortByDate", 1.0}});
}
