// The plan file's save as every edit and File > Save make it, shared by the main window and the benches.
#include "plan/PlanFileSave.h"

#include "plan/LastSave.h"
#include "plan/ProjectFile.h"

namespace veldrin {

SharedFileSave PlanFileSave(const Plan& plan, const std::string& projectFile, const DateText& dates,
                            const std::string& userName) {
    SharedFileSave save = ProjectFileSave(plan, projectFile, dates);
    save.AfterWrite = [projectFile, userName](SaveResult& saved) {
        if (saved.Stamp) RecordLastSave(projectFile, userName, *saved.Stamp);
    };
    return save;
}

}  // namespace veldrin
