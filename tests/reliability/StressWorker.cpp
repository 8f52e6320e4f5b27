// One copy of the program's file handling, driven in a loop by the reliability tests, which
// start it as several processes at once or kill it at random moments.
//
//   veldrin_stress kill-loop DATADIR SEED STEPS
//     Prints "ready", then does STEPS random steps over every shared file. Before each it prints
//     "begin NAME HASH-BEFORE HASH-AFTER" and after it "done", each with one write(2), so
//     that whoever kills it knows which save was under way and what either outcome is.
//   veldrin_stress concurrent DATADIR ID SAVES RECORDS
//     Adds one to its own project's counter SAVES times: read the plan, change it, save
//     it unless another copy saved meanwhile, else read again. Between these it commits
//     RECORDS usage records and now and then saves the categories. Prints "conflicts N".
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ConcurrentPlan.h"
#include "SharedFileKinds.h"
#include "plan/AtomicFile.h"
#include "plan/Plan.h"
#include "categories/CategoryFile.h"
#include "plan/ProjectFile.h"
#include "timemgmt/TimeListFiles.h"
#include "timemgmt/UsageFile.h"

using namespace veldrin;
using namespace veldrin::reliability;

namespace {

void Say(const std::string& line) {
    std::string l = line + "\n";
    // One write per line: a kill lands before or after it, never inside.
    if (::write(1, l.data(), l.size()) != static_cast<ssize_t>(l.size())) ::_exit(3);
}

std::string Hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
    return buf;
}

int KillLoop(const std::string& dataDir, std::uint64_t seed, long steps) {
    Session session(dataDir);
    const auto& kinds = SharedFileKinds();
    std::uint64_t draw = Mix(seed);
    // From here on every moment is inside the loop, so a kill's delay is measured from here
    // and not from a start-up that sanitizers make many times slower.
    Say("ready");
    for (long i = 0; i < steps; ++i) {
        draw = Mix(draw);
        const SharedFileKind& kind = kinds[draw % kinds.size()];
        std::uint64_t step = Mix(draw ^ 0x5bd1e995ULL);
        std::string before;
        if (!ReadWholeFile(session.PathOf(kind.Name), before)) before.clear();
        std::string after = kind.After(session, before, step);
        Say("begin " + kind.Name + " " + Hex(HashOf(before)) + " " + Hex(HashOf(after)));
        SaveReport report = kind.Apply(session, step);
        if (!report.Written) {
            Say("failed " + kind.Name + " " + report.UserMessage);
            return 1;
        }
        Say("done");
    }
    return 0;
}

int Concurrent(const std::string& dataDir, int id, int saves, int records) {
    Session session(dataDir);
    const std::string path = session.PathOf("Projects.txt");
    auto plan = std::make_unique<Plan>();
    long conflicts = 0;
    std::uint64_t edit = static_cast<std::uint64_t>(id);
    int committed = 0;
    for (int done = 0; done < saves;) {
        // Records spread evenly over the saves, the rest after the last.
        for (int due = records * (done + 1) / saves; committed < due; ++committed) {
            AppendUsageResult added = AppendUsageRecord(UsageRecordOf(id, committed), dataDir, session.Lock);
            if (!added.Written) {
                Say("failed " + added.Message);
                return 1;
            }
        }
        if (done % 10 == 0) {
            CategoryTable table;
            table[id].Name = "Saved by " + std::to_string(id) + " at " + std::to_string(done);
            SaveResult saved = SaveCatagories(table, true, false, dataDir, session.Lock);
            if (!saved.Written) {
                Say("failed " + saved.Message);
                return 1;
            }
        }
        ReadProjectsResult read = ReadProjects(*plan, path, session.Lock, session.Dates);
        if (read.Status != ReadProjectsResult::Status::Read) {
            Say("unreadable plan");
            return 1;
        }
        if (!CountSave(*plan, id)) {
            Say("no project for worker " + std::to_string(id));
            return 1;
        }
        // A user takes a moment between seeing the plan and saving it, and other copies
        // get the lock in that gap: without it the saves would queue up one by one.
        edit = Mix(edit);
        ::usleep(static_cast<useconds_t>(edit % 3000));
        SaveResult saved = SaveProjects(*plan, true, false, path, session.Lock, session.Dates,
                                        SaveGuard{read.Stamp, false});
        if (saved.Conflict) {
            // Bounded so that a guard that always refuses ends the run instead of hanging it.
            if (++conflicts > 1000L * saves) {
                Say("endless conflicts");
                return 1;
            }
            continue;
        }
        if (!saved.Written) {
            Say("failed " + saved.Message);
            return 1;
        }
        ++done;
    }
    Say("conflicts " + std::to_string(conflicts));
    return 0;
}

// What a copy does at start-up with the shared files: each read takes the lock. Prints the
// messages it was shown, then "messages N" and "questions N".
int Start(const std::string& dataDir) {
    Session session(dataDir);
    auto plan = std::make_unique<Plan>();
    ReadProjects(*plan, session.PathOf("Projects.txt"), session.Lock, session.Dates);
    CategoryTable table;
    InitCatagories(table, dataDir, session.Lock);
    TimeLists lists;
    SharedFileState projects, catagories;
    LoadTimeManagement(lists, dataDir, session.Lock, projects, catagories);
    for (const std::string& m : session.Desktop.Messages) Say("message " + m);
    Say("messages " + std::to_string(session.Desktop.Messages.size()));
    Say("questions " + std::to_string(session.Desktop.Questions));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "kill-loop" && argc == 5) return KillLoop(argv[2], std::strtoull(argv[3], nullptr, 10), std::atol(argv[4]));
    if (mode == "start" && argc == 3) return Start(argv[2]);
    if (mode == "concurrent" && argc == 6)
        return Concurrent(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    std::fprintf(stderr, "usage: veldrin_stress kill-loop DATADIR SEED STEPS | concurrent DATADIR ID SAVES RECORDS\n");
    return 2;
}
