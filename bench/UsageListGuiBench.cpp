// The usage list as the user works it, through the Time management page with the "Totals"
// tab beside it (not shown), on a TimeUse.txt of 1,000,000 records:
// - Refresh (read, split, the list reset, the columns fitted) against the read floor: the
//   bytes read into a buffer and cut into lines with memchr;
// - a sort by each column, painted, with half the records selected (selected as a block
//   sorted by project, then scattered by a sort by date) against the same sort with none:
//   the difference of the medians, in milliseconds;
// - Delete of one record, of that scattered half and of every record, each against one
//   crash-safe copy of the file (read; a temporary written, flushed and renamed over it;
//   the directory flushed), which a delete cannot do without. The list shows the file as
//   it is afterwards, as after a refresh.
// Every pair is timed in turn within one loop (MeasureInterleaved), so the load of a shared
// machine falls on both alike; set-up between rounds (the file put back, the list read and
// selected again) is not timed. VELDRIN_BENCH_PART=refresh, sort or delete runs that part
// alone.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Baselines.h"
#include "RatioReporter.h"
#include "../tests/support/SilentDesktop.h"
#include "plan/DateText.h"
#include "plan/DayNumber.h"
#include "reports/TotalsPanel.h"
#include "state/AppState.h"
#include "timemgmt/TimeManagementPage.h"
#include "timemgmt/UsageFile.h"
#include "timemgmt/UsageListModel.h"
#include "timemgmt/UsageSelection.h"
#include "timemgmt/UsageSort.h"

using namespace veldrin;

namespace {

constexpr int kRecords = 1'000'000;

struct FixedClock : Clock {
    double Now() const override { return *EncodeDate(2026, 12, 21) + 0.4; }
};

struct Fixture {
    AppState state;
    test::SilentDesktop ui;
    FixedClock clock;
    std::string dir;
    std::string file;
    std::string bytes;
    std::unique_ptr<SharedFileLock> lock;
    std::unique_ptr<TimeManagementPage> page;

