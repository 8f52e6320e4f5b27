// The "Totals" tab of the time management page: hours per group of the usage list.
#include "reports/TotalsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "plan/DayNumber.h"
#include "plan/TextCase.h"
#include "planview/ViewState.h"
#include "platform/QtConvert.h"
#include "platform/QtRegional.h"
#include "timemgmt/UsageListModel.h"

namespace veldrin {
namespace {

// Shows the sums of the usage list as a tree with one row per group and a bold overall row. A
// change of period, grouping or rates goes through Recalculate, which builds a new
// RunningUsageTotals; a change of the list goes through ListChanged and UpdateTotals, which carry
// the present sums on where they can. Both ways end in ShowTotals, which redraws from sums_.
// ListChanged on a hidden panel just sets stale_, and showEvent acts on it. A deletion arrives as
// two signals, and the model's own row signals between them are ignored through deleting_.
constexpr int kTotalsColumns = 6;

}  // namespace

TotalsPanel::TotalsPanel(const UsageListModel& usage, const std::unique_ptr<DateText>& dates, std::function<double()> today,
                         QWidget* parent)
    : QWidget(parent), usage_(usage), dates_(dates), today_(std::move(today)) {
    setObjectName(QStringLiteral("TotalsPanel"));
    UsePeriod = new QCheckBox(QStringLiteral("&Period from"), this);
    FromDate = new QDateEdit(this);
    ToDate = new QDateEdit(this);
    for (QDateEdit* edit : {FromDate, ToDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(PickerDateFormat(TimeLocale()));
    }
    auto* toLabel = new QLabel(QStringLiteral("to"), this);
    toLabel->setBuddy(ToDate);
    ThisWeek = new QPushButton(QStringLiteral("This &week"), this);
    LastWeek = new QPushButton(QStringLiteral("&Last week"), this);
    ThisMonth = new QPushButton(QStringLiteral("This &month"), this);
    LastMonth = new QPushButton(QStringLiteral("Last mo&nth"), this);
    GroupBy = new QComboBox(this);
    // Grouping() casts the chosen index to TotalsGrouping, so the names must stand in the order of
    // the enum's values.
    for (const char* name : kTotalsGroupingNames) GroupBy->addItem(QString::fromLatin1(name));
    auto* groupLabel = new QLabel(QStringLiteral("&Group:"), this);
    groupLabel->setBuddy(GroupBy);

    TotalsList = new QTreeWidget(this);
    TotalsList->setRootIsDecorated(false);
    TotalsList->setHeaderLabels({QStringLiteral("Project"), QStringLiteral("Chargeable"),
                                 QStringLiteral("Not chargeable"), QStringLiteral("Hours"), QStringLiteral("Records"),
                                 QStringLiteral("Amount")});
    // Left on, this would give the spare width to the Amount column, while it is column 0 that is
    // meant to stretch.
    TotalsList->header()->setStretchLastSection(false);
    // The group's names keep some room even in a narrow window; the list scrolls sideways.
    TotalsList->header()->setMinimumSectionSize(80);
    TotalsList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < kTotalsColumns; ++c) TotalsList->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    NotCounted = new QLabel(this);
    NotCounted->setWordWrap(true);
    PrintTotals = new QPushButton(QStringLiteral("P&rint totals"), this);
    ExportTotals = new QPushButton(QStringLiteral("E&xport totals as CSV..."), this);

    auto* period = new QHBoxLayout;
    period->addWidget(UsePeriod);
    period->addWidget(FromDate);
    period->addWidget(toLabel);
    period->addWidget(ToDate);
    period->addStretch(1);
    // The presets have a line of their own, so that they keep their texts at the window's
    // first size.
    auto* presets = new QHBoxLayout;
    for (QPushButton* b : {ThisWeek, LastWeek, ThisMonth, LastMonth}) presets->addWidget(b);
    presets->addStretch(1);
    auto* grouping = new QHBoxLayout;
    grouping->addWidget(groupLabel);
    grouping->addWidget(GroupBy);
    grouping->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrintTotals);
    buttons->addWidget(ExportTotals);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addLayout(presets);
    layout->addLayout(grouping);
    layout->addWidget(TotalsList, 1);
    layout->addWidget(NotCounted);
    layout->addLayout(buttons);

    // The dates are set before the signals are connected, so they start no summing. Both fields
    // begin disabled to match the unticked box, for which Period() gives no period.
    const QDate now = DateOf(today_());
    FromDate->setDate(now);
    ToDate->setDate(now);
    FromDate->setEnabled(false);
    ToDate->setEnabled(false);

