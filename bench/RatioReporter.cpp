/*
 * Turns benchmark times into ratios checked against targets, and times pairs of jobs in
 * alternation. The reporter gathers times while the benchmarks run and compares them once in
 * Finalize. RunWithRatios adds the ready-made figures and folds both verdicts into the exit code.
 * MeasureInterleaved produces the medians that InterleavedFigure turns into such a figure.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace veldrin::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    // Keyed by name, so a later run of the same name replaces the earlier time. Times are in each
    // run's own unit, so both halves of a pair need the same one.
    for (const Run& run : runs)
        if (!run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %10s %8s\n", "measured / baseline", "ratio", "target");
    for (const Pair& p : pairs_) {
        auto m = times_.find(p.Measured);
        auto b = times_.find(p.Baseline);
        // Tested before the division, so a zero baseline is never a divisor.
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
    // Read only after the run, since Finalize settles it.
    bool within = reporter.AllWithinTarget();
    for (const Figure& f : figures) {
        bool ok = f.Ratio <= f.Target;
        within = within && ok;
        std::printf("%-40s %10.2f %7.1f%s %s\n", f.Name.c_str(), f.Ratio, f.Target, f.Unit, ok ? "ok" : "MISSED");
    }
    return within ? 0 : 1;
}

}  // namespace veldrin::bench

namespace veldrin::bench {

namespace {
// Taken by value, so sorting leaves the caller's order alone.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // For 1, 2, 3, 4 the middle pair gives (2 + 3) / 2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

Interleaved MeasureInterleaved(int rounds, const std::function<double()>& floor, const std::function<double()>& measured) {
    Interleaved m;
    std::vector<double> f, w;
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        if (r % 2 == 0) {
            a = floor();
            // A failed first half skips the second; -1 marks the round as failed.
            b = a < 0 ? -1 : measured();
        } else {
            b = measured();
            a = b < 0 ? -1 : floor();
        }
        // Leaves before either push, so both lists keep equal length and hold complete rounds
        // only.
        if (a < 0 || b < 0) {
            m.Failed = true;
            break;
        }
        f.push_back(a);
        w.push_back(b);
    }
    m.Rounds = static_cast<int>(f.size());
    m.FloorMedian = Median(f);
    m.MeasuredMedian = Median(w);
    return m;
}

Figure InterleavedFigure(const std::string& name, const Interleaved& m, double target) {
    std::printf("%-40s %9.2f ms against %.2f ms (medians of %d interleaved rounds)%s\n", name.c_str(),
                m.MeasuredMedian * 1e3, m.FloorMedian * 1e3, m.Rounds, m.Failed ? ", FAILED" : "");
    // A failed measurement must not pass as a good ratio.
    return {name, m.Failed ? 1e9 : m.Ratio(), target};
}

double SecondsOf(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    // The negative value is what MeasureInterleaved takes as failure.
    if (!work()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace veldrin::bench