    Fixture() {
        state.Regional.ShortDateFormat = AdjustDatePattern(state.Regional.ShortDateFormat);
        state.Dates = std::make_unique<DateText>(state.Regional, 2026);
        std::mt19937 random(7);
        const char* users[] = {"kari", "Ola Nordmann", "anne-lise", "Per", "jonas", "Mette", "siri", "Bjørn"};
        const char* categories[] = {"Design", "meeting", "Travel", "Development", "support", "Admin"};
        const double first = *EncodeDate(2022, 1, 3);
        bytes.reserve(static_cast<size_t>(kRecords) * 110);
        for (int i = 0; i < kRecords; ++i) {
            UsageRecord r;
            int project = static_cast<int>(random() % 400);
            r[kUsageClient] = "Client " + std::to_string(project % 37);
            r[kUsageProject] = (project % 3 ? "Project " : "project ") + std::to_string(project);
            r[kUsageProjectId] = "P-" + std::to_string(1000 + project);
            r[kUsageDate] = state.Dates->Format(first + i / 700 - static_cast<int>(random() % 8));
            r[kUsageUser] = users[random() % 8];
            r[kUsageTimeCategory] = categories[random() % 6];
            int quarters = static_cast<int>(random() % 40) + 1;
            r[kUsageTimeSpent] = (quarters / 4 < 10 ? "0" : "") + std::to_string(quarters / 4) + "," +
                                 (quarters % 4 == 0 ? "00" : std::to_string(quarters % 4 * 25));
            r[kUsageChargeable] = random() % 2 ? "Yes" : "No";
            r[kUsageComment] = std::string(random() % 30, 'x');
            AppendUsageLine(bytes, r);
            bytes += "\r\n";
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "veldrin-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        file = dir + "/TimeUse.txt";
        state.DataDir = dir;
        Restore();
        lock = std::make_unique<SharedFileLock>(ui, ui);
        lock->SetDataDir(dir);
        page = std::make_unique<TimeManagementPage>(state, *lock, ui, ui, clock);
        // The totals tab as the main window adds it: beside the list, not shown.
        auto* totals = new TotalsPanel(page->UsageModel(), state.Dates, [this] { return clock.Now(); },
                                       page->PageControl2);
        page->PageControl2->addTab(totals, QStringLiteral("Totals"));
        page->PageControl2->setCurrentWidget(page->TabSheet7);
        page->resize(900, 600);
        page->show();
        QApplication::processEvents();
    }
    ~Fixture() {
        page.reset();
        std::filesystem::remove_all(dir);
    }
    // Written through to the disk, so that no write-back of it lands in a timed run.
    void Restore() const {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        ::fsync(fd);
        ::close(fd);
    }
    UsageSelectionModel& Selection() { return page->UsageSelection(); }
    // Half the records, scattered over the list: a block of the list sorted by project,
    // then the list sorted by date.
    void SelectScatteredHalf() {
        page->TimeUsageListColumnClick(0);
        UsageListModel& model = page->UsageModel();
        Selection().select(QItemSelection(model.index(0, 0), model.index(model.rowCount() / 2 - 1, kUsageColumnCount - 1)),
                           QItemSelectionModel::ClearAndSelect);
        page->TimeUsageListColumnClick(kUsageDateColumn);
    }
    bool Painted() {
        page->TimeUsageList->viewport()->repaint();
        QApplication::processEvents();
        return true;
    }
};

double CopyFloor(Fixture& f) {
    f.Restore();
    return bench::SecondsOf([&] {
        bench::SplitFile read = bench::ReadAndSplitWithMemchr(f.file);
        return bench::WriteCrashSafely(f.file, std::string_view(read.Bytes.get(), read.Size));
    });
}

// Deletes what choose selects in a freshly read list of the whole file.
double DeleteOnce(Fixture& f, const std::function<void()>& choose) {
    f.Restore();
    f.page->RefreshUsageListClick();
    choose();
    const size_t before = f.page->UsageModel().rowCount();
    const size_t chosen = f.Selection().SelectedRecords().size();
    double seconds = bench::SecondsOf([&] {
        f.page->DeleteUsageEntryClick();
        return f.Painted();
    });
    if (static_cast<size_t>(f.page->UsageModel().rowCount()) != before - chosen) return -1;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Fixture f;
    std::vector<bench::Figure> figures;
    const char* part = std::getenv("VELDRIN_BENCH_PART");
    auto runs = [part](const char* name) { return !part || !*part || std::string(part) == name; };

    if (runs("refresh")) {
        const bench::Interleaved refresh = bench::MeasureInterleaved(
            12, [&] { return bench::SecondsOf([&] { return bench::ReadAndSplitWithMemchr(f.file).Size > 0; }); },
            [&] {
                return bench::SecondsOf([&] {
                    f.page->RefreshUsageListClick();
                    return f.Painted() && f.page->UsageModel().rowCount() == kRecords;
                });
            });
        figures.push_back(bench::InterleavedFigure("Refresh 1M / read + memchr split", refresh, 1.5));
    }

    // Each column sorted from the same order on both sides, so both do the same sort.
    double worst = 0;
    for (int column = 0; runs("sort") && column < kUsageColumnCount; ++column) {
        auto sortFrom = [&](bool selected) {
            f.page->RefreshUsageListClick();
            // Both sides sort by project and by date first, so both find those columns'
            // texts numbered; only one selects between the two.
            if (selected) {
                f.SelectScatteredHalf();
            } else {
                f.page->TimeUsageListColumnClick(0);
                f.page->TimeUsageListColumnClick(kUsageDateColumn);
            }
            f.Painted();
            return bench::SecondsOf([&] {
                f.page->TimeUsageListColumnClick(column);
                return f.Painted();
            });
        };
        const bench::Interleaved sort =
            bench::MeasureInterleaved(6, [&] { return sortFrom(false); }, [&] { return sortFrom(true); });
        const double more = (sort.MeasuredMedian - sort.FloorMedian) * 1e3;
        std::printf("sort by column %d, 1M rows: %.1f ms with half selected, %.1f ms with none\n", column,
                    sort.MeasuredMedian * 1e3, sort.FloorMedian * 1e3);
        worst = std::max(worst, sort.Failed ? 1e9 : more);
    }
    if (runs("sort")) figures.push_back({"sort 1M, half selected - none (worst col)", worst, 100, "ms"});

    struct Choice {
        const char* Name;
        std::function<void()> Choose;
    } choices[] = {
        {"Delete 1 of 1M / crash-safe copy",
         [&] { f.Selection().select(f.page->UsageModel().index(kRecords / 2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows); }},
        {"Delete scattered half / crash-safe copy", [&] { f.SelectScatteredHalf(); }},
        {"Delete all 1M / crash-safe copy",
         [&] {
             UsageListModel& model = f.page->UsageModel();
             f.Selection().select(QItemSelection(model.index(0, 0), model.index(model.rowCount() - 1, kUsageColumnCount - 1)),
                                  QItemSelectionModel::ClearAndSelect);
         }},
    };
    for (const Choice& c : choices) {
        if (!runs("delete")) break;
        const bench::Interleaved del =
            bench::MeasureInterleaved(6, [&] { return CopyFloor(f); }, [&] { return DeleteOnce(f, c.Choose); });
        figures.push_back(bench::InterleavedFigure(c.Name, del, 1.2));
    }
    f.Restore();
    return veldrin::bench::RunWithRatios(argc, argv, {}, figures);
}