    connect(UsePeriod, &QCheckBox::toggled, this, [this](bool on) {
        FromDate->setEnabled(on);
        ToDate->setEnabled(on);
        Recalculate();
    });
    connect(FromDate, &QDateEdit::dateChanged, this, &TotalsPanel::Recalculate);
    connect(ToDate, &QDateEdit::dateChanged, this, &TotalsPanel::Recalculate);
    connect(GroupBy, &QComboBox::currentIndexChanged, this, &TotalsPanel::Recalculate);
    connect(ThisWeek, &QPushButton::clicked, this, [this] { ApplyPreset(PeriodPreset::ThisWeek); });
    connect(LastWeek, &QPushButton::clicked, this, [this] { ApplyPreset(PeriodPreset::LastWeek); });
    connect(ThisMonth, &QPushButton::clicked, this, [this] { ApplyPreset(PeriodPreset::ThisMonth); });
    connect(LastMonth, &QPushButton::clicked, this, [this] { ApplyPreset(PeriodPreset::LastMonth); });
    connect(PrintTotals, &QPushButton::clicked, this, &TotalsPanel::PrintRequested);
    connect(ExportTotals, &QPushButton::clicked, this, &TotalsPanel::ExportRequested);
    connect(&usage_, &QAbstractItemModel::modelReset, this, &TotalsPanel::ListChanged);
    connect(&usage_, &QAbstractItemModel::rowsRemoved, this, &TotalsPanel::ListChanged);
    connect(&usage_, &QAbstractItemModel::rowsInserted, this, &TotalsPanel::ListChanged);
    // A deletion takes its records off the sums while they are still in the list, when the
    // sums were up to date; otherwise the next showing sums anew.
    connect(&usage_, &UsageListModel::RecordsAboutToBeDeleted, this, [this](const std::vector<std::uint32_t>& records) {
        // Raised before anything else, so that row signals sent during the deletion do not make
        // ListChanged sum the list halfway through.
        deleting_ = true;
        // Taking records off works only on sums that match the list and were made with the present
        // date texts. In the other case Forget makes the next Update count from the start.
        if (!stale_ && sums_ && sumsDates_ == dates_.get()) sums_->Remove(usage_.Rows(), records);
        else if (sums_) sums_->Forget();
    });
    connect(&usage_, &UsageListModel::RecordsDeleted, this, [this] {
        deleting_ = false;
        // Removed tells whether the records were really taken off. If so, the sums match the
        // shortened list and a redraw is enough; if not, UpdateTotals has to sum.
        stale_ = !(sums_ && sums_->Removed(usage_.Rows()));
        if (!isVisible()) return;
        if (stale_) UpdateTotals();
        else ShowTotals();
    });
    // Creates sums_, which Totals() and ShowTotals use without testing for null, so the
    // constructor must not end without it.
    Recalculate();
}

// Only the pointer is kept, so the table has to outlive its use here. The owner may change it in
// place: UpdateTotals compares it by value with pricedWith_.
void TotalsPanel::SetRates(const TimeRateTable* rates) {
    rates_ = rates;
    Recalculate();
}

void TotalsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) UpdateTotals();
}

void TotalsPanel::ListChanged() {
    if (deleting_) return;
    stale_ = true;
    if (isVisible()) UpdateTotals();
}

// Starts over through Recalculate when the sums cannot be carried on: there are none, the date
// texts are another object, or the rates differ from the copy. Otherwise Update adds the appended
// rows, or counts all of them if the earlier part of the list changed.
void TotalsPanel::UpdateTotals() {
    // Rates changed (edited here or read from another user's save): every amount may differ.
    if (!sums_ || sumsDates_ != dates_.get() || (rates_ && !(*rates_ == pricedWith_))) {
        Recalculate();
        return;
    }
    sums_->Update(usage_.Rows());
    stale_ = false;
    ShowTotals();
}

std::optional<UsagePeriod> TotalsPanel::Period() const {
    if (!UsePeriod->isChecked()) return std::nullopt;
    double from = DayNumberOf(FromDate->date());
    double to = DayNumberOf(ToDate->date());
    // The two fields do not limit each other, so the dates may come in reverse: from 10 March to 3
    // March is taken as 3 to 10 March.
    if (to < from) std::swap(from, to);
    return UsagePeriod{from, to};
}

