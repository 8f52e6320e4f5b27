// The plan in memory: projects, their processes and the events on them.
#include "plan/Plan.h"

namespace veldrin {

// Walks both plans level by level and stops at the first difference. Each count is compared before
// the loop it bounds, so one index serves both sides. Position matters: the same projects in
// another order are a different plan.
bool SamePlan(const Plan& a, const Plan& b) {
    if (a.NrProjects != b.NrProjects) return false;
    for (int p = 0; p < a.NrProjects; ++p) {
        const Project& pa = a.Projects[p];
        const Project& pb = b.Projects[p];
        if (pa.Name != pb.Name || pa.NrProcesses != pb.NrProcesses) return false;
        for (int q = 0; q < pa.NrProcesses; ++q) {
            const Process& qa = pa.Processes[q];
            const Process& qb = pb.Processes[q];
            if (qa.Name != qb.Name || qa.NrEvents != qb.NrEvents) return false;
            for (int e = 0; e < qa.NrEvents; ++e)
                if (!(qa.Events[e] == qb.Events[e])) return false;
        }
    }
    return true;
}

}  // namespace veldrin
