// Which texts a time project or usage record may hold.
#include "timemgmt/TimeTextRules.h"

namespace veldrin {
namespace {

// Checks texts before they are stored and returns the message for the user, where an empty string
// means they can be kept. The checks share BreaksUsageField, which looks for a semicolon or a
// double quote, and they stop at the first text at fault, so one message comes back even when
// several texts are bad. No text is altered or escaped here.
std::string Unstorable(const char* what) {
    return std::string(what) +
           " may not hold a semicolon (;) or a double quote (\"): the time usage file could not tell "
           "it from the borders between its fields.";
}

}  // namespace

std::string TimeProjectTextProblem(const std::string& name, const std::string& client, const std::string& prjId) {
    // Only the exact text "@" is refused; a name such as "@home" passes.
    if (name == "@")
        return "A time project cannot be named \"@\": that line ends the list in the time projects file, "
               "and every project after it would be lost.";
    if (BreaksUsageField(name)) return Unstorable("The project name");
    if (BreaksUsageField(client)) return Unstorable("The client");
    if (BreaksUsageField(prjId)) return Unstorable("The project ID");
    return {};
}

std::string TimeCategoryTextProblem(const std::string& name) {
    return BreaksUsageField(name) ? Unstorable("A time catagory") : std::string();
}

std::string UsageRecordProblem(const UsageRecord& record) {
    struct Named {
        UsageField Field;
        const char* What;
    };
    // The order decides which field is named when several are at fault: a bad client is reported
    // before a bad comment.
    static constexpr Named kChecked[] = {
        {kUsageClient, "The client"},       {kUsageProject, "The project"},
        {kUsageProjectId, "The project ID"}, {kUsageDate, "The date"},
        {kUsageUser, "The user name"},      {kUsageTimeCategory, "The time catagory"},
        {kUsageTimeSpent, "The time spent"}, {kUsageComment, "The comment"},
    };
    for (const Named& n : kChecked)
        if (BreaksUsageField(record[n.Field])) return Unstorable(n.What) + "\rThe time usage was not written.";
    return {};
}

bool AllTimeProjectFieldsFilled(const std::string& name, const std::string& client, const std::string& prjId) {
    return !name.empty() && !client.empty() && !prjId.empty();
}

}  // namespace veldrin
