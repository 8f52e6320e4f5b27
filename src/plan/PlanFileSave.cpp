// The plan file's save as every edit and File > Save make it, shared by the main window and the benches.
#include "plan/PlanFileSave.h"

#include "plan/DateText.h"
#include "plan/LastSave.h"
#include "plan/ProjectFile.h"

namespace veldrin {

SharedFileSave PlanFileSave(const Plan& plan, const std::string& projectFile, const DateText& dates,
                            const std::string& userName) {
    SharedFileSave save = ProjectFileSave(plan, projectFile, dates);
    // The form the dates went down in goes with the record, so that a copy under other
    // regional settings can tell before it reads a date the other way.
    save.AfterWrite = [projectFile, userName, form = DateFormForUsers(dates.Regional())](SaveResult& saved) {
        if (saved.Stamp) RecordLastSave(projectFile, userName, *saved.Stamp, form);
    };
    return save;
}

}  // namespace veldrin
