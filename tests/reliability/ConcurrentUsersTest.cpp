#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "ConcurrentPlan.h"
#include "SharedFileKinds.h"
#include "WorkerProcess.h"
#include "plan/AtomicFile.h"
#include "plan/Plan.h"
#include "plan/ProjectFile.h"
#include "support/TempDir.h"

using namespace veldrin;
using namespace veldrin::reliability;
using veldrin::test::TempDir;

namespace {

constexpr int kWorkers = 8;
constexpr int kPlanSaves = 100;

long ConflictsIn(const std::string& output) {
    std::istringstream in(output);
    std::string word;
    long n = -1;
    in >> word >> n;
    return word == "conflicts" ? n : -1;
}

}  // namespace

// Eight copies change the plan at once, each read-change-save a hundred times. Every save
// that would go over another copy's unseen save is refused and done again after a new
// read, so no copy's work is lost and the file is whole at the end.
TEST(ConcurrentUsers, NoSaveIsLostOrCut) {
    TempDir dir;
    Session session(dir.Path());
    const std::string path = session.PathOf("Projects.txt");
    {
        auto plan = std::make_unique<Plan>();
        MakeSharedPlan(*plan, kWorkers);
        ASSERT_TRUE(SaveProjects(*plan, true, false, path, session.Lock, session.Dates).Written);
    }

    std::vector<std::unique_ptr<WorkerProcess>> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.push_back(std::make_unique<WorkerProcess>(std::vector<std::string>{
            VELDRIN_STRESS_WORKER, "concurrent", dir.Path(), std::to_string(w), std::to_string(kPlanSaves)}));
    long conflicts = 0;
    for (int w = 0; w < kWorkers; ++w) {
        int status = workers[w]->Wait(240);
        std::string output = workers[w]->Output();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker " << w << " ended with status " << status << ": " << output;
        long n = ConflictsIn(output);
        ASSERT_GE(n, 0) << output;
        conflicts += n;
    }

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    auto plan = std::make_unique<Plan>();
    ASSERT_TRUE(ParseProjectFile(bytes, *plan, session.Dates));
    EXPECT_EQ(plan->NrProjects, kWorkers);
    for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(SavesOf(*plan, w), kPlanSaves) << "worker " << w;
    for (const SharedFileKind& kind : SharedFileKinds()) {
        std::string content;
        if (ReadWholeFile(session.PathOf(kind.Name), content)) EXPECT_TRUE(kind.Parses(session, content)) << kind.Name;
    }
    std::printf("[ figures ] %d processes, %d plan saves, %ld saves refused and done again\n", kWorkers,
                kWorkers * kPlanSaves, conflicts);
}
