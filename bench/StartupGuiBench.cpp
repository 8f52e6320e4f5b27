// The real program's start to a painted window with a plan filled to capacity
// (100 x 31 x 21 = 65,100 events), against its floor: a minimal Qt Widgets window
// (bench/MinimalWindow) started the same way. Both are whole processes, spawned with the
// same offscreen display and VELDRIN_EXIT_AFTER_FIRST_PAINT; each time is from the spawn
// to the byte the program writes (VELDRIN_FIRST_PAINT_FD) right after its first paint.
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
        auto plan = bench::FullPlan();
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
    // Once each, untimed, so that neither is measured with its libraries still on the disk.
    StartOnce(VELDRIN_MINIMAL_WINDOW);
    StartOnce(VELDRIN_PROGRAM);
    const bench::Interleaved start = bench::MeasureInterleaved(
        40, [] { return StartOnce(VELDRIN_MINIMAL_WINDOW); }, [] { return StartOnce(VELDRIN_PROGRAM); });
    return veldrin::bench::RunWithRatios(
        argc, argv, {},
        {bench::InterleavedFigure("start, full plan / minimal Qt Widgets window", start, 1.5)});
}
