#pragma once
// What an open event dialog holds: kept with the unsaved edits when the session ends with it open.
#include <string>

namespace veldrin {

// The event dialog's fields as the user left them, and what it was open for: the row by its
// project's and process's names, and in Modify the event by its place and its description
// when the dialog took it.
struct EventDialogFields {
    bool Modify = false;
    std::string Project, Process;
    int Event = -1;
    std::string EventWas;
    std::string Start, End;  // the date fields as typed, empty places as spaces
    std::string Description;
    int Catagory = -1;  // the category chosen, -1 for none
    bool operator==(const EventDialogFields&) const = default;
};

}  // namespace veldrin
