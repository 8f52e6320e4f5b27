// Paths of the usage report that must grow no worse than n log n, each run at a size and
// at twice that size; the ratio of the two times is checked (a path that walks rows x
// ranges, or measures a cell once per character, takes four times as long):
// - one over-long cell cut to its column, on a canvas that measures a text in time linear
//   in its length, as a printer's font does;
// - "Selected only" over a long list with every tenth row selected, one span each;
// - the spans of such a selection put in row order, as a list hands them over unordered.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "timemgmt/RowSpans.h"
#include "timemgmt/UsageReport.h"

using namespace veldrin;

namespace {

class MeasuringCanvas : public ReportCanvas {
public:
    int PageWidth() const override { return 4400; }
    int PageHeight() const override { return 6000; }
    void SetFont(int, bool) override {}
    int LineHeight() const override { return 40; }
    int TextWidth(std::string_view text) const override {
        int width = 0;
        for (char c : text) width += 3 + static_cast<unsigned char>(c) % 11;
        return width;
    }
    void DrawText(int, int, std::string_view text) override { drawn += text.size(); }
    void NewPage() override {}
    size_t drawn = 0;
};

void BM_FitLongCell(benchmark::State& state) {
    MeasuringCanvas canvas;
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i) text += static_cast<char>('a' + i % 26);
    for (auto _ : state) benchmark::DoNotOptimize(FitCellText(canvas, text, 800).size());
}

std::vector<RowSpan> EveryTenth(size_t rows) {
    std::vector<RowSpan> spans;
    for (size_t r = 0; r < rows; r += 10) spans.push_back({r, r + 1});
    return spans;
}

void BM_PrintSelectedOnly(benchmark::State& state) {
    MeasuringCanvas canvas;
    ReportRows rows;
    rows.Count = static_cast<size_t>(state.range(0));
    rows.Cell = [](size_t, int column) { return std::string(column == 0 ? "Project 12" : "x"); };
    rows.Selected = EveryTenth(rows.Count);
    ReportOptions options;
    options.SelectedOnly = true;
    for (auto _ : state) benchmark::DoNotOptimize(PrintUsageReport(canvas, rows, options));
}

void BM_MergeSpans(benchmark::State& state) {
    std::vector<RowSpan> spans = EveryTenth(static_cast<size_t>(state.range(0)) * 10);
    std::shuffle(spans.begin(), spans.end(), std::mt19937(3));
    for (auto _ : state) benchmark::DoNotOptimize(MergeRowSpans(spans).size());
}

}  // namespace

BENCHMARK(BM_FitLongCell)->Arg(200'000)->Arg(400'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintSelectedOnly)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeSpans)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=1";
    args.insert(args.begin() + 1, minTime.data());
    // Twice the input in at most 2.5 times the time: n log n gives 2.1 or so, n x n gives 4.
    return veldrin::bench::RunWithRatios(static_cast<int>(args.size()), args.data(),
                                         {{"BM_FitLongCell/400000", "BM_FitLongCell/200000", 2.5},
                                          {"BM_PrintSelectedOnly/2000000", "BM_PrintSelectedOnly/1000000", 2.5},
                                          {"BM_MergeSpans/200000", "BM_MergeSpans/100000", 2.5}});
}
