#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "ConcurrentPlan.h"
#include "SharedFileKinds.h"
#include "WorkerProcess.h"
#include "plan/AtomicFile.h"
#include "plan/Plan.h"
#include "categories/CategoryFile.h"
#include "plan/FileStamp.h"
#include "plan/ProjectFile.h"
#include "timemgmt/UsageFile.h"
#include "timemgmt/UsageRecords.h"
#include "support/TempDir.h"

using namespace veldrin;
using namespace veldrin::reliability;
using veldrin::test::TempDir;

namespace {

constexpr int kWorkers = 8;
constexpr int kPlanSaves = 100;
constexpr int kRecords = 500;

long ConflictsIn(const std::string& output) {
    std::istringstream in(output);
    std::string word;
    long n = -1;
    in >> word >> n;
    return word == "conflicts" ? n : -1;
}

}  // namespace

// Eight copies work at once, each committing 500 usage records and a read-change-save of
// the plan a hundred times, saving the categories now and then. A plan save that would go
// over another copy's unseen save is refused and done again after a new read, so no
// copy's work is lost; the usage file holds every record once, whole.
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
            VELDRIN_STRESS_WORKER, "concurrent", dir.Path(), std::to_string(w), std::to_string(kPlanSaves),
            std::to_string(kRecords)}));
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
    // Every record whole and there once: each line is exactly the line of one record
    // some worker committed, and no record's line appears twice or not at all.
    std::string usage;
    ASSERT_TRUE(ReadWholeFile(session.PathOf(kTimeUsageFileName), usage));
    UsageRows rows;
    rows.Assign(usage);
    std::map<std::string, int> seen;
    for (size_t r = 0; r < rows.Size(); ++r) ++seen[std::string(rows.Line(r))];
    EXPECT_EQ(rows.Size(), static_cast<size_t>(kWorkers * kRecords));
    int missing = 0, twice = 0;
    for (int w = 0; w < kWorkers; ++w)
        for (int n = 0; n < kRecords; ++n) {
            auto it = seen.find(FormatUsageLine(UsageRecordOf(w, n)));
            if (it == seen.end()) ++missing;
            else if (it->second != 1) ++twice;
            if (it != seen.end()) seen.erase(it);
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_TRUE(seen.empty()) << seen.size() << " lines are no record any worker committed, such as "
                              << (seen.empty() ? "" : seen.begin()->first);

    for (const SharedFileKind& kind : SharedFileKinds()) {
        std::string content;
        if (ReadWholeFile(session.PathOf(kind.Name), content)) EXPECT_TRUE(kind.Parses(session, content)) << kind.Name;
    }
    EXPECT_TRUE(FileExists(session.PathOf(kCategoryFileName)));
    std::printf("[ figures ] %d processes, %d plan saves, %ld saves refused and done again, %zu usage records\n",
                kWorkers, kWorkers * kPlanSaves, conflicts, rows.Size());
}
