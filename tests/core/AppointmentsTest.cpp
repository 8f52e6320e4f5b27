/*
 * Checks the appointment table on its whole way from memory to the text file and back, and then
 * the helpers that order, picture and edit its entries. Tables built from fixed dates are
 * formatted, saved and loaded under several regional settings, and damaged or missing files show
 * what a table holds after a failed read. The sort, add and delete tests watch the Warned marks
 * and the Alerting index, which must follow their appointments when positions change. Times are
 * doubles counted in days, and the current time or year is passed in as an argument, so the
 * expected values do not move with the calendar.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "appointments/Appointments.h"
#include "appointments/TimeText.h"
#include "plan/AtomicFile.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "plan/FileStamp.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using namespace veldrin;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// The expected file texts below rest on the adjusted date pattern, which gives two digits each for
// month, day and year, as in 01/02/27.
RegionalSettings Us() {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

// Adds the time of day, a fraction of a day, to the day number: 14:30 adds 870/1440, about 0.604.
// Both optionals are dereferenced unchecked, so callers must pass a date and time that exist.
double At(int y, int m, int d, int h = 0, int n = 0) {
    return *EncodeDate(y, m, d) + *EncodeTime(h, n, 0);
}

// The default warning of ten minutes is 10/1440 of a day, which the US file form writes as
// 12:10:00 AM.
TAppointment Make(double when, std::string description, double warn = *EncodeTime(0, 10, 0)) {
    TAppointment a;
    a.AppointmentTime = when;
    a.Description = std::move(description);
    a.WarnBefore = warn;
    return a;
}

}  // namespace

// Each entry takes exactly three lines: description, time and warning. A time at midnight is
// written as the date alone, while the warning is written as a time of day. The carriage return
// and the line feed in a description each become one space, hence the two spaces in "Two  lines";
// a break left in would shift every line after it.
TEST(AppointmentFile, WritesTheFormsOfTheRegionalSettings) {
    RegionalSettings us = Us();
    AppointmentTable table;
    AddAppointment(table, Make(At(2026, 12, 21, 14, 30), "Dentist"));
    AddAppointment(table, Make(At(2026, 12, 24), "   "));  // midnight, description of spaces
    AddAppointment(table, Make(At(2027, 1, 2, 9, 5), "Two\r\nlines", *EncodeTime(1, 30, 0)));
    EXPECT_EQ(FormatAppointmentFile(table, us),
              "[Appointments]\r\n3\r\n"
              "Dentist\r\n12/21/26 2:30:00 PM\r\n12:10:00 AM\r\n"
              "   \r\n12/24/26\r\n12:10:00 AM\r\n"
              "Two  lines\r\n01/02/27 9:05:00 AM\r\n1:30:00 AM\r\n");

    // An empty table still writes its header and a count of 0, so it reads back as a valid file
    // and not as a damaged one.
    AppointmentTable empty;
    EXPECT_EQ(FormatAppointmentFile(empty, us), "[Appointments]\r\n0\r\n");
}

// Runs one table through the disk under each regional form; the same settings must be used for
// saving and loading, because the file does not say which form it was written in.
TEST(AppointmentFile, SaveAndLoadKeepEveryField) {
    struct Case {
        const char* name;
        RegionalSettings regional;
    };
    RegionalSettings h24 = Us();
    h24.LongTimeFormat = "hh:nn:ss";
    RegionalSettings german;
    german.ShortDateFormat = "dd.mm.yyyy";
    german.DateSeparator = ".";
    german.LongTimeFormat = "hh:nn:ss";
    // Long time forms that put words between or after the numbers, as some languages do.
    RegionalSettings unitWords = german;
    // The quoted parts are literal text, so 23:59:00 is written with a word after each number, and
    // the reader has to step over these words to find the next number.
    unitWords.LongTimeFormat = "hh\"時\"nn\"分\"ss\"秒\"";
    RegionalSettings designatorFirst = Us();
    // Here the designator stands before the hour, so the reader cannot count on finding it at the
    // end of the text.
    designatorFirst.LongTimeFormat = "ampm h\"시\" n\"분\" s\"초\"";
    designatorFirst.TimeAMString = "오전";
    designatorFirst.TimePMString = "오후";
    RegionalSettings trailingZone = german;
    trailingZone.LongTimeFormat = "h:nn:ss \"(CET)\"";
    for (const Case& c : {Case{"us", Us()}, Case{"24 hours", h24}, Case{"german", german},
                          Case{"unit words", unitWords}, Case{"designator first", designatorFirst},
                          Case{"trailing zone", trailingZone}}) {
        // A fresh directory for each case keeps a file written under one form from being read
        // under the next.
        TempDir dir;
        AppointmentTable table;
        AddAppointment(table, Make(At(2026, 12, 21, 23, 59), "Late"));
        // Midnight is stored without a time, so this entry checks that a bare date loads as the
        // start of that day; the description of spaces must come back untrimmed.
        AddAppointment(table, Make(At(2026, 12, 21), "   "));
        AddAppointment(table, Make(At(2026, 1, 1, 0, 1), "Ünïcode ok", *EncodeTime(23, 59, 0)));
        // Set only in memory before the save, so that the check after loading proves the mark did
        // not pass through the file.
        table.Appointments[0].Warned = true;
        ASSERT_TRUE(SaveAppointments(dir.Path(), table, c.regional)) << c.name;

        AppointmentTable back;
        ASSERT_EQ(LoadAppointments(dir.Path(), c.regional, 2026, back), LoadResult::Loaded) << c.name;
        ASSERT_EQ(back.AppointmentCount, 3) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(back.Appointments[k].Description, table.Appointments[k].Description) << c.name;
            // The tolerance is in days: 1e-9 is under a tenth of a millisecond, enough for
            // rounding in the fraction but far less than one second.
            EXPECT_NEAR(back.Appointments[k].AppointmentTime, table.Appointments[k].AppointmentTime, 1e-9)
                << c.name << " " << k;
            EXPECT_NEAR(back.Appointments[k].WarnBefore, table.Appointments[k].WarnBefore, 1e-9)
                << c.name << " " << k;
            EXPECT_FALSE(back.Appointments[k].Warned) << "marks are never stored";
        }
    }
}

// A failed read still leaves the entries that were complete before the bad one, and kept is their
// number. With a count of 2 and 99/99/26 in the second entry the read returns false and the table
// holds 1; with a count of 3 but one entry in the file it also holds 1. A bad count line leaves 0.
TEST(AppointmentFile, BadFilesAreReadErrors) {
    RegionalSettings us = Us();
    const std::string one = "Dentist\r\n12/21/26 2:30:00 PM\r\n12:10:00 AM\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int kept;
    } cases[] = {
        {"empty table", "[Appointments]\r\n0\r\n", true, 0},
        {"LF only", "[Appointments]\n1\nDentist\n12/21/26 2:30:00 PM\n12:10:00 AM\n", true, 1},
        {"no final line break", "[Appointments]\r\n1\r\nDentist\r\n12/21/26\r\n0:10", true, 1},
        {"count not a number", "[Appointments]\r\nten\r\n" + one, false, 0},
        {"count missing", "[Appointments]\r\n", false, 0},
        {"empty file", "", false, 0},
        {"negative count", "[Appointments]\r\n-1\r\n" + one, false, 0},
        {"bad date in the second entry", "[Appointments]\r\n2\r\n" + one + "X\r\n99/99/26\r\n0:10\r\n",
         false, 1},
        {"bad warn time", "[Appointments]\r\n1\r\nDentist\r\n12/21/26\r\nsoon\r\n", false, 0},
        {"file ends early", "[Appointments]\r\n3\r\n" + one, false, 1},
        {"words the long time form does not have", "[Appointments]\r\n1\r\nDentist\r\n12/21/26\r\n0:10 soon\r\n",
         false, 0},
        {"a fourth number in a time", "[Appointments]\r\n1\r\nDentist\r\n12/21/26 2:30:00:01 PM\r\n0:10\r\n",
         false, 0},
    };
    for (const Case& c : cases) {
        AppointmentTable table;
        // No entries back this count, so a reader that returned early without resetting it would
        // show up as 5 in the cases that expect 0.
        table.AppointmentCount = 5;  // whatever was there before is replaced
        EXPECT_EQ(ReadAppointmentFile(c.bytes, us, 2026, table), c.ok) << c.name;
        EXPECT_EQ(table.AppointmentCount, c.kept) << c.name;
    }
}

// All 150 entries are well formed, so the false result comes from the count alone. The entries
// that fit are still loaded, the last of them at index 99.
TEST(AppointmentFile, ACountAboveTheCapacityKeepsTheFirstHundred) {
    RegionalSettings us = Us();
    std::string bytes = "[Appointments]\r\n150\r\n";
    for (int k = 0; k < 150; ++k)
        bytes += "Item " + std::to_string(k) + "\r\n12/21/26 2:30:00 PM\r\n12:10:00 AM\r\n";
    AppointmentTable table;
    EXPECT_FALSE(ReadAppointmentFile(bytes, us, 2026, table));
    EXPECT_EQ(table.AppointmentCount, kMaxAppointments);
    EXPECT_EQ(table.Appointments[99].Description, "Item 99");
}

TEST(AppointmentFile, MissingAndUnwritable) {
    RegionalSettings us = Us();
    TempDir dir;
    AppointmentTable table;
    AddAppointment(table, Make(At(2026, 12, 21, 10), "Kept"));
    // The table already holds one appointment here, so a load that cleared it before looking for
    // the file would be noticed.
    EXPECT_EQ(LoadAppointments(dir.Path(), us, 2026, table), LoadResult::NotFound);
    EXPECT_EQ(table.AppointmentCount, 1) << "a missing file leaves the table alone";

    // Only a regular file counts: a directory of that name is no appointment file.
    ASSERT_EQ(mkdir(AppointmentFilePath(dir.Path()).c_str(), 0700), 0);
    EXPECT_EQ(LoadAppointments(dir.Path(), us, 2026, table), LoadResult::NotFound);
    EXPECT_EQ(table.AppointmentCount, 1);
    // The directory has to go before the save below, which needs this name for the file.
    rmdir(AppointmentFilePath(dir.Path()).c_str());

    AddAppointment(table, Make(At(2026, 12, 21, 10), "Old"));
    ASSERT_TRUE(SaveAppointments(dir.Path(), table, us));
    // Taken after the good save and before "New" is added, so the comparison after the failed save
    // is with a file of two entries.
    std::string before = ReadFile(AppointmentFilePath(dir.Path()));
    AddAppointment(table, Make(At(2026, 12, 22, 10), "New"));
    {
        // The appointment save takes no faults: a file-size limit makes its write fail.
        test::FileSizeLimit full(0);
        EXPECT_FALSE(SaveAppointments(dir.Path(), table, us));
    }
    EXPECT_EQ(ReadFile(AppointmentFilePath(dir.Path())), before) << "a failed save keeps the old file";
    // The three are "Kept", "Old" and "New": the entry that did not reach the disk stays in memory
    // and can be saved later.
    EXPECT_EQ(table.AppointmentCount, 3) << "the table in memory is unchanged";
}

TEST(AppointmentFile, AnUnreadableFileIsKeptAsideBeforeAnySave) {
    // Written under other regional settings: day first, which the US form cannot read.
    TempDir dir;
    // In the US form 12/21/26 is a valid date, but 21/12/26 would need a month 21. The load
    // therefore stops at B with only A in the table.
    const std::string foreign = "[Appointments]\r\n2\r\nA\r\n12/21/26\r\n0:10\r\nB\r\n21/12/26\r\n0:10\r\n";
    WriteFile(AppointmentFilePath(dir.Path()), foreign);
    AppointmentTable table;
    EXPECT_EQ(LoadAppointments(dir.Path(), Us(), 2026, table), LoadResult::ReadError);
    EXPECT_EQ(table.AppointmentCount, 1);
    // Saving now would overwrite the file with A alone and lose B, so the bytes as they were must
    // first be set aside under another name.
    ASSERT_TRUE(SaveAppointments(dir.Path(), table, Us()));
    EXPECT_EQ(ReadFile(dir.File("Appoint.unreadable.txt")), foreign);

    // A good file leaves no copy behind.
    TempDir clean;
    ASSERT_TRUE(SaveAppointments(clean.Path(), table, Us()));
    EXPECT_EQ(LoadAppointments(clean.Path(), Us(), 2026, table), LoadResult::Loaded);
    EXPECT_FALSE(FileExists(clean.File("Appoint.unreadable.txt")));
}

// Neither of the two nested directories exists yet, so the save has to make both before it can
// write.
TEST(AppointmentFile, SaveCreatesTheProgramDirectory) {
    TempDir dir;
    std::string appDir = dir.Path() + "/Quillmere/Veldrin";
    AppointmentTable table;
    ASSERT_TRUE(SaveAppointments(appDir, table, Us()));
    EXPECT_EQ(ReadFile(appDir + "/Appoint.txt"), "[Appointments]\r\n0\r\n");
}

// A1 and A2 share the same time and must keep the order in which they were added. Z at 8:00 moves
// to the front, so A2 goes from index 3 to 2 with its mark, and the alert on C goes from index 0
// to 3.
TEST(AppointmentTableOps, SortIsStableAndCarriesMarksAndTheAlert) {
    AppointmentTable table;
    AddAppointment(table, Make(At(2026, 12, 22, 9), "C"));
    AddAppointment(table, Make(At(2026, 12, 21, 9), "A1"));
    AddAppointment(table, Make(At(2026, 12, 23, 9), "D"));
    AddAppointment(table, Make(At(2026, 12, 21, 9), "A2"));
    AddAppointment(table, Make(At(2026, 12, 21, 8), "Z"));
    table.Appointments[3].Warned = true;  // A2
    table.Alerting = 0;                   // C
    SortAppointments(table);
    std::string order;
    for (int k = 0; k < table.AppointmentCount; ++k) order += table.Appointments[k].Description + " ";
    EXPECT_EQ(order, "Z A1 A2 C D ");
    EXPECT_TRUE(table.Appointments[2].Warned);
    EXPECT_FALSE(table.Appointments[1].Warned);
    EXPECT_EQ(table.Alerting, 3);
}

// Fills the table to its capacity of 100 and then deletes from the middle, where the entries above
// move down and carry their marks with them.
TEST(AppointmentTableOps, AddStopsAtTheCapacityAndDeleteShiftsDown) {
    AppointmentTable table;
    for (int k = 0; k < kMaxAppointments; ++k) {
        TAppointment a = Make(At(2026, 1, 1) + k, "n" + std::to_string(k));
        // Set on purpose to show that adding clears the mark on the stored entry, whatever the
        // caller passed.
        a.Warned = true;
        ASSERT_TRUE(AddAppointment(table, a));
        EXPECT_FALSE(table.Appointments[k].Warned) << "a new appointment is unwarned";
    }
    EXPECT_FALSE(AddAppointment(table, Make(At(2027, 1, 1), "one too many")));
    EXPECT_EQ(table.AppointmentCount, kMaxAppointments);

    // Deleting index 50 moves this entry to 50 with its mark, and the alert on index 60 to 59.
    // Deleting 59 then removes the alerting appointment itself, which resets the alert to -1,
    // meaning none.
    table.Appointments[51].Warned = true;
    table.Alerting = 60;
    DeleteAppointment(table, 50);
    EXPECT_EQ(table.AppointmentCount, 99);
    EXPECT_EQ(table.Appointments[50].Description, "n51");
    EXPECT_TRUE(table.Appointments[50].Warned);
    EXPECT_EQ(table.Alerting, 59) << "the alert follows its appointment down";
    DeleteAppointment(table, 59);
    EXPECT_EQ(table.Alerting, -1);

    // After two deletions the valid indexes are 0 to 97, so all three values are out of range and
    // must change nothing.
    for (int bad : {-1, 99, 1000}) DeleteAppointment(table, bad);
    EXPECT_EQ(table.AppointmentCount, 98);

    AppointmentTable one;
    AddAppointment(one, Make(At(2026, 1, 1), "last"));
    DeleteAppointment(one, 0);
    // The second call meets an empty table, where index 0 is out of range too, and the count must
    // not fall below 0.
    DeleteAppointment(one, 0);
    EXPECT_EQ(one.AppointmentCount, 0);
}

// Picture 0 stands for times up to and including the current minute, 1 for later today and 2 for a
// later day. Whole minutes are compared: 14:37:45 lies after now at 14:37:30 but still gives 0,
// while 14:38 gives 1.
TEST(AppointmentRows, PictureByDayAndMinute) {
    double now = At(2026, 12, 21, 14, 37) + 30.0 / 86400;  // 14:37:30
    struct Case {
        const char* name;
        double when;
        int picture;
    } cases[] = {
        {"yesterday", At(2026, 12, 20, 23, 59), 0},
        {"earlier today", At(2026, 12, 21, 9, 0), 0},
        {"this minute", At(2026, 12, 21, 14, 37), 0},
        {"this minute, seconds after now", At(2026, 12, 21, 14, 37) + 45.0 / 86400, 0},
        {"next minute", At(2026, 12, 21, 14, 38), 1},
        {"tonight", At(2026, 12, 21, 23, 59), 1},
        {"tomorrow at midnight", At(2026, 12, 22), 2},
        {"next year", At(2027, 12, 21, 1, 0), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(RowPicture(c.when, now), c.picture) << c.name;
}

// The result is always later than now, so 14:00 gives 15:00 and not itself. From 23:00 on it is
// midnight of the next day, which on December 31 also changes the year.
TEST(AppointmentRows, NextFullHour) {
    struct Case {
        double now;
        double expected;
    } cases[] = {
        {At(2026, 12, 21, 14, 37), At(2026, 12, 21, 15, 0)},
        {At(2026, 12, 21, 14, 0), At(2026, 12, 21, 15, 0)},
        {At(2026, 12, 21, 0, 0), At(2026, 12, 21, 1, 0)},
        {At(2026, 12, 21, 23, 0), At(2026, 12, 22)},
        {At(2026, 12, 31, 23, 59) + 59.0 / 86400, At(2027, 1, 1)},
    };
    for (const Case& c : cases) EXPECT_NEAR(NextFullHour(c.now), c.expected, 1e-9);
}

TEST(AppointmentFields, EditorFieldsReadBackAsTheyWereMeant) {
    // What the editor writes into a field must read back to the same time once the mask
    // has taken what fits: 8 characters with the designator, 5 without.
    RegionalSettings us = Us();
    RegionalSettings h24 = Us();
    h24.ShortTimeFormat = "hh:nn";
    h24.TimeAMString = "";
    h24.TimePMString = "";
    RegionalSettings otherDesignator = Us();
    otherDesignator.TimeAMString = "vorm.";
    otherDesignator.TimePMString = "nachm.";
    // Half past three would read "3:30 nachm.", 11 characters in a field of 8. Cutting it would
    // damage the designator, so the field falls back to the 24-hour form, 15:30.
    otherDesignator.ShortTimeFormat = "h:nn ampm";
    struct Case {
        const char* name;
        RegionalSettings regional;
        double time;
        const char* timeField;
        const char* warnField;
    } cases[] = {
        {"us afternoon", us, *EncodeTime(15, 0, 0), "3:00 PM", "15:00"},
        {"us ten minutes", us, *EncodeTime(0, 10, 0), "12:10 AM", "00:10"},
        {"24 hours", h24, *EncodeTime(15, 0, 0), "15:00", "15:00"},
        {"designator that does not fit", otherDesignator, *EncodeTime(15, 30, 0), "15:30", "15:30"},
    };
    for (const Case& c : cases) {
        // A text of more than 5 characters can only be one with a designator, since hh:nn takes
        // exactly 5.
        EXPECT_EQ(TimeFieldHasDesignator(c.regional), std::string(c.timeField).size() > 5) << c.name;
        std::string timeText = TimeFieldText(c.time, c.regional);
        EXPECT_EQ(timeText, c.timeField) << c.name;
        // The same time goes through the warning field, which is in 24-hour form under every
        // setting: ten minutes is 00:10 here even where the time field shows 12:10 AM.
        std::string warnText = WarnFieldText(c.time, c.regional);
        EXPECT_EQ(warnText, c.warnField) << c.name;
        // The substr calls stand in for the mask, so a text too long for its field would be cut
        // here and fail to read back.
        auto time = ParseTime(timeText.substr(0, TimeFieldHasDesignator(c.regional) ? 8 : 5), c.regional);
        auto warn = ParseTime(warnText.substr(0, 5), c.regional);
        ASSERT_TRUE(time && warn) << c.name;
        EXPECT_NEAR(*time, c.time, 1e-9) << c.name;
        EXPECT_NEAR(*warn, c.time, 1e-9) << c.name;
    }
}
