#include <gtest/gtest.h>

#include <map>

#include <random>

#include "timemgmt/UsageRecords.h"

using namespace veldrin;

namespace {

UsageRecord Sample() {
    UsageRecord r;
    r.Fields = {"Acme", "Web site", "P-17", "12/21/26", "kari", "Design", " 7,50", "Yes", "Mock-ups"};
    return r;
}

}  // namespace

TEST(UsageRecordsTest, LineQuotesAllButProjectIdAndDate) {
    EXPECT_EQ(FormatUsageLine(Sample()),
              "\"Acme\";\"Web site\";P-17;12/21/26;\"kari\";\"Design\";\" 7,50\";\"Yes\";\"Mock-ups\"");
    UsageRecord noComment = Sample();
    noComment[kUsageComment] = "";
    noComment[kUsageChargeable] = "No";
    std::string line = FormatUsageLine(noComment);
    EXPECT_EQ(line.substr(line.size() - 8), ";\"No\";\"\"");
}

TEST(UsageRecordsTest, ScannerReadsBackWhatWasWritten) {
    UsageRecord r = Sample();
    EXPECT_EQ(SplitUsageLine(FormatUsageLine(r)).Fields, r.Fields);
    UsageRecord blanks;
    blanks.Fields = {"", " ", "", "  /  /  ", "", "", "  ,  ", "No", ""};
    EXPECT_EQ(SplitUsageLine(FormatUsageLine(blanks)).Fields, blanks.Fields);
}

TEST(UsageRecordsTest, LineBreaksInAFieldStayOnTheRecordsLine) {
    // A comment pasted with line breaks would split the record over several lines of
    // the file: the rest of it lost, and every later line number moved.
    for (UsageField f : {kUsageClient, kUsageProjectId, kUsageDate, kUsageUser, kUsageComment}) {
        SCOPED_TRACE(static_cast<int>(f));
        UsageRecord r = Sample();
        r[f] = "one\r\ntwo\nthree\r";
        std::string line = FormatUsageLine(r);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        UsageRecord back = SplitUsageLine(line);
        EXPECT_EQ(back[f], "one  two three ");
        EXPECT_EQ(back[kUsageChargeable], "Yes");
        if (f != kUsageComment) EXPECT_EQ(back[kUsageComment], "Mock-ups");
    }
}