// A combo box without a selection has index -1, which becomes the first grouping.
TotalsGrouping TotalsPanel::Grouping() const { return static_cast<TotalsGrouping>(std::max(0, GroupBy->currentIndex())); }

std::string TotalsPanel::PeriodText() const {
    std::optional<UsagePeriod> p = Period();
    if (!p) return "All dates";
    // Some languages write weekday names in lower case, and the long date may begin with one,
    // hence the capital.
    return "From " + CapitalizeFirst(FormatDateTime("dddddd", p->From, dates_->Regional())) + " to " +
           CapitalizeFirst(FormatDateTime("dddddd", p->To, dates_->Regional()));
}

void TotalsPanel::ApplyPreset(PeriodPreset preset) {
    const UsagePeriod p = PresetPeriod(preset, today_());
    // Without the blockers the setters below would each set off a Recalculate, the first ones with
    // a half-set period. They also silence the toggled handler, so the date fields are enabled by
    // hand and the list is summed once at the end.
    const QSignalBlocker a(FromDate), b(ToDate), c(UsePeriod);
    FromDate->setDate(DateOf(p.From));
    ToDate->setDate(DateOf(p.To));
    UsePeriod->setChecked(true);
    FromDate->setEnabled(true);
    ToDate->setEnabled(true);
    Recalculate();
}

void TotalsPanel::Recalculate() {
    // Copied before the sums are made, since they hold a pointer to pricedWith_ and price from it
    // in later updates too.
    if (rates_) pricedWith_ = *rates_;
    // Period and grouping are fixed for the life of a RunningUsageTotals, so a change of either
    // needs a new one.
    sums_ = std::make_unique<RunningUsageTotals>(*dates_, Period(), Grouping(), rates_ ? &pricedWith_ : nullptr);
    sumsDates_ = dates_.get();
    // A list that was not read yet has nothing to sum; the panel still shows its note.
    sums_->Update(usage_.Rows());
    stale_ = false;
    ShowTotals();
}

void TotalsPanel::ShowTotals() {
    const UsageTotals& totals = sums_->Totals();
    TotalsList->headerItem()->setText(0, QString::fromLatin1(GroupingHeader(Grouping())));
    TotalsList->clear();
    auto add = [this](const TotalsRow& row, const QString& name, bool bold) {
        // Giving the tree as parent appends the item and hands over its ownership; the clear()
        // above deletes the items of the last showing.
        auto* item = new QTreeWidgetItem(TotalsList);
        item->setText(0, name);
        item->setText(1, ToQt(FormatHundredths(row.Chargeable, DecimalMark)));
        item->setText(2, ToQt(FormatHundredths(row.NotChargeable, DecimalMark)));
        item->setText(3, ToQt(FormatHundredths(row.Total(), DecimalMark)));
        item->setText(4, QString::number(row.Records));
        item->setText(5, ToQt(AmountsText(row.Charged, DecimalMark)));
        for (int c = 1; c < kTotalsColumns; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (bold) {
            QFont f = item->font(0);
            f.setBold(true);
            for (int c = 0; c < kTotalsColumns; ++c) item->setFont(c, f);
        }
    };
    for (const TotalsRow& row : totals.Rows) add(row, ToQt(row.Group), false);
    add(totals.Overall, QStringLiteral("Total"), true);
    QString note;
    if (usage_.Rows().Empty()) note = QStringLiteral("The totals count the usage list as last refreshed; press \"Refresh\" on \"View usage\" first.");
    // The notes are independent and several may apply at once, so each puts a blank before itself
    // when there is text already. Records outside the period are passed over before their time is
    // read and do not count here.
    if (totals.BadTime > 0)
        note += (note.isEmpty() ? QString() : QStringLiteral(" ")) +
                QStringLiteral("%1 record(s) with a time that is no number are not counted.").arg(totals.BadTime);
    // Dates are read only when a period is set, so with all dates this count stays zero.
    if (totals.BadDate > 0)
        note += (note.isEmpty() ? QString() : QStringLiteral(" ")) +
                QStringLiteral("%1 record(s) with a date that cannot be read are outside every period.").arg(totals.BadDate);
    if (totals.Unpriced > 0)
        note += (note.isEmpty() ? QString() : QStringLiteral(" ")) +
                QStringLiteral("%1 chargeable record(s) of time projects without a rate (their own or their client's) "
                               "have no amount.")
                    .arg(totals.Unpriced);
    // Set even when empty, to wipe the note of an earlier showing.
    NotCounted->setText(note);
}

}  // namespace veldrin
