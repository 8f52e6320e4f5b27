// A full redraw of the plan view at its densest: eight rows of projects with 31 processes
// of 21 events each, at the 93-day scale, so every day cell is split into 31 bands.
// Measured on the in-memory raster against filling the same cells plainly; the target
// ratio is the 2 ms budget over the baseline as measured here (45 us).
#include <benchmark/benchmark.h>

#include <memory>

#include "RatioReporter.h"
#include "PlanViewBenchPlan.h"
#include "planview/BarDrawing.h"

using namespace veldrin;

namespace {

void BM_FillCellsBaseline(benchmark::State& state) {
    bench::DensePlan& f = bench::SharedDensePlan();
    RasterCanvas dateLine(bench::kBarWidth + 2, 11);
    RasterCanvas bar(bench::kBarWidth, bench::kBarHeight);
    for (auto _ : state) {
        dateLine.FillRect(0, 0, dateLine.Width(), dateLine.Height(), kWhite);
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < f.view.ViewDays; ++k) bar.FillRect(k * 4 - 1, 0, k * 4 + 4, bench::kBarHeight, kWhite);
        benchmark::DoNotOptimize(bar.At(5, 5));
    }
}

void BM_DrawEverythingRaster(benchmark::State& state) {
    bench::DensePlan& f = bench::SharedDensePlan();
    RasterCanvas dateLine(bench::kBarWidth + 2, 11);
    RasterCanvas bar(bench::kBarWidth, bench::kBarHeight);
    BarScene scene{*f.plan, f.catagories, f.view, f.view.FirstDate + 10, kWhite};
    for (auto _ : state) {
        dateLine.Clear(kWhite);
        DrawTimeLine(dateLine, f.view, Rgb{212, 208, 200});
        for (int r = 0; r < 8; ++r) DrawOneBar(bar, scene, ItemOfRow(f.view, *f.plan, r), -1);
        benchmark::DoNotOptimize(bar.At(5, 5));
    }
}

}  // namespace

BENCHMARK(BM_FillCellsBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawEverythingRaster)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return veldrin::bench::RunWithRatios(argc, argv, {{"BM_DrawEverythingRaster", "BM_FillCellsBaseline", 44.0}});
}
