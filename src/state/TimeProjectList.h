#pragma once
// The time projects: names, clients and project IDs in three lists that never drift apart.
#include <cstddef>
#include <string>
#include <vector>

namespace veldrin {

// The time projects as three parallel lists sharing one index, the way the entry page
// offers them: every change goes through these members so that the three never drift.
struct TimeProjectList {
    std::vector<std::string> Names;
    std::vector<std::string> Clients;
    std::vector<std::string> PrjIds;

    size_t Size() const { return Names.size(); }
    bool Empty() const { return Names.empty(); }
    void Clear();
    void Append(std::string name, std::string client, std::string prjId);
    void Replace(size_t index, std::string name, std::string client, std::string prjId);
    void Remove(size_t index);
    bool operator==(const TimeProjectList&) const = default;
};

}  // namespace veldrin
