/*
 * Checks the text formats of the time project and category files, the order of names and the
 * editing of the project list. Writer and reader are tested against fixed bytes and against each
 * other, because the reader goes by line position: one line too many or too few would turn markers
 * into names. The project list keeps names, clients and ids in three parallel lists, so reading,
 * sorting and editing all have to move them together.
 */
#include <gtest/gtest.h>

#include "timemgmt/TimeLists.h"

using namespace veldrin;

namespace {

// Each entry is name, client, id, in the order in which Append takes them.
TimeProjectList ListOf(std::initializer_list<std::array<const char*, 3>> entries) {
    TimeProjectList list;
    for (const auto& e : entries) list.Append(e[0], e[1], e[2]);
    return list;
}

}  // namespace

TEST(TimeListsTest, ProjectFileIsWrittenByteForByte) {
    EXPECT_EQ(FormatTimeProjects({}), "[Active projects]\r\n@\r\n");
    // An empty client still gets its line. Leaving it out would move the id into the client's
    // place when the file is read.
    EXPECT_EQ(FormatTimeProjects(ListOf({{"Web", "Acme", "P-1"}, {"Audit", "", "7"}})),
              "[Active projects]\r\nWeb\r\n[Client]\r\nAcme\r\n[Project ID]\r\nP-1\r\n\r\n"
              "Audit\r\n[Client]\r\n\r\n[Project ID]\r\n7\r\n\r\n@\r\n");
}

TEST(TimeListsTest, ProjectReaderTakesWhatTheWriterWrites) {
    // Awkward but valid texts: blanks must not be trimmed, and a marker or an @ is plain text
    // where a name or client is expected. Only a name of @ would end the list.
    TimeProjectList written = ListOf({{"Web", "Acme", "P-1"}, {" ", "  ", "x"}, {"[Client]", "@", ""}});
    TimeProjectList read;
    ParseTimeProjects(FormatTimeProjects(written), read);
    EXPECT_EQ(read, written);

    TimeProjectList empty;
    ParseTimeProjects(FormatTimeProjects({}), empty);
    EXPECT_TRUE(empty.Empty());
}

