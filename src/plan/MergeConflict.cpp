// What a three-way merge reports: the changes it combined, the conflicts it could not, and the answers.
#include "plan/MergeConflict.h"

#include <algorithm>

namespace veldrin {

int ChangesBy(const std::vector<MergeChange>& changes, MergeSide side) {
    return static_cast<int>(
        std::count_if(changes.begin(), changes.end(), [side](const MergeChange& c) { return c.By == side; }));
}

bool AllAnswered(const std::vector<MergeConflict>& conflicts, const std::vector<MergeChoice>& choices) {
    if (choices.size() < conflicts.size()) return false;
    for (size_t k = 0; k < conflicts.size(); ++k) {
        if (choices[k] == MergeChoice::Undecided) return false;
        if (choices[k] == MergeChoice::Both && !conflicts[k].BothPossible) return false;
    }
    return true;
}

std::string MergedStatusText(int changes, const std::string& into) {
    return "Merged " + std::to_string(changes) + (changes == 1 ? " change" : " changes") +
           " by another user into " + into;
}

}  // namespace veldrin
