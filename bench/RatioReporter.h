#pragma once
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace veldrin::bench {

// Prints the usual table, then each measured benchmark's time as a ratio to its
// baseline from the same run, against the target ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string Measured;
        std::string Baseline;
        double Target;
    };
    explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    bool AllWithinTarget() const { return allWithin_; }

private:
    std::vector<Pair> pairs_;
    std::map<std::string, double> times_;
    bool allWithin_ = true;
};

// A ratio measured outside the timed runs (memory, say), printed and checked with the rest.
struct Figure {
    std::string Name;
    double Ratio;
    double Target;
    const char* Unit = "x";  // what Ratio and Target count: a ratio, or "ms" for a difference
};

// Runs the registered benchmarks and prints the ratios, then the figures; returns non-zero
// when a ratio misses its target.
int RunWithRatios(int argc, char** argv, std::vector<RatioReporter::Pair> pairs, std::vector<Figure> figures = {});

}  // namespace veldrin::bench

namespace veldrin::bench {

// The floor and the measured work timed in turn within one loop, so that whatever else the
// machine is doing meanwhile (other builds, the disk's other traffic) falls on both alike;
// which of the two goes first alternates from round to round. Each call returns its own
// time in seconds, or a negative number on failure (which ends the loop). The ratio is
// that of the medians.
struct Interleaved {
    double FloorMedian = 0;
    double MeasuredMedian = 0;
    int Rounds = 0;
    bool Failed = false;
    double Ratio() const { return FloorMedian > 0 ? MeasuredMedian / FloorMedian : 0; }
};
Interleaved MeasureInterleaved(int rounds, const std::function<double()>& floor, const std::function<double()>& measured);

// A figure from an interleaved measurement, printed with both medians in milliseconds.
Figure InterleavedFigure(const std::string& name, const Interleaved& m, double target);

// Seconds taken by work, by the monotonic clock.
double SecondsOf(const std::function<bool()>& work);

}  // namespace veldrin::bench
