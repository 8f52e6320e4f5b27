// The densest full redraw of the plan view (see PlanViewBench) painted with QPainter into
// an image of the page, against QPainter filling the same cells plainly. The target ratio
// is the 8 ms budget over the baseline as measured here (98 us).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "PlanViewBenchPlan.h"
#include "RatioReporter.h"
#include "planview/BarDrawing.h"
#include "planview/QtCanvas.h"

using namespace veldrin;
using veldrin::bench::kBarHeight;
using veldrin::bench::kBarWidth;

namespace {

// Where the page puts the date line and the bars (inside their one-pixel panel borders).
constexpr int kLeft = 171;
constexpr int kRowStep = kBarHeight + 2 + 4;
int BarTop(int row) { return 14 + 1 + row * kRowStep; }

void BM_QPainterFillCellsBaseline(benchmark::State& state) {
    bench::DensePlan& f = bench::SharedDensePlan();
    QImage page(560, 260, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&page);
        painter.fillRect(kLeft - 1, 2, kBarWidth + 2, 11, Qt::lightGray);
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < f.view.ViewDays; ++k)
                painter.fillRect(kLeft + k * 4 - 1, BarTop(r), 5, kBarHeight, Qt::white);
        painter.end();
        benchmark::DoNotOptimize(page.constBits());
    }
}

void BM_DrawEverythingQPainter(benchmark::State& state) {
    bench::DensePlan& f = bench::SharedDensePlan();
    QImage page(560, 260, QImage::Format_RGB32);
    BarScene scene{*f.plan, f.catagories, f.view, f.view.FirstDate + 10, kWhite};
    for (auto _ : state) {
        QPainter painter(&page);
        painter.translate(kLeft - 1, 2);
        painter.setClipRect(0, 0, kBarWidth + 2, 11);
        {
            QtCanvas dateLine(painter, kBarWidth + 2, 11);
            DrawTimeLine(dateLine, f.view, Rgb{212, 208, 200});
        }
        for (int r = 0; r < 8; ++r) {
            painter.resetTransform();
            painter.translate(kLeft, BarTop(r));
            painter.setClipRect(0, 0, kBarWidth, kBarHeight);
            QtCanvas bar(painter, kBarWidth, kBarHeight);
            DrawOneBar(bar, scene, ItemOfRow(f.view, *f.plan, r), -1);
        }
        painter.end();
        benchmark::DoNotOptimize(page.constBits());
    }
}

}  // namespace

BENCHMARK(BM_QPainterFillCellsBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawEverythingQPainter)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return veldrin::bench::RunWithRatios(argc, argv,
                                         {{"BM_DrawEverythingQPainter", "BM_QPainterFillCellsBaseline", 80.0}});
}
