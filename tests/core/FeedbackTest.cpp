/*
 * Checks the short messages that tell the user what became of a file, first for a single file and
 * then for several handled together. Both forms take the clock time as plain numbers, which keeps
 * the expected texts fixed whenever the tests run.
 */
#include <gtest/gtest.h>

#include "platform/Feedback.h"

namespace veldrin {
namespace {

// Only the part after the last slash is shown, and hour and minute are padded to two digits, so 9
// and 5 give 09:05. The Reloaded message names no file, so its path may be empty.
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

TEST(FeedbackTest, ASaveOfSeveralFilesNamesThemAll) {
    using K = FeedbackKind;
    // Failures come first and carry the time; files that were saved follow after a semicolon, in
    // their original order. An empty list gives an empty text.
    struct Case {
        std::vector<FeedbackItem> Items;
        std::string Expected;
    } const cases[] = {
        {{{K::Saved, "/srv/t/TimeTypes.txt"}, {K::Saved, "/srv/t/Projects.txt"}, {K::Saved, "/srv/t/catagor.txt"},
          {K::Saved, "/srv/t/TimePrjs.txt"}},
         "Saved TimeTypes.txt, Projects.txt, catagor.txt and TimePrjs.txt at 14:02"},
        {{{K::Saved, "/srv/t/Projects.txt"}}, "Saved Projects.txt at 14:02"},
        {{{K::Saved, "a/Projects.txt"}, {K::Saved, "a/catagor.txt"}}, "Saved Projects.txt and catagor.txt at 14:02"},
        {{{K::Saved, "a/Projects.txt"}, {K::SaveFailed, "a/TimePrjs.txt"}, {K::Saved, "a/catagor.txt"}},
         "Could not save TimePrjs.txt at 14:02; saved Projects.txt and catagor.txt"},
        {{{K::SaveFailed, "a/Projects.txt"}, {K::SaveFailed, "a/catagor.txt"}},
         "Could not save Projects.txt and catagor.txt at 14:02"},
        {{{K::Reloaded, ""}}, "Reloaded the shared files at 14:02"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(BatchFeedbackText(c.Items, 14, 2), c.Expected);
}

}  // namespace
}  // namespace veldrin
