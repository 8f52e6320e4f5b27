#pragma once
// The three-way merge of the plan: projects and processes by name, events by their dates.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plan/DateText.h"
#include "plan/MergeConflict.h"
#include "plan/MergingSave.h"
#include "plan/Plan.h"

namespace veldrin {

// How the merge names days and categories in the texts the user reads. Either may be
// empty; a day is then shown as its number and a category as "catagory N".
struct MergeTexts {
    std::function<std::string(double)> Day;
    std::function<std::string(int)> Catagory;
};

struct PlanMergeResult {
    // Complete only when there are no conflicts, or every one was answered; an unanswered
    // conflict stands in it as this user's version.
    std::unique_ptr<Plan> Merged;
    std::vector<MergeChange> Changes;
    std::vector<MergeConflict> Conflicts;
    // Set when the answers were incomplete or the result would not fit the plan; Merged
    // must not be saved then.
    std::string Error;
};

// Three-way merge of the plan: base is the file as this copy last read or saved it, mine the
// plan in memory, theirs the file as another user saved it since.
//
// The file carries no identities, so items are matched by name first: projects and
// processes by name, events by their dates and description. Whatever is left between two
// matched items is paired in order, most alike first (that is how a rename or a changed
// event is told from a removal). A pair that shares nothing (no process name, no event, not
// an event's text, dates or text) may as well be a removal plus an addition: it keeps its
// place only where the other side left the old item alone, and is then told as a removal
// and an addition; where the other side changed the old item too, it is a removal and an
// addition, so no change of the old item lands in an item that never held it.
// Changes to different items combine: the name of a project or process and its contents
// are merged apart, so a rename here and a move there both hold. An item changed on both sides in different ways, or removed on one and
// changed on the other, is a conflict, and so are a process whose merged events would
// share a day where neither version had them do so, and a merge that goes past the
// editing limits. All event conflicts of one process are one conflict about its events.
//
// choices answers the conflicts in the order a merge without answers lists them; the
// conflicts found never depend on the answers, so that order holds.
PlanMergeResult MergePlans(const Plan& base, const Plan& mine, const Plan& theirs, const MergeTexts& texts = {},
                           const std::vector<MergeChoice>& choices = {});

// The project file as a merge sees it: base holds the file's bytes as this copy last read or
// wrote them (empty: never, which merges against an empty plan), plan is this copy's plan.
// Adopting puts the merged plan in its place and their bytes in the base. Both must outlive
// the result.
MergeableFile MergeablePlan(const std::string& path, Plan& plan, std::string& base, const DateText& dates,
                            MergeTexts texts = {});

}  // namespace veldrin
