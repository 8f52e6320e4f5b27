// The usage list as a Qt table model over the core's rows.
#include "timemgmt/UsageListModel.h"

#include <numeric>

#include "platform/QtConvert.h"
#include "timemgmt/UsageSort.h"

namespace veldrin {
namespace {

// Shows usage records in a Qt view by pairing the rows, kept in file order, with order_, the
// record numbers in the order shown. A cell's text is looked up when the view asks for it, from
// view row through order_ to the record. Loading, releasing and deleting reset the whole model,
// while sorting replaces order_ alone and carries the persistent indexes over.
const char* const kHeaders[kUsageColumnCount] = {"Project", "Client",    "Time",    "User",  "Date",
                                                 "Project ID", "Time cat.", "Comment", "Charge"};

}  // namespace

UsageListModel::UsageListModel(QObject* parent) : QAbstractTableModel(parent) {}

int UsageListModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int UsageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kUsageColumnCount;
}

QString UsageListModel::Text(int row, int column) const {
    // Older copies wrote the usage file in Windows-1252.
    return ToQt(rows_.Field(RecordAt(row), kUsageColumnFields[static_cast<size_t>(column)]));
}

QVariant UsageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kUsageColumnCount) return {};
    // No tip per cell: the list's own hint (Ctrl and + fits the columns) stays in view.
    if (role == Qt::DisplayRole) return Text(index.row(), index.column());
    if (role == LineNumberRole && index.column() == 1) return rows_.LineNumber(RecordAt(index.row()));
    return {};
}

QVariant UsageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kUsageColumnCount)
        return {};
    // The headings run parallel to kUsageColumnFields, which picks the field shown under each; a
    // column moved in one must move in the other.
    return QString::fromLatin1(kHeaders[section]);
}

void UsageListModel::SetRows(UsageRows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    order_.resize(rows_.Size());
    // Starts as 0, 1, 2 and so on, so view row and record number agree until a sort.
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    endResetModel();
}

void UsageListModel::Release() {
    beginResetModel();
    rows_.Clear();
    // The swap frees the memory; clear() would keep the capacity.
    std::vector<std::uint32_t>().swap(order_);
    endResetModel();
}

void UsageListModel::SortByColumn(int column, const DateText& dates) {
    if (column < 0 || column >= kUsageColumnCount) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::uint32_t> order = SortUsageRows(rows_, column, dates);
    // Where each record goes, so that selected rows stay selected after the sort.
    std::vector<int> newRowOf(order.size());
    // The inverse of order: {2, 0, 1} gives {1, 2, 0}, as record 0 is now shown in row 1.
    for (size_t r = 0; r < order.size(); ++r) newRowOf[order[r]] = static_cast<int>(r);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // RecordAt still reads the old order_ here, so the new order may be moved in only after this
    // loop.
    for (const QModelIndex& index : before)
        after.push_back(this->index(newRowOf[RecordAt(index.row())], index.column()));
    order_ = std::move(order);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void UsageListModel::ApplyDeletion(const std::vector<std::uint32_t>& records, FileBytes left) {
    // Sent before the reset, while the record numbers still lead to the old rows.
    emit RecordsAboutToBeDeleted(records);
    beginResetModel();
    rows_.Clear();
    std::vector<std::uint32_t>().swap(order_);
    rows_.Assign(std::move(left));
    // Records behind a deleted one get lower numbers, so the old order, sorted or not, cannot be
    // kept.
    order_.resize(rows_.Size());
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    endResetModel();
    emit RecordsDeleted();
}

}  // namespace veldrin
