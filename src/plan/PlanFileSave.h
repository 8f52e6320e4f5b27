#pragma once
// The plan file's save as every edit and File > Save make it, shared by the main window and the benches.
#include <string>

#include "plan/DateText.h"
#include "plan/Plan.h"
#include "plan/SharedSave.h"

namespace veldrin {

// The plan's text, and after a good write the record of who saved it (LastSave). The
// form adds how to load the other user's version, where else to write it and how to
// merge; the text is built once per write and handed back in SaveResult::Bytes.
SharedFileSave PlanFileSave(const Plan& plan, const std::string& projectFile, const DateText& dates,
                            const std::string& userName);

}  // namespace veldrin
