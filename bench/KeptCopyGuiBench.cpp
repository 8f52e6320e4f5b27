// One round of the kept copy's timer (every 2 s) while an edit waits unsaved and nothing has
// changed since the copy was written, against a round with no unsaved edits at all: each is
// the timer's own event, sent as the event loop would, with the copy's work behind it. A
// round that formatted the whole plan anew each time is timed beside them, for scale.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FullPlan.h"
#include "RatioReporter.h"
#include "plan/DateText.h"
#include "shell/UnsavedEdits.h"
#include "state/AppState.h"
#include "support/SilentDesktop.h"

using namespace veldrin;

namespace {

struct KeptCopy {
    test::SilentDesktop desktop;
    AppState state;
    std::unique_ptr<UnsavedEdits> edits;
    std::string dir;

    explicit KeptCopy(bool unsaved) {
        char pattern[] = "/tmp/veldrin-kept-copy-XXXXXX";
        dir = ::mkdtemp(pattern);
        state.AppDir = dir;
        state.ProjectFile = dir + "/Projects.txt";
        state.DataDir = dir;
        state.FileRegional.ShortDateFormat = AdjustDatePattern(state.FileRegional.ShortDateFormat);
        state.FileDates = std::make_unique<DateText>(state.FileRegional, 2026);
        state.Dates = std::make_unique<DateText>(state.FileRegional, 2026);
        state.ThePlan = bench::FullPlan();
        state.Shared.Plan.Unsaved = unsaved;
        edits = std::make_unique<UnsavedEdits>(state, desktop, UnsavedEdits::Hooks{}, nullptr);
        edits->CopyTimer()->stop();
        edits->Refresh();  // the copy of the one edit, written once
    }
    ~KeptCopy() {
        edits.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // The timer's round as the event loop runs it.
    void Tick() {
        QTimerEvent event(edits->CopyTimer()->timerId());
        QCoreApplication::sendEvent(edits->CopyTimer(), &event);
    }
};

void TimedTicks(benchmark::State& run, bool unsaved) {
    KeptCopy copy(unsaved);
    copy.edits->CopyTimer()->start();
    const std::uint64_t before = copy.edits->Formatted();
    for (auto _ : run) copy.Tick();
    copy.edits->CopyTimer()->stop();
    if (copy.edits->Formatted() != before) run.SkipWithError("an unchanged copy was formatted again");
}

void BM_IdleTick(benchmark::State& run) { TimedTicks(run, false); }
void BM_TickWithOneUnsavedEdit(benchmark::State& run) { TimedTicks(run, true); }

// What each round cost when it formatted the whole plan to compare it with the copy.
void BM_TickFormattingThePlan(benchmark::State& run) {
    KeptCopy copy(true);
    for (auto _ : run) copy.edits->Refresh(true);
}

}  // namespace

BENCHMARK(BM_IdleTick);
BENCHMARK(BM_TickWithOneUnsavedEdit);
BENCHMARK(BM_TickFormattingThePlan)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The ratio checked is taken from the two kinds of round timed in turn, so that the load
    // of a shared machine falls on both alike; the table above it is for the figures alone.
    constexpr int kTicks = 20000;
    KeptCopy idle(false), unsaved(true);
    idle.edits->CopyTimer()->start();
    unsaved.edits->CopyTimer()->start();
    const std::uint64_t formatted = unsaved.edits->Formatted();
    auto block = [](KeptCopy& copy) {
        return [&copy] {
            return bench::SecondsOf([&copy] {
                for (int i = 0; i < kTicks; ++i) copy.Tick();
                return true;
            });
        };
    };
    const bench::Interleaved ticks = bench::MeasureInterleaved(300, block(idle), block(unsaved));
    if (unsaved.edits->Formatted() != formatted) return 1;
    // An unsaved edit may cost the idle program at most twice what it costs without one.
    return veldrin::bench::RunWithRatios(
        argc, argv, {}, {bench::InterleavedFigure("kept-copy round with one unsaved edit / idle round", ticks, 2.0)});
}
