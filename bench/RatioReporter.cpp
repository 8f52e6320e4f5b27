#include "RatioReporter.h"

#include <cstdio>

namespace veldrin::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
        if (!run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %10s %8s\n", "measured / baseline", "ratio", "target");
    for (const Pair& p : pairs_) {
        auto m = times_.find(p.Measured);
        auto b = times_.find(p.Baseline);
        if (m == times_.end() || b == times_.end() || b->second <= 0) continue;
        double ratio = m->second / b->second;
        bool within = ratio <= p.Target;
        allWithin_ = allWithin_ && within;
        std::printf("%-40s %10.2f %7.1fx %s\n", (p.Measured + " / " + p.Baseline).c_str(), ratio,
                    p.Target, within ? "ok" : "MISSED");
    }
}

int RunWithRatios(int argc, char** argv, std::vector<RatioReporter::Pair> pairs, std::vector<Figure> figures) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool within = reporter.AllWithinTarget();
    for (const Figure& f : figures) {
        bool ok = f.Ratio <= f.Target;
        within = within && ok;
        std::printf("%-40s %10.2f %7.1fx %s\n", f.Name.c_str(), f.Ratio, f.Target, ok ? "ok" : "MISSED");
    }
    return within ? 0 : 1;
}

}  // namespace veldrin::bench
