#pragma once
#include <benchmark/benchmark.h>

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
};

// Runs the registered benchmarks and prints the ratios, then the figures; returns non-zero
// when a ratio misses its target.
int RunWithRatios(int argc, char** argv, std::vector<RatioReporter::Pair> pairs, std::vector<Figure> figures = {});

}  // namespace veldrin::bench
