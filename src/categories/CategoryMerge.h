#pragma once
// The three-way merge of the category table, and catagor.txt as a merge sees it.
#include <string>
#include <vector>

#include "plan/CategoryTable.h"
#include "plan/MergeConflict.h"
#include "plan/MergingSave.h"

namespace veldrin {

struct CategoryMergeResult {
    CategoryTable Merged;
    std::vector<MergeChange> Changes;
    std::vector<MergeConflict> Conflicts;
    std::string Error;  // set when an answer is missing; Merged must not be saved then
};

// Three-way merge of the category table, entry by entry: an entry is its place in the
// table, so the name and the colour of one place go together. An entry changed on one
// side is taken from that side; changed differently on both, it is a conflict (a place
// holds one entry, so keeping both is never offered). choices answers the conflicts in
// the order they are listed; an unanswered one stands as this user's entry.
CategoryMergeResult MergeCategories(const CategoryTable& base, const CategoryTable& mine, const CategoryTable& theirs,
                                    const std::vector<MergeChoice>& choices = {});

// catagor.txt as a merge sees it: base is the table as this copy last read or wrote it (the
// defaults when there was no file). Both must outlive the result.
MergeableFile MergeableCategories(const std::string& path, CategoryTable& table, CategoryTable& base);

}  // namespace veldrin
