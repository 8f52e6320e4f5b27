#include <gtest/gtest.h>

#include "shell/Feedback.h"

namespace veldrin {
namespace {

TEST(FeedbackTest, SaysWhatHappenedToWhichFileAndWhen) {
    struct Case {
        FeedbackKind Kind;
        std::string Path;
        int Hour, Minute;
        std::string Expected;
    } const cases[] = {
        {FeedbackKind::Saved, "/srv/team/Projects.txt", 14, 2, "Saved Projects.txt at 14:02"},
        {FeedbackKind::SaveFailed, "/srv/team/catagor.txt", 9, 5, "Could not save catagor.txt at 09:05"},
        {FeedbackKind::Committed, "TimeUse.txt", 0, 0, "Committed usage to TimeUse.txt at 00:00"},
        {FeedbackKind::Reloaded, "", 23, 59, "Reloaded the shared files at 23:59"},
        // A path ending in "/" keeps its whole text rather than saying nothing.
        {FeedbackKind::Saved, "/srv/team/", 8, 0, "Saved /srv/team/ at 08:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FeedbackText(c.Kind, c.Path, c.Hour, c.Minute), c.Expected);
}

}  // namespace
}  // namespace veldrin
