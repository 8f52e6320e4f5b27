// Three-way merges of the time projects and time categories lists, name by name.
#include "timemgmt/TimeListMerge.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace veldrin {
namespace {

// A name and which of its occurrences: the key by which the three lists meet.
using Key = std::pair<std::string, int>;

// A list made searchable by key. Order keeps the list's own order, which the map loses by sorting
// on the name.
template <class Entry>
struct Keyed {
    std::vector<Key> Order;
    std::map<Key, Entry> Entries;
};

// Builds the keys through two index functions, so it works for parallel arrays and plain vectors
// alike. Numbering the repeats keeps duplicates apart: the names A, B, A become (A,0), (B,0),
// (A,1), and the second A of one list meets the second A of another.
template <class Entry, class NameOf, class EntryAt>
Keyed<Entry> KeyList(size_t size, NameOf nameOf, EntryAt entryAt) {
    Keyed<Entry> keyed;
    std::map<std::string, int> seen;
    for (size_t i = 0; i < size; ++i) {
        Key key{nameOf(i), seen[nameOf(i)]++};
        keyed.Order.push_back(key);
        keyed.Entries.emplace(key, entryAt(i));
    }
    return keyed;
}

// The merged order of keys: theirs as it is in the file, what the other user removed at
// the end of theirs (only kept if this user's answer says so), then what only this user added.
template <class Entry>
std::vector<Key> MergedOrder(const Keyed<Entry>& base, const Keyed<Entry>& mine, const Keyed<Entry>& theirs) {
    // Each step skips keys already placed, so a key comes up once. With base A, B, mine A, B, C
    // and theirs B, D the order is B, D, A, C.
    std::vector<Key> order = theirs.Order;
    for (const Key& k : base.Order)
        if (!theirs.Entries.count(k)) order.push_back(k);
    for (const Key& k : mine.Order)
        if (!theirs.Entries.count(k) && !base.Entries.count(k)) order.push_back(k);
    return order;
}

template <class Entry>
const Entry* Find(const Keyed<Entry>& keyed, const Key& key) {
    auto it = keyed.Entries.find(key);
    return it == keyed.Entries.end() ? nullptr : &it->second;
}

// The part of a project that can change under its name. As the name is the key, a renamed project
// shows up as one removed and one added.
struct Details {
    std::string Client, PrjId;
    bool operator==(const Details&) const = default;
};

Keyed<Details> KeyProjects(const TimeProjectList& list) {
    return KeyList<Details>(
        list.Size(), [&](size_t i) { return list.Names[i]; },
        [&](size_t i) { return Details{list.Clients[i], list.PrjIds[i]}; });
}

std::string DetailsText(const Details& d) { return "Client: \"" + d.Client + "\"\nProject ID: \"" + d.PrjId + "\""; }

}  // namespace

// Decides key by key which version goes into Merged, judging each side by whether it differs from
// base. The inputs are not changed, so a caller can run it once to collect the conflicts and again
// with choices, given in the order of Conflicts. A project both sides removed matches no branch
// and drops out without a Change.
TimeProjectMergeResult MergeTimeProjects(const TimeProjectList& base, const TimeProjectList& mine,
                                         const TimeProjectList& theirs, const std::vector<MergeChoice>& choices) {
    const Keyed<Details> b = KeyProjects(base), m = KeyProjects(mine), t = KeyProjects(theirs);
    TimeProjectMergeResult result;
    auto ask = [&](const std::string& name, const std::string& reason, const std::string& mineText,
                   const std::string& theirsText, bool bothPossible) {
        const size_t n = result.Conflicts.size();
        result.Conflicts.push_back({"Time project \"" + name + "\"", reason, mineText, theirsText, bothPossible});
        const MergeChoice c = n < choices.size() ? choices[n] : MergeChoice::Undecided;
        if (c == MergeChoice::Undecided || (c == MergeChoice::Both && !bothPossible)) {
            result.Error = "Not every conflict has an answer.";
            // A provisional answer, so that the loop goes on and collects the remaining conflicts;
            // with Error set the merged list is not to be used.
            return MergeChoice::Mine;
        }
        return c;
    };
    const std::string gone = "(removed)";
    for (const Key& key : MergedOrder(b, m, t)) {
        const std::string& name = key.first;
        const Details* vb = Find(b, key);
        const Details* vm = Find(m, key);
        const Details* vt = Find(t, key);
        auto keep = [&](const Details& d) { result.Merged.Append(name, d.Client, d.PrjId); };
        const std::string quoted = "Time project \"" + name + "\"";
        if (vm && vt) {
            if (*vm == *vt) {
                keep(*vm);
            } else if (vb && *vm == *vb) {
                keep(*vt);
                result.Changes.push_back({MergeSide::Theirs, quoted + " changed"});
            } else if (vb && *vt == *vb) {
                keep(*vm);
                result.Changes.push_back({MergeSide::Mine, quoted + " changed"});
            } else {
                switch (ask(name,
                            vb ? "You and another user changed it differently."
                               : "You and another user both added it, with different details.",
                            DetailsText(*vm), DetailsText(*vt), true)) {
                    case MergeChoice::Theirs: keep(*vt); break;
                    // Both leaves two projects of the same name, theirs first; later merges tell
                    // them apart by occurrence number.
                    case MergeChoice::Both: keep(*vt); keep(*vm); break;
                    default: keep(*vm); break;
                }
            }
        } else if (vm || vt) {
            // Exactly one side has the project here, so the other either removed it or never had
            // it; base tells which.
            const Details& kept = vm ? *vm : *vt;
            if (!vb) {
                keep(kept);
                result.Changes.push_back({vm ? MergeSide::Mine : MergeSide::Theirs, quoted + " added"});
            } else if (kept == *vb) {
                // The remaining side left it as it was in base, so the removal stands and nothing
                // is appended.
                result.Changes.push_back({vm ? MergeSide::Theirs : MergeSide::Mine, quoted + " removed"});
            } else {
                const MergeChoice c =
                    ask(name, vm ? "Another user removed it; you changed it." : "You removed it; another user changed it.",
                        vm ? DetailsText(*vm) : gone, vt ? DetailsText(*vt) : gone, false);
                // Keeps the project when the answer names the side that still has it. With vm
                // null, Theirs gives false == false and keeps their version, while Mine keeps
                // nothing.
                if ((c == MergeChoice::Mine) == (vm != nullptr)) keep(kept);
            }
        }
    }
    return result;
}

