/*
 * Checks the category table from its built-in defaults through its text format to loading and
 * saving on disk. The format tests work on strings in memory, while the fixture tests go through
 * InitCatagories and SaveCatagories in a temporary directory and mostly check that the shared lock
 * is free again afterwards. Saving writes all 51 entries but loading reads only fifty pairs, so
 * entry 50 comes back as its default.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "categories/CategoryFile.h"
#include "plan/AtomicFile.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace veldrin {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// entry type.
void PrintTo(const CatagoryEntry& e, std::ostream* os) { *os << '"' << e.Name << "\" " << e.Color; }
}  // namespace veldrin

namespace {

// A file of n pairs, entry i named "Cat i" with colour 1000 + i.
std::string FileOfPairs(int n, const std::string& header = "[Catagories]") {
    std::string out = header + "\r\n";
    for (int i = 0; i < n; ++i) out += "Cat " + std::to_string(i) + "\r\n" + std::to_string(1000 + i) + "\r\n";
    return out;
}

// Counts line ends, not lines: a last line without CR LF adds nothing, and neither does a lone LF.
int LineCount(const std::string& bytes) {
    int n = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++n;
    return n;
}

class CategoryFileTest : public ::testing::Test {
protected:
    // The order of these members matters, since they are built from top to bottom: lock takes
    // desktop, and file takes its path from dir.
    FakeDesktop desktop;
    SharedFileLock lock{desktop, desktop};
    TempDir dir;
    std::string file = dir.File("catagor.txt");
    CategoryTable table;
    void SetUp() override { lock.SetDataDir(dir.Path()); }
};

}  // namespace

TEST(CategoryDefaults, NamesAndColoursOfTheBuiltInTable) {
    struct Case {
        int index;
        const char* name;
        std::int32_t color;
    } cases[] = {
        {0, "Programming", 255},   {1, "Graphics", 16711680}, {2, "Debugging", 16776960},
        {3, "Betatesting", 8388608}, {4, "<empty>", 65280},   {5, "<empty>", 64005},
        {27, "<empty>", 0x008C73}, {49, "<empty>", 7905},     {50, "<empty>", 6630},
    };
    CategoryTable table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(table[c.index].Name, c.name);
        EXPECT_EQ(table[c.index].Color, c.color);
    }
}

TEST(CategoryDefaults, ChannelsOfTheColourLayout) {
    // 0x00BBGGRR: navy is blue 128, cyan is green and blue.
    EXPECT_EQ(RedOf(255), 255);
    EXPECT_EQ(BlueOf(8388608), 128);
    EXPECT_EQ(GreenOf(8388608), 0);
    EXPECT_EQ(GreenOf(16776960), 255);
    EXPECT_EQ(BlueOf(16776960), 255);
    // Red is the low byte: 0x19 * 256 + 0xE6 = 6400 + 230 = 6630, the default colour of entry 50.
    EXPECT_EQ(ColorOfRgb(0xE6, 0x19, 0), 6630);
}

TEST(CategoryColours, NumbersWithoutAnEntryGetTheFallback) {
    CategoryTable table;
    // Entry 50 is the last with a colour of its own. Editing it shows that the lookup reads the
    // table there, while 51 and negative numbers fall back.
    table[50].Color = 123;
    struct Case {
        int catagory;
        std::int32_t expected;
    } cases[] = {{0, 255}, {50, 123}, {51, kUnknownCategoryColor}, {-1, kUnknownCategoryColor},
                 {-128, kUnknownCategoryColor}, {127, kUnknownCategoryColor}};
    for (const Case& c : cases) EXPECT_EQ(table.ColorFor(c.catagory), c.expected) << c.catagory;
}

TEST(CategoryFormat, DefaultsGiveHundredAndThreeLinesThatReadBackToTheSameBytes) {
    CategoryTable table;
    std::string bytes = FormatCategoryFile(table);
    // One header line and two lines for each of the 51 entries: 1 + 2 * 51 = 103.
    EXPECT_EQ(LineCount(bytes), 103);
    EXPECT_EQ(bytes.substr(0, 70),
              std::string("[Catagories]\r\nProgramming\r\n255\r\nGraphics\r\n16711680\r\nDebugging\r\n16776960\r\n")
                  .substr(0, 70));
    EXPECT_NE(bytes.find("Betatesting\r\n8388608\r\n<empty>\r\n65280\r\n<empty>\r\n64005\r\n"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("<empty>\r\n7905\r\n<empty>\r\n6630\r\n"));

    CategoryTable reread;
    reread[0].Name = "stale";
    CategoryParse parsed = ParseCategoryFile(bytes, reread);
    // The bytes still match below although entry 50 is not read, because it holds its default in
    // both tables.
    EXPECT_EQ(parsed.EntriesRead, 50);
    EXPECT_FALSE(parsed.BadLine);
    EXPECT_EQ(FormatCategoryFile(reread), bytes);
}

TEST(CategoryFormat, NegativeAndLargeColoursSurviveARoundTrip) {
    CategoryTable table;
    // This is 0xFF00000F as a signed number, with bits set above the three channels. The sign and
    // the top byte must both survive.
    table[7].Color = -16777201;
    table[8].Color = 0x7FFFFFFF;
    CategoryTable reread;
    ParseCategoryFile(FormatCategoryFile(table), reread);
    EXPECT_EQ(reread[7].Color, -16777201);
    EXPECT_EQ(reread[8].Color, 0x7FFFFFFF);
}

TEST(CategoryFormat, LineBreaksInANameCannotShiftTheEntriesAfterIt) {
    // A name pasted into the editor may hold line breaks; written as they are, they would
    // push every later name and colour off its line and lose them at the next load.
    for (const char* name : {"two\nlines", "two\r\nlines", "\r", "a\n\nb"}) {
        SCOPED_TRACE(name);
        CategoryTable table;
        table[3] = {name, 4242};
        table[4] = {"After", 77};
        CategoryTable reread;
        CategoryParse parsed = ParseCategoryFile(FormatCategoryFile(table), reread);
        EXPECT_FALSE(parsed.BadLine);
        EXPECT_EQ(parsed.EntriesRead, 50);
        // Only the absence of line breaks is required here; how many spaces replace CR LF is left
        // open. The last check of this test settles a single LF as one space.
        EXPECT_EQ(reread[3].Name.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(reread[3].Color, 4242);
        EXPECT_EQ(reread[4], (CatagoryEntry{"After", 77}));
        // Entry 49 is the last one read, so a single extra line anywhere before it would show up
        // here.
        EXPECT_EQ(reread[49], table[49]);
    }
    CategoryTable table;
    table[0].Name = "Pro\ngramming";
    CategoryTable reread;
    ParseCategoryFile(FormatCategoryFile(table), reread);
    EXPECT_EQ(reread[0].Name, "Pro gramming");
}

TEST(CategoryParse, TakesFiftyPairsAndKeepsEntryFiftyAtItsDefault) {
    // The sizes are that of a saved file and one with pairs to spare. The header text is not
    // checked, only skipped.
    for (int pairs : {51, 60}) {
        SCOPED_TRACE(pairs);
        CategoryTable table;
        CategoryParse parsed = ParseCategoryFile(FileOfPairs(pairs, "anything at all"), table);
        EXPECT_EQ(parsed.EntriesRead, 50);
        EXPECT_FALSE(parsed.BadLine);
        EXPECT_EQ(table[0], (CatagoryEntry{"Cat 0", 1000}));
        EXPECT_EQ(table[49], (CatagoryEntry{"Cat 49", 1049}));
        EXPECT_EQ(table[50], DefaultCategory(50));
        // The file's pair for entry 50, "Cat 50" with 1050, is ignored, so formatting the table
        // again writes the default in its place.
        EXPECT_TRUE(FormatCategoryFile(table).ends_with("<empty>\r\n6630\r\n"));
    }
}

TEST(CategoryParse, StopsAtTheFirstColourThatDoesNotConvert) {
    struct Case {
        const char* what;
        std::string bytes;
        int entriesRead;
        int badLine;
    } cases[] = {
        {"text colour", "[Catagories]\r\nA\r\n1\r\nB\r\n2\r\nC\r\nblue\r\nD\r\n4\r\n", 2, 7},
        {"too few pairs", FileOfPairs(10), 10, 23},
        {"empty file", "", 0, 3},
        {"beyond 32 bits", "[Catagories]\r\nA\r\n4294967296\r\n", 0, 3},
        {"LF only", "[Catagories]\nA\n1\nB\n\n", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CategoryTable table;
        // Parsing starts from the defaults, so this edit must be gone although every file here
        // breaks off long before entry 20.
        table[20].Name = "edited";
        CategoryParse parsed = ParseCategoryFile(c.bytes, table);
        EXPECT_EQ(parsed.EntriesRead, c.entriesRead);
        ASSERT_TRUE(parsed.BadLine);
        EXPECT_EQ(*parsed.BadLine, c.badLine);
        for (int i = c.entriesRead + 1; i < kCategoryCount; ++i) EXPECT_EQ(table[i], DefaultCategory(i)) << i;
        // The broken pair keeps the name it read and its default colour.
        EXPECT_EQ(table[c.entriesRead].Color, DefaultCategory(c.entriesRead).Color);
    }
    CategoryTable table;
    ParseCategoryFile("[Catagories]\r\nA\r\n1\r\nB\r\n2\r\nC\r\nblue\r\n", table);
    EXPECT_EQ(table[1], (CatagoryEntry{"B", 2}));
    EXPECT_EQ(table[2].Name, "C");
}

TEST_F(CategoryFileTest, MissingFileLeavesTheDefaultsAndCreatesNothing) {
    // A load without a file still resets the table, so an unsaved name does not outlive it.
    table[0].Name = "not saved";
    CategoryLoad loaded = InitCatagories(table, dir.Path(), lock);
    EXPECT_EQ(loaded.Status, CategoryLoad::Status::Missing);
    EXPECT_FALSE(loaded.Stamp);
    EXPECT_TRUE(loaded.Message.empty());
    EXPECT_EQ(table, CategoryTable());
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(lock.Held());
}

TEST_F(CategoryFileTest, LoadReadsTheFileAndItsStamp) {
    WriteFile(file, FileOfPairs(51));
    CategoryLoad loaded = InitCatagories(table, dir.Path(), lock);
    EXPECT_EQ(loaded.Status, CategoryLoad::Status::Read);
    EXPECT_EQ(loaded.Stamp, StampOf(file));
    EXPECT_EQ(table[3].Name, "Cat 3");
    EXPECT_FALSE(lock.Held());
}

TEST_F(CategoryFileTest, BrokenFileIsReportedWithItsNameAndStillLoadsSoFar) {
    WriteFile(file, FileOfPairs(3));
    CategoryLoad loaded = InitCatagories(table, dir.Path(), lock);
    EXPECT_EQ(loaded.Status, CategoryLoad::Status::Malformed);
    EXPECT_NE(loaded.Message.find(file), std::string::npos);
    EXPECT_NE(loaded.Message.find("line 9"), std::string::npos);
    // Even a broken file yields its stamp, so the caller knows which version it has read.
    EXPECT_EQ(loaded.Stamp, StampOf(file));
    EXPECT_EQ(table[2].Name, "Cat 2");
    // The fourth pair is past the end: an empty name and the default colour.
    EXPECT_EQ(table[3], (CatagoryEntry{"", DefaultCategory(3).Color}));
    EXPECT_EQ(table[4], DefaultCategory(4));
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(desktop.Messages.empty());  // the caller shows it, once
}

TEST_F(CategoryFileTest, SaveObeysAutoSaveUnlessForced) {
    struct Case {
        bool force, autoSave, writes;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.force << c.autoSave);
        // Each case starts without a file, or one left by an earlier case could pass for a write
        // by this one.
        std::remove(file.c_str());
        SaveResult saved = SaveCatagories(table, c.force, c.autoSave, dir.Path(), lock);
        EXPECT_EQ(saved.Written, c.writes);
        // A save skipped because auto-save is off is not a failure: Written and Failed are both
        // false.
        EXPECT_FALSE(saved.Failed);
        EXPECT_EQ(FileExists(file), c.writes);
        if (c.writes) {
            EXPECT_EQ(ReadFile(file), FormatCategoryFile(table));
            EXPECT_EQ(saved.Stamp, StampOf(file));
        }
        EXPECT_FALSE(lock.Held());
    }
}

TEST_F(CategoryFileTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    WriteFile(file, FileOfPairs(51));
    table[0].Name = "Changed";
    // The injected fault makes the write fail with ENOSPC without a full disk, and std::nullopt
    // means that no guard is given.
    SaveResult saved =
        SaveCatagories(table, true, true, dir.Path(), lock, std::nullopt, WriteFaults{.FailWriteWithErrno = ENOSPC});
    EXPECT_TRUE(saved.Failed);
    EXPECT_FALSE(saved.Written);
    EXPECT_NE(saved.Message.find(file), std::string::npos);
    EXPECT_NE(saved.Message.find("No space left on device"), std::string::npos);
    // The table differs from the file in memory, so equal bytes show that the failed save left the
    // old content alone.
    EXPECT_EQ(ReadFile(file), FileOfPairs(51));
    EXPECT_FALSE(lock.Held());
}

TEST_F(CategoryFileTest, SavedEditsComeBackAtTheNextLoad) {
    table[5] = {"Review", ColorOfRgb(10, 20, 30)};
    table[50].Name = "never read back";
    // Not forced, so it is auto-save that lets this write through.
    ASSERT_TRUE(SaveCatagories(table, false, true, dir.Path(), lock).Written);
    CategoryTable other;
    InitCatagories(other, dir.Path(), lock);
    EXPECT_EQ(other[5], table[5]);
    EXPECT_EQ(other[50], DefaultCategory(50));
}

TEST_F(CategoryFileTest, GuardedSaveRefusesToWriteOverAnotherUsersSave) {
    ASSERT_TRUE(SaveCatagories(table, true, true, dir.Path(), lock).Written);
    // The stamp of our own save stands for the version this copy last knew. The write below makes
    // it stale, which is what the guard has to notice.
    std::optional<FileStamp> seen = StampOf(file);
    WriteFile(file, FileOfPairs(51));  // another copy saved since
    table[0].Name = "Mine";
    SaveResult saved = SaveCatagories(table, true, true, dir.Path(), lock, SaveGuard{seen, false});
    EXPECT_TRUE(saved.Conflict);
    EXPECT_FALSE(saved.Written);
    EXPECT_EQ(ReadFile(file), FileOfPairs(51));

    // The stamp is just as stale as before; only the guard's second value differs, and it lets the
    // save replace the other copy's file.
    saved = SaveCatagories(table, true, true, dir.Path(), lock, SaveGuard{seen, true});
    EXPECT_TRUE(saved.Written);
    EXPECT_EQ(ReadFile(file), FormatCategoryFile(table));
    // The result carries the stamp of the new file, which a later guarded save can use as the
    // version seen.
    EXPECT_EQ(saved.Stamp, StampOf(file));
}
