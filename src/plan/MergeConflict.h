#pragma once
// What a three-way merge reports: the changes it combined, the conflicts it could not, and the answers.
#include <string>
#include <vector>

namespace veldrin {

// What the user picked for one conflicting item of a three-way merge.
enum class MergeChoice { Undecided, Mine, Theirs, Both };

// One item two users changed in ways that do not combine. Both versions are texts the user
// reads side by side; Both is offered only where the two versions can stand together.
struct MergeConflict {
    std::string What;    // the item, as the user knows it
    std::string Reason;  // why the two do not combine
    std::string Mine;    // this user's version, one line per part
    std::string Theirs;  // the other user's version
    bool BothPossible = false;
};

enum class MergeSide { Mine, Theirs };

// One change a merge took over, said in a few words.
struct MergeChange {
    MergeSide By = MergeSide::Theirs;
    std::string Text;
};

int ChangesBy(const std::vector<MergeChange>& changes, MergeSide side);

// True when every conflict has an answer, and none is an answer its conflict does not offer.
bool AllAnswered(const std::vector<MergeConflict>& conflicts, const std::vector<MergeChoice>& choices);

// The status line after a merge that needed no question: "Merged 3 changes by another
// user into your plan". into names what took them ("your plan", "the catagories").
std::string MergedStatusText(int changes, const std::string& into);

}  // namespace veldrin
