#pragma once
// The usage list as a Qt table model over the core's rows.
#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <vector>

#include "plan/DateText.h"
#include "timemgmt/RowSpans.h"
#include "timemgmt/UsageRecords.h"

namespace veldrin {

// The usage list's rows as a table over the core's rows, so years of records cost one
// slice of the file each and nothing is built per cell until it is shown. The view's row
// r shows record order_[r]; a sort only reorders that.
class UsageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Each row's line number in TimeUse.txt, on the Client column.
    static constexpr int LineNumberRole = Qt::UserRole + 1;

    explicit UsageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows as the file holds them, in file order.
    void SetRows(UsageRows rows);
    // Empties the list and gives its memory back, before a new read.
    void Release();
    const UsageRows& Rows() const { return rows_; }
    // The record shown in view row r.
    std::uint32_t RecordAt(int row) const { return order_[static_cast<size_t>(row)]; }
    QString Text(int row, int column) const;

    // Ascending by column; the selection and the current row stay with their records.
    void SortByColumn(int column, const DateText& dates);

    // These records were deleted from the file, which now holds left (the bytes the
    // deletion wrote): the list shows that file, in file order. Listeners hear of the
    // records before they go and again once the list shows what is left.
    void ApplyDeletion(const std::vector<std::uint32_t>& records, FileBytes left);

signals:
    void RecordsAboutToBeDeleted(const std::vector<std::uint32_t>& records);
    void RecordsDeleted();

private:
    UsageRows rows_;
    std::vector<std::uint32_t> order_;
};

}  // namespace veldrin
