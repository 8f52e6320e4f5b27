// The three-way merge of the plan: projects and processes by name, events by their dates.
#include "plan/PlanMerge.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "plan/EventRules.h"
#include "plan/PlanCopy.h"
#include "plan/ProjectFile.h"
#include "plan/TextCase.h"

namespace veldrin {
namespace {

// How the items of a base list pair with those of one side. For each base item: its
// partner's index, or -1, and whether the two share nothing but their place (loose).
struct Alignment {
    std::vector<int> Partner;
    std::vector<bool> Loose;
};

// Pairs the items of a base list with those of one side, keeping their order (editing never
// reorders items, it only appends and removes). Items with the same key are paired first
// and outweigh everything else. Between two such pairs, items are matched by place: as many
// as both sides have there are paired, and among those pairings the most alike wins, so a
// renamed item finds its old self rather than a neighbour that merely looks similar. A pair
// with nothing in common is marked loose: it may as well be a removal and an addition.
template <class T, class Same, class Alike>
Alignment Align(const std::vector<T>& base, const std::vector<T>& side, Same same, Alike alike) {
    const size_t nb = base.size(), ns = side.size();
    // Each weight outweighs all the lesser ones together: likeness counts at most a few
    // dozen per pair, and a list holds at most 100 items.
    constexpr long long kSameKey = 1LL << 30;
    constexpr long long kPaired = 1LL << 14;
    std::vector<long long> best((nb + 1) * (ns + 1), 0);
    std::vector<long long> weight(nb * ns, 0);
    auto at = [&](size_t i, size_t j) -> long long& { return best[i * (ns + 1) + j]; };
    for (size_t i = 1; i <= nb; ++i) {
        for (size_t j = 1; j <= ns; ++j) {
            long long w = same(base[i - 1], side[j - 1]) ? kSameKey : kPaired + alike(base[i - 1], side[j - 1]);
            weight[(i - 1) * ns + (j - 1)] = w;
            at(i, j) = std::max({at(i - 1, j), at(i, j - 1), at(i - 1, j - 1) + w});
        }
    }
    Alignment a{std::vector<int>(nb, -1), std::vector<bool>(nb, false)};
    size_t i = nb, j = ns;
    // Of equally good pairings, the one with the earliest side items: what is left over on
    // the side is then its last items, which is where editing puts what it adds.
    while (i > 0 && j > 0) {
        if (at(i, j) == at(i, j - 1)) {
            --j;
        } else if (at(i, j) == at(i - 1, j - 1) + weight[(i - 1) * ns + (j - 1)]) {
            a.Partner[i - 1] = static_cast<int>(j - 1);
            a.Loose[i - 1] = weight[(i - 1) * ns + (j - 1)] == kPaired;
            --i;
            --j;
        } else {
            --i;
        }
    }
    return a;
}

// One item of the merged list and where it came from: b, m and t index base, mine and theirs
// (-1 where the item is not there).
struct Slot {
    int b = -1, m = -1, t = -1;
    // The side that changed it kept nothing of the old item but its place (the other side
    // left it as it was): a removal and an addition, kept at that place.
    bool Loose = false;
};

// The merged order: theirs as it now is in the file, each item the other user removed
// kept at its old place for the decision, then the items only this user added, in the
// order added. An item both added (same key, no base) is one slot.
//
// A loose pair stands only where the other side left the old item as it was, so that it
// keeps its place. Where the other side changed or removed the old item too, the loose
// pair goes: the old item is then removed on that side, its new neighbour added, and no
// change of the old item is carried into an item that never held it.
template <class T, class Same, class Alike>
std::vector<Slot> Slots(const std::vector<T>& base, const std::vector<T>& mine, const std::vector<T>& theirs,
                        Same same, Alike alike) {
    Alignment alignMine = Align(base, mine, same, alike);
    Alignment alignTheirs = Align(base, theirs, same, alike);
    std::vector<int>& inMine = alignMine.Partner;
    std::vector<int>& inTheirs = alignTheirs.Partner;
    std::vector<bool> loose(base.size(), false);
    for (size_t b = 0; b < base.size(); ++b) {
        const bool mineLoose = inMine[b] >= 0 && alignMine.Loose[b];
        const bool theirsLoose = inTheirs[b] >= 0 && alignTheirs.Loose[b];
        const bool mineAsWas = inMine[b] >= 0 && !mineLoose && mine[static_cast<size_t>(inMine[b])] == base[b];
        const bool theirsAsWas =
            inTheirs[b] >= 0 && !theirsLoose && theirs[static_cast<size_t>(inTheirs[b])] == base[b];
        if (mineLoose && !theirsAsWas) inMine[b] = -1;
        if (theirsLoose && !mineAsWas) inTheirs[b] = -1;
        loose[b] = (mineLoose && inMine[b] >= 0) || (theirsLoose && inTheirs[b] >= 0);
    }
    std::vector<int> baseOfTheirs(theirs.size(), -1);
    std::vector<bool> mineTaken(mine.size(), false);
    for (size_t b = 0; b < base.size(); ++b) {
        if (inTheirs[b] >= 0) baseOfTheirs[static_cast<size_t>(inTheirs[b])] = static_cast<int>(b);
        if (inMine[b] >= 0) mineTaken[static_cast<size_t>(inMine[b])] = true;
    }
    std::vector<Slot> slots;
    size_t nextBase = 0;
    auto removedByTheirsUpTo = [&](size_t end) {
        for (; nextBase < end; ++nextBase)
            if (inTheirs[nextBase] < 0) slots.push_back({static_cast<int>(nextBase), inMine[nextBase], -1});
    };
    for (size_t t = 0; t < theirs.size(); ++t) {
        const int b = baseOfTheirs[t];
        if (b >= 0) {
            removedByTheirsUpTo(static_cast<size_t>(b));
            slots.push_back({b, inMine[static_cast<size_t>(b)], static_cast<int>(t), loose[static_cast<size_t>(b)]});
            nextBase = static_cast<size_t>(b) + 1;
            continue;
        }
        Slot added{-1, -1, static_cast<int>(t)};
        for (size_t m = 0; m < mine.size(); ++m) {
            if (!mineTaken[m] && same(mine[m], theirs[t])) {
                mineTaken[m] = true;
                added.m = static_cast<int>(m);
                break;
            }
        }
        slots.push_back(added);
    }
    removedByTheirsUpTo(base.size());
    for (size_t m = 0; m < mine.size(); ++m)
        if (!mineTaken[m]) slots.push_back({-1, static_cast<int>(m), -1});
    return slots;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

template <class T>
const T* Pick(const std::vector<T>& list, int index) {
    return index >= 0 ? &list[static_cast<size_t>(index)] : nullptr;
}

bool Holds(const std::vector<Event>& events, const Event& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
}

// Pairs of events that share a day in the merged list although neither version had them
// side by side: the merge made that collision, so the users must settle it.
std::vector<std::pair<Event, Event>> NewCollisions(const std::vector<Event>& merged, const std::vector<Event>& mine,
                                                   const std::vector<Event>& theirs) {
    std::vector<std::pair<Event, Event>> found;
    for (size_t i = 0; i < merged.size(); ++i) {
        for (size_t j = i + 1; j < merged.size(); ++j) {
            const Event& a = merged[i];
            const Event& b = merged[j];
            if (!EventsCollide(a, b)) continue;
            if ((Holds(mine, a) && Holds(mine, b)) || (Holds(theirs, a) && Holds(theirs, b))) continue;
            found.emplace_back(a, b);
        }
    }
    return found;
}

int Allowed(int editLimit, int slots, size_t mine, size_t theirs) {
    // A file may already hold more than editing allows; the merge never asks for less.
    return std::min(slots, std::max({editLimit, static_cast<int>(mine), static_cast<int>(theirs)}));
}

enum class Origin { Shared, MineOnly, TheirsOnly };

// What tells the two named levels of the plan apart (the projects, the processes of one
// project): the words of the texts the user reads, how alike two items are, how a pair's
// contents merge, and the limit of the list.
template <class Item>
struct NamedLevel {
    std::string Word;         // "Project": starts the texts about one item
    std::string Of;           // after an item's name, where it is: " of project \"A\"", or empty
    std::string AddedTo;      // " added to project \"A\""
    std::string RemovedFrom;  // " removed from project \"A\""
    std::function<long long(const Item&, const Item&)> Alike;
    std::function<std::string(const Item&)> Text;  // an item in a conflict
    // Merges the contents of an item both sides still have; out already carries its name.
    std::function<void(const Item* base, const Item& mine, const Item& theirs, Item& out)> Contents;
    int EditLimit = 0;
    int SlotCount = 0;
    std::string LimitWhat;
    std::function<std::string(size_t worst, int allowed)> LimitReason;
};

class Merger {
public:
    Merger(const MergeTexts& texts, const std::vector<MergeChoice>& choices) : texts_(texts), choices_(choices) {}

    std::vector<MergeConflict> Conflicts;
    std::vector<MergeChange> Changes;
    bool Unanswered = false;

    PlanCopy MergeProjects(const PlanCopy& base, const PlanCopy& mine, const PlanCopy& theirs);

private:
    // Records a conflict and hands back its answer; one not given (or not offered) stands
    // as this user's version, so nothing of the user's is dropped by a missing answer.
    MergeChoice Raise(MergeConflict conflict) {
        const size_t k = Conflicts.size();
        const bool bothPossible = conflict.BothPossible;
        Conflicts.push_back(std::move(conflict));
        MergeChoice choice = k < choices_.size() ? choices_[k] : MergeChoice::Undecided;
        if (choice == MergeChoice::Undecided || (choice == MergeChoice::Both && !bothPossible)) {
            Unanswered = true;
            return MergeChoice::Mine;
        }
        return choice;
    }

    std::string Day(double day) const {
        if (texts_.Day) return texts_.Day(day);
        if (std::floor(day) == day) return std::to_string(static_cast<long long>(day));
        return std::to_string(day);
    }
    std::string CategoryText(int catagory) const {
        if (texts_.Catagory) return texts_.Catagory(catagory);
        return "catagory " + std::to_string(catagory);
    }
    std::string EventText(const Event& e) const {
        std::string text = Day(e.StartDate);
        if (e.EndDate != e.StartDate) text += " - " + Day(e.EndDate);
        return text + " " + Quote(e.Description) + " (" + CategoryText(e.Catagory) + ")";
    }
    std::string EventsText(const std::vector<Event>& events) const {
        if (events.empty()) return "(no events)";
        std::string text;
        for (const Event& e : events) text += (text.empty() ? "" : "\n") + EventText(e);
        return text;
    }
    std::string ProcessText(const ProcessCopy& p) const {
        return "Process " + Quote(p.Name) + "\n" + EventsText(p.Events);
    }
    static std::string ProjectText(const ProjectCopy& p) {
        std::string text = "Project " + Quote(p.Name);
        if (p.Processes.empty()) text += "\n(no processes)";
        for (const ProcessCopy& q : p.Processes)
            text += "\nProcess " + Quote(q.Name) + ": " + std::to_string(q.Events.size()) +
                    (q.Events.size() == 1 ? " event" : " events");
        return text;
    }
    static std::string AddedNames(const std::vector<std::string>& names) {
        if (names.empty()) return "(nothing added)";
        std::string text;
        for (const std::string& n : names) text += (text.empty() ? "Added " : "\nAdded ") + Quote(n);
        return text;
    }

    void Note(MergeSide by, std::string text) { Changes.push_back({by, std::move(text)}); }

    std::vector<Event> MergeEvents(const std::vector<Event>& base, const std::vector<Event>& mine,
                                   const std::vector<Event>& theirs, const std::string& place);
    std::vector<ProcessCopy> MergeProcesses(const std::vector<ProcessCopy>& base, const std::vector<ProcessCopy>& mine,
                                         const std::vector<ProcessCopy>& theirs, const std::string& project);
    // Projects and processes merge alike; their level gives the words and the contents.
    template <class Item>
    std::vector<Item> MergeNamed(const std::vector<Item>& base, const std::vector<Item>& mine,
                                 const std::vector<Item>& theirs, const NamedLevel<Item>& level);

    // Keeps the items in dispute when the count allows; past it, asks which side's additions
    // stay. worst counts every item whose removal is in dispute as kept.
    template <class T>
    std::vector<T> WithinLimit(std::vector<T> merged, const std::vector<Origin>& origin, size_t worst, int allowed,
                               const std::string& what, const std::string& reason);

    const MergeTexts& texts_;
    const std::vector<MergeChoice>& choices_;
};

template <class T>
std::vector<T> Merger::WithinLimit(std::vector<T> merged, const std::vector<Origin>& origin, size_t worst,
                                   int allowed, const std::string& what, const std::string& reason) {
    if (worst <= static_cast<size_t>(allowed)) return merged;
    std::vector<std::string> mineAdded, theirsAdded;
    for (size_t k = 0; k < merged.size(); ++k) {
        if (origin[k] == Origin::MineOnly) mineAdded.push_back(merged[k].Name);
        if (origin[k] == Origin::TheirsOnly) theirsAdded.push_back(merged[k].Name);
    }
    const MergeChoice c = Raise({what, reason, AddedNames(mineAdded), AddedNames(theirsAdded), false});
    const Origin drop = c == MergeChoice::Theirs ? Origin::MineOnly : Origin::TheirsOnly;
    std::vector<T> kept;
    for (size_t k = 0; k < merged.size(); ++k)
        if (origin[k] != drop) kept.push_back(std::move(merged[k]));
    return kept;
}

std::vector<Event> Merger::MergeEvents(const std::vector<Event>& base, const std::vector<Event>& mine,
                                       const std::vector<Event>& theirs, const std::string& place) {
    auto same = [](const Event& a, const Event& b) {
        return a.StartDate == b.StartDate && a.EndDate == b.EndDate && a.Description == b.Description;
    };
    auto alike = [](const Event& a, const Event& b) {
        return (a.StartDate == b.StartDate && a.EndDate == b.EndDate ? 2 : 0) + (a.Description == b.Description ? 1 : 0);
    };
    std::vector<Event> merged, both;
    std::vector<MergeChange> changes;
    std::vector<std::string> reasons;
    auto note = [&](MergeSide by, const std::string& text) { changes.push_back({by, text + " " + place}); };
    for (const Slot& s : Slots(base, mine, theirs, same, alike)) {
        const Event* b = Pick(base, s.b);
        const Event* m = Pick(mine, s.m);
        const Event* t = Pick(theirs, s.t);
        if (s.Loose && b && m && t) {
            // One side put another event where the old one was; the other left it alone.
            const bool mineChanged = !(*m == *b);
            const Event& kept = mineChanged ? *m : *t;
            const MergeSide by = mineChanged ? MergeSide::Mine : MergeSide::Theirs;
            note(by, "Event " + EventText(*b) + " removed from");
            note(by, "Event " + EventText(kept) + " added to");
            merged.push_back(kept);
            both.push_back(kept);
            continue;
        }
        if (m && t) {
            if (*m == *t) {
                merged.push_back(*m);
                both.push_back(*m);
            } else if (b && *m == *b) {
                merged.push_back(*t);
                both.push_back(*t);
                note(MergeSide::Theirs, "Event " + EventText(*b) + " changed to " + EventText(*t) + " in");
            } else if (b && *t == *b) {
                merged.push_back(*m);
                both.push_back(*m);
                note(MergeSide::Mine, "Event " + EventText(*b) + " changed to " + EventText(*m) + " in");
            } else {
                reasons.push_back(b ? "Event " + EventText(*b) + " was changed by you and by another user."
                                    : "You and another user both added an event on " + Day(m->StartDate) +
                                          " with different catagories.");
                merged.push_back(*m);
                both.push_back(*m);
                both.push_back(*t);
            }
        } else if (m || t) {
            const Event& kept = m ? *m : *t;
            const MergeSide keeper = m ? MergeSide::Mine : MergeSide::Theirs;
            const MergeSide remover = m ? MergeSide::Theirs : MergeSide::Mine;
            if (!b) {
                merged.push_back(kept);
                both.push_back(kept);
                note(keeper, "Event " + EventText(kept) + " added to");
            } else if (kept == *b) {
                note(remover, "Event " + EventText(*b) + " removed from");
            } else {
                reasons.push_back("Event " + EventText(*b) +
                                  (m ? " was removed by another user and changed by you."
                                     : " was removed by you and changed by another user."));
                merged.push_back(kept);
                both.push_back(kept);
            }
        }
    }
    for (const auto& [a, b] : NewCollisions(merged, mine, theirs))
        reasons.push_back("Together the events " + EventText(a) + " and " + EventText(b) + " would share days.");
    const int allowed = Allowed(kMaxEditEvents, kEventSlots, mine.size(), theirs.size());
    if (merged.size() > static_cast<size_t>(allowed))
        reasons.push_back("Together the two versions give " + std::to_string(merged.size()) +
                          " events; a process holds at most " + std::to_string(allowed) + ".");
    if (reasons.empty()) {
        Changes.insert(Changes.end(), changes.begin(), changes.end());
        return merged;
    }
    std::string reason;
    for (const std::string& r : reasons) reason += (reason.empty() ? "" : "\n") + r;
    const bool bothStand = both.size() <= static_cast<size_t>(allowed) && NewCollisions(both, mine, theirs).empty();
    switch (Raise({"The events of " + place, reason, EventsText(mine), EventsText(theirs), bothStand})) {
        case MergeChoice::Theirs: return theirs;
        case MergeChoice::Both: return both;
        default: return mine;
    }
}

template <class Item>
std::vector<Item> Merger::MergeNamed(const std::vector<Item>& base, const std::vector<Item>& mine,
                                     const std::vector<Item>& theirs, const NamedLevel<Item>& level) {
    auto same = [](const Item& a, const Item& b) { return a.Name == b.Name; };
    std::string word = level.Word;  // "project" inside a sentence
    for (char& c : word) c = LowerAscii(c);
    std::vector<Item> merged;
    std::vector<Origin> origin;
    size_t worst = 0;
    for (const Slot& s : Slots(base, mine, theirs, same, level.Alike)) {
        const Item* b = Pick(base, s.b);
        const Item* m = Pick(mine, s.m);
        const Item* t = Pick(theirs, s.t);
        if (s.Loose && b && m && t) {
            // One side put another item where the old one was; the other left it alone.
            const bool mineChanged = !(*m == *b);
            const Item& kept = mineChanged ? *m : *t;
            const MergeSide by = mineChanged ? MergeSide::Mine : MergeSide::Theirs;
            Note(by, level.Word + " " + Quote(b->Name) + level.RemovedFrom);
            Note(by, level.Word + " " + Quote(kept.Name) + level.AddedTo);
            merged.push_back(kept);
            origin.push_back(Origin::Shared);
            ++worst;
            continue;
        }
        if (m && t) {
            Item out;
            const std::string oldName = b ? b->Name : m->Name;
            if (m->Name == t->Name) {
                out.Name = m->Name;
            } else if (b && m->Name == b->Name) {
                out.Name = t->Name;
                Note(MergeSide::Theirs, level.Word + " " + Quote(b->Name) + level.Of + " renamed to " + Quote(t->Name));
            } else if (b && t->Name == b->Name) {
                out.Name = m->Name;
                Note(MergeSide::Mine, level.Word + " " + Quote(b->Name) + level.Of + " renamed to " + Quote(m->Name));
            } else {
                const MergeChoice c = Raise({"The name of " + word + " " + Quote(oldName) + level.Of,
                                             "You and another user renamed it differently.", m->Name, t->Name, false});
                out.Name = c == MergeChoice::Theirs ? t->Name : m->Name;
            }
            level.Contents(b, *m, *t, out);
            merged.push_back(std::move(out));
            origin.push_back(Origin::Shared);
            ++worst;
        } else if (m || t) {
            const Item& kept = m ? *m : *t;
            const MergeSide keeper = m ? MergeSide::Mine : MergeSide::Theirs;
            const MergeSide remover = m ? MergeSide::Theirs : MergeSide::Mine;
            if (!b) {
                merged.push_back(kept);
                origin.push_back(m ? Origin::MineOnly : Origin::TheirsOnly);
                ++worst;
                Note(keeper, level.Word + " " + Quote(kept.Name) + level.AddedTo);
            } else if (kept == *b) {
                Note(remover, level.Word + " " + Quote(b->Name) + level.RemovedFrom);
            } else {
                ++worst;
                const std::string gone = "(removed)";
                const MergeChoice c =
                    Raise({level.Word + " " + Quote(b->Name) + level.Of,
                           m ? "Another user removed it; you changed it." : "You removed it; another user changed it.",
                           m ? level.Text(*m) : gone, t ? level.Text(*t) : gone, false});
                if ((c == MergeChoice::Mine) == (m != nullptr)) {
                    merged.push_back(kept);
                    origin.push_back(Origin::Shared);
                }
            }
        }
    }
    const int allowed = Allowed(level.EditLimit, level.SlotCount, mine.size(), theirs.size());
    return WithinLimit(std::move(merged), origin, worst, allowed, level.LimitWhat, level.LimitReason(worst, allowed));
}

std::vector<ProcessCopy> Merger::MergeProcesses(const std::vector<ProcessCopy>& base, const std::vector<ProcessCopy>& mine,
                                             const std::vector<ProcessCopy>& theirs, const std::string& project) {
    NamedLevel<ProcessCopy> level;
    level.Word = "Process";
    level.Of = " of project " + Quote(project);
    level.AddedTo = " added to project " + Quote(project);
    level.RemovedFrom = " removed from project " + Quote(project);
    // An event kept as it was counts most; one with its text and category but other dates
    // still tells a process that was renamed and moved in time. Two empty ones cannot be
    // told apart by what they hold, and a rename of one just added is common.
    level.Alike = [](const ProcessCopy& a, const ProcessCopy& b) {
        long long n = a.Events.empty() && b.Events.empty() ? 1 : 0;
        for (const Event& e : a.Events) {
            if (Holds(b.Events, e))
                n += 2;
            else if (std::any_of(b.Events.begin(), b.Events.end(), [&](const Event& f) {
                         return f.Description == e.Description && f.Catagory == e.Catagory;
                     }))
                n += 1;
        }
        return n;
    };
    level.Text = [this](const ProcessCopy& p) { return ProcessText(p); };
    level.Contents = [this, &level](const ProcessCopy* b, const ProcessCopy& m, const ProcessCopy& t, ProcessCopy& out) {
        static const std::vector<Event> kNone;
        out.Events = MergeEvents(b ? b->Events : kNone, m.Events, t.Events, "process " + Quote(out.Name) + level.Of);
    };
    level.EditLimit = kMaxEditProcesses;
    level.SlotCount = kProcessSlots;
    level.LimitWhat = "The processes of project " + Quote(project);
    level.LimitReason = [](size_t worst, int allowed) {
        return "Together the two versions give it " + std::to_string(worst) + " processes; a project holds at most " +
               std::to_string(allowed) + ". Keep the processes one of you added.";
    };
    return MergeNamed(base, mine, theirs, level);
}

PlanCopy Merger::MergeProjects(const PlanCopy& base, const PlanCopy& mine, const PlanCopy& theirs) {
    NamedLevel<ProjectCopy> level;
    level.Word = "Project";
    level.AddedTo = " added";
    level.RemovedFrom = " removed";
    level.Alike = [](const ProjectCopy& a, const ProjectCopy& b) {
        long long n = a.Processes.empty() && b.Processes.empty() ? 1 : 0;  // as for processes
        for (const ProcessCopy& p : a.Processes)
            n += std::any_of(b.Processes.begin(), b.Processes.end(),
                             [&](const ProcessCopy& q) { return q.Name == p.Name; })
                     ? 1
                     : 0;
        return n;
    };
    level.Text = [](const ProjectCopy& p) { return ProjectText(p); };
    level.Contents = [this](const ProjectCopy* b, const ProjectCopy& m, const ProjectCopy& t, ProjectCopy& out) {
        static const std::vector<ProcessCopy> kNone;
        out.Processes = MergeProcesses(b ? b->Processes : kNone, m.Processes, t.Processes, out.Name);
    };
    level.EditLimit = kMaxEditProjects;
    level.SlotCount = kProjectSlots;
    level.LimitWhat = "The projects of the plan";
    level.LimitReason = [](size_t worst, int allowed) {
        return "Together the two versions have " + std::to_string(worst) + " projects; the plan holds at most " +
               std::to_string(allowed) + ". Keep the projects one of you added.";
    };
    return MergeNamed(base, mine, theirs, level);
}

}  // namespace

PlanMergeResult MergePlans(const Plan& base, const Plan& mine, const Plan& theirs, const MergeTexts& texts,
                           const std::vector<MergeChoice>& choices) {
    Merger merger(texts, choices);
    const PlanCopy merged = merger.MergeProjects(CopyOfPlan(base), CopyOfPlan(mine), CopyOfPlan(theirs));
    PlanMergeResult result;
    result.Merged = std::make_unique<Plan>();
    result.Changes = std::move(merger.Changes);
    result.Conflicts = std::move(merger.Conflicts);
    if (!WritePlan(merged, *result.Merged))
        result.Error = "The merged plan has more projects, processes or events than a plan can hold.";
    else if (merger.Unanswered)
        result.Error = "Not every conflict has an answer.";
    return result;
}

MergeableFile MergeablePlan(const std::string& path, Plan& plan, std::string& base, const DateText& dates,
                            MergeTexts texts) {
    // The merge is worked out once per answer and taken as worked out, never recomputed.
    auto pending = std::make_shared<std::unique_ptr<Plan>>();
    MergeableFile file;
    file.Path = path;
    file.Merge = [&plan, &base, &dates, texts, pending](std::string_view theirBytes,
                                                         const std::vector<MergeChoice>& choices) {
        MergeAttempt attempt;
        auto before = std::make_unique<Plan>();
        auto theirs = std::make_unique<Plan>();
        if (!base.empty() && !ParseProjectFile(base, *before, dates)) {
            attempt.Error = "the version this copy last read does not read back";
            return attempt;
        }
        if (!ParseProjectFile(theirBytes, *theirs, dates)) {
            attempt.Error = "it is not a project file in the date form of this copy";
            return attempt;
        }
        PlanMergeResult merged = MergePlans(*before, plan, *theirs, texts, choices);
        attempt.Conflicts = std::move(merged.Conflicts);
        attempt.Changes = std::move(merged.Changes);
        attempt.Complete = merged.Error.empty();
        if (attempt.Complete) *pending = std::move(merged.Merged);
        return attempt;
    };
    file.Adopt = [&plan, &base, pending](std::string_view theirBytes) {
        if (!*pending) return;
        plan = std::move(**pending);
        pending->reset();
        base.assign(theirBytes);
    };
    return file;
}

}  // namespace veldrin
