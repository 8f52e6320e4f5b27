#pragma once
// Which texts a time project or usage record may hold.
#include <string>

#include "timemgmt/UsageRecords.h"

namespace veldrin {

inline constexpr const char* kFillInAllFields = "You must fill in all the fields.";

// A time project is stored only with all three texts: its name, its client and its ID.
bool AllTimeProjectFieldsFilled(const std::string& name, const std::string& client, const std::string& prjId);

// Why texts cannot be stored as they are, or empty when they can. A usage record's
// fields are read back by their borders, and the time projects file ends at an "@" name,
// so some texts would come back cut or take other records with them.
std::string TimeProjectTextProblem(const std::string& name, const std::string& client, const std::string& prjId);
std::string TimeCategoryTextProblem(const std::string& name);
// For a record about to be committed: names the first field at fault.
std::string UsageRecordProblem(const UsageRecord& record);

}  // namespace veldrin