TEST(UsageRecordsTest, ScannerOnOddLines) {
    using F = std::array<std::string, kUsageFieldCount>;
    struct Case {
        const char* line;
        F expected;
    } cases[] = {
        {"", {}},
        {"\"A\";\"B\"", {"A", "B"}},
        {"a;b;c", {"a", "b", "c"}},
        // A semicolon in the comment cuts it there.
        {"\"A\";\"B\";1;d;\"u\";\"t\";\"1,00\";\"No\";\"one; two\"", {"A", "B", "1", "d", "u", "t", "1,00", "No", "one"}},
        // A quote inside the client shifts every field after it.
        {"\"A\"x\";\"B\";1", {"A", "x", "B", "1"}},
        {";;;;;;;;;;;", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitUsageLine(c.line).Fields, c.expected) << c.line;
}

TEST(UsageRecordsTest, NextUsageFieldMovesPastQuoteAndSemicolon) {
    std::string_view line = "\"ab\";cd;\"ef\"";
    size_t pos = 0;
    EXPECT_EQ(NextUsageField(line, pos), "ab");
    EXPECT_EQ(pos, 5u);
    EXPECT_EQ(NextUsageField(line, pos), "cd");
    EXPECT_EQ(pos, 8u);
    EXPECT_EQ(NextUsageField(line, pos), "ef");
    EXPECT_EQ(pos, line.size());
    EXPECT_EQ(NextUsageField(line, pos), "");
    EXPECT_EQ(pos, line.size());
}

TEST(UsageRecordsTest, BreakingCharacters) {
    EXPECT_TRUE(BreaksUsageField("a;b"));
    EXPECT_TRUE(BreaksUsageField("say \"hi\""));
    EXPECT_FALSE(BreaksUsageField("plain, text: 'quoted' \xc3\xa6"));
    EXPECT_FALSE(BreaksUsageField(""));
}

TEST(UsageRecordsTest, ChargeableIsTheExactYesTheEntryWrites) {
    EXPECT_STREQ(ChargeableText(true), "Yes");
    EXPECT_STREQ(ChargeableText(false), "No");
    const struct {
        const char* field;
        bool chargeable;
    } cases[] = {{"Yes", true}, {"No", false}, {"yes", false}, {"YES", false}, {"Yes ", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsChargeable(c.field), c.chargeable) << '"' << c.field << '"';
    for (bool on : {true, false}) EXPECT_EQ(IsChargeable(ChargeableText(on)), on);
}

TEST(UsageRecordsTest, RowsSliceEveryLineIncludingEmptyOnes) {
    std::string first = FormatUsageLine(Sample());
    std::string bytes = first + "\r\n\r\n\"C\";\"P\"\n\"last\";\"no line end\"";
    UsageRows rows;
    std::vector<double> progress;
    rows.Assign(bytes, [&](double share) { progress.push_back(share); });
    ASSERT_EQ(rows.Size(), 4u);
    EXPECT_EQ(rows.Record(0).Fields, Sample().Fields);
    EXPECT_EQ(rows.Line(0), first);
    EXPECT_EQ(rows.Line(1), "");
    EXPECT_EQ(rows.Field(1, kUsageProject), "");
    EXPECT_EQ(rows.Field(2, kUsageClient), "C");
    EXPECT_EQ(rows.Field(2, kUsageProject), "P");
    EXPECT_EQ(rows.Line(2), "\"C\";\"P\"");  // an LF-only line end is not part of the line
    EXPECT_EQ(rows.Field(3, kUsageProject), "no line end");
    EXPECT_EQ(rows.LineNumber(3), 4u);
    EXPECT_TRUE(progress.empty());  // too short to report progress

    rows.Assign("");
    EXPECT_TRUE(rows.Empty());
}

TEST(UsageRecordsTest, LongFileReportsProgressUpToTheEnd) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += "\"c\";\"p\"\r\n";
    UsageRows rows;
    std::vector<double> progress;
    rows.Assign(bytes, [&](double share) { progress.push_back(share); });
    EXPECT_EQ(rows.Size(), 70000u);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_GT(progress[0], 0.9);
    EXPECT_LT(progress[0], 1.0);
}

TEST(UsageRecordsTest, RowsSplitEveryLineAsTheScannerDoes) {
    // Lines of every length around the block size, with borders in every place, so the
    // fast split of a whole file must agree with the plain scanner on each of them.
    std::mt19937 random(11);
    const char alphabet[] = {'a', 'b', ';', '"', ' ', 'x', ';', '"', 'y', '\xc3'};
    std::vector<std::string> lines;
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        size_t length = random() % 70;
        for (size_t k = 0; k < length; ++k) line += alphabet[random() % sizeof alphabet];
        lines.push_back(line);
        bytes += line + (i % 3 ? "\r\n" : "\n");
    }
    bytes.pop_back();  // the last line without its line end
    if (bytes.back() == '\r') bytes.pop_back();
    UsageRows rows;
    rows.Assign(bytes);
    ASSERT_EQ(rows.Size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(rows.Line(i), lines[i]) << i;
        ASSERT_EQ(rows.Record(i).Fields, SplitUsageLine(lines[i]).Fields) << lines[i];
    }
    // The project and date groups: a row's group holds its very text, and two rows share
    // a group exactly when their texts are the same.
    for (UsageField field : {kUsageProject, kUsageDate}) {
        ASSERT_TRUE(rows.NumberTexts(field));
        const std::vector<std::uint16_t>& groups = rows.Groups(field);
        const std::vector<std::string_view>& texts = rows.GroupTexts(field);
        ASSERT_EQ(groups.size(), rows.Size());
        std::map<std::string_view, std::uint16_t> seen;
        for (size_t i = 0; i < rows.Size(); ++i) {
            ASSERT_EQ(texts[groups[i]], rows.Field(i, field)) << lines[i];
            auto [at, added] = seen.try_emplace(rows.Field(i, field), groups[i]);
            ASSERT_EQ(at->second, groups[i]) << lines[i];
        }
        EXPECT_EQ(seen.size(), texts.size());
    }
    EXPECT_TRUE(rows.Groups(kUsageUser).empty());  // not numbered until asked
}

TEST(UsageRecordsTest, TooManyDistinctTextsAreNotGrouped) {
    std::string bytes;
    for (int i = 0; i < 70000; ++i) bytes += "\"c\";\"p" + std::to_string(i) + "\";1;01/01/26\n";
    UsageRows rows;
    rows.Assign(bytes);
    EXPECT_FALSE(rows.NumberTexts(kUsageProject));
    EXPECT_TRUE(rows.Groups(kUsageProject).empty());
    EXPECT_TRUE(rows.GroupTexts(kUsageProject).empty());
    EXPECT_TRUE(rows.NumberTexts(kUsageDate));
    EXPECT_EQ(rows.Groups(kUsageDate).size(), 70000u);  // one date: still grouped
    EXPECT_EQ(rows.Field(69999, kUsageProject), "p69999");
}

