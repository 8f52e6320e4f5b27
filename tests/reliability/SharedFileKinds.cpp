#include "SharedFileKinds.h"

#include <unistd.h>

#include <memory>

#include "plan/DayNumber.h"
#include "plan/Plan.h"
#include "plan/ProjectFile.h"
#include "plan/SharedPaths.h"

namespace veldrin::reliability {

void UnattendedDesktop::Pause(int milliseconds) { ::usleep(static_cast<useconds_t>(milliseconds) * 1000); }

Session::Session(const std::string& dataDir) : DataDir(dataDir) { Lock.SetDataDir(dataDir); }

std::string Session::PathOf(const std::string& name) const { return SharedFilePath(DataDir, name); }

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::uint64_t HashOf(const std::string& bytes) {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001B3ULL;
    }
    return h;
}

std::string TemporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

namespace {

// A stream of numbers from one seed.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(Mix(seed)) {}
    std::uint64_t Next() { return state_ = Mix(state_); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // A text of the sort users type, with a few bytes beyond ASCII; never a line break.
    std::string Text(int maxLength) {
        static const char* const pieces[] = {"a", "Q", "7", " ", "-", "\xC3\xA6", "\xC3\xB8", "\xE2\x82\xAC", "[", "#"};
        std::string out;
        int n = Below(maxLength + 1);
        for (int i = 0; i < n; ++i) out += pieces[Below(10)];
        return out;
    }

private:
    std::uint64_t state_;
};

// Whole days of this century, which the two-digit years of the short date form keep.
double DayOf(Draw& draw) { return *EncodeDate(2000, 1, 1) + draw.Below(36000); }

std::unique_ptr<Plan> PlanFor(std::uint64_t step) {
    Draw draw(step);
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 1 + draw.Below(12);
    for (int p = 0; p < plan->NrProjects; ++p) {
        Project& project = plan->Projects[p];
        project.Name = "P" + std::to_string(step) + draw.Text(20);
        project.NrProcesses = draw.Below(kMaxEditProcesses / 5 + 1);
        for (int q = 0; q < project.NrProcesses; ++q) {
            Process& process = project.Processes[q];
            process.Name = draw.Text(16);
            process.NrEvents = draw.Below(kMaxEditEvents + 1);
            for (int e = 0; e < process.NrEvents; ++e) {
                Event& event = process.Events[e];
                event.Description = draw.Text(30);
                event.Catagory = static_cast<std::int8_t>(draw.Below(256) - 128);
                event.StartDate = DayOf(draw);
                event.EndDate = event.StartDate + draw.Below(60);
            }
        }
    }
    return plan;
}

SharedFileKind ProjectFileKind() {
    SharedFileKind kind;
    kind.Name = "Projects.txt";
    kind.After = [](Session& s, const std::string&, std::uint64_t step) {
        return FormatProjectFile(*PlanFor(step), s.Dates);
    };
    kind.Apply = [name = kind.Name](Session& s, std::uint64_t step) {
        auto plan = PlanFor(step);
        SaveResult saved = SaveProjects(*plan, true, false, s.PathOf(name), s.Lock, s.Dates);
        return SaveReport{saved.Written, saved.Message, SamePlan(*plan, *PlanFor(step))};
    };
    kind.Parses = [](Session& s, const std::string& bytes) {
        auto plan = std::make_unique<Plan>();
        return ParseProjectFile(bytes, *plan, s.Dates);
    };
    return kind;
}

}  // namespace

const std::vector<SharedFileKind>& SharedFileKinds() {
    static const std::vector<SharedFileKind> kinds = {
        ProjectFileKind(),
    };
    return kinds;
}

const SharedFileKind* FindKind(const std::string& name) {
    for (const SharedFileKind& kind : SharedFileKinds())
        if (kind.Name == name) return &kind;
    return nullptr;
}

}  // namespace veldrin::reliability