// After the first line, six lines make a record: name, marker, client, marker, id, blank. In the
// first case xx, yy and zz are skipped unread, and the second record has empty lines where its
// markers would be.
TEST(TimeListsTest, ProjectReaderWorksByPosition) {
    struct Case {
        const char* name;
        const char* bytes;
        TimeProjectList expected;
    } cases[] = {
        {"markers are not compared", "anything\nA\nxx\nc\nyy\nid\nzz\nB\n\nd\n\ne\n\n@\n",
         ListOf({{"A", "c", "id"}, {"B", "d", "e"}})},
        {"a name of @ ends the list", "[Active projects]\r\nA\r\n[Client]\r\nc\r\n[Project ID]\r\n1\r\n\r\n"
                                      "@\r\n[Client]\r\nlost\r\n",
         ListOf({{"A", "c", "1"}})},
        {"cut inside a record keeps the name", "[Active projects]\r\nA\r\n[Client]\r\nc\r\n",
         ListOf({{"A", "c", ""}})},
        {"no @ line is read to the end", "h\nA\n-\nc\n-\n1\n\n", ListOf({{"A", "c", "1"}})},
        {"header only", "[Active projects]\r\n", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        TimeProjectList read;
        ParseTimeProjects(c.bytes, read);
        EXPECT_EQ(read, c.expected) << c.name;
        // Also holds for a record cut short: the missing id becomes an empty text, so an index
        // valid for the names is valid for all three.
        EXPECT_EQ(read.Clients.size(), read.Names.size()) << c.name;
        EXPECT_EQ(read.PrjIds.size(), read.Names.size()) << c.name;
    }
}

TEST(TimeListsTest, CategoryFileAndReader) {
    // A name of one blank is not an empty line and does not end the list.
    EXPECT_EQ(FormatTimeCategories({"Design", " ", "Travel"}), "[Time catagories]\r\nDesign\r\n \r\nTravel\r\n");
    struct Case {
        const char* bytes;
        std::vector<std::string> expected;
    } cases[] = {
        {"[Time catagories]\r\nDesign\r\n \r\nTravel\r\n", {"Design", " ", "Travel"}},
        {"[Time catagories]\r\nA\r\n\r\nB\r\n", {"A"}},  // an empty line ends the list
        {"whatever\nA\nA\n", {"A", "A"}},
        {"[Time catagories]\r\n", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> read;
        ParseTimeCategories(c.bytes, read);
        EXPECT_EQ(read, c.expected) << c.bytes;
    }
}

TEST(TimeListsTest, LineBreaksInATextCannotBreakTheFiles) {
    // Texts come from one-line fields, but a paste can bring line breaks into them; each
    // must stay on its own line, or the reader takes the pieces for markers and names.
    for (const char* broken : {"a\nb", "a\r\nb", "a\n\nb", "\n", "@\n@"}) {
        SCOPED_TRACE(broken);
        // All three fields of the first record are broken; the second is ordinary and shows
        // whether the reader is still in step after it.
        TimeProjectList written = ListOf({{broken, broken, broken}, {"Next", "Acme", "P-2"}});
        TimeProjectList read;
        ParseTimeProjects(FormatTimeProjects(written), read);
        ASSERT_EQ(read.Size(), 2u);
        for (const std::string* text : {&read.Names[0], &read.Clients[0], &read.PrjIds[0]})
            EXPECT_EQ(text->find_first_of("\r\n"), std::string::npos) << *text;
        EXPECT_EQ(read.Names[1], "Next");
        EXPECT_EQ(read.Clients[1], "Acme");
        EXPECT_EQ(read.PrjIds[1], "P-2");

        std::vector<std::string> categories;
        ParseTimeCategories(FormatTimeCategories({"First", broken, "Last"}), categories);
        // With "a\n\nb" an unchanged text would bring an empty line into the file and end the list
        // there, losing Last.
        ASSERT_EQ(categories.size(), 3u);
        EXPECT_EQ(categories[2], "Last");
    }
    // Each of the two characters becomes a blank of its own, hence two blanks.
    EXPECT_EQ(FormatTimeCategories({"De\r\nsign"}), "[Time catagories]\r\nDe  sign\r\n");
}

// Letters are compared in lower case, which puts _ (0x5F) before a (0x61); upper case would put it
// after A (0x41). Bytes above ASCII are compared as unsigned, so the one after Z is larger, not
// negative. Names that differ only in case are equal: neither is less.
TEST(TimeListsTest, NameOrderLowersAsciiLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"apple", "Banana", true},  {"Banana", "apple", false}, {"_zeta", "alpha", true},
        {"_zeta", "Alpha", true},   {"[x", "a", true},          {"ab", "abc", true},
        {"ABC", "abc", false},      {"abc", "ABC", false},      {"Z", "\xc3\xa6", true},
        {"", "a", true},            {"a", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(TimeListsTest, ProjectSortIsStableAndMovesAllThreeLists) {
    TimeProjectList list = ListOf({{"web", "w1", "1"}, {"Audit", "a", "2"}, {"WEB", "w2", "3"},
                                   {"_intern", "i", "4"}, {"Web", "w3", "5"}, {"Ziggy", "z", "6"}});
    SortTimeProjects(list);
    // web, WEB and Web are equal in this order and stay as they were entered, each with its own
    // client and id.
    EXPECT_EQ(list, ListOf({{"_intern", "i", "4"}, {"Audit", "a", "2"}, {"web", "w1", "1"},
                            {"WEB", "w2", "3"}, {"Web", "w3", "5"}, {"Ziggy", "z", "6"}}));

    std::vector<std::string> categories{"travel", "Design", "TRAVEL", "_misc", "design"};
    SortTimeCategories(categories);
    EXPECT_EQ(categories, (std::vector<std::string>{"_misc", "Design", "design", "travel", "TRAVEL"}));
}

TEST(TimeListsTest, EditsKeepTheThreeListsAligned) {
    TimeProjectList list = ListOf({{"A", "a", "1"}, {"B", "b", "2"}, {"C", "c", "3"}});
    list.Remove(1);
    // Index 1 is C by now, since removing B moved it up.
    list.Replace(1, "D", "d", "4");
    list.Remove(7);            // out of range: nothing happens
    list.Replace(9, "x", "y", "z");
    EXPECT_EQ(list, ListOf({{"A", "a", "1"}, {"D", "d", "4"}}));
}
