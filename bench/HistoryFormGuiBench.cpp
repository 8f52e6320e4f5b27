// File > History... opened on a plan filled to capacity (100 x 31 x 21 = 65,100 events),
// from the start of the window to its rows filled and the chosen row's "What that save
// changed" shown: the real THistoryForm over a real History folder. Floor: "listing 10
// versions", the same window over a History of ten full-plan versions. Measured: the
// window over History as 16,000 earlier saves over thirty days left it (the last ten of
// them full plans), and over a History whose index a teammate padded to its largest
// with lines for versions that are not there. Each is timed in turn with the floor within
// one loop (MeasureInterleaved); the ratio is that of the medians.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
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
#include "plan/SaveHistory.h"
#include "shell/HistoryForm.h"
#include "state/AppState.h"

using namespace veldrin;

namespace {

struct HistoryDir {
    AppState state;
    std::string dir;

    // Keeps earlier small versions, then the last `full` as full plans, a save every 160 s.
    HistoryDir(int earlier, int full) {
        state.Regional.ShortDateFormat = AdjustDatePattern(state.Regional.ShortDateFormat);
        state.FileRegional = state.Regional;
        state.FileDates = std::make_unique<DateText>(state.FileRegional, 2026);
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-history-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        state.DataDir = dir;
        state.ProjectFile = dir + "/Projects.txt";
        std::unique_ptr<Plan> plan = bench::FullPlan();
        const std::time_t now = std::time(nullptr);
        const int saves = earlier + full;
        for (int i = 0; i < saves; ++i) {
            const std::time_t at = now - static_cast<std::time_t>(saves - i) * 160;
            if (i < earlier) {
                KeepReplacedVersion(state.ProjectFile,
                                    "[Projects]\r\n1\r\n\r\n[Name]\r\nSave " + std::to_string(i) + "\r\n[NrProcesses]\r\n0\r\n",
                                    "Bo", at);
            } else {
                plan->Projects[i % kProjectSlots].Name = "Saved " + std::to_string(i);
                KeepReplacedVersion(state.ProjectFile, FormatProjectFile(*plan, *state.FileDates), "Bo", at);
            }
        }
        plan->Projects[0].Name = "Now";
        state.PlanBase = FormatProjectFile(*plan, *state.FileDates);
        std::ofstream(state.ProjectFile, std::ios::binary) << state.PlanBase;
    }
    ~HistoryDir() { std::filesystem::remove_all(dir); }

    // Lines for versions that are not there, up to the most of an index that is read.
    void PadIndex() {
        std::ofstream index(HistoryIndexPath(state.ProjectFile), std::ios::binary | std::ios::app);
        const std::time_t now = std::time(nullptr);
        for (int i = 0; i < 9000; ++i)
            index << "Projects.txt~" << now - 100000 + i << ".000000000~" << 90000 + i
                  << "\t3000000\t0000000000000000\t1\t1\tMallory\tws-13\r\n";
    }

    bool Open() {
        THistoryForm form(state);
        return form.List()->topLevelItemCount() > 0 && form.List()->currentItem() &&
               !form.List()->currentItem()->text(3).isEmpty();
    }
};

HistoryDir* tenVersions = nullptr;

void BM_HistoryOfTenVersions(benchmark::State& state) {
    for (auto _ : state)
        if (!tenVersions->Open()) state.SkipWithError("nothing listed");
}

}  // namespace

BENCHMARK(BM_HistoryOfTenVersions)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    HistoryDir ten(0, 10);
    tenVersions = &ten;
    HistoryDir busy(15990, 10);
    HistoryDir padded(0, 10);
    padded.PadIndex();
    std::printf("versions listed: %zu, %zu after 16,000 saves, %zu with the padded index\n",
                HistoryOf(ten.state.ProjectFile).size(), HistoryOf(busy.state.ProjectFile).size(),
                HistoryOf(padded.state.ProjectFile).size());
    std::vector<bench::Figure> figures;
    const auto floor = [&] { return bench::SecondsOf([&] { return ten.Open(); }); };
    figures.push_back(bench::InterleavedFigure(
        "History after 16,000 saves / listing 10 versions",
        bench::MeasureInterleaved(60, floor, [&] { return bench::SecondsOf([&] { return busy.Open(); }); }), 2.0));
    figures.push_back(bench::InterleavedFigure(
        "History, index padded by a teammate / 10",
        bench::MeasureInterleaved(60, floor, [&] { return bench::SecondsOf([&] { return padded.Open(); }); }), 2.0));
    return veldrin::bench::RunWithRatios(argc, argv, {}, figures);
}
