/*
 * Checks the three-way merge of plans: a base, my version and another user's version go in, and a
 * merged plan, the conflicts and a list of changes come out. Plans are written as nested literals
 * that Build turns into real ones, and Show prints them when a comparison fails. Tables cover
 * single edits and answered conflicts, separate tests cover the limits and the wording, and a
 * property test compares merges of random edits with the same edits made one after the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "plan/PlanMerge.h"

using namespace veldrin;

namespace {

// {10, 12, "x", 3} is an event from day 10 to day 12 with the text x and catagory 3. The catagory
// may be left out and is then 0.
struct E {
    double s, e;
    std::string d;
    int c = 0;
};
struct Q {
    std::string name;
    std::vector<E> events;
};
struct P {
    std::string name;
    std::vector<Q> processes;
};
using Tree = std::vector<P>;

// Copies by position and sets the counts from the vector sizes. Nothing here checks a limit, so a
// literal must fit the plan's arrays; one test below relies on 15 events fitting, more than
// editing allows.
std::unique_ptr<Plan> Build(const Tree& tree) {
    auto plan = std::make_unique<Plan>();
    plan->NrProjects = static_cast<int>(tree.size());
    for (size_t p = 0; p < tree.size(); ++p) {
        Project& project = plan->Projects[p];
        project.Name = tree[p].name;
        project.NrProcesses = static_cast<int>(tree[p].processes.size());
        for (size_t q = 0; q < tree[p].processes.size(); ++q) {
            Process& process = project.Processes[q];
            process.Name = tree[p].processes[q].name;
            process.NrEvents = static_cast<int>(tree[p].processes[q].events.size());
            for (size_t k = 0; k < tree[p].processes[q].events.size(); ++k) {
                const E& e = tree[p].processes[q].events[k];
                process.Events[k] = Event{e.d, static_cast<std::int8_t>(e.c), e.s, e.e};
            }
        }
    }
    return plan;
}

// The plan in one line, so a failed comparison shows both sides readably.
std::string Show(const Plan& plan) {
    // One project A with one process p and two events gives "A{p[1-2 b/0, 5-6 m/0]} ". Day numbers
    // are cut to whole days, so two plans differing only in a fraction of a day would print alike.
    std::string out;
    for (int p = 0; p < plan.NrProjects; ++p) {
        const Project& project = plan.Projects[p];
        out += project.Name + "{";
        for (int q = 0; q < project.NrProcesses; ++q) {
            const Process& process = project.Processes[q];
            out += process.Name + "[";
            for (int k = 0; k < process.NrEvents; ++k) {
                const Event& e = process.Events[k];
                out += std::to_string(static_cast<int>(e.StartDate)) + "-" +
                       std::to_string(static_cast<int>(e.EndDate)) + " " + e.Description + "/" +
                       std::to_string(e.Catagory) + (k + 1 < process.NrEvents ? ", " : "");
            }
            out += "]";
        }
        out += "} ";
    }
    return out;
}

// One merge without answers: either merged is set and conflicts is empty, or the other way round.
struct Case {
    const char* name;
    Tree base, mine, theirs;
    // The merge expected without a question; empty when conflicts are expected instead.
    std::optional<Tree> merged;
    std::vector<std::string> conflicts;  // the What of each conflict, in order
};

// The expected order is part of each case: the other user's items come first and mine are added
// behind them. From A, with B added here and C added there, the result is A, C, B. Event days are
// inclusive, so 10 to 12 and 12 to 13 overlap on day 12 and have to be asked about. A conflict
// below a project renamed on both sides names it as my version does, as "A1" in the last case
// shows.
const Case kCases[] = {
    {"add/add different projects", {{"A", {}}}, {{"A", {}}, {"B", {}}}, {{"A", {}}, {"C", {}}},
     Tree{{"A", {}}, {"C", {}}, {"B", {}}}, {}},
    {"add/add the same project", {{"A", {}}}, {{"A", {}}, {"B", {{"p", {}}}}}, {{"A", {}}, {"B", {{"p", {}}}}},
     Tree{{"A", {}}, {"B", {{"p", {}}}}}, {}},
    {"add/add one name, different processes", {}, {{"B", {{"p", {{1, 2, "x"}}}}}}, {{"B", {{"q", {}}}}},
     Tree{{"B", {{"q", {}}, {"p", {{1, 2, "x"}}}}}}, {}},
    {"add a project / rename a process", {{"A", {{"p", {{1, 2, "x"}}}}}},
     {{"A", {{"p", {{1, 2, "x"}}}}}, {"N", {}}}, {{"A", {{"renamed", {{1, 2, "x"}}}}}},
     Tree{{"A", {{"renamed", {{1, 2, "x"}}}}}, {"N", {}}}, {}},
    {"rename/rename the same", {{"A", {}}}, {{"X", {}}}, {{"X", {}}}, Tree{{"X", {}}}, {}},
    {"rename/rename different", {{"A", {}}}, {{"X", {}}}, {{"Y", {}}}, std::nullopt, {"The name of project \"A\""}},
    {"rename a process here, move its events there",
     {{"A", {{"p", {{10, 12, "x"}, {20, 21, "y"}}}}}}, {{"A", {{"q", {{10, 12, "x"}, {20, 21, "y"}}}}}},
     {{"A", {{"p", {{17, 19, "x"}, {27, 28, "y"}}}}}}, Tree{{"A", {{"q", {{17, 19, "x"}, {27, 28, "y"}}}}}}, {}},
    {"events added to different processes", {{"A", {{"p", {}}, {"q", {}}}}},
     {{"A", {{"p", {{1, 2, "m"}}}, {"q", {}}}}}, {{"A", {{"p", {}}, {"q", {{1, 2, "t"}}}}}},
     Tree{{"A", {{"p", {{1, 2, "m"}}}, {"q", {{1, 2, "t"}}}}}}, {}},
    {"events added to one process, apart", {{"A", {{"p", {{1, 2, "b"}}}}}},
     {{"A", {{"p", {{1, 2, "b"}, {5, 6, "m"}}}}}}, {{"A", {{"p", {{1, 2, "b"}, {9, 9, "t"}}}}}},
     Tree{{"A", {{"p", {{1, 2, "b"}, {9, 9, "t"}, {5, 6, "m"}}}}}}, {}},
    {"the same event added on both sides", {{"A", {{"p", {}}}}}, {{"A", {{"p", {{3, 4, "x", 2}}}}}},
     {{"A", {{"p", {{3, 4, "x", 2}}}}}}, Tree{{"A", {{"p", {{3, 4, "x", 2}}}}}}, {}},
    {"removed here, untouched there", {{"A", {{"p", {{1, 2, "x"}}}, {"q", {}}}}}, {{"A", {{"q", {}}}}},
     {{"A", {{"p", {{1, 2, "x"}}}, {"q", {}}}}, {"B", {}}}, Tree{{"A", {{"q", {}}}}, {"B", {}}}, {}},
    {"process removed here, changed there", {{"A", {{"p", {{1, 2, "x"}}}, {"q", {}}}}}, {{"A", {{"q", {}}}}},
     {{"A", {{"p", {{1, 2, "x"}, {4, 4, "new"}}}, {"q", {}}}}}, std::nullopt,
     {"Process \"p\" of project \"A\""}},
    {"project changed here, removed there", {{"A", {{"p", {}}}}, {"B", {}}}, {{"A", {{"p", {}}, {"p2", {}}}}, {"B", {}}},
     {{"B", {}}}, std::nullopt, {"Project \"A\""}},
    {"event moved here, its text changed there", {{"A", {{"p", {{10, 12, "x"}}}}}},
     {{"A", {{"p", {{14, 16, "x"}}}}}}, {{"A", {{"p", {{10, 12, "better x"}}}}}}, std::nullopt,
     {"The events of process \"p\" of project \"A\""}},
    {"event removed here, changed there", {{"A", {{"p", {{10, 12, "x"}, {20, 20, "y"}}}}}},
     {{"A", {{"p", {{20, 20, "y"}}}}}}, {{"A", {{"p", {{10, 12, "x", 3}, {20, 20, "y"}}}}}}, std::nullopt,
     {"The events of process \"p\" of project \"A\""}},
    {"events that would overlap", {{"A", {{"p", {}}}}}, {{"A", {{"p", {{10, 12, "mine"}}}}}},
     {{"A", {{"p", {{12, 13, "theirs"}}}}}}, std::nullopt, {"The events of process \"p\" of project \"A\""}},
    {"an overlap both versions already had is left alone", {{"A", {{"p", {{1, 5, "x"}, {3, 4, "y"}}}}}},
     {{"A", {{"p", {{1, 5, "x"}, {3, 4, "y"}}}}}, {"N", {}}}, {{"A", {{"q", {{1, 5, "x"}, {3, 4, "y"}}}}}},
     Tree{{"A", {{"q", {{1, 5, "x"}, {3, 4, "y"}}}}}, {"N", {}}}, {}},
    // A removal and an addition at one place share nothing: neither is a rename, so the
    // changes made here to the removed item are asked about under its own name.
    {"a project removed and another added in its place", {{"A", {}}, {"B", {{"q", {{3, 3, "y"}}}}}},
     {{"A", {}}, {"B", {{"q", {{3, 3, "y"}, {5, 5, "z"}}}}}}, {{"A", {}}, {"C", {{"r", {{8, 9, "w"}}}}}},
     std::nullopt, {"Project \"B\""}},
    {"a process removed and another added in its place", {{"A", {{"p", {{1, 1, "x"}}}}}},
     {{"A", {{"p", {{1, 1, "x"}, {4, 4, "m"}}}}}}, {{"A", {{"s", {{7, 7, "t"}}}}}}, std::nullopt,
     {"Process \"p\" of project \"A\""}},
    {"an event removed and another added in its place", {{"A", {{"p", {{1, 2, "x"}}}}}},
     {{"A", {{"p", {{1, 2, "x"}}}}}}, {{"A", {{"p", {{6, 7, "y"}}}}}}, Tree{{"A", {{"p", {{6, 7, "y"}}}}}}, {}},
    {"two conflicts in one merge, in plan order", {{"A", {{"p", {}}}}, {"B", {}}},
     {{"A1", {{"p", {{1, 1, "m"}}}}}, {"B1", {}}}, {{"A2", {{"p", {{1, 1, "t"}}}}}, {"B2", {}}}, std::nullopt,
     {"The name of project \"A\"", "The events of process \"p\" of project \"A1\"", "The name of project \"B\""}},
};

// The whole list of conflict titles is compared, so a missing question, an extra one or a changed
// order each fail the case.
TEST(MergePlans, EditPairs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto base = Build(c.base), mine = Build(c.mine), theirs = Build(c.theirs);
        PlanMergeResult r = MergePlans(*base, *mine, *theirs);
        std::vector<std::string> whats;
        for (const MergeConflict& k : r.Conflicts) whats.push_back(k.What);
        EXPECT_EQ(whats, c.conflicts);
        if (c.merged) {
            EXPECT_TRUE(r.Error.empty()) << r.Error;
            EXPECT_TRUE(SamePlan(*r.Merged, *Build(*c.merged))) << Show(*r.Merged);
        } else {
            // An unanswered conflict must leave Error filled. It is the sign by which a caller can
            // tell that the result is not to be used.
            EXPECT_FALSE(r.Error.empty()) << "a merge with conflicts and no answers must not be taken";
        }
    }
}

// The choices of the dialog applied: each answer gives the version it names.
TEST(MergePlans, AnswersGiveTheVersionChosen) {
    // The choices are matched to the conflicts by position, so they must be listed in the order in
    // which the merge reports its conflicts.
    struct Answer {
        const char* name;
        Tree base, mine, theirs;
        std::vector<MergeChoice> choices;
        Tree merged;
    };
    // In the last case the three answers go to the name of A, the events of p and the name of B.
    // Theirs, Mine, Theirs therefore gives A2 holding my event m, and B2. The case before it shows
    // that an answer reaches no further than its conflict: my event in q stays although p is taken
    // from the other user.
    const Answer answers[] = {
        {"rename: mine", {{"A", {}}}, {{"X", {}}}, {{"Y", {}}}, {MergeChoice::Mine}, {{"X", {}}}},
        {"rename: theirs", {{"A", {}}}, {{"X", {}}}, {{"Y", {}}}, {MergeChoice::Theirs}, {{"Y", {}}}},
        {"removed here, changed there: mine removes", {{"A", {{"p", {}}, {"q", {}}}}}, {{"A", {{"q", {}}}}},
         {{"A", {{"p", {{1, 1, "t"}}}, {"q", {}}}}}, {MergeChoice::Mine}, {{"A", {{"q", {}}}}}},
        {"removed here, changed there: theirs keeps", {{"A", {{"p", {}}, {"q", {}}}}}, {{"A", {{"q", {}}}}},
         {{"A", {{"p", {{1, 1, "t"}}}, {"q", {}}}}}, {MergeChoice::Theirs}, {{"A", {{"p", {{1, 1, "t"}}}, {"q", {}}}}}},
        {"events moved apart: both stay", {{"A", {{"p", {{10, 10, "x"}}}}}}, {{"A", {{"p", {{20, 21, "x"}}}}}},
         {{"A", {{"p", {{30, 31, "x"}}}}}}, {MergeChoice::Both}, {{"A", {{"p", {{20, 21, "x"}, {30, 31, "x"}}}}}}},
        {"events: theirs drops only that process's side of mine", {{"A", {{"p", {}}, {"q", {}}}}},
         {{"A", {{"p", {{1, 2, "m"}}}, {"q", {{5, 5, "mq"}}}}}}, {{"A", {{"p", {{2, 3, "t"}}}, {"q", {}}}}},
         {MergeChoice::Theirs}, {{"A", {{"p", {{2, 3, "t"}}}, {"q", {{5, 5, "mq"}}}}}}},
        {"two answers in order", {{"A", {{"p", {}}}}, {"B", {}}}, {{"A1", {{"p", {{1, 1, "m"}}}}}, {"B1", {}}},
         {{"A2", {{"p", {{1, 1, "t"}}}}}, {"B2", {}}},
         {MergeChoice::Theirs, MergeChoice::Mine, MergeChoice::Theirs}, {{"A2", {{"p", {{1, 1, "m"}}}}}, {"B2", {}}}},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        auto base = Build(a.base), mine = Build(a.mine), theirs = Build(a.theirs);
        // The empty braces stand for the texts argument; the wording of dates and catagories does
        // not matter here.
        PlanMergeResult r = MergePlans(*base, *mine, *theirs, {}, a.choices);
        EXPECT_TRUE(r.Error.empty()) << r.Error;
        // AllAnswered has to agree with the merge itself: both accept the same set of answers.
        EXPECT_TRUE(AllAnswered(r.Conflicts, a.choices));
        EXPECT_TRUE(SamePlan(*r.Merged, *Build(a.merged))) << Show(*r.Merged);
    }
}

// The same event is moved on both sides, so there is a conflict either way. Days 20 to 21 and 30
// to 31 can stand side by side, while 20 to 21 and 21 to 22 share day 21, and keeping both would
// create an overlap.
TEST(MergePlans, BothIsOfferedOnlyWhereBothCanStand) {
    auto base = Build({{"A", {{"p", {{10, 10, "x"}}}}}});
    auto apart = Build({{"A", {{"p", {{20, 21, "x"}}}}}});
    auto near = Build({{"A", {{"p", {{21, 22, "x"}}}}}});
    auto far = Build({{"A", {{"p", {{30, 31, "x"}}}}}});
    ASSERT_EQ(MergePlans(*base, *apart, *far).Conflicts.size(), 1u);
    EXPECT_TRUE(MergePlans(*base, *apart, *far).Conflicts[0].BothPossible);
    PlanMergeResult overlapping = MergePlans(*base, *apart, *near);
    ASSERT_EQ(overlapping.Conflicts.size(), 1u);
    EXPECT_FALSE(overlapping.Conflicts[0].BothPossible);
    // An answer the conflict does not offer is no answer.
    PlanMergeResult refused = MergePlans(*base, *apart, *near, {}, {MergeChoice::Both});
    // The refused answer is reported in both ways a caller may look: the merge returns an error,
    // and AllAnswered says the conflict is still open.
    EXPECT_FALSE(refused.Error.empty());
    EXPECT_FALSE(AllAnswered(refused.Conflicts, {MergeChoice::Both}));
}

TEST(MergePlans, ConflictShowsBothVersionsInTheUsersTerms) {
    auto base = Build({{"A", {{"p", {{10, 12, "x", 1}}}}}});
    auto mine = Build({{"A", {{"p", {{14, 16, "x", 1}}}}}});
    auto theirs = Build({{"A", {{"p", {{10, 12, "x", 2}}}}}});
    // The caller supplies the wording: the first function turns a day number into text, the second
    // a catagory. For my version, 14, 16 and 1 become day14, day16 and Graphics.
    MergeTexts texts{[](double d) { return "day" + std::to_string(static_cast<int>(d)); },
                     [](int c) { return c == 1 ? std::string("Graphics") : std::string("Debugging"); }};
    // One side changed only the dates and the other only the catagory. The merge does not combine
    // the two halves of one event; it shows both complete versions and asks.
    PlanMergeResult r = MergePlans(*base, *mine, *theirs, texts);
    ASSERT_EQ(r.Conflicts.size(), 1u);
    EXPECT_EQ(r.Conflicts[0].Mine, "day14 - day16 \"x\" (Graphics)");
    EXPECT_EQ(r.Conflicts[0].Theirs, "day10 - day12 \"x\" (Debugging)");
    EXPECT_NE(r.Conflicts[0].Reason.find("changed by you and by another user"), std::string::npos);
}

// Pairing projects by position or by name alone would go wrong here, as A has a new name and B is
// gone. Process p ties "Renamed" to A, which leaves B as removed. Had B been taken for the renamed
// one, the count and the merge would both be off.
TEST(MergePlans, ChangesSayWhatTheOtherUserDid) {
    auto base = Build({{"A", {{"p", {{1, 1, "x"}}}}}, {"B", {}}, {"C", {}}});
    auto mine = Build({{"A", {{"p", {{1, 1, "x"}}}}}, {"B", {}}, {"C", {}}, {"Mine", {}}});
    // A is told from B by what it holds: the renamed project keeps process p.
    auto theirs = Build({{"Renamed", {{"p", {{1, 1, "x"}, {5, 5, "y"}}}}}, {"C", {}}, {"T", {}}});
    PlanMergeResult r = MergePlans(*base, *mine, *theirs);
    ASSERT_TRUE(r.Conflicts.empty());
    EXPECT_EQ(ChangesBy(r.Changes, MergeSide::Theirs), 4);  // rename, event, B removed, T added
    EXPECT_EQ(ChangesBy(r.Changes, MergeSide::Mine), 1);
    EXPECT_EQ(MergedStatusText(ChangesBy(r.Changes, MergeSide::Theirs), "your plan"),
              "Merged 4 changes by another user into your plan");
    // One change takes the singular; the call above covers the plural.
    EXPECT_EQ(MergedStatusText(1, "your plan"), "Merged 1 change by another user into your plan");
}

// Projects(3, "P") gives P0, P1 and P2 without processes.
Tree Projects(int count, const std::string& prefix) {
    Tree t;
    for (int i = 0; i < count; ++i) t.push_back({prefix + std::to_string(i), {}});
    return t;
}

// Each level is filled so that either side alone stays within the limit and only the two additions
// together pass it. The resulting conflict concerns the whole list, not a single item, and its
// answer picks one side's additions.
TEST(MergePlans, LimitsAreKeptAndPassingThemAsks) {
    // 98 shared projects, two added on each side: 102 would pass the plan's 100.
    Tree base = Projects(98, "P"), mine = base, theirs = base;
    mine.push_back({"M1", {}});
    mine.push_back({"M2", {}});
    theirs.push_back({"T1", {}});
    theirs.push_back({"T2", {}});
    auto b = Build(base), m = Build(mine), t = Build(theirs);
    PlanMergeResult asked = MergePlans(*b, *m, *t);
    ASSERT_EQ(asked.Conflicts.size(), 1u);
    EXPECT_EQ(asked.Conflicts[0].What, "The projects of the plan");
    EXPECT_NE(asked.Conflicts[0].Reason.find("102 projects; the plan holds at most 100"), std::string::npos);
    // Only this side's additions are listed, one to a line, not the 98 projects both users share.
    EXPECT_EQ(asked.Conflicts[0].Mine, "Added \"M1\"\nAdded \"M2\"");
    PlanMergeResult kept = MergePlans(*b, *m, *t, {}, {MergeChoice::Mine});
    EXPECT_TRUE(kept.Error.empty());
    // Choosing Mine drops T1 and T2, so the result equals my version exactly, with 100 projects.
    EXPECT_TRUE(SamePlan(*kept.Merged, *m)) << Show(*kept.Merged);
    // One side alone reaching 100 is within the limit.
    EXPECT_TRUE(MergePlans(*b, *m, *b).Conflicts.empty());

    // 29 processes and one added on each side: 31 would pass a project's 30.
    Tree pb{{"A", {}}};
    for (int i = 0; i < 29; ++i) pb[0].processes.push_back({"q" + std::to_string(i), {}});
    Tree pm = pb, pt = pb;
    pm[0].processes.push_back({"mine", {}});
    pt[0].processes.push_back({"theirs", {}});
    // The answer is given in the same call as the question. Theirs leaves out the process "mine"
    // and gives the other user's 30 processes.
    PlanMergeResult processes = MergePlans(*Build(pb), *Build(pm), *Build(pt), {}, {MergeChoice::Theirs});
    ASSERT_EQ(processes.Conflicts.size(), 1u);
    EXPECT_EQ(processes.Conflicts[0].What, "The processes of project \"A\"");
    EXPECT_TRUE(SamePlan(*processes.Merged, *Build(pt))) << Show(*processes.Merged);

    // Nine events and one added on each side, apart: eleven would pass a process's ten.
    Tree eb{{"A", {{"p", {}}}}};
    // The nine events lie at 0 to 1, 10 to 11 and so on up to 80 to 81, so the additions at 200
    // and 300 overlap nothing. The count alone causes the conflict.
    for (int i = 0; i < 9; ++i) eb[0].processes[0].events.push_back({i * 10.0, i * 10.0 + 1, "e"});
    Tree em = eb, et = eb;
    em[0].processes[0].events.push_back({200, 201, "mine"});
    et[0].processes[0].events.push_back({300, 301, "theirs"});
    PlanMergeResult events = MergePlans(*Build(eb), *Build(em), *Build(et));
    ASSERT_EQ(events.Conflicts.size(), 1u);
    EXPECT_NE(events.Conflicts[0].Reason.find("11 events; a process holds at most 10"), std::string::npos);
    // Keeping both would again give eleven events, so that choice is not offered.
    EXPECT_FALSE(events.Conflicts[0].BothPossible);

    // A file may hold more than editing allows (21 event slots); the merge does not ask
    // for less than either version already had.
    Tree fb{{"A", {{"p", {}}}}};
    // Fifteen events pass the editing limit of ten, but both versions already hold them and
    // neither adds more. The rename here and the new project there must therefore merge without a
    // question.
    for (int i = 0; i < 15; ++i) fb[0].processes[0].events.push_back({i * 10.0, i * 10.0 + 1, "e"});
    Tree fm = fb, ft = fb;
    fm[0].processes[0].name = "renamed";
    ft.push_back({"B", {}});
    PlanMergeResult full = MergePlans(*Build(fb), *Build(fm), *Build(ft));
    EXPECT_TRUE(full.Conflicts.empty());
    Tree expected = fm;
    expected.push_back({"B", {}});
    EXPECT_TRUE(SamePlan(*full.Merged, *Build(expected))) << Show(*full.Merged);
}

// Random edit scripts for the property test. Each script touches only its own processes
// and addresses them by name, so it can be replayed on the other user's version.
struct Op {
    // Script draws a number from 0 to 7 and casts it to this enum, so the order is free, but a
    // kind added here is not drawn until that range is widened too.
    enum Kind { Rename, AddEvent, DeleteEvent, MoveAll, ChangeEvent, DeleteProcess, AddProcess, AddProject } kind;
    // text is the new name for Rename and the description for AddEvent and ChangeEvent. AddProject
    // and AddProcess put the new process's name in process.
    std::string project, process, text;
    int index = 0;
    // Its meaning depends on the kind: the length in days for AddEvent, the shift for MoveAll and
    // the new catagory for ChangeEvent.
    double delta = 0;
};

// Takes the first match by name, so it relies on names being unique, which the property test
// ensures. The pointer leads into the plan's array; once processes are shifted by a deletion it
// may refer to another process.
Process* Find(Plan& plan, const std::string& project, const std::string& process) {
    for (int p = 0; p < plan.NrProjects; ++p) {
        if (plan.Projects[p].Name != project) continue;
        for (int q = 0; q < plan.Projects[p].NrProcesses; ++q)
            if (plan.Projects[p].Processes[q].Name == process) return &plan.Projects[p].Processes[q];
    }
    return nullptr;
}

Project* FindProject(Plan& plan, const std::string& project) {
    for (int p = 0; p < plan.NrProjects; ++p)
        if (plan.Projects[p].Name == project) return &plan.Projects[p];
    return nullptr;
}

// Carries out one edit in place and finds its target by name, so the same edit works on a plan
// where the other user has shifted the positions. It checks no limits; Script does that before it
// records an edit. An ASSERT in here leaves only this function, not the test that called it.
void Apply(Plan& plan, const Op& op) {
    if (op.kind == Op::AddProject) {
        Project& p = plan.Projects[plan.NrProjects++];
        p = Project{};
        p.Name = op.project;
        p.NrProcesses = 1;
        p.Processes[0].Name = op.process;
        return;
    }
    if (op.kind == Op::AddProcess) {
        Project* p = FindProject(plan, op.project);
        ASSERT_NE(p, nullptr);
        // The slot is cleared before it is named, so a new process starts without events whatever
        // the slot held before.
        p->Processes[p->NrProcesses] = Process{};
        p->Processes[p->NrProcesses++].Name = op.process;
        return;
    }
    Process* q = Find(plan, op.project, op.process);
    ASSERT_NE(q, nullptr) << op.project << "/" << op.process;
    switch (op.kind) {
        case Op::Rename: q->Name = op.text; break;
        case Op::AddEvent: {
            // A last event ending on 46042 gives a start of 46044, which leaves one free day, so
            // no overlap arises. An empty process starts at 46000. This works because the last
            // event is also the latest: the base is built in date order and the other edits keep
            // that order.
            double start = q->NrEvents ? q->Events[q->NrEvents - 1].EndDate + 2 : 46000;
            q->Events[q->NrEvents++] = Event{op.text, 1, start, start + op.delta};
            break;
        }
        case Op::DeleteEvent:
            // The later events move down to close the gap, then the freed last slot is cleared.
            // Deleting a process works the same way one level up.
            for (int k = op.index; k + 1 < q->NrEvents; ++k) q->Events[k] = q->Events[k + 1];
            q->Events[--q->NrEvents] = Event{};
            break;
        case Op::MoveAll:
            for (int k = 0; k < q->NrEvents; ++k) {
                q->Events[k].StartDate += op.delta;
                q->Events[k].EndDate += op.delta;
            }
            break;
        case Op::ChangeEvent:
            q->Events[op.index].Description = op.text;
            q->Events[op.index].Catagory = static_cast<std::int8_t>(op.delta);
            break;
        case Op::DeleteProcess: {
            Project* p = FindProject(plan, op.project);
            // Find returned an address within this project's array, so the difference between the
            // pointers is the process's index.
            int at = static_cast<int>(q - &p->Processes[0]);
            for (int k = at; k + 1 < p->NrProcesses; ++k) p->Processes[k] = p->Processes[k + 1];
            p->Processes[--p->NrProcesses] = Process{};
            break;
        }
        // AddProject and AddProcess have already returned above the switch.
        default: break;
    }
}

// Writes a script against the base: owned are the (project, process) names this side may
// touch. One script never both removes and adds a process in one project: the file keeps
// no identities, so a removal and an addition at the same place read as a rename, which
// holds the same items but in another order than two edits one after the other.
std::vector<Op> Script(std::mt19937& rng, Plan work, std::vector<std::pair<std::string, std::string>> owned,
                       const std::string& side) {
    // work is this function's own copy and takes on each edit as it is recorded. Every later edit
    // is therefore chosen against the state it will meet when the script is replayed.
    std::vector<Op> ops;
    // A project not yet looked up gets a zero character, which is neither mark.
    std::map<std::string, char> projectUse;  // 'd' removed from, 'a' added to
    int fresh = 0;
    // This is the number of attempts, not of edits. An attempt that does not fit is skipped, so a
    // script can turn out shorter or even empty.
    const int count = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int i = 0; i < count; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 7)(rng);
        if (kind == Op::AddProject) {
            Op op{Op::AddProject, side + "proj" + std::to_string(fresh), side + "proc" + std::to_string(fresh)};
            ++fresh;
            if (work.NrProjects >= kMaxEditProjects) continue;
            Apply(work, op);
            owned.emplace_back(op.project, op.process);
            projectUse[op.project] = 'a';
            ops.push_back(op);
            continue;
        }
        // A side that owns nothing can still get work: a project it adds brings a process it owns
        // from then on.
        if (owned.empty()) continue;
        // The pair is copied out of owned. The rename further down changes that list while
        // comparing with these names, so references into it would change along with it.
        auto [project, process] = owned[std::uniform_int_distribution<size_t>(0, owned.size() - 1)(rng)];
        // The result is used without a null check. That holds because owned is kept in step with
        // work after every rename, removal and addition.
        Process* q = Find(work, project, process);
        Op op{static_cast<Op::Kind>(kind), project, process};
        if (kind == Op::Rename) {
            op.text = side + "name" + std::to_string(fresh++);
        } else if (kind == Op::AddEvent) {
            if (q->NrEvents >= kMaxEditEvents) continue;
            op.text = side + "event" + std::to_string(fresh++);
            op.delta = std::uniform_int_distribution<int>(0, 3)(rng);
        } else if (kind == Op::DeleteEvent || kind == Op::ChangeEvent) {
            if (q->NrEvents == 0) continue;
            op.index = std::uniform_int_distribution<int>(0, q->NrEvents - 1)(rng);
            op.text = side + "text" + std::to_string(fresh++);
            // The range 0 to 50 fits the signed 8-bit catagory into which Apply casts it.
            op.delta = std::uniform_int_distribution<int>(0, 50)(rng);
        } else if (kind == Op::MoveAll) {
            // The distance starts at 1 and gets its sign separately, so a move by zero days, which
            // would be no change, cannot occur.
            op.delta = std::uniform_int_distribution<int>(1, 40)(rng) * (rng() % 2 ? 1 : -1);
        } else if (kind == Op::DeleteProcess) {
            if (projectUse[project] == 'a') continue;
            projectUse[project] = 'd';
        } else if (kind == Op::AddProcess) {
            // Refuses a project this script has already removed a process from, and one that is
            // full. The mark set below in turn blocks later removals there.
            if (projectUse[project] == 'd' || FindProject(work, project)->NrProcesses >= kMaxEditProcesses) continue;
            projectUse[project] = 'a';
            // The process that was drawn served only to choose the project; its name is now
            // replaced by that of the new process.
            op.process = side + "new" + std::to_string(fresh++);
        }
        Apply(work, op);
        ops.push_back(op);
        if (kind == Op::Rename) {
            // Later edits look the process up by its new name. Without this update Find would
            // return null on the next edit of the same process.
            for (auto& o : owned)
                if (o == std::make_pair(project, process)) o.second = op.text;
        } else if (kind == Op::DeleteProcess) {
            // A removed process must not be drawn again, since no later edit could find it.
            std::erase(owned, std::make_pair(project, process));
        } else if (kind == Op::AddProcess) {
            owned.emplace_back(project, op.process);
        }
    }
    return ops;
}

// As no process is edited by both sides, the merge has an independent answer to be checked
// against: take the other user's version and replay my script on it. Projects can reach at most 5
// + 8 + 8 = 21 and the processes of one project 6 + 8 + 8 = 22, well below 100 and 30, so no limit
// can raise a question either.
TEST(MergePlans, EditsOfDifferentProcessesMergeAsIfMadeOneAfterTheOther) {
    // The fixed seed makes a failing round repeatable with the same standard library. The
    // distributions may turn the same numbers into other scripts under a different one.
    std::mt19937 rng(19);
    int bothSidesChanged = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        auto base = std::make_unique<Plan>();
        std::vector<std::pair<std::string, std::string>> mineOwns, theirsOwn;
        const int projects = std::uniform_int_distribution<int>(1, 5)(rng);
        base->NrProjects = projects;
        for (int p = 0; p < projects; ++p) {
            Project& project = base->Projects[p];
            project.Name = "P" + std::to_string(p);
            project.NrProcesses = std::uniform_int_distribution<int>(0, 6)(rng);
            for (int q = 0; q < project.NrProcesses; ++q) {
                Process& process = project.Processes[q];
                process.Name = "p" + std::to_string(p) + "_" + std::to_string(q);
                process.NrEvents = std::uniform_int_distribution<int>(0, 5)(rng);
                // Events of three days begin every ten days: 46000 to 46002, then 46010 to 46012.
                // The base therefore holds no overlaps.
                for (int k = 0; k < process.NrEvents; ++k)
                    process.Events[k] = Event{"e" + std::to_string(k), static_cast<std::int8_t>(k), 46000.0 + 10 * k,
                                              46002.0 + 10 * k};
                // A draw of 2 gives the process to neither side, so it must come through the merge
                // unchanged.
                const int owner = std::uniform_int_distribution<int>(0, 2)(rng);
                if (owner == 0) mineOwns.emplace_back(project.Name, process.Name);
                if (owner == 1) theirsOwn.emplace_back(project.Name, process.Name);
            }
        }
        // Both scripts start from the base, not from each other's result. The prefixes m and t
        // keep the names they invent apart; an equal name on both sides could be taken for one
        // addition.
        const std::vector<Op> a = Script(rng, *base, mineOwns, "m");
        const std::vector<Op> b = Script(rng, *base, theirsOwn, "t");
        auto mine = std::make_unique<Plan>(*base);
        auto theirs = std::make_unique<Plan>(*base);
        for (const Op& op : a) Apply(*mine, op);
        for (const Op& op : b) Apply(*theirs, op);
        // The order matters: my edits go on top of the other user's version, because the merge
        // also puts my additions behind theirs. The reverse order would hold the same items in
        // other places.
        auto expected = std::make_unique<Plan>(*theirs);
        for (const Op& op : a) Apply(*expected, op);

        PlanMergeResult r = MergePlans(*base, *mine, *theirs);
        // The text after the assertion is evaluated only when it fails, so Conflicts[0] is not
        // touched while the list is empty.
        ASSERT_TRUE(r.Conflicts.empty()) << r.Conflicts[0].What << ": " << r.Conflicts[0].Reason;
        ASSERT_TRUE(r.Error.empty()) << r.Error;
        ASSERT_TRUE(SamePlan(*r.Merged, *expected)) << "base   " << Show(*base) << "\nmine   " << Show(*mine)
                                                    << "\ntheirs " << Show(*theirs) << "\nmerged " << Show(*r.Merged)
                                                    << "\nwanted " << Show(*expected);
        if (ChangesBy(r.Changes, MergeSide::Mine) > 0 && ChangesBy(r.Changes, MergeSide::Theirs) > 0)
            ++bothSidesChanged;
    }
    // The scripts must really give both sides work to combine, or the rounds prove nothing.
    EXPECT_GT(bothSidesChanged, 100);
}

}  // namespace

// What the other user did is said as they did it: a removal and an addition are two
// changes, never a rename, and nothing is said of a process under a project that never
// held it.
TEST(MergePlans, ARemovalAndAnAdditionAreNotCalledARename) {
    auto base = Build({{"A", {}}, {"B", {{"q", {{3, 3, "y"}}}}}});
    auto theirs = Build({{"A", {}}, {"C", {{"r", {{8, 9, "w"}}}}}});
    // The base also serves as my version. This side has then changed nothing, so no conflict can
    // arise and all the changes reported are the other user's.
    PlanMergeResult r = MergePlans(*base, *base, *theirs);
    ASSERT_TRUE(r.Conflicts.empty());
    std::vector<std::string> said;
    for (const MergeChange& c : r.Changes) said.push_back(c.Text);
    // Sorted because only the wording is checked here, not the order in which the changes are
    // reported.
    std::sort(said.begin(), said.end());
    // Exactly two entries: the processes q and r went and came with their projects and are not
    // reported on their own.
    EXPECT_EQ(said, (std::vector<std::string>{"Project \"B\" removed", "Project \"C\" added"}));

    // Now B has been changed here as well as removed there, which is a real conflict. The answer
    // Mine keeps B with both of its events.
    auto mine = Build({{"A", {}}, {"B", {{"q", {{3, 3, "y"}, {5, 5, "z"}}}}}});
    PlanMergeResult asked = MergePlans(*base, *mine, *theirs, {}, {MergeChoice::Mine});
    ASSERT_EQ(asked.Conflicts.size(), 1u);
    for (const MergeConflict& c : asked.Conflicts) {
        // The question must be about B alone. Naming C, or listing r as part of my version, would
        // mean the two projects had been paired as a rename.
        EXPECT_EQ(c.What.find("\"C\""), std::string::npos) << c.What;
        EXPECT_EQ(c.Mine.find("\"r\""), std::string::npos) << c.Mine;
    }
    // Kept: B with my change beside their C.
    EXPECT_TRUE(SamePlan(*asked.Merged, *Build({{"A", {}}, {"C", {{"r", {{8, 9, "w"}}}}}, {"B", {{"q", {{3, 3, "y"}, {5, 5, "z"}}}}}})))
        << Show(*asked.Merged);
}