// A category is only its name, so two users cannot change one differently, and the merge needs no
// answers. With base X, Y, mine X, Y and theirs X, Z the result is X, Z, with Z noted as added and
// Y as removed by them.
TimeCategoryMergeResult MergeTimeCategories(const std::vector<std::string>& base, const std::vector<std::string>& mine,
                                            const std::vector<std::string>& theirs) {
    auto key = [](const std::vector<std::string>& list) {
        return KeyList<bool>(
            list.size(), [&](size_t i) { return list[i]; }, [](size_t) { return true; });
    };
    const Keyed<bool> b = key(base), m = key(mine), t = key(theirs);
    TimeCategoryMergeResult result;
    for (const Key& k : MergedOrder(b, m, t)) {
        const bool inB = Find(b, k), inM = Find(m, k), inT = Find(t, k);
        const std::string quoted = "Time catagory \"" + k.first + "\"";
        if (inM && inT) {
            result.Merged.push_back(k.first);
        } else if (inM || inT) {
            if (inB)
                result.Changes.push_back({inM ? MergeSide::Theirs : MergeSide::Mine, quoted + " removed"});
            else {
                result.Merged.push_back(k.first);
                result.Changes.push_back({inM ? MergeSide::Mine : MergeSide::Theirs, quoted + " added"});
            }
        }
    }
    return result;
}

// Splits the merge in two: Merge works out a result without touching list or base, and Adopt puts
// it in place. Both lists are held by reference and must outlive the returned file.
MergeableFile MergeableTimeProjects(const std::string& path, TimeProjectList& list, TimeProjectList& base) {
    // Shared by the two closures, and by copies of them, so Adopt finds what Merge stored.
    auto pending = std::make_shared<std::optional<TimeProjectList>>();
    MergeableFile file;
    file.Path = path;
    file.Merge = [&list, &base, pending](std::string_view bytes, const std::vector<MergeChoice>& choices) {
        MergeAttempt attempt;
        TimeProjectList theirs;
        ParseTimeProjects(bytes, theirs);
        TimeProjectMergeResult merged = MergeTimeProjects(base, list, theirs, choices);
        attempt.Conflicts = std::move(merged.Conflicts);
        attempt.Changes = std::move(merged.Changes);
        attempt.Complete = merged.Error.empty();
        if (attempt.Complete) *pending = std::move(merged.Merged);
        return attempt;
    };
    file.Adopt = [&list, &base, pending](std::string_view bytes) {
        if (!*pending) return;
        list = std::move(**pending);
        // Moving out of an optional's value leaves it engaged, so without the reset a second Adopt
        // would install the moved-from list.
        pending->reset();
        // The bytes passed in become the new base, against which the next merge measures both
        // sides.
        base.Clear();
        ParseTimeProjects(bytes, base);
    };
    return file;
}

MergeableFile MergeableTimeCategories(const std::string& path, std::vector<std::string>& list,
                                      std::vector<std::string>& base) {
    auto pending = std::make_shared<std::optional<std::vector<std::string>>>();
    MergeableFile file;
    file.Path = path;
    file.Merge = [&list, &base, pending](std::string_view bytes, const std::vector<MergeChoice>&) {
        MergeAttempt attempt;
        std::vector<std::string> theirs;
        ParseTimeCategories(bytes, theirs);
        TimeCategoryMergeResult merged = MergeTimeCategories(base, list, theirs);
        attempt.Changes = std::move(merged.Changes);
        // Complete at once, since categories raise no conflicts; the choices passed in are not
        // looked at.
        attempt.Complete = true;
        *pending = std::move(merged.Merged);
        return attempt;
    };
    file.Adopt = [&list, &base, pending](std::string_view bytes) {
        if (!*pending) return;
        list = std::move(**pending);
        pending->reset();
        base.clear();
        ParseTimeCategories(bytes, base);
    };
    return file;
}

}  // namespace veldrin
