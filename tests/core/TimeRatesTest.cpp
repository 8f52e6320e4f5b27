/*
 * Checks hourly rates from their file and typed text to the amounts in usage reports, and the
 * merging of rates between copies. A table maps a project name, or a client name with the prefix
 * client:, to cents and a currency. Totals look up a rate for each chargeable record, sum exactly
 * per currency and round only when an amount is turned into text. RatesCopy plays one running
 * copy, whose saves merge with what another has written, using the table last loaded or written as
 * the base.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "plan/DateText.h"
#include "plan/MergingSave.h"
#include "reports/UsageCsv.h"
#include "reports/UsageTotals.h"
#include "support/FakeDesktop.h"
#include "plan/FileBounds.h"
#include "support/TempDir.h"
#include "timemgmt/TimeRates.h"

using namespace veldrin;
using veldrin::test::FakeDesktop;
using veldrin::test::ReadFile;
using veldrin::test::TempDir;
using veldrin::test::WriteFile;

namespace {

// The key of each rate is also the key it is stored under, so the entries may be listed in
// whatever order.
TimeRateTable Table(const std::vector<TimeRate>& rates) {
    TimeRateTable t;
    for (const TimeRate& r : rates) t.Set(r.Key, r);
    return t;
}

}  // namespace

TEST(TimeRatesTest, FileRoundTripsInKeyOrderWithCrLf) {
    const TimeRateTable table =
        Table({{"Web site", 8550, "EUR"}, {"client:Acme", 12000, "NOK"}, {"Audit", 5, "USD"}});
    const std::string bytes = FormatTimeRates(table);
    // The order is by plain bytes, so client:Acme comes after Web site: a small c is larger than a
    // capital W. Five cents are written as 0.05, with both decimals.
    EXPECT_EQ(bytes,
              "[Rates]\r\nAudit\r\n0.05\r\nUSD\r\nWeb site\r\n85.50\r\nEUR\r\nclient:Acme\r\n120.00\r\nNOK\r\n");
    TimeRateTable back;
    // Starts at -1, so the 0 expected below shows that the parser set the count itself.
    int bad = -1;
    ParseTimeRates(bytes, back, &bad);
    EXPECT_EQ(back, table);
    EXPECT_EQ(bad, 0);
    // Empty: the marker alone, read back as no rates.
    EXPECT_EQ(FormatTimeRates({}), "[Rates]\r\n");
    // back still holds three rates here, so this also shows that parsing empties the table first.
    ParseTimeRates("[Rates]\r\n", back, &bad);
    EXPECT_TRUE(back.Rates.empty());
}

// A rate takes three lines: key, amount, currency. A bad one is dropped as a whole and counted
// once, and reading goes on with the next three lines, which is how B survives behind a bad A. A
// repeated key is no error; the later rate replaces the earlier.
TEST(TimeRatesTest, RatesThatDoNotReadAreLeftOutAndCounted) {
    struct Case {
        const char* name;
        const char* bytes;
        std::vector<std::string> keys;
        int bad;
    };
    const Case cases[] = {
        {"LF and a byte-order mark", "\xEF\xBB\xBF[Rates]\nA\n1.5\nEUR\n", {"A"}, 0},
        {"decimal comma", "[Rates]\r\nA\r\n1,50\r\nEUR\r\nB\r\n2\r\nEUR\r\n", {"B"}, 1},
        {"lower-case currency", "[Rates]\r\nA\r\n1.50\r\neur\r\n", {}, 1},
        {"three decimals", "[Rates]\r\nA\r\n1.505\r\nEUR\r\n", {}, 1},
        {"negative", "[Rates]\r\nA\r\n-1\r\nEUR\r\n", {}, 1},
        {"cut short", "[Rates]\r\nA\r\n1.50\r\n", {}, 1},
        {"empty key", "[Rates]\r\n\r\n1.50\r\nEUR\r\nB\r\n3\r\nUSD\r\n", {"B"}, 1},
        {"same key twice: the later", "[Rates]\r\nA\r\n1\r\nEUR\r\nA\r\n2\r\nEUR\r\n", {"A"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeRateTable t;
        int bad = -1;
        ParseTimeRates(c.bytes, t, &bad);
        std::vector<std::string> keys;
        for (const TimeRate& r : t.Rates) keys.push_back(r.Key);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(bad, c.bad);
    }
    TimeRateTable t;
    // The count may be left out of the call.
    ParseTimeRates("[Rates]\r\nA\r\n1\r\nEUR\r\nA\r\n2\r\nEUR\r\n", t);
    EXPECT_EQ(t.Find("A")->Cents, 200);
}

TEST(TimeRatesTest, TypedRatesAreReadOrTheProblemNamed) {
    struct Case {
        const char* typed;
        // Without a value and without a problem text, the field was left blank: that means no rate
        // and is no mistake.
        std::optional<long long> cents;
        const char* currency;
        const char* problemHas;  // empty: reads
    };
    const Case cases[] = {
        {"85.50 EUR", 8550, "EUR", ""},
        {"  85 USD ", 8500, "USD", ""},
        {"0.5 NOK", 50, "NOK", ""},
        {"", std::nullopt, "", ""},
        {"   ", std::nullopt, "", ""},
        {"85,50 EUR", std::nullopt, "", "amount such as 85.50"},
        {"85.505 EUR", std::nullopt, "", "at most two decimals"},
        {"12345678 EUR", std::nullopt, "", "at most 7"},
        {"85.", std::nullopt, "", "amount"},
        {"85.50", std::nullopt, "", "currency"},
        {"85.50 eur", std::nullopt, "", "three capital letters"},
        {"85.50 EURO", std::nullopt, "", "currency"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const RateTextReading r = ReadRateText(c.typed, "The rate");
        // A problem text is expected exactly where this string is not empty.
        if (*c.problemHas) {
            EXPECT_FALSE(r.Rate);
            EXPECT_NE(r.Problem.find(c.problemHas), std::string::npos) << r.Problem;
            // The message quotes the text as it was typed, so the user sees what was not
            // understood.
            EXPECT_NE(r.Problem.find(std::string("\"") + c.typed + "\""), std::string::npos) << r.Problem;
            continue;
        }
        EXPECT_TRUE(r.Problem.empty()) << r.Problem;
        // Stops here on a mismatch, because the rate is dereferenced below.
        ASSERT_EQ(r.Rate.has_value(), c.cents.has_value());
        if (c.cents) {
            EXPECT_EQ(r.Rate->Cents, *c.cents);
            EXPECT_EQ(r.Rate->Currency, c.currency);
            // What RateText writes must read back as the same amount, so a rate shown in a field
            // can be confirmed unchanged.
            EXPECT_EQ(ReadRateText(RateText(&*r.Rate), "x").Rate->Cents, *c.cents);
        }
    }
}

// The project's own rate wins; the client's is the fallback for projects without one. With
// neither, the result is a null pointer that callers have to check.
TEST(TimeRatesTest, ProjectRateComesBeforeItsClients) {
    const TimeRateTable t = Table({{"Web", 100, "EUR"}, {"client:Acme", 200, "USD"}});
    EXPECT_EQ(RateFor(t, "Web", "Acme")->Cents, 100);
    EXPECT_EQ(RateFor(t, "Audit", "Acme")->Cents, 200);
    EXPECT_EQ(RateFor(t, "Audit", "Bank"), nullptr);
    EXPECT_EQ(RateFor(t, "Audit", ""), nullptr);
}

TEST(TimeRatesTest, MergeTakesEachSidesOwnChangesAndAsksAboutTheSameRate) {
    // The usual roles are a1 as the base, a2 as the change here and a3 as a different change
    // there.
    const TimeRate a1{"A", 100, "EUR"}, a2{"A", 150, "EUR"}, a3{"A", 175, "EUR"};
    const TimeRate b1{"B", 200, "EUR"}, b2{"B", 250, "USD"};
    const TimeRate c1{"client:C", 300, "NOK"};
    struct Case {
        const char* name;
        TimeRateTable base, mine, theirs;
        // One answer for each conflict, in the order of the conflicts.
        std::vector<MergeChoice> choices;
        TimeRateTable merged;
        size_t conflicts;
        // False where a conflict is left without a usable answer; the merge then reports an error.
        bool complete;
    };
    const Case cases[] = {
        {"different rates changed by each", Table({a1, b1}), Table({a2, b1}), Table({a1, b2}), {}, Table({a2, b2}), 0,
         true},
        {"added by each", Table({}), Table({a1}), Table({c1}), {}, Table({a1, c1}), 0, true},
        {"removed by them, untouched here", Table({a1, b1}), Table({a1, b1}), Table({b1}), {}, Table({b1}), 0, true},
        {"the same change on both sides", Table({a1}), Table({a2}), Table({a2}), {}, Table({a2}), 0, true},
        {"one rate changed differently: mine", Table({a1, b1}), Table({a2, b1}), Table({a3, b2}),
         {MergeChoice::Mine}, Table({a2, b2}), 1, true},
        {"one rate changed differently: theirs", Table({a1}), Table({a2}), Table({a3}), {MergeChoice::Theirs},
         Table({a3}), 1, true},
        {"removed here, changed there: theirs", Table({a1}), Table({}), Table({a3}), {MergeChoice::Theirs},
         Table({a3}), 1, true},
        {"removed here, changed there: mine", Table({a1}), Table({}), Table({a3}), {MergeChoice::Mine}, Table({}), 1,
         true},
        {"both set where there was none", Table({}), Table({a2}), Table({a3}), {}, Table({a2}), 1, false},
        {"Both is no answer for a rate", Table({a1}), Table({a2}), Table({a3}), {MergeChoice::Both}, Table({a2}), 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeRateMergeResult r = MergeTimeRates(c.base, c.mine, c.theirs, c.choices);
        EXPECT_EQ(r.Conflicts.size(), c.conflicts);
        EXPECT_EQ(r.Error.empty(), c.complete);
        // Compared only when all conflicts are settled, so the merged tables given for the
        // incomplete cases are not checked.
        if (c.complete) EXPECT_EQ(r.Merged, c.merged);
        // A key holds a single rate, so keeping both versions is not on offer, and Both given as
        // an answer leaves the conflict open.
        for (const MergeConflict& conflict : r.Conflicts) EXPECT_FALSE(conflict.BothPossible);
    }
    const TimeRateMergeResult asked = MergeTimeRates(Table({c1}), Table({{"client:C", 1, "NOK"}}),
                                                     Table({{"client:C", 2, "NOK"}}));
    ASSERT_EQ(asked.Conflicts.size(), 1u);
    // The question shows the client's name without the prefix that the key carries.
    EXPECT_EQ(asked.Conflicts[0].What, "Rate of client \"C\"");
    EXPECT_EQ(asked.Conflicts[0].Mine, "0.01 NOK");
    EXPECT_EQ(asked.Conflicts[0].Theirs, "0.02 NOK");
}

namespace {

RegionalSettings Regional() {
    RegionalSettings r = RegionalSettings::EnUs();
    r.ShortDateFormat = AdjustDatePattern(r.ShortDateFormat);
    return r;
}

// Chargeable hours on three projects of two clients; one project has no rate at all.
const char* kUsage =
    "\"Acme\";\"Web\";P-1;12/01/26;\"kari\";\"Design\";\"01,01\";\"Yes\";\"\"\r\n"
    "\"Acme\";\"Web\";P-1;12/02/26;\"ola\";\"Design\";\"01,01\";\"Yes\";\"\"\r\n"
    "\"Acme\";\"Web\";P-1;12/02/26;\"ola\";\"Design\";\"05,00\";\"No\";\"\"\r\n"
    "\"Acme\";\"Audit\";P-2;12/03/26;\"kari\";\"Design\";\"02,00\";\"Yes\";\"\"\r\n"
    "\"Birk\";\"Archive\";P-3;12/04/26;\"per\";\"Design\";\"03,00\";\"Yes\";\"\"\r\n"
    "\"Birk\";\"Shop\";P-4;12/05/26;\"per\";\"Design\";\"01,00\";\"Yes\";\"\"\r\n";

}  // namespace

// Amounts by project: Archive has 3 hours at 50.25, which is 150.75 USD; Audit has no rate of its
// own and takes the client's, 2 hours at 100.00; Web is priced at its own 33.33 although its
// client has a rate.
TEST(TimeRatesTest, AmountsPriceChargeableHoursExactlyPerCurrency) {
    const RegionalSettings regional = Regional();
    const DateText dates(regional, 2026);
    UsageRows rows;
    rows.Assign(kUsage);
    // 1.01 h at 33.33 is 33.6633, twice 67.3266: summed exactly, then rounded once, to 67.33
    // (rounding each record first would give 67.32).
    const TimeRateTable rates = Table(
        {{"Web", 3333, "EUR"}, {"client:Acme", 10000, "EUR"}, {"Archive", 5025, "USD"}});
    const UsageTotals totals = SumUsage(rows, dates, std::nullopt, TotalsGrouping::TimeProject, &rates);
    // The rows come in name order, not in the order of the records, and the indexes below rely on
    // it.
    ASSERT_EQ(totals.Rows.size(), 4u);  // Archive, Audit, Shop, Web
    EXPECT_EQ(AmountsText(totals.Rows[0].Charged), "150.75 USD");
    EXPECT_EQ(AmountsText(totals.Rows[1].Charged), "200.00 EUR");  // the client's rate
    EXPECT_EQ(AmountsText(totals.Rows[2].Charged), "");            // Birk has no rate
    EXPECT_EQ(AmountsText(totals.Rows[3].Charged), "67.33 EUR");   // not chargeable hours are not priced
    // The exact sums are added before rounding: 200.00 and 67.3266 give 267.3266, shown as 267.33.
    // Currencies are listed side by side and not added up.
    EXPECT_EQ(AmountsText(totals.Overall.Charged, ','), "267,33 EUR; 150,75 USD");
    // Only Shop is left without a price. Its hours must not vanish silently from a total that
    // looks complete.
    EXPECT_EQ(totals.Unpriced, 1);

    // By client: each record still priced at its own project's rate.
    const UsageTotals byClient = SumUsage(rows, dates, std::nullopt, TotalsGrouping::Client, &rates);
    ASSERT_EQ(byClient.Rows.size(), 2u);
    EXPECT_EQ(AmountsText(byClient.Rows[0].Charged), "267.33 EUR");
    // Birk's row is Archive alone; the hour on Shop adds nothing, since neither the project nor
    // the client has a rate.
    EXPECT_EQ(AmountsText(byClient.Rows[1].Charged), "150.75 USD");

    // Without rates nothing is priced and nothing is said to lack one.
    const UsageTotals bare = SumUsage(rows, dates, std::nullopt, TotalsGrouping::TimeProject);
    EXPECT_TRUE(bare.Overall.Charged.empty());
    EXPECT_EQ(bare.Unpriced, 0);
}

TEST(TimeRatesTest, AmountsAreRoundedHalfAwayFromZero) {
    struct Case {
        long long exact;
        const char* text;
    };
    const Case cases[] = {{0, "0.00"}, {49, "0.00"}, {50, "0.01"}, {149, "0.01"}, {150, "0.02"},
                          {-50, "-0.01"}, {-49, "0.00"}, {123456789, "12345.68"}};
    for (const Case& c : cases) EXPECT_EQ(FormatAmount(c.exact), c.text) << c.exact;
}

TEST(TimeRatesTest, RunningSumsTakeDeletedRecordsAmountsOff) {
    const RegionalSettings regional = Regional();
    const DateText dates(regional, 2026);
    UsageRows rows;
    rows.Assign(kUsage);
    const TimeRateTable rates = Table({{"client:Acme", 10000, "EUR"}});
    RunningUsageTotals sums(dates, std::nullopt, TotalsGrouping::Client, &rates);
    sums.Update(rows);
    // Acme's chargeable hours are 1.01 + 1.01 + 2.00 = 4.02, at 100.00 each. Birk has no rate in
    // this table.
    EXPECT_EQ(AmountsText(sums.Totals().Overall.Charged), "402.00 EUR");
    // Indexes count from 0. The rows passed in still hold the record, and its two hours take
    // 200.00 off the sum.
    sums.Remove(rows, {3});  // Audit's two hours
    EXPECT_EQ(AmountsText(sums.Totals().Overall.Charged), "202.00 EUR");
}

// The currencies that occur become columns, in alphabetical order here, and a client without an
// amount in one of them gets 0.00, so all lines have the same number of fields. Records counts the
// not chargeable ones as well, which is why Acme has 4 records but is paid for 3.
TEST(TimeRatesTest, TotalsCsvHasAnAmountColumnPerCurrency) {
    const RegionalSettings regional = Regional();
    const DateText dates(regional, 2026);
    UsageRows rows;
    rows.Assign(kUsage);
    const TimeRateTable rates = Table({{"client:Acme", 10000, "EUR"}, {"Archive", 5025, "USD"}});
    const UsageTotals totals = SumUsage(rows, dates, std::nullopt, TotalsGrouping::Client, &rates);
    EXPECT_EQ(FormatTotalsCsv(totals, TotalsGrouping::Client, std::nullopt, CsvForm()),
              "Client,Chargeable hours,Not chargeable hours,Hours,Records,Amount EUR,Amount USD\r\n"
              "Acme,4.02,5.00,9.02,4,402.00,0.00\r\n"
              "Birk,4.00,0.00,4.00,2,0.00,150.75\r\n"
              "Total,8.02,5.00,13.02,6,402.00,150.75\r\n");
    // With semicolons the numbers switch to a decimal comma, which would clash with the separator
    // in the form above.
    EXPECT_EQ(FormatTotalsCsv(totals, TotalsGrouping::Client, std::nullopt, CsvForm(CsvSeparator::Semicolon)),
              "Client;Chargeable hours;Not chargeable hours;Hours;Records;Amount EUR;Amount USD\r\n"
              "Acme;4,02;5,00;9,02;4;402,00;0,00\r\n"
              "Birk;4,00;0,00;4,00;2;0,00;150,75\r\n"
              "Total;8,02;5,00;13,02;6;402,00;150,75\r\n");
}

namespace {

// One copy of the program as far as the rates go: its table, its base and its standing.
struct RatesCopy {
    FakeDesktop desktop;
    // Needs desktop to be constructed first, so the two must stay in this order.
    SharedFileLock lock{desktop, desktop};
    // base is the table as last loaded or written. The merge compares both sides with it to tell
    // who changed what, so it must not follow edits made in rates.
    TimeRateTable rates, base;
    SharedFileState state;
    std::string dir;

    explicit RatesCopy(const std::string& d) : dir(d) { lock.SetDataDir(d); }
    LoadRatesResult Load() {
        LoadRatesResult r = LoadTimeRates(rates, dir, lock, state);
        // Set right after the load, before an edit can get into rates.
        base = rates;
        return r;
    }
    SaveResult Save(const ConflictResolver& resolve) {
        SharedFileSave save = TimeRatesSave(rates, dir, lock, state);
        // The conflict step is attached here: when the file has changed since this copy's stamp,
        // the save merges with it and calls resolve for rates changed on both sides.
        save.OnConflict = MergingStep(MergeableTimeRates(save.Path, rates, base), state, lock, resolve, desktop);
        SaveResult r = SaveShared(state, save, true, true, lock, desktop);
        // Only a written save moves the base. After a cancelled one the edit must still count as a
        // change against the old base, or a later merge would miss it.
        if (r.Written) base = rates;
        return r;
    }
};

}  // namespace

TEST(TimeRatesTest, TwoCopiesSavingRatesMergeAndAskAboutTheSameOne) {
    TempDir dir;
    RatesCopy one(dir.Path()), two(dir.Path());
    EXPECT_TRUE(one.Load().Message.empty());
    // Both copies load before there is a file, so both start from an empty base and their first
    // saves are additions.
    two.Load();
    int asked = 0;
    // Counts the conflicts it is shown and answers each with theirs, so asked stays 0 as long as
    // the merges settle themselves.
    auto theirs = [&asked](const std::string&, const std::vector<MergeConflict>& conflicts) {
        asked += static_cast<int>(conflicts.size());
        return std::optional<std::vector<MergeChoice>>(std::vector<MergeChoice>(conflicts.size(), MergeChoice::Theirs));
    };
    // The key inside the rate is left empty; the first argument is the one it is stored under.
    one.rates.Set("Web", TimeRate{"", 8000, "EUR"});
    ASSERT_TRUE(one.Save(theirs).Written);
    // Another project's rate: both land without a question.
    two.rates.Set("Audit", TimeRate{"", 9000, "EUR"});
    // The second copy does not know of the first one's file. Its save has to notice that and keep
    // Web next to its own Audit.
    ASSERT_TRUE(two.Save(theirs).Written);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ReadFile(dir.File(kTimeRatesFileName)),
              "[Rates]\r\nAudit\r\n90.00\r\nEUR\r\nWeb\r\n80.00\r\nEUR\r\n");
    // The same project's rate changed by both: asked, and the answer kept.
    one.rates.Set("Web", TimeRate{"", 8100, "EUR"});
    two.rates.Set("Web", TimeRate{"", 8200, "EUR"});
    // Nobody has written since this copy's last save, so 82.00 goes in without a merge. The next
    // save is the one that meets it: base 80.00, mine 81.00, theirs 82.00.
    ASSERT_TRUE(two.Save(theirs).Written);
    ASSERT_TRUE(one.Save(theirs).Written);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(one.rates.Find("Web")->Cents, 8200);
    // The first copy did not load again; Audit reached it through the merge of its own save.
    EXPECT_EQ(one.rates.Find("Audit")->Cents, 9000);
    // Cancel at the question keeps the edit in memory, unsaved, and writes nothing.
    const std::string before = ReadFile(dir.File(kTimeRatesFileName));
    one.rates.Set("Web", TimeRate{"", 1, "EUR"});
    // Brings the second copy up to date, so that its own save below raises no question and only
    // the first copy's does.
    two.Load();
    two.rates.Set("Web", TimeRate{"", 2, "EUR"});
    ASSERT_TRUE(two.Save(theirs).Written);
    const std::string written = ReadFile(dir.File(kTimeRatesFileName));
    // An empty optional is the cancel; an empty list of answers would be something else.
    const SaveResult cancelled = one.Save([](const std::string&, const std::vector<MergeConflict>&) {
        return std::optional<std::vector<MergeChoice>>();
    });
    EXPECT_FALSE(cancelled.Written);
    EXPECT_TRUE(one.state.Unsaved);
    EXPECT_EQ(ReadFile(dir.File(kTimeRatesFileName)), written);
    // Shows that the second copy's save did change the file, so the comparison above is not
    // between two untouched versions.
    EXPECT_NE(written, before);
}

TEST(TimeRatesTest, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    TempDir dir;
    const std::string path = dir.File(kTimeRatesFileName);
    // Larger than any rates file a copy writes: refused unread, whoever runs the test.
    WriteFile(path, "[Rates]\r\nWeb\r\n80.00\r\nEUR\r\n");
    // The file grows to one byte over the limit, filled with zero bytes. The valid rate at its
    // start must not be picked up either.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kLargestTimeListFile + 1)), 0);
    const std::string big = ReadFile(path);
    RatesCopy copy(dir.Path());
    const LoadRatesResult loaded = copy.Load();
    EXPECT_NE(loaded.Message.find(path), std::string::npos);
    EXPECT_TRUE(copy.state.Unread());
    copy.rates.Set("Web", TimeRate{"", 1, "EUR"});
    // No resolver is needed: the save is refused because of the failed load, before a conflict
    // could come up.
    EXPECT_TRUE(copy.Save({}).Refused);
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both oversized texts on a failure.
    EXPECT_TRUE(ReadFile(path) == big);
}

TEST(TimeRatesTest, ALinkInPlaceOfTheFileIsNotFollowed) {
    TempDir dir;
    const std::string elsewhere = dir.File("elsewhere.txt");
    // The target is a valid rates file, so an empty table after the load can only mean that the
    // link was not followed.
    WriteFile(elsewhere, "[Rates]\r\nWeb\r\n80.00\r\nEUR\r\n");
    ASSERT_EQ(::symlink(elsewhere.c_str(), dir.File(kTimeRatesFileName).c_str()), 0);
    RatesCopy copy(dir.Path());
    const LoadRatesResult loaded = copy.Load();
    EXPECT_TRUE(copy.rates.Rates.empty());
    // A link counts as a file that could not be read, not as a missing one, so it gets a message
    // and the same protection from being written over.
    EXPECT_TRUE(copy.state.Unread());
    EXPECT_FALSE(loaded.Message.empty());
}
