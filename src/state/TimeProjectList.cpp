// The time projects: every change goes to all three lists at once.
#include "state/TimeProjectList.h"

namespace veldrin {

// Appending leaves existing indexes as they were, removing shifts the later ones, and an index
// past the end changes nothing.
void TimeProjectList::Clear() {
    Names.clear();
    Clients.clear();
    PrjIds.clear();
}

void TimeProjectList::Append(std::string name, std::string client, std::string prjId) {
    Names.push_back(std::move(name));
    Clients.push_back(std::move(client));
    PrjIds.push_back(std::move(prjId));
}

void TimeProjectList::Replace(size_t index, std::string name, std::string client, std::string prjId) {
    // Size() counts Names alone; it bounds Clients and PrjIds too only while all three are equally
    // long.
    if (index >= Size()) return;
    Names[index] = std::move(name);
    Clients[index] = std::move(client);
    PrjIds[index] = std::move(prjId);
}

void TimeProjectList::Remove(size_t index) {
    if (index >= Size()) return;
    auto at = static_cast<std::ptrdiff_t>(index);
    // Removing index 1 of 3 moves the project at 2 down to 1.
    Names.erase(Names.begin() + at);
    Clients.erase(Clients.begin() + at);
    PrjIds.erase(PrjIds.begin() + at);
}

}  // namespace veldrin
