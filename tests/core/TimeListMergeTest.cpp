/*
 * Checks the three-way merges of time projects and time categories, where base is the common
 * starting point and mine and theirs are what two copies made of it. Project cases run from a
 * table through one test, which merges without answers and checks the result and its conflicts; a
 * second test supplies answers. Categories are plain names, so they merge by additions and
 * removals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timemgmt/TimeListMerge.h"

using namespace veldrin;

namespace {

struct Entry {
    std::string name, client, id;
};

TimeProjectList List(const std::vector<Entry>& entries) {
    TimeProjectList list;
    for (const Entry& e : entries) list.Append(e.name, e.client, e.id);
    return list;
}

// One merge with its three inputs. bothPossible is looked at only where a conflict is expected.
struct Case {
    const char* name;
    std::vector<Entry> base, mine, theirs;
    std::vector<Entry> merged;  // without answers: conflicts stand as mine
    size_t conflicts;
    bool bothPossible;
};

// The results follow their order, with entries added here at the end: A, T, then M. A rename
// counts as removing A and adding Z, so a change of A on their side conflicts while Z is kept. In
// the last case the second A is compared with the second A: 2 became 5 here, and their third A is
// an addition.
const Case kCases[] = {
    {"added on each side", {{"A", "c", "1"}}, {{"A", "c", "1"}, {"M", "c", "2"}}, {{"A", "c", "1"}, {"T", "c", "3"}},
     {{"A", "c", "1"}, {"T", "c", "3"}, {"M", "c", "2"}}, 0, false},
    {"the same added on both", {}, {{"N", "c", "1"}}, {{"N", "c", "1"}}, {{"N", "c", "1"}}, 0, false},
    {"one name added with other details", {}, {{"N", "c", "1"}}, {{"N", "d", "2"}}, {{"N", "c", "1"}}, 1, true},
    {"changed on one side", {{"A", "c", "1"}}, {{"A", "c", "1"}}, {{"A", "c", "9"}}, {{"A", "c", "9"}}, 0, false},
    {"changed differently", {{"A", "c", "1"}}, {{"A", "c", "2"}}, {{"A", "c", "3"}}, {{"A", "c", "2"}}, 1, true},
    {"removed here, untouched there", {{"A", "c", "1"}, {"B", "c", "2"}}, {{"B", "c", "2"}},
     {{"A", "c", "1"}, {"B", "c", "2"}}, {{"B", "c", "2"}}, 0, false},
    {"removed here, changed there", {{"A", "c", "1"}}, {}, {{"A", "x", "1"}}, {}, 1, false},
    {"renamed here, changed there", {{"A", "c", "1"}}, {{"Z", "c", "1"}}, {{"A", "x", "1"}}, {{"Z", "c", "1"}}, 1,
     false},
    {"a name given twice is matched occurrence by occurrence", {{"A", "c", "1"}, {"A", "c", "2"}},
     {{"A", "c", "1"}, {"A", "c", "5"}}, {{"A", "c", "1"}, {"A", "c", "2"}, {"A", "c", "3"}},
     {{"A", "c", "1"}, {"A", "c", "5"}, {"A", "c", "3"}}, 0, false},
};

}  // namespace

TEST(MergeTimeProjects, NameByName) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TimeProjectMergeResult r = MergeTimeProjects(List(c.base), List(c.mine), List(c.theirs));
        EXPECT_EQ(r.Merged, List(c.merged));
        ASSERT_EQ(r.Conflicts.size(), c.conflicts);
        // A conflict without an answer leaves an error, even though Merged already holds my
        // version.
        EXPECT_EQ(r.Error.empty(), c.conflicts == 0);
        if (c.conflicts) EXPECT_EQ(r.Conflicts[0].BothPossible, c.bothPossible);
    }
}

TEST(MergeTimeProjects, Answers) {
    TimeProjectList base = List({{"A", "c", "1"}});
    TimeProjectList mine = List({{"A", "c", "2"}});
    TimeProjectList theirs = List({{"A", "c", "3"}});
    EXPECT_EQ(MergeTimeProjects(base, mine, theirs, {MergeChoice::Theirs}).Merged, theirs);
    // Both keeps two entries of the same name, theirs ahead of mine.
    EXPECT_EQ(MergeTimeProjects(base, mine, theirs, {MergeChoice::Both}).Merged,
              List({{"A", "c", "3"}, {"A", "c", "2"}}));
    TimeProjectMergeResult r = MergeTimeProjects(base, List({}), theirs, {MergeChoice::Mine});
    EXPECT_TRUE(r.Error.empty());
    EXPECT_TRUE(r.Merged.Empty());
    EXPECT_EQ(r.Conflicts[0].Mine, "(removed)");
    EXPECT_EQ(r.Conflicts[0].Theirs, "Client: \"c\"\nProject ID: \"3\"");
    // One side removed the entry, so there are no two versions to keep, and Both leaves the
    // conflict unanswered.
    EXPECT_FALSE(MergeTimeProjects(base, List({}), theirs, {MergeChoice::Both}).Error.empty());
}

TEST(MergeTimeCategories, WhatEitherAddedStaysWhatEitherRemovedGoes) {
    using V = std::vector<std::string>;
    // Travel was removed here and Lunch there, so both go, and Support comes from them. Meetings
    // was added on both sides: it appears once and counts as a change of neither.
    TimeCategoryMergeResult r = MergeTimeCategories(V{"Work", "Travel", "Lunch"}, V{"Work", "Lunch", "Meetings"},
                                                    V{"Work", "Travel", "Support", "Meetings"});
    EXPECT_EQ(r.Merged, (V{"Work", "Support", "Meetings"}));
    EXPECT_EQ(ChangesBy(r.Changes, MergeSide::Theirs), 2);  // Support added, Lunch removed
    EXPECT_EQ(ChangesBy(r.Changes, MergeSide::Mine), 1);    // Travel removed
    // Names are counted, not just looked up: the second A is an addition of its own and survives.
    EXPECT_EQ(MergeTimeCategories(V{"A"}, V{"A", "A"}, V{"A"}).Merged, (V{"A", "A"}));
}
