#pragma once
// The "Totals" tab of the time management page: hours per group of the usage list.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "plan/DateText.h"
#include "reports/UsageTotals.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QTreeWidget;

namespace veldrin {

class UsageListModel;

// The "Totals" tab of the time management page: hours per group of the usage list as last
// refreshed, over a period or all dates, chargeable and not chargeable apart.
class TotalsPanel : public QWidget {
    Q_OBJECT
public:
    // The date texts are rebuilt when the regional settings change, so they are reached
    // through their owner at each use.
    TotalsPanel(const UsageListModel& usage, const std::unique_ptr<DateText>& dates, std::function<double()> today,
                QWidget* parent = nullptr);

    // The rates that price the chargeable hours; the panel sums anew when they differ from
    // those it last priced with. Null: no amounts.
    void SetRates(const TimeRateTable* rates);

    std::optional<UsagePeriod> Period() const;
    TotalsGrouping Grouping() const;
    // The sums as last brought up to date; UpdateTotals first where the list may have
    // changed while the tab was not shown.
    const UsageTotals& Totals() const { return sums_->Totals(); }
    // "From Tuesday, December 1, 2026 to ...", or "All dates".
    std::string PeriodText() const;

    QCheckBox* UsePeriod = nullptr;
    QDateEdit* FromDate = nullptr;
    QDateEdit* ToDate = nullptr;
    QPushButton* ThisWeek = nullptr;
    QPushButton* LastWeek = nullptr;
    QPushButton* ThisMonth = nullptr;
    QPushButton* LastMonth = nullptr;
    QComboBox* GroupBy = nullptr;
    QTreeWidget* TotalsList = nullptr;
    // The hours show with the user's decimal mark.
    char DecimalMark = '.';
    QLabel* NotCounted = nullptr;
    QPushButton* PrintTotals = nullptr;
    QPushButton* ExportTotals = nullptr;

public slots:
    // Sums the list anew, for a new period or grouping.
    void Recalculate();
    // Brings the sums to the list as it is now, from what changed since they were taken.
    void UpdateTotals();
    void ApplyPreset(PeriodPreset preset);

signals:
    void PrintRequested();
    void ExportRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The list changed: summed now when the tab is shown, else when it next is.
    void ListChanged();
    void ShowTotals();

    const UsageListModel& usage_;
    const std::unique_ptr<DateText>& dates_;
    std::function<double()> today_;
    std::unique_ptr<RunningUsageTotals> sums_;
    const TimeRateTable* rates_ = nullptr;
    // The rates as the sums priced with them: the sums keep no copy of their own.
    TimeRateTable pricedWith_;
    const DateText* sumsDates_ = nullptr;
    bool stale_ = true;     // the list changed since the sums were last brought to it
    bool deleting_ = false;  // between the two signals of a deletion
};

}  // namespace veldrin
