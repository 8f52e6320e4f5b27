#pragma once
// The team's date form for the shared files, for teams whose members' regional settings
// write dates in different forms.
#include <optional>
#include <string>

#include "plan/RegionalSettings.h"

namespace veldrin {

inline constexpr const char* kSharedDateFormLabel = "Date form of the shared files:";

// The regional settings the shared files are read and written with: the user's own when
// form is empty, otherwise the same with the short date form and separator of form, which
// is written as a user writes it ("dd.MM.yyyy", "yyyy-MM-dd", "MM/dd/yy"): d, M and y once
// each, one or two letters (y two or four), the same separator between them. nullopt, with
// the reason in problem, for a form that cannot be read back.
std::optional<RegionalSettings> SharedDateRegional(const RegionalSettings& own, const std::string& form,
                                                   std::string* problem = nullptr);

// Said once before anything is saved, when no shared form is set and the plan's last saver
// wrote its dates in another form than this copy writes them: an ambiguous date
// ("03/04/26") would be read the other way and saved so. Empty when there is nothing to say.
std::string DateFormDifferenceText(const std::string& file, const std::string& lastSaver,
                                   const std::string& theirForm, const std::string& ownForm,
                                   const std::string& sharedForm);

}  // namespace veldrin
