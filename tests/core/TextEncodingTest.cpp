/*
 * Checks that text from older single-byte files and from UTF-8 files can be shown, edited and
 * stored without changing bytes the user did not touch. ShownText turns stored bytes into UTF-8
 * for the screen, and StoredText goes the other way, guided by the original bytes and the file's
 * encoding. The later tests send the same single-byte name through the formatter and parser of the
 * plan, category, time and appointment files, then put a byte-order mark in front of their
 * content.
 */
#include <gtest/gtest.h>

#include <memory>

#include "appointments/Appointments.h"
#include "categories/CategoryFile.h"
#include "plan/DayNumber.h"
#include "plan/ProjectFile.h"
#include "plan/TextEncoding.h"
#include "timemgmt/TimeLists.h"
#include "timemgmt/UsageRecords.h"

using namespace veldrin;

namespace {

// "Café Müller" as an older copy wrote it: one byte a letter.
const std::string kLatin = "Caf\xE9 M\xFCller";
const std::string kUtf8 = "Caf\xC3\xA9 M\xC3\xBCller";

}  // namespace

TEST(TextEncoding, EveryByteComesBackThroughTheScreen) {
    std::string all;
    // The 256 bytes together are not valid UTF-8, so they are shown as Windows-1252. That code
    // page leaves a few values such as 0x81 undefined, yet they too must get a character of their
    // own, or the way back would lose them.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string shown = ShownText(all);
    EXPECT_TRUE(IsValidUtf8(shown));
    EXPECT_EQ(Utf8ToWindows1252(shown), all);
    EXPECT_EQ(ShownText(kLatin), kUtf8);
    EXPECT_EQ(ShownText("\x80 \x9F"), "\xE2\x82\xAC \xC5\xB8");  // the euro sign, Y with diaeresis
    EXPECT_EQ(ShownText(kUtf8), kUtf8);
}

