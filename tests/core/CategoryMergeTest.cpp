/*
 * Checks the three-way merge of category tables, which compares both sides with a common base one
 * entry at a time. A first merge without answers must list the conflict and give an error;
 * repeating it with a choice must give a full table.
 */
#include <gtest/gtest.h>

#include "categories/CategoryMerge.h"

using namespace veldrin;

TEST(MergeCategories, EntryByEntry) {
    CategoryTable base, mine, theirs;
    mine[0].Name = "Coding";          // mine only
    theirs[1].Color = 0x00112233;     // theirs only
    mine[2].Name = "Testing";         // the same change on both sides
    theirs[2].Name = "Testing";
    mine[3].Name = "Mine";            // changed differently
    theirs[3].Color = 42;
    CategoryMergeResult r = MergeCategories(base, mine, theirs);
    ASSERT_EQ(r.Conflicts.size(), 1u);
    // The label counts from one and takes the base name, so index 3 reads as 4. Mine changed only
    // the name and theirs only the colour, yet the entry conflicts as a whole.
    EXPECT_EQ(r.Conflicts[0].What, "Catagory 4 \"Betatesting\"");
    EXPECT_EQ(r.Conflicts[0].Mine, "Name: \"Mine\"\nColour: red 0, green 0, blue 128");
    EXPECT_EQ(r.Conflicts[0].Theirs, "Name: \"Betatesting\"\nColour: red 42, green 0, blue 0");
    EXPECT_FALSE(r.Conflicts[0].BothPossible);
    EXPECT_FALSE(r.Error.empty());
    // Entry 2, changed alike, and the open conflict count for neither side.
    EXPECT_EQ(ChangesBy(r.Changes, MergeSide::Theirs), 1);
    EXPECT_EQ(ChangesBy(r.Changes, MergeSide::Mine), 1);

    for (MergeChoice choice : {MergeChoice::Mine, MergeChoice::Theirs}) {
        CategoryMergeResult answered = MergeCategories(base, mine, theirs, {choice});
        EXPECT_TRUE(answered.Error.empty());
        EXPECT_EQ(answered.Merged[0].Name, "Coding");
        EXPECT_EQ(answered.Merged[1].Color, 0x00112233);
        EXPECT_EQ(answered.Merged[2].Name, "Testing");
        EXPECT_EQ(answered.Merged[3], choice == MergeChoice::Mine ? mine[3] : theirs[3]);
        EXPECT_EQ(answered.Merged[4], base[4]);
    }
}

TEST(MergeCategories, UntouchedGivesTheirsWithoutAQuestion) {
    CategoryTable base, theirs;
    theirs[10].Name = "Meetings";
    CategoryMergeResult r = MergeCategories(base, base, theirs);
    EXPECT_TRUE(r.Conflicts.empty());
    EXPECT_TRUE(r.Error.empty());
    EXPECT_EQ(r.Merged, theirs);
}
