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

    std::optional<UsagePeriod> Period() const;
    TotalsGrouping Grouping() const;
    const UsageTotals& Totals() const { return totals_; }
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
    void Recalculate();
    void ApplyPreset(PeriodPreset preset);

signals:
    void PrintRequested();
    void ExportRequested();

private:
    const UsageListModel& usage_;
    const std::unique_ptr<DateText>& dates_;
    std::function<double()> today_;
    UsageTotals totals_;
};

}  // namespace veldrin
