/*
 * Checks how settings pass between a key-to-text store and a SettingsValues, with an in-memory map
 * in place of the real store. The load tests fill the map, run LoadSettings over values already on
 * show and compare what came out, because a missing or unreadable key resets some values and
 * leaves others alone. The save tests go the other way and compare the texts SaveSettings leaves
 * in the map, and one test runs both in turn to show that they agree. Column widths are read by a
 * function of their own, and WriteFirstSettings is tested as the step that fills an empty store.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/MemorySettingsStore.h"
#include "shell/Settings.h"

using namespace veldrin;

namespace {

using Values = std::map<std::string, std::string>;

// Controls as the main window shows them before the settings are read, with every
// value set away from its default so that "left as it was" can be told from "reset".
SettingsValues Before() {
    SettingsValues v;
    v.AutoSave = true;
    v.UserName = "before";
    v.ProjectFile = "/before/Projects.txt";
    // Index and days belong together: item 2 is "One month", which is 31 days. Change one without
    // the other and the cases that expect an untouched view start from a state no stored text
    // produces.
    v.ViewModeIndex = 2;
    v.ViewDays = 31;
    v.DisplayMessage = true;
    v.PlaySound = true;
    v.SoundToPlay = "/before/ding.wav";
    v.StartMinimized = true;
    v.WindowWidth = 536;
    v.WindowHeight = 369;
    return v;
}

// One row of the load table. Name becomes part of the test's name, so it may hold only letters,
// digits and underscores and must be unique. Expect is a plain function pointer, so the lambdas in
// the rows cannot capture anything.
struct LoadCase {
    const char* Name;
    Values Stored;
    void (*Expect)(SettingsValues&);  // turns Before() into what must come out
};

// Each row spells out only what differs from Before(). Autosave, User name, Project File and
// Display message fall back to false or empty when their key is missing, which is why most rows
// reset them. The numeric settings keep what was shown instead. Autosave takes "yes" in any case
// but not "Y", while Display message takes only "Yes" exactly.
const LoadCase kLoadCases[] = {
    {"EmptyButExisting", {{"Version info", "Version 1.0"}},
     [](SettingsValues& v) {
         v.AutoSave = false;
         v.UserName.clear();
         v.ProjectFile.clear();
         v.DisplayMessage = false;
         // Play sound, StartMinimized and the window block stop at their failure.
     }},
    {"AutosaveLowerCase", {{"Autosave", "yes"}},
     [](SettingsValues& v) { v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"AutosaveMixedCase", {{"Autosave", "Yes"}},
     [](SettingsValues& v) { v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"AutosaveUpper", {{"Autosave", "YES"}},
     [](SettingsValues& v) { v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"AutosaveOther", {{"Autosave", "Y"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"TextsUnchanged", {{"Autosave", "No"}, {"User name", " Ann Lee "}, {"Project File", "/srv/plan/P.txt"},
                        {"Display message", "Yes"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName = " Ann Lee "; v.ProjectFile = "/srv/plan/P.txt"; }},
    {"DisplayMessageIsCaseSensitive", {{"Display message", "yes"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"PlaySoundMissingKeepsSoundFile", {{"Sound file", "/new/bell.wav"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"PlaySoundOneReadsSoundFile", {{"Play sound", "1"}, {"Sound file", "/new/bell.wav"}},
     [](SettingsValues& v) {
         v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false;
         // The sound file is read only once Play sound has given a number. The row above stores
         // the same file without Play sound, and there the old ding.wav must stay.
         v.PlaySound = true; v.SoundToPlay = "/new/bell.wav";
     }},
    {"PlaySoundOtherNumberUnticks", {{"Play sound", "2"}},
     [](SettingsValues& v) {
         v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false;
         // Any number other than 1 unticks the box. It still counts as read, so the sound file
         // does not keep its old value: none is stored here, and it comes out empty. With "yes" in
         // the next row there is no number, and both values stay.
         v.PlaySound = false; v.SoundToPlay.clear();
     }},
    {"PlaySoundNotANumberIsAFailure", {{"Play sound", "yes"}, {"Sound file", "/new/bell.wav"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"StartMinimizedZero", {{"StartMinimized", "0"}},
     [](SettingsValues& v) {
         v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false;
         // A stored 0 is a value and unticks the box, unlike a missing key, which leaves it ticked
         // as Before() set it.
         v.StartMinimized = false;
     }},
    {"StartMinimizedTooBigIsAFailure", {{"StartMinimized", "4294967297"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"WindowBoth", {{"WindowW", "800"}, {"WindowH", "600"}},
     [](SettingsValues& v) {
         v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false;
         // Width is read before height, and a missing width ends the reading of the pair. In the
         // next row a stored height of 600 is therefore ignored and 369 stays.
         v.WindowWidth = 800; v.WindowHeight = 600;
     }},
    {"WindowWidthMissingSkipsHeight", {{"WindowH", "600"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"WindowWidthMinusOneKeepsWidth", {{"WindowW", "-1"}, {"WindowH", "600"}},
     [](SettingsValues& v) {
         v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false;
         // A width of -1 reads as a number, so the height is still taken, but -1 itself is not
         // applied: the window goes from 536 by 369 to 536 by 600.
         v.WindowHeight = 600;
     }},
    {"WindowHeightMinusOneKeepsHeight", {{"WindowW", "700"}, {"WindowH", "-1"}},
     [](SettingsValues& v) {
         v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false;
         // The same rule for the height: 700 is taken, -1 is not, and the result is 700 by 369.
         v.WindowWidth = 700;
     }},
    {"HistorySize", {{"History size", "64"}},
     [](SettingsValues& v) {
         v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false;
         // Before() does not set this value, so the rows that expect it kept compare against the
         // struct's own default. 64 differs from that default, which the first save test shows to
         // be 256.
         v.HistoryMegabytes = 64;
     }},
    {"HistorySizeNotPositiveKeepsItsValue", {{"History size", "0"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
    {"HistorySizeNotANumberKeepsItsValue", {{"History size", "big"}},
     [](SettingsValues& v) { v.AutoSave = false; v.UserName.clear(); v.ProjectFile.clear(); v.DisplayMessage = false; }},
};

// Carries no state of its own; it only ties the table's rows to the test body below.
class LoadSettingsTest : public ::testing::TestWithParam<LoadCase> {};

// Loads the row's store over one copy of Before() and lets the row edit a second copy into the
// expected result. Every field is then compared, so a value changed by accident fails even in a
// row that is about another setting.
TEST_P(LoadSettingsTest, ReadsEachValueByItsRule) {
    MemorySettingsStore store;
    store.Values = GetParam().Stored;
    SettingsValues got = Before();
    LoadSettings(store, got);
    SettingsValues want = Before();
    GetParam().Expect(want);
    EXPECT_EQ(got.AutoSave, want.AutoSave);
    EXPECT_EQ(got.UserName, want.UserName);
    EXPECT_EQ(got.ProjectFile, want.ProjectFile);
    // No row in the table stores a View mode, so these two must come through every load untouched.
    EXPECT_EQ(got.ViewModeIndex, want.ViewModeIndex);
    EXPECT_EQ(got.ViewDays, want.ViewDays);
    EXPECT_EQ(got.DisplayMessage, want.DisplayMessage);
    EXPECT_EQ(got.PlaySound, want.PlaySound);
    EXPECT_EQ(got.SoundToPlay, want.SoundToPlay);
    EXPECT_EQ(got.StartMinimized, want.StartMinimized);
    EXPECT_EQ(got.WindowWidth, want.WindowWidth);
    EXPECT_EQ(got.WindowHeight, want.WindowHeight);
    EXPECT_EQ(got.HistoryMegabytes, want.HistoryMegabytes);
}

INSTANTIATE_TEST_SUITE_P(Values, LoadSettingsTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Stored text with the item and the number of days it must select. A text that matches no item
// expects 2 and 31, the values the test sets before loading.
struct ViewModeCase {
    const char* Stored;
    int Index;
    int Days;
};

class ViewModeTest : public ::testing::TestWithParam<ViewModeCase> {};

// The match ignores case but nothing else: "two WEEKS" gives item 1 and 14 days, while " One week"
// with its leading space matches nothing and leaves item and days as they were.
TEST_P(ViewModeTest, StoredTextChoosesItemAndDays) {
    MemorySettingsStore store;
    store.Values["View mode"] = GetParam().Stored;
    SettingsValues v = Before();
    v.ViewModeIndex = 2;
    v.ViewDays = 31;
    LoadSettings(store, v);
    EXPECT_EQ(v.ViewModeIndex, GetParam().Index);
    EXPECT_EQ(v.ViewDays, GetParam().Days);
}

INSTANTIATE_TEST_SUITE_P(Texts, ViewModeTest,
                         ::testing::Values(ViewModeCase{"One week", 0, 7}, ViewModeCase{"two WEEKS", 1, 14},
                                           ViewModeCase{"One month", 2, 31}, ViewModeCase{"THREE MONTHS", 3, 93},
                                           // The radio item's own caption is not what is stored.
                                           ViewModeCase{"Two week", 2, 31}, ViewModeCase{"Three monts", 2, 31},
                                           ViewModeCase{"", 2, 31}, ViewModeCase{" One week", 2, 31}));

// Loading also writes: whatever version text was there, the store holds "Version 1.0" afterwards.
TEST(LoadSettings, PutsTheVersionTextRight) {
    for (const char* stored : {"", "Version 0.9", "version 1.0"}) {
        MemorySettingsStore store;
        store.Values["User name"] = "x";
        // An empty text stores no key at all, which makes it the case of a missing version.
        if (*stored) store.Values["Version info"] = stored;
        SettingsValues v;
        LoadSettings(store, v);
        EXPECT_EQ(store.Values["Version info"], "Version 1.0") << stored;
    }
}

TEST(SaveSettings, WritesEveryValueButTheVersion) {
    MemorySettingsStore store;
    // SaveSettings refuses an empty store, so something has to be there first. The same text is
    // expected back, since saving does not touch it.
    store.Values["Version info"] = "Version 1.0";
    SettingsValues v;
    v.AutoSave = false;
    v.UserName = "Ann";
    v.ProjectFile = "/srv/plan/Projects.txt";
    v.ViewModeIndex = 1;
    v.DisplayMessage = true;
    v.PlaySound = true;
    v.SoundToPlay = "/snd/bell.wav";
    v.StartMinimized = true;
    v.WindowWidth = 640;
    v.WindowHeight = 480;
    // Widths are written as they are, zero included. ReadColumnWidths would not accept this zero
    // in the second column and would answer with the defaults.
    v.ColumnWidths = {150, 0, 99};
    v.SharedDateForm = "dd.MM.yyyy";
    v.TimerRoundingMinutes = 15;
    ASSERT_TRUE(SaveSettings(store, v));
    // Comparing the whole map also catches a key too many. Autosave and Display message are stored
    // as Yes or No, Play sound and StartMinimized as 1 or 0, and the view as its text, here "Two
    // weeks" for index 1. History size was not set above, so 256 is the default.
    EXPECT_EQ(store.Values, (Values{{"Version info", "Version 1.0"},
                                    {"Shared date form", "dd.MM.yyyy"},
                                    {"History size", "256"},
                                    {"Autosave", "No"},
                                    {"User name", "Ann"},
                                    {"Project File", "/srv/plan/Projects.txt"},
                                    {"View mode", "Two weeks"},
                                    {"Display message", "Yes"},
                                    {"WindowW", "640"},
                                    {"WindowH", "480"},
                                    {"StartMinimized", "1"},
                                    {"Timer rounding", "15"},
                                    {"Play sound", "1"},
                                    {"Sound file", "/snd/bell.wav"},
                                    {"Columns 0", "150"},
                                    {"Columns 1", "0"},
                                    {"Columns 2", "99"}}));
}

TEST(SaveSettings, LeavesOutWhatHasNoValue) {
    MemorySettingsStore store;
    store.Values = {{"Version info", "Version 1.0"}, {"View mode", "Three months"}, {"Sound file", "/old.wav"}};
    SettingsValues v;
    // An index of -1 means no item is chosen. There is no text to write for it, so the key is
    // skipped rather than emptied.
    v.ViewModeIndex = -1;
    v.SoundToPlay.clear();
    v.AutoSave = true;
    v.DisplayMessage = false;
    ASSERT_TRUE(SaveSettings(store, v));
    // No item chosen and no sound file: the stored ones stay.
    EXPECT_EQ(store.Values["View mode"], "Three months");
    EXPECT_EQ(store.Values["Sound file"], "/old.wav");
    EXPECT_EQ(store.Values["Autosave"], "Yes");
    EXPECT_EQ(store.Values["Display message"], "No");
    EXPECT_EQ(store.Values["Play sound"], "0");
    EXPECT_EQ(store.Values["StartMinimized"], "0");
}

// An empty store makes saving fail and stay without effect, so first settings can only come from
// WriteFirstSettings.
TEST(SaveSettings, NeverCreatesTheSettings) {
    MemorySettingsStore store;
    EXPECT_FALSE(SaveSettings(store, SettingsValues{}));
    EXPECT_TRUE(store.Values.empty());
}

TEST(SaveSettings, WhatIsSavedReadsBack) {
    MemorySettingsStore store;
    store.Values["Version info"] = "Version 1.0";
    // One store serves all four view items, so each round must overwrite what the last one saved.
    // Autosave alternates, true for 0 and 2, to show both texts being replaced.
    for (int index = 0; index < 4; ++index) {
        SettingsValues saved;
        saved.AutoSave = index % 2 == 0;
        saved.UserName = "Ann";
        saved.ViewModeIndex = index;
        saved.PlaySound = true;
        saved.SoundToPlay = "/bell.wav";
        saved.WindowWidth = 700 + index;
        ASSERT_TRUE(SaveSettings(store, saved));
        SettingsValues read;
        // Starts from no choice, so the index found after loading can only have come from the
        // store.
        read.ViewModeIndex = -1;
        LoadSettings(store, read);
        EXPECT_EQ(read.AutoSave, saved.AutoSave);
        EXPECT_EQ(read.ViewModeIndex, index);
        // The days are not stored themselves; loading derives them from the view text. Index 3 is
        // saved as "Three months" and must come back as 93 days.
        EXPECT_EQ(read.ViewDays, kViewModes[static_cast<size_t>(index)].Days);
        // This reads back only because Play sound was saved as 1; loading skips the sound file
        // when Play sound gives no number.
        EXPECT_EQ(read.SoundToPlay, "/bell.wav");
        EXPECT_EQ(read.WindowWidth, 700 + index);
    }
}

// A store and the three widths that must be read from it, in column order.
struct ColumnCase {
    const char* Name;
    Values Stored;
    std::array<int, 3> Widths;
};

class ColumnWidthsTest : public ::testing::TestWithParam<ColumnCase> {};

// The widths are taken all together or not at all. One that is missing, not a number, or zero in
// the second or third column brings back 140, 80 and 125 for all three, even where the others were
// good. Only the first column may be zero.
TEST_P(ColumnWidthsTest, StoredOrDefaults) {
    MemorySettingsStore store;
    store.Values = GetParam().Stored;
    EXPECT_EQ(ReadColumnWidths(store), GetParam().Widths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnWidthsTest,
    ::testing::Values(
        ColumnCase{"None", {}, {140, 80, 125}},
        ColumnCase{"All", {{"Columns 0", "100"}, {"Columns 1", "60"}, {"Columns 2", "200"}}, {100, 60, 200}},
        ColumnCase{"FirstMayBeZero", {{"Columns 0", "0"}, {"Columns 1", "60"}, {"Columns 2", "200"}}, {0, 60, 200}},
        ColumnCase{"SecondZero", {{"Columns 0", "100"}, {"Columns 1", "0"}, {"Columns 2", "200"}}, {140, 80, 125}},
        ColumnCase{"ThirdZero", {{"Columns 0", "100"}, {"Columns 1", "60"}, {"Columns 2", "0"}}, {140, 80, 125}},
        ColumnCase{"OneMissing", {{"Columns 0", "100"}, {"Columns 2", "200"}}, {140, 80, 125}},
        ColumnCase{"NotANumber", {{"Columns 0", "wide"}, {"Columns 1", "60"}, {"Columns 2", "200"}}, {140, 80, 125}}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no location typed, the plan is Projects.txt inside the directory given last. The full path
// is both returned and stored, so caller and settings name the same file.
TEST(WriteFirstSettings, EmptyLocationMeansTheProgramDirectory) {
    MemorySettingsStore store;
    EXPECT_EQ(WriteFirstSettings(store, "Ann", "", "/home/ann/.local/share/Quillmere/Veldrin"),
              "/home/ann/.local/share/Quillmere/Veldrin/Projects.txt");
    // Exactly these five keys are written. Sound, window and column keys are absent, so the first
    // load leaves those values at what the program already shows.
    EXPECT_EQ(store.Values, (Values{{"Version info", "Version 1.0"},
                                    {"User name", "Ann"},
                                    {"Project File", "/home/ann/.local/share/Quillmere/Veldrin/Projects.txt"},
                                    {"Autosave", "No"},
                                    {"View mode", "One month"}}));
    // What the wizard leaves is what the first start then reads.
    SettingsValues v;
    LoadSettings(store, v);
    EXPECT_FALSE(v.AutoSave);
    EXPECT_EQ(v.ViewDays, 31);
    EXPECT_EQ(v.ViewModeIndex, 2);
    EXPECT_EQ(v.UserName, "Ann");
}

// A typed location wins over the directory, and no file name is added to it.
TEST(WriteFirstSettings, TypedLocationIsKeptAsTyped) {
    MemorySettingsStore store;
    EXPECT_EQ(WriteFirstSettings(store, "Bo", "/srv/team/plan.txt", "/app"), "/srv/team/plan.txt");
    EXPECT_EQ(store.Values["Project File"], "/srv/team/plan.txt");
}

}  // namespace

// Only the two roundings the page offers are taken; anything else leaves the choice shown.
TEST(LoadSettings, TimerRoundingIsAMinuteOrAQuarterOfAnHour) {
    // 7 and -15 are numbers but not offered choices, and "quarter" is no number; all three must
    // leave the one minute a new SettingsValues starts with. Only 15 changes it.
    for (const auto& [stored, expected] : std::vector<std::pair<std::string, int>>{
             {"15", 15}, {"1", 1}, {"7", 1}, {"quarter", 1}, {"-15", 1}}) {
        MemorySettingsStore store;
        store.Values["Version info"] = "Version 1.0";
        store.Values["Timer rounding"] = stored;
        SettingsValues v;
        LoadSettings(store, v);
        EXPECT_EQ(v.TimerRoundingMinutes, expected) << stored;
    }
}
