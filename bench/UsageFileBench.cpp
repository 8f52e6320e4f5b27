// A TimeUse.txt of 1,000,000 records (some years of a busy team): reading it into the
// usage list, sorting by each column, deleting 1,000 scattered lines, and the
// memory the list holds, each against the floor of the same work:
// - reading: the bytes read into a buffer and cut into lines with memchr (the checked
//   ratio from the two timed in turn within one loop, MeasureInterleaved);
// - sorting, by each column: a stable counting sort of the same keys, the rows' day numbers
//   and the ranks of the column's folded texts, worked out beforehand;
// - deleting: one crash-safe copy of the file (read, then a temporary written, flushed and
//   renamed over it, the directory flushed), which a delete cannot do without;
// - memory: the file's size; and a refresh's peak against the first read's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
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
    // The sort keys of the floors, each row's as the list would find them: for the date
    // its day, for every other column the rank of its folded text.
    std::vector<std::uint32_t> keys[kUsageColumnCount];
    std::uint32_t buckets[kUsageColumnCount] = {};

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
        std::vector<double> days(rows.Size());
        double lowest = 1e300, highest = -1e300;
        for (size_t i = 0; i < rows.Size(); ++i) {
            days[i] = *dates->Parse(rows.Field(i, kUsageDate));
            lowest = std::min(lowest, days[i]);
            highest = std::max(highest, days[i]);
        }
        for (double d : days) keys[kUsageDateColumn].push_back(static_cast<std::uint32_t>(d - lowest));
        buckets[kUsageDateColumn] = static_cast<std::uint32_t>(highest - lowest) + 1;
        for (int column = 0; column < kUsageColumnCount; ++column) {
            if (column == kUsageDateColumn) continue;
            const UsageField field = kUsageColumnFields[static_cast<size_t>(column)];
            auto folded = [&](size_t i) {
                std::string text(rows.Field(i, field));
                for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
                return text;
            };
            std::map<std::string, std::uint32_t> rankOf;
            for (size_t i = 0; i < rows.Size(); ++i) rankOf.try_emplace(folded(i), 0);
            std::uint32_t next = 0;
            for (auto& [text, rank] : rankOf) rank = next++;
            buckets[column] = next;
            for (size_t i = 0; i < rows.Size(); ++i) keys[column].push_back(rankOf[folded(i)]);
        }
        for (int i = 0; i < kDeleted; ++i) {
            size_t row = static_cast<size_t>(i) * (kRecords / kDeleted) + random() % (kRecords / kDeleted);
            doomed.push_back({rows.LineNumber(row), rows.Line(row)});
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

void BM_ReadFloor(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(bench::ReadAndSplitWithMemchr(f.file).LineBytes);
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

void BM_SortFloor(benchmark::State& state) {
    Fixture& f = Shared();
    const auto column = static_cast<size_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(bench::CountingSortOrder(f.keys[column], f.buckets[column]).data());
}

void BM_SortByColumn(benchmark::State& state) {
    Fixture& f = Shared();
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(SortUsageRows(f.rows, column, *f.dates).data());
}

// The first sort by a column after a refresh, which numbers the column's texts (the later
// ones find them numbered).
void BM_FirstSortByColumn(benchmark::State& state) {
    Fixture& f = Shared();
    const int column = static_cast<int>(state.range(0));
    UsageRows fresh;
    for (auto _ : state) {
        state.PauseTiming();
        fresh.Assign(f.bytes);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SortUsageRows(fresh, column, *f.dates).data());
    }
}

void BM_CopyFloor(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        bench::SplitFile read = bench::ReadAndSplitWithMemchr(f.file);
        if (!bench::WriteCrashSafely(f.file, std::string_view(read.Bytes.get(), read.Size)))
            state.SkipWithError("write failed");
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

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) std::abort();
    std::fclose(statm);
    return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    std::abort();
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct MemoryFigures {
    double HeldPerFileByte = 0;    // the list (rows and the view's order) over the file's size
    double RefreshPeakPerRead = 0;  // a refresh's peak growth over the first read's
};

// Measured in a child of its own, away from the fixture's copies of the file: the resident
// memory the list adds, as the program holds it (the rows and the view's order of them),
// and the peak of a refresh that drops the old list as the program does.
MemoryFigures MeasureMemory() {
    Fixture& f = Shared();
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    pid_t child = ::fork();
    if (child == 0) {
        std::string().swap(f.bytes);
        f.rows.Clear();
        std::vector<UsageLineRef>().swap(f.doomed);
        ::malloc_trim(0);
        const size_t before = ResidentBytes();
        ResetPeak();
        UsageRows rows;
        ReadUsageRecords(rows, f.dir, *f.lock);
        std::vector<std::uint32_t> order(rows.Size());
        std::iota(order.begin(), order.end(), 0u);
        const size_t held = ResidentBytes() - before;
        const size_t firstPeak = PeakResidentBytes() - before;
        ResetPeak();
        UsageRows fresh;
        ReadUsageRecords(fresh, f.dir, *f.lock, {}, [&] {
            rows.Clear();
            std::vector<std::uint32_t>().swap(order);
        });
        rows = std::move(fresh);
        order.resize(rows.Size());
        std::iota(order.begin(), order.end(), 0u);
        const size_t refreshPeak = PeakResidentBytes() - before;
        MemoryFigures figures;
        figures.HeldPerFileByte = static_cast<double>(held) / static_cast<double>(std::filesystem::file_size(f.file));
        figures.RefreshPeakPerRead = static_cast<double>(refreshPeak) / static_cast<double>(firstPeak);
        if (::write(fds[1], &figures, sizeof figures) != sizeof figures) std::_Exit(1);
        std::_Exit(0);
    }
    ::close(fds[1]);
    MemoryFigures figures;
    if (::read(fds[0], &figures, sizeof figures) != sizeof figures) std::abort();
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return figures;
}

}  // namespace

BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadUsageRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortFloor)->DenseRange(0, kUsageColumnCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByColumn)->DenseRange(0, kUsageColumnCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSortByColumn)->DenseRange(0, kUsageColumnCount - 1)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteScatteredLines)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    MemoryFigures memory = MeasureMemory();
    // The checked read ratio: the floor and the read timed in turn within one loop, so the
    // load of a shared machine falls on both alike (the table's two rows time each alone).
    Fixture& f = Shared();
    const bench::Interleaved read = bench::MeasureInterleaved(
        16, [&] { return bench::SecondsOf([&] { return bench::ReadAndSplitWithMemchr(f.file).Size > 0; }); },
        [&] {
            return bench::SecondsOf([&] {
                UsageRows rows;
                return ReadUsageRecords(rows, f.dir, *f.lock).Status == ReadUsageResult::Status::Read;
            });
        });
    // Runs long enough that three runs agree within a tenth, unless told otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=3";
    args.insert(args.begin() + 1, minTime.data());
    argc = static_cast<int>(args.size());
    std::vector<bench::RatioReporter::Pair> pairs = {{"BM_DeleteScatteredLines", "BM_CopyFloor", 1.2}};
    for (int column = 0; column < kUsageColumnCount; ++column)
        pairs.push_back({"BM_SortByColumn/" + std::to_string(column), "BM_SortFloor/" + std::to_string(column), 5.0});
    // Told, not checked: numbering a column's texts reads every row's field once.
    for (int column = 0; column < kUsageColumnCount; ++column)
        pairs.push_back({"BM_FirstSortByColumn/" + std::to_string(column), "BM_SortFloor/" + std::to_string(column), 1e9});
    return veldrin::bench::RunWithRatios(argc, args.data(), pairs,
                                         {bench::InterleavedFigure("usage read / read + memchr split", read, 1.5),
                                          {"list memory / file size", memory.HeldPerFileByte, 1.2},
                                          {"refresh peak / first read peak", memory.RefreshPeakPerRead, 1.2}});
}