TEST(UsageRecordsTest, VeryLongLinesKeepTheirFields) {
    UsageRecord big;
    big.Fields = {"c", "p", "1", "d", "u", "t", "01,00", "No", std::string(70000, 'x')};
    UsageRecord after = big;
    after[kUsageComment] = "short";
    UsageRecord huge = big;
    huge[kUsageClient] = std::string(66000, 'c');
    std::string bytes = FormatUsageLine(big) + "\r\n" + FormatUsageLine(huge) + "\r\n" + FormatUsageLine(after);
    UsageRows rows;
    rows.Assign(bytes);
    ASSERT_EQ(rows.Size(), 3u);
    EXPECT_EQ(rows.Record(0).Fields, big.Fields);
    EXPECT_EQ(rows.Record(1).Fields, huge.Fields);
    EXPECT_EQ(rows.Record(2).Fields, after.Fields);
}

TEST(UsageRecordsTest, ALongFileReadInTwoHalvesGivesWhatOnePassGives) {
    // Past 16 MiB the file is read in two halves side by side; the rows, their lines and
    // the text numbers (in order of first appearance, as one pass gives them) must be
    // the same, also where the texts outgrow 16 bits only once both halves are joined.
    struct Case {
        const char* name;
        int projectsEarly, projectsLate;  // distinct project texts in each half
        bool bom, lfOnly;
        bool projectsGrouped;
    };
    const Case cases[] = {
        {"a few hundred texts, CR LF, a byte-order mark", 300, 300, true, false, true},
        {"texts new in the second half, LF only", 200, 4000, false, true, true},
        {"past 16 bits only once joined", 40000, 40000, false, false, false},
        {"past 16 bits in the second half alone", 10, 70000, false, false, false},
    };
    constexpr int kLines = 300000;  // about 20 MiB
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(5);
        std::string bytes = c.bom ? "\xEF\xBB\xBF" : "";
        std::vector<std::string> lines;
        lines.reserve(kLines);
        for (int i = 0; i < kLines; ++i) {
            const bool late = i >= kLines / 2;
            const int distinct = late ? c.projectsLate : c.projectsEarly;
            // Every one of a half's texts comes, in a scattered order.
            const int project = static_cast<int>((static_cast<long long>(i) * 7919) % distinct) + (late ? 100000 : 0);
            std::string line;
            if (i % 997 != 0) {  // now and then an empty line
                UsageRecord r = Sample();
                r[kUsageProject] = "Project " + std::to_string(project);
                r[kUsageDate] = std::to_string(1 + i / 3000) + "/01/26";
                r[kUsageComment] = std::string(random() % 20, 'x');
                line = FormatUsageLine(r);
            }
            lines.push_back(line);
            bytes += line;
            if (i + 1 < kLines) bytes += c.lfOnly ? "\n" : "\r\n";
        }
        ASSERT_GT(bytes.size(), 16u << 20);
        UsageRows rows;
        rows.Assign(bytes);
        ASSERT_EQ(rows.Size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(rows.Line(i), lines[i]) << i;
        for (UsageField field : {kUsageProject, kUsageDate}) {
            // One pass's numbers: each new text the next number, in file order.
            std::map<std::string, std::uint16_t> number;
            std::vector<std::uint16_t> groups;
            std::vector<std::string> texts;
            for (const std::string& line : lines) {
                const std::string text(SplitUsageLine(line)[field]);
                auto [at, added] = number.try_emplace(text, static_cast<std::uint16_t>(texts.size()));
                if (added) texts.push_back(text);
                groups.push_back(at->second);
            }
            const bool grouped = field == kUsageDate || c.projectsGrouped;
            ASSERT_EQ(texts.size() <= 65536, grouped);
            EXPECT_EQ(rows.NumberTexts(field), grouped);
            if (!grouped) {
                EXPECT_TRUE(rows.Groups(field).empty());
                EXPECT_TRUE(rows.GroupTexts(field).empty());
                continue;
            }
            EXPECT_EQ(rows.Groups(field), groups);
            ASSERT_EQ(rows.GroupTexts(field).size(), texts.size());
            for (size_t g = 0; g < texts.size(); ++g) ASSERT_EQ(rows.GroupTexts(field)[g], texts[g]) << g;
        }
    }
}
