/*
 * Merges two edited copies of a category table against the base both came from, place by place. A
 * place changed on one side, or alike on both, settles itself; one changed differently becomes a
 * conflict with both entries described in words. Answers are matched to conflicts by position, so
 * a caller can merge once without choices to list the conflicts and again with the same tables to
 * settle them.
 */
#include "categories/CatagoryMerge.h"

namespace veldrin {
namespace {

std::string EntryText(const CatagoryEntry& e) {
    return "Name: \"" + e.Name + "\"\nColour: red " + std::to_string(RedOf(e.Color)) + ", green " +
           std::to_string(GreenOf(e.Color)) + ", blue " + std::to_string(BlueOf(e.Color));
}

std::string Place(int index, const CatagoryEntry& e) {
    return "Catagory " + std::to_string(index + 1) + " \"" + e.Name + "\"";
}

}  // namespace

CatagoryMergeResult MergeCatagories(const CategoryTable& base, const CategoryTable& mine, const CategoryTable& theirs,
                                    const std::vector<MergeChoice>& choices) {
    CatagoryMergeResult result;
    for (int k = 0; k < CategoryTable::Size(); ++k) {
        const CatagoryEntry& b = base[k];
        const CatagoryEntry& m = mine[k];
        const CatagoryEntry& t = theirs[k];
        CatagoryEntry& out = result.Merged[k];
        if (m == t) {
            out = m;
        } else if (m == b) {
            out = t;
            result.Changes.push_back({MergeSide::Theirs, Place(k, b) + " changed"});
        } else if (t == b) {
            out = m;
            result.Changes.push_back({MergeSide::Mine, Place(k, b) + " changed"});
        } else {
            const size_t n = result.Conflicts.size();
            result.Conflicts.push_back(
                {Place(k, b), "You and another user changed it differently.", EntryText(m), EntryText(t), false});
            const MergeChoice c = n < choices.size() ? choices[n] : MergeChoice::Undecided;
            // The loop goes on after an unanswered conflict, so one pass lists them all.
            if (c != MergeChoice::Mine && c != MergeChoice::Theirs) result.Error = "Not every conflict has an answer.";
            out = c == MergeChoice::Theirs ? t : m;
        }
    }
    return result;
}

}  // namespace veldrin
