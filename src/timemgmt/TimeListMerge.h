#pragma once
// Three-way merges of the time projects and time categories lists, name by name.
#include <string>
#include <vector>

#include "plan/MergeConflict.h"
#include "plan/MergingSave.h"
#include "timemgmt/TimeLists.h"

namespace veldrin {

struct TimeProjectMergeResult {
    TimeProjectList Merged;
    std::vector<MergeChange> Changes;
    std::vector<MergeConflict> Conflicts;
    std::string Error;  // set when an answer is missing; Merged must not be saved then
};

// Three-way merge of the time projects, name by name (the list is sorted on every save, so
// a place means nothing; a name given twice is matched occurrence by occurrence). A name
// added on either side is kept; removed on one side and untouched on the other, it goes.
// Client or project ID changed differently on both sides, a name both added with other
// details, or one removed on one side and changed on the other, is a conflict; where two
// entries of one name can both stay, keeping both is offered. A rename is a removal and an
// addition. choices answers the conflicts in their order; an unanswered one stands as mine.
TimeProjectMergeResult MergeTimeProjects(const TimeProjectList& base, const TimeProjectList& mine,
                                         const TimeProjectList& theirs, const std::vector<MergeChoice>& choices = {});

struct TimeCategoryMergeResult {
    std::vector<std::string> Merged;
    std::vector<MergeChange> Changes;
};

// Three-way merge of the time categories, name by name. A category is nothing but its name,
// so two sides can never change one differently: what either added stays, what either
// removed goes, and the merge never asks.
TimeCategoryMergeResult MergeTimeCategories(const std::vector<std::string>& base, const std::vector<std::string>& mine,
                                            const std::vector<std::string>& theirs);

// TimePrjs.txt and TimeTypes.txt as a merge sees them; each base is the list as this copy
// last read or wrote it. Lists and bases must outlive the results.
MergeableFile MergeableTimeProjects(const std::string& path, TimeProjectList& list, TimeProjectList& base);
MergeableFile MergeableTimeCategories(const std::string& path, std::vector<std::string>& list,
                                      std::vector<std::string>& base);

}  // namespace veldrin
