#pragma once
// The usage list's selection, kept per record rather than as Qt's ranges of rows.
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cstdint>
#include <vector>

#include "timemgmt/RowSpans.h"

namespace veldrin {

class UsageListModel;

// Which records of the usage list are selected, one bit each, so that a sort moves no
// selection at all and a selection scattered over a million rows costs a bit per row.
// Qt's own model keeps each run of selected rows as a pair of persistent indexes that
// every sort must move and every painted cell searches: seconds at that size. The view's
// commands (select, toggle, clear, the provisional selection of a drag) arrive through
// the overridden select() and are kept here; the base class holds nothing, so its own
// readers (hasSelection, selectedRows, isSelected) are not to be used on this list: the
// readers below answer instead.
class UsageSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit UsageSelectionModel(UsageListModel& model);

    void select(const QModelIndex& index, SelectionFlags command) override;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    void clear() override;
    void reset() override;

    bool IsRowSelected(int row) const;
    bool HasSelection() const;
    // The selected view rows as spans in row order, and the selected records in view order.
    std::vector<RowSpan> SelectedSpans() const;
    std::vector<std::uint32_t> SelectedRecords() const;
    // The same in file order, as a deletion goes through the file.
    std::vector<std::uint32_t> SelectedRecordsInFileOrder() const;
    // Folds a drag's provisional selection in, before the rows change their order.
    void Finalize();

signals:
    // The selection changed: the view repaints what it shows.
    void Changed();

private:
    bool Committed(std::uint32_t record) const { return (bits_[record >> 6] >> (record & 63)) & 1u; }
    void SetCommitted(std::uint32_t record, bool on);
    bool InCurrent(size_t row) const;
    void Resize();

    UsageListModel& model_;
    std::vector<std::uint64_t> bits_;
    // A drag's selection until the next command that is not provisional: view rows.
    std::vector<RowSpan> current_;
    SelectionFlags currentCommand_ = NoUpdate;
};

// Draws a row as selected when the selection above says so.
class UsageRowDelegate : public QStyledItemDelegate {
public:
    UsageRowDelegate(const UsageSelectionModel& selection, QObject* parent) : QStyledItemDelegate(parent), selection_(selection) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const UsageSelectionModel& selection_;
};

// The usage list's table: a Ctrl+click toggles its row by the selection above, which the
// table's own code would ask of the (empty) base class; columns fit their texts quickly.
class UsageTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    // Puts the selection and its delegate on the table.
    void UseSelection(UsageSelectionModel* selection);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // Over the rows Qt's own fit looks at (the first thousand), but each distinct text
    // measured once: a column repeats a few texts, and measuring is the cost of a refresh.
    int sizeHintForColumn(int column) const override;

private:
    UsageSelectionModel* selection_ = nullptr;
};

}  // namespace veldrin