TEST(TextEncoding, ValidUtf8) {
    // The refused rows are a lone lead byte (E9, C3), an overlong form (C0 AF), a surrogate (ED A0
    // 80), a value above U+10FFFF (F4 90 80 80) and a sequence cut short (E2 82).
    struct Case {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"plain", true},         {"Caf\xC3\xA9", true},      {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true}, {"Caf\xE9", false},      {"\xC3", false},
        {"\xC0\xAF", false},      {"\xED\xA0\x80", false},    {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, WhatIsStored) {
    // The first row shows the order of the decisions: text that still equals what the original was
    // shown as keeps the original bytes, even though the encoding passed is UTF-8. Only edited or
    // new text is converted, and nullopt means it cannot be. The literals are split, as in "\x9F"
    // "e", because a hex escape would otherwise swallow the following e.
    struct Case {
        const char* name;
        std::string shown;
        std::string original;
        TextEncoding encoding;
        std::optional<std::string> stored;
    } cases[] = {
        {"unchanged single-byte keeps its bytes", kUtf8, kLatin, TextEncoding::Utf8, kLatin},
        {"unchanged UTF-8 keeps its bytes", kUtf8, kUtf8, TextEncoding::Utf8, kUtf8},
        {"edited in a single-byte file", kUtf8 + "s", kLatin, TextEncoding::SingleByte, kLatin + "s"},
        {"new text in a single-byte file", "Gr\xC3\xBC\xC3\x9F" "e", "", TextEncoding::SingleByte,
         std::string("Gr\xFC\xDF" "e")},
        {"new text in a UTF-8 file", kUtf8, "", TextEncoding::Utf8, kUtf8},
        {"a letter single-byte text has no", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "", TextEncoding::SingleByte,
         std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredText(c.shown, c.original, c.encoding), c.stored) << c.name;
    // The message must name the letter that has no single-byte form, here the first one of the
    // word.
    EXPECT_NE(CannotStoreMessage("\xC5\x81\xC3\xB3" "d\xC5\xBA", "Projects.txt").find("no '\xC5\x81'"),
              std::string::npos);
}

// Every reader and writer of the shared files carries single-byte text through unchanged.
TEST(TextEncoding, SingleByteTextsRoundTripThroughEveryFile) {
    RegionalSettings regional;
    regional.ShortDateFormat = AdjustDatePattern(regional.ShortDateFormat);
    const DateText dates(regional, 2026);

    auto plan = std::make_unique<Plan>();
    plan->NrProjects = 1;
    plan->Projects[0].Name = kLatin;
    plan->Projects[0].NrProcesses = 1;
    plan->Projects[0].Processes[0].Name = kLatin + " \x80";
    plan->Projects[0].Processes[0].NrEvents = 1;
    plan->Projects[0].Processes[0].Events[0] = {kLatin, 2, *EncodeDate(2026, 3, 3), *EncodeDate(2026, 3, 7)};
    const std::string planBytes = FormatProjectFile(*plan, dates);
    auto back = std::make_unique<Plan>();
    ASSERT_TRUE(ParseProjectFile(planBytes, *back, dates));
    // Comparing the bytes of a second formatting also catches a loss in fields that are not looked
    // at one by one, such as the event's dates.
    EXPECT_EQ(FormatProjectFile(*back, dates), planBytes);
    EXPECT_EQ(back->Projects[0].Name, kLatin);
    EXPECT_EQ(EncodingOf(planBytes), TextEncoding::SingleByte);

    CategoryTable table;
    table[0].Name = kLatin;
    const std::string categoryBytes = FormatCategoryFile(table);
    CategoryTable tableBack;
    ParseCategoryFile(categoryBytes, tableBack);
    EXPECT_EQ(FormatCategoryFile(tableBack), categoryBytes);

    TimeProjectList projects;
    // Split so that the escape ends at A7 and the 1 stays a character of its own.
    projects.Append(kLatin, kLatin + " GmbH", "\xA7" "1");
    const std::string projectBytes = FormatTimeProjects(projects);
    TimeProjectList projectsBack;
    ParseTimeProjects(projectBytes, projectsBack);
    EXPECT_EQ(projectsBack, projects);
    const std::vector<std::string> kinds{kLatin, "R\xE9union"};
    std::vector<std::string> kindsBack;
    ParseTimeCategories(FormatTimeCategories(kinds), kindsBack);
    EXPECT_EQ(kindsBack, kinds);

    UsageRecord record;
    record[kUsageClient] = kLatin + " GmbH";
    record[kUsageProject] = kLatin;
    record[kUsageComment] = "\xE0 revoir";
    const std::string line = FormatUsageLine(record);
    EXPECT_EQ(FormatUsageLine(SplitUsageLine(line)), line);
    EXPECT_EQ(SplitUsageLine(line)[kUsageProject], kLatin);

    AppointmentTable appointments;
    TAppointment a;
    // The whole part of the value is the day, so adding 0.5 puts the appointment at noon.
    a.AppointmentTime = *EncodeDate(2026, 12, 21) + 0.5;
    a.Description = kLatin;
    ASSERT_TRUE(AddAppointment(appointments, a));
    const std::string appointmentBytes = FormatAppointmentFile(appointments, regional);
    AppointmentTable appointmentsBack;
    ASSERT_TRUE(ReadAppointmentFile(appointmentBytes, regional, 2026, appointmentsBack));
    EXPECT_EQ(FormatAppointmentFile(appointmentsBack, regional), appointmentBytes);
}

// A byte-order mark that an editor put at the start of any of the files is skipped.
TEST(TextEncoding, AByteOrderMarkIsSkippedInEveryFile) {
    // A mark that was not skipped would stick to the first line of the content, making it a bad
    // line or leaving three extra bytes in front of a value such as "Design".
    const std::string bom = "\xEF\xBB\xBF";
    CategoryTable table;
    table[0].Name = "First";
    CategoryTable tableBack;
    EXPECT_FALSE(ParseCategoryFile(bom + FormatCategoryFile(table), tableBack).BadLine);
    EXPECT_EQ(tableBack[0].Name, "First");

    TimeProjectList projects;
    projects.Append("A", "B", "C");
    TimeProjectList projectsBack;
    ParseTimeProjects(bom + FormatTimeProjects(projects), projectsBack);
    EXPECT_EQ(projectsBack, projects);
    std::vector<std::string> kindsBack;
    ParseTimeCategories(bom + FormatTimeCategories({"Design"}), kindsBack);
    EXPECT_EQ(kindsBack, std::vector<std::string>{"Design"});

    UsageRecord record;
    record[kUsageClient] = "Acme";
    record[kUsageProject] = "Web";
    UsageRows rows;
    // The line end is added here, and it must not count as a second, empty row.
    rows.Assign(bom + FormatUsageLine(record) + "\r\n");
    ASSERT_EQ(rows.Size(), 1u);
    EXPECT_EQ(rows.Field(0, kUsageClient), "Acme");
    EXPECT_EQ(rows.Field(0, kUsageProject), "Web");

    RegionalSettings regional;
    AppointmentTable appointments;
    TAppointment a;
    a.AppointmentTime = *EncodeDate(2026, 12, 21) + 0.5;
    a.Description = "Dentist";
    ASSERT_TRUE(AddAppointment(appointments, a));
    AppointmentTable appointmentsBack;
    EXPECT_TRUE(ReadAppointmentFile(bom + FormatAppointmentFile(appointments, regional), regional, 2026,
                                    appointmentsBack));
    EXPECT_EQ(appointmentsBack.Appointments[0].Description, "Dentist");
}
