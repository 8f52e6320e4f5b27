// The real program's start to a painted window with a plan filled to capacity
// (100 x 31 x 21 = 65,100 events, lying around today so that the first paint draws its
// bars), against its floor: bench/PlanTableWindow, which reads the same plan with the same
// reader and shows a table of its events and names under a menu bar and a status bar,
// linking the same Qt modules. Both are whole processes, spawned with the same display and
// VELDRIN_EXIT_AFTER_FIRST_PAINT; each time is from the spawn to the byte the program
// writes (VELDRIN_FIRST_PAINT_FD) right after its first paint. Measured offscreen, and on
// the X display in DISPLAY when there is one (Xvfb), each with its own ratio; the bare
// Qt window (bench/MinimalWindow) is timed beside them for the record.
// The process's own ending after that is waited for, and must be clean, but not timed:
// it is no part of the start. The two programs are started in turn within one loop, so
// the load of the machine falls on both alike; the ratio is that of the medians.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FullPlan.h"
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
        // From a month before today: the view opens three days before today.
        const std::time_t now = std::time(nullptr);
        const double today = std::floor(static_cast<double>(now) / 86400.0) + 25569;
        auto plan = bench::FullPlan(today - 30);
        const std::string projectFile = dir + "/shared/Projects.txt";
        ::setenv("VELDRIN_BENCH_PLAN", projectFile.c_str(), 1);
        std::ofstream(projectFile, std::ios::binary) << FormatProjectFile(*plan, dates);

        QtSettingsStore store(QString::fromStdString(dir + "/config/Quillmere/Veldrin.conf"));
        WriteFirstSettings(store, "Bench User", projectFile, dir + "/data");
        store.WriteString("View mode", "Three months");
        store.Flush();

        ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
        ::setenv("VELDRIN_EXIT_AFTER_FIRST_PAINT", "1", 1);
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// Seconds from the spawn to the program's notice of its first paint; negative unless it
// gave that notice and then ended by itself with code 0.
double StartOnce(const char* program) {
    int notice[2];
    if (::pipe2(notice, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so only descriptor 3 reaches the program.
    posix_spawn_file_actions_adddup2(&actions, notice[1], 3);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(notice[1]);
    if (spawned != 0) {
        ::close(notice[0]);
        return -1;
    }
    char byte = 0;
    ssize_t got = 0;
    do got = ::read(notice[0], &byte, 1);
    while (got < 0 && errno == EINTR);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(notice[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (got != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    Shared();
    ::setenv("VELDRIN_FIRST_PAINT_FD", "3", 1);
    std::vector<std::string> platforms = {"offscreen"};
    if (const char* display = std::getenv("DISPLAY"); display && *display) platforms.push_back("xcb");
    std::vector<bench::Figure> figures;
    for (const std::string& platform : platforms) {
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        // Once each, untimed, so that none is measured with its libraries still on the disk.
        for (const char* program : {VELDRIN_MINIMAL_WINDOW, VELDRIN_PLAN_TABLE_WINDOW, VELDRIN_PROGRAM})
            if (StartOnce(program) < 0) std::fprintf(stderr, "%s did not start on %s\n", program, platform.c_str());
        const bench::Interleaved start = bench::MeasureInterleaved(
            30, [] { return StartOnce(VELDRIN_PLAN_TABLE_WINDOW); }, [] { return StartOnce(VELDRIN_PROGRAM); });
        const bench::Interleaved bare = bench::MeasureInterleaved(
            10, [] { return StartOnce(VELDRIN_MINIMAL_WINDOW); }, [] { return StartOnce(VELDRIN_PROGRAM); });
        figures.push_back(bench::InterleavedFigure("start, full plan / plan table window, " + platform, start, 1.3));
        // Told, not checked.
        bench::InterleavedFigure("start, full plan / bare Qt window, " + platform, bare, 1e9);
    }
    return veldrin::bench::RunWithRatios(argc, argv, {}, figures);
}
