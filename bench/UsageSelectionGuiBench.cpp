// What Delete and "Selected only" ask of the usage list's selection, at a size and at twice
// that size up to a million rows, the ratio of the two times checked: the list sorted by
// project, a block of half its rows selected, then the list sorted by date, which scatters
// the block over the list (the case that cost rows x ranges when each row was asked whether
// it is selected). Timed: the selected records in list order and each one's line, as
// Delete gathers them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "RatioReporter.h"
#include "plan/DateText.h"
#include "timemgmt/UsageListModel.h"
#include "timemgmt/UsageSelection.h"
#include "timemgmt/UsageSort.h"

using namespace veldrin;

namespace {

struct SortedSelection {
    UsageListModel model;
    UsageSelectionModel selection{model};
    explicit SortedSelection(int rows) {
        RegionalSettings regional;
        regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
        DateText dates(regional, 2026);
        std::mt19937 random(9);
        std::string bytes;
        for (int i = 0; i < rows; ++i) {
            UsageRecord r;
            r.Fields = {"Client", "Project " + std::to_string(random() % 400), "P-1",
                        "01/" + std::to_string(10 + random() % 18) + "/26", "kari", "Design", "01,00", "No", ""};
            AppendUsageLine(bytes, r);
            bytes += "\r\n";
        }
        UsageRows list;
        list.Assign(bytes);
        model.SetRows(std::move(list));
        model.SortByColumn(0, dates);
        selection.select(QItemSelection(model.index(0, 0), model.index(rows / 2 - 1, kUsageColumnCount - 1)),
                         QItemSelectionModel::Select);
        model.SortByColumn(kUsageDateColumn, dates);
    }
};

void BM_GatherSortedSelection(benchmark::State& state) {
    SortedSelection list(static_cast<int>(state.range(0)));
    const size_t spans = list.selection.SelectedSpans().size();
    for (auto _ : state) {
        size_t bytes = 0;
        const UsageRows& rows = list.model.Rows();
        for (std::uint32_t record : list.selection.SelectedRecords()) bytes += rows.Line(record).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["spans"] = static_cast<double>(spans);
}

}  // namespace

BENCHMARK(BM_GatherSortedSelection)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=3";
    args.insert(args.begin() + 1, minTime.data());
    // Twice the rows in at most 3 times the time: the selection is a bit per record, read
    // once over the list, and the caches lost past a size give 2.1 to 2.6; rows x spans
    // would give 4.
    return veldrin::bench::RunWithRatios(static_cast<int>(args.size()), args.data(),
                                         {{"BM_GatherSortedSelection/1000000", "BM_GatherSortedSelection/500000", 3.0}});
}
