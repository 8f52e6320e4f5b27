// Merging another user's catagor.txt into this copy's table, entry by entry.
#include "categories/CategoryMerge.h"

#include <memory>

#include "categories/CategoryFile.h"

namespace veldrin {
namespace {

std::string EntryText(const CatagoryEntry& e) {
    return "Name: \"" + e.Name + "\"\nColour: red " + std::to_string(RedOf(e.Color)) + ", green " +
           std::to_string(GreenOf(e.Color)) + ", blue " + std::to_string(BlueOf(e.Color));
}

// Places are counted from 1 for the reader, so index 0 reads as "Catagory 1". The callers pass the
// base entry, so the name shown is the one from before either change.
std::string Place(int index, const CatagoryEntry& e) {
    return "Catagory " + std::to_string(index + 1) + " \"" + e.Name + "\"";
}

}  // namespace

CategoryMergeResult MergeCategories(const CategoryTable& base, const CategoryTable& mine, const CategoryTable& theirs,
                                    const std::vector<MergeChoice>& choices) {
    CategoryMergeResult result;
    for (int k = 0; k < CategoryTable::Size(); ++k) {
        const CatagoryEntry& b = base[k];
        const CatagoryEntry& m = mine[k];
        const CatagoryEntry& t = theirs[k];
        CatagoryEntry& out = result.Merged[k];
        // Tested first, so the same edit made on both sides is neither a conflict nor listed as a
        // change.
        if (m == t) {
            out = m;
        } else if (m == b) {
            out = t;
            result.Changes.push_back({MergeSide::Theirs, Place(k, b) + " changed"});
        } else if (t == b) {
            out = m;
            result.Changes.push_back({MergeSide::Mine, Place(k, b) + " changed"});
        } else {
            // The number of conflicts found so far is the index of this one's answer: the third
            // conflict takes choices[2], whatever its place in the table. The count has to be read
            // before push_back raises it.
            const size_t n = result.Conflicts.size();
            result.Conflicts.push_back(
                {Place(k, b), "You and another user changed it differently.", EntryText(m), EntryText(t), false});
            const MergeChoice c = n < choices.size() ? choices[n] : MergeChoice::Undecided;
            // Any other answer, or none, sets the error, and the line below then keeps this user's
            // entry.
            if (c != MergeChoice::Mine && c != MergeChoice::Theirs) result.Error = "Not every conflict has an answer.";
            out = c == MergeChoice::Theirs ? t : m;
        }
    }
    return result;
}

// The two callbacks share one result: Merge works it out without touching table or base, and Adopt
// puts it into them. Until Adopt runs, this copy's table stays as the user left it.
MergeableFile MergeableCategories(const std::string& path, CategoryTable& table, CategoryTable& base) {
    // Shared ownership keeps the result alive for as long as either callback, or a copy of one,
    // exists.
    auto pending = std::make_shared<std::optional<CategoryTable>>();
    MergeableFile file;
    file.Path = path;
    file.Merge = [&table, &base, pending](std::string_view bytes, const std::vector<MergeChoice>& choices) {
        MergeAttempt attempt;
        CategoryTable theirs;
        CategoryParse parsed = ParseCategoryFile(bytes, theirs);
        if (parsed.BadLine) {
            // Half a table would read as the other user putting back the defaults.
            attempt.Error = "line " + std::to_string(*parsed.BadLine) + " holds no colour number";
            return attempt;
        }
        // The parse takes only the first fifty pairs, so the last entry of theirs is its default,
        // whatever the file holds there.
        CategoryMergeResult merged = MergeCategories(base, table, theirs, choices);
        attempt.Conflicts = std::move(merged.Conflicts);
        attempt.Changes = std::move(merged.Changes);
        attempt.Complete = merged.Error.empty();
        // Only a merge with every conflict answered is kept for Adopt.
        if (attempt.Complete) *pending = merged.Merged;
        return attempt;
    };
    file.Adopt = [&table, &base, pending](std::string_view bytes) {
        // Does nothing without a complete merge; the reset below makes a second call do nothing as
        // well.
        if (!*pending) return;
        table = **pending;
        pending->reset();
        // The base becomes what the given bytes hold, so the next merge measures both sides' edits
        // from there.
        ParseCategoryFile(bytes, base);
    };
    return file;
}

}  // namespace veldrin
