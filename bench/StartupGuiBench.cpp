// The real program's start to a painted window with a plan filled to capacity
// (100 x 31 x 21 = 65,100 events), against its floor: a minimal Qt Widgets window
// (bench/MinimalWindow) started the same way. Both are whole processes, spawned with the
// same offscreen display and ended by VELDRIN_EXIT_AFTER_FIRST_PAINT right after their
// first paint; each time is from the spawn to the process's exit.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "plan/DateText.h"
#include "plan/ProjectFile.h"
#include "shell/QtSettingsStore.h"
#include "shell/Settings.h"

extern char** environ;

using namespace veldrin;

namespace {

struct Fixture {
    std::string dir;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-start-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        for (const char* sub : {"/config/Quillmere", "/data", "/runtime", "/shared"})
            std::filesystem::create_directories(dir + sub);
        ::chmod((dir + "/runtime").c_str(), 0700);

        RegionalSettings regional = RegionalSettings::EnUs();
        regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
        DateText dates(regional, 2026);
        auto plan = std::make_unique<Plan>();
        plan->NrProjects = kProjectSlots;
        for (int p = 0; p < kProjectSlots; ++p) {
            Project& project = plan->Projects[p];
            project.Name = "Project number " + std::to_string(p);
            project.NrProcesses = kProcessSlots;
            for (int q = 0; q < kProcessSlots; ++q) {
                Process& process = project.Processes[q];
                process.Name = "Process " + std::to_string(q);
                process.NrEvents = kEventSlots;
                for (int e = 0; e < kEventSlots; ++e) {
                    double start = 46000 + p + q * 3 + e * 7;
                    process.Events[e] = {"Event description " + std::to_string(e),
                                         static_cast<std::int8_t>(e % 51), start, start + 4};
                }
            }
        }
        const std::string projectFile = dir + "/shared/Projects.txt";
        std::ofstream(projectFile, std::ios::binary) << FormatProjectFile(*plan, dates);

        QtSettingsStore store(QString::fromStdString(dir + "/config/Quillmere/Veldrin.conf"));
        WriteFirstSettings(store, "Bench User", projectFile, dir + "/data");
        store.WriteString("View mode", "Three months");
        store.Flush();

        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("VELDRIN_EXIT_AFTER_FIRST_PAINT", "1", 1);
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Runs the program to its end; false unless it ended by itself with code 0.
bool RunOnce(const char* program) {
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Start(benchmark::State& state, const char* program) {
    Shared();
    for (auto _ : state)
        if (!RunOnce(program)) state.SkipWithError("the program did not end by itself after its first paint");
}

void BM_StartMinimalWindow(benchmark::State& state) { Start(state, VELDRIN_MINIMAL_WINDOW); }
void BM_StartVeldrin(benchmark::State& state) { Start(state, VELDRIN_PROGRAM); }

}  // namespace

BENCHMARK(BM_StartMinimalWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_StartVeldrin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv) {
    return veldrin::bench::RunWithRatios(argc, argv, {{"BM_StartVeldrin/iterations:20/real_time", "BM_StartMinimalWindow/iterations:20/real_time", 1.5}});
}
