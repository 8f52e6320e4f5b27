// One read of a plan file in a process of its own, as the program's start does it: into
// the empty plan made before it, the caches of the process cold. Prints the seconds the read took. With
// "floor" it reads the same file into a buffer and cuts it into lines with memchr instead
// (ProjectFileBench compares the two).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Baselines.h"
#include "plan/DateText.h"
#include "plan/ProjectFile.h"
#include "plan/SharedFileLock.h"
#include "support/SilentDesktop.h"

using namespace veldrin;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string path = argv[2];
    const bool floor = std::strcmp(argv[1], "floor") == 0;
    RegionalSettings regional = RegionalSettings::EnUs();
    regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
    DateText dates(regional, 2026);
    test::SilentDesktop ui;
    SharedFileLock lock(ui, ui);
    lock.SetDataDir(path.substr(0, path.rfind('/')));
    // The empty plan the program's state holds from its start, before the first read.
    auto plan = floor ? nullptr : std::make_unique<Plan>();
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (floor) ok = bench::ReadAndSplitWithMemchr(path).Size > 0;
    else ok = ReadProjects(*plan, path, lock, dates).Status == ReadProjectsResult::Status::Read;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return 1;
    std::printf("%.9f\n", seconds);
    return 0;
}
