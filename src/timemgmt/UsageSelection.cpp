// The usage list's selection, kept per record rather than as Qt's ranges of rows.
#include "timemgmt/UsageSelection.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <bit>
#include <string_view>
#include <unordered_set>

#include "timemgmt/UsageListModel.h"
#include "timemgmt/UsageSort.h"

namespace veldrin {

// Keeps the list's selection as one bit per record in bits_, with the latest command held apart as
// row spans in current_ and its flags in currentCommand_. The view's commands arrive at select,
// which replaces the spans; IsRowSelected lays them over the bits, and Finalize writes them into
// the bits. Because bits go by record and spans by row, Finalize has to run while the rows still
// stand in the order the spans were made in. The delegate and the table view at the end ask
// IsRowSelected for painting and Ctrl+clicks, and Changed repaints the viewport.
UsageSelectionModel::UsageSelectionModel(UsageListModel& model) : QItemSelectionModel(&model), model_(model) {
    Resize();
    // A new list has nothing selected; a sort keeps each record's bit where it is.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        current_.clear();
        currentCommand_ = NoUpdate;
        bits_.assign((model_.Rows().Size() + 63) / 64, 0);
        emit Changed();
    });
    // The spans hold row numbers, which stand for other records after a sort, so they go into the
    // bits before the order changes.
    connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, this, &UsageSelectionModel::Finalize);
}

// Rounds up to whole words, so 130 records take (130 + 63) / 64 = 3. Whatever was committed is
// dropped.
void UsageSelectionModel::Resize() { bits_.assign((model_.Rows().Size() + 63) / 64, 0); }

// Record 70 is bit 6 of word 1. The record must lie within the words bits_ has.
void UsageSelectionModel::SetCommitted(std::uint32_t record, bool on) {
    const std::uint64_t bit = std::uint64_t{1} << (record & 63);
    if (on) bits_[record >> 6] |= bit;
    else bits_[record >> 6] &= ~bit;
}

bool UsageSelectionModel::InCurrent(size_t row) const {
    // A drag gives one span, a selection command a few: looked through in turn.
    for (const RowSpan& span : current_)
        if (row >= span.First && row < span.End) return true;
    return false;
}

// Tests the flags in the same order as Finalize, so a row looks the same before and after its span
// is written. A committed row under a Toggle span reads as unselected although its bit is still
// set.
bool UsageSelectionModel::IsRowSelected(int row) const {
    if (row < 0 || row >= model_.rowCount()) return false;
    const std::uint32_t record = model_.RecordAt(row);
    const bool committed = Committed(record);
    if (current_.empty() || !InCurrent(static_cast<size_t>(row))) return committed;
    if (currentCommand_ & Toggle) return !committed;
    if (currentCommand_ & Deselect) return false;
    return (currentCommand_ & Select) ? true : committed;
}

bool UsageSelectionModel::HasSelection() const {
    if (current_.empty()) {
        // With no spans pending the bits are the whole answer, so 64 records are tested at once.
        for (std::uint64_t word : bits_)
            if (word != 0) return true;
        return false;
    }
    // While a drag is under way its rows count as it says: each row asked once.
    for (int row = 0; row < model_.rowCount(); ++row)
        if (IsRowSelected(row)) return true;
    return false;
}

// Neighbouring rows grow one span: rows 2, 3 and 5 give {2, 4} and {5, 6}, the end being one past
// the last row.
std::vector<RowSpan> UsageSelectionModel::SelectedSpans() const {
    std::vector<RowSpan> spans;
    const int rows = model_.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (!IsRowSelected(row)) continue;
        const auto r = static_cast<size_t>(row);
        if (!spans.empty() && spans.back().End == r) ++spans.back().End;
        else spans.push_back({r, r + 1});
    }
    return spans;
}

// The records come in the order the list shows them, not by their numbers.
std::vector<std::uint32_t> UsageSelectionModel::SelectedRecords() const {
    std::vector<std::uint32_t> records;
    for (const RowSpan& span : SelectedSpans())
        for (size_t row = span.First; row < span.End; ++row) records.push_back(model_.RecordAt(static_cast<int>(row)));
    return records;
}

std::vector<std::uint32_t> UsageSelectionModel::SelectedRecordsInFileOrder() const {
    if (!current_.empty()) {
        std::vector<std::uint32_t> records = SelectedRecords();
        // Pending spans were walked in list order, which after a sort differs from the file's.
        std::sort(records.begin(), records.end());
        return records;
    }
    // The bits are in file order already.
    size_t count = 0;
    for (std::uint64_t word : bits_) count += static_cast<size_t>(std::popcount(word));
    std::vector<std::uint32_t> records;
    records.reserve(count);
    // Each pass takes the lowest set bit and word &= word - 1 clears it, so word 1 holding binary
    // 101 gives records 64 and 66.
    for (size_t w = 0; w < bits_.size(); ++w)
        for (std::uint64_t word = bits_[w]; word != 0; word &= word - 1)
            records.push_back(static_cast<std::uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(word))));
    return records;
}

// Each span row must come up once, as a second Toggle would undo the first; select merges the
// spans for that. No Changed is emitted, since no row looks different afterwards.
void UsageSelectionModel::Finalize() {
    if (current_.empty()) return;
    for (const RowSpan& span : current_)
        for (size_t row = span.First; row < span.End; ++row) {
            const std::uint32_t record = model_.RecordAt(static_cast<int>(row));
            if (currentCommand_ & Toggle) SetCommitted(record, !Committed(record));
            else if (currentCommand_ & Deselect) SetCommitted(record, false);
            else if (currentCommand_ & Select) SetCommitted(record, true);
        }
    current_.clear();
    currentCommand_ = NoUpdate;
}

// An invalid index becomes an empty selection, so a Clear in the command still takes effect.
void UsageSelectionModel::select(const QModelIndex& index, SelectionFlags command) {
    select(index.isValid() ? QItemSelection(index, index) : QItemSelection(), command);
}

void UsageSelectionModel::select(const QItemSelection& selection, SelectionFlags command) {
    if (command == NoUpdate) return;
    if (bits_.size() != (model_.Rows().Size() + 63) / 64) Resize();
    // The list selects whole rows: a range stands for the rows it covers.
    std::vector<RowSpan> spans;
    const size_t rows = static_cast<size_t>(model_.rowCount());
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != &model_ || range.parent().isValid()) continue;
        const size_t first = static_cast<size_t>(range.top());
        // Qt's bottom row is inclusive and a span's end is not: rows 3 to 5 become {3, 6}, cut at
        // the row count.
        const size_t end = std::min(rows, static_cast<size_t>(range.bottom()) + 1);
        if (first < end) spans.push_back({first, end});
    }
    spans = MergeRowSpans(std::move(spans));
    // Comes before Finalize, so that pending spans are thrown away rather than written into the
    // bits just cleared.
    if (command & Clear) {
        std::fill(bits_.begin(), bits_.end(), 0);
        current_.clear();
        currentCommand_ = NoUpdate;
    }
    // A command that is not provisional first makes the last provisional one final.
    if (!(command & Current)) Finalize();
    // Even a final command waits here as spans until a later one commits it. A further Current
    // command replaces them unwritten, so rows a shrinking drag leaves go back to their committed
    // state.
    if (command & (Toggle | Select | Deselect)) {
        current_ = std::move(spans);
        currentCommand_ = command;
    }
    emit Changed();
}

void UsageSelectionModel::clear() {
    std::fill(bits_.begin(), bits_.end(), 0);
    current_.clear();
    currentCommand_ = NoUpdate;
    QItemSelectionModel::clear();
    emit Changed();
}

// Qt's own reset emits no signals, so Changed is what gets the view repainted.
void UsageSelectionModel::reset() {
    std::fill(bits_.begin(), bits_.end(), 0);
    current_.clear();
    currentCommand_ = NoUpdate;
    QItemSelectionModel::reset();
    emit Changed();
}

void UsageRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (selection_.IsRowSelected(index.row())) option->state |= QStyle::State_Selected;
}

void UsageTableView::UseSelection(UsageSelectionModel* selection) {
    selection_ = selection;
    // The table made one of Qt's own with its model; nothing else holds it.
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(selection);
    if (own != selection) delete own;
    // A view does not own its delegate, so the table is given as its parent.
    setItemDelegate(new UsageRowDelegate(*selection, this));
    connect(selection, &UsageSelectionModel::Changed, viewport(), [this] { viewport()->update(); });
}

QItemSelectionModel::SelectionFlags UsageTableView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    // The table would turn a Ctrl+click's toggle into a select or a deselect by asking the
    // base class, which never holds anything here.
    if (selection_ && event && event->type() == QEvent::MouseButtonPress && index.isValid() &&
        (command & QItemSelectionModel::Toggle)) {
        // Only one of the two flags goes in: a press on a selected row deselects it, on another
        // row selects it.
        command &= ~QItemSelectionModel::Toggle;
        command |= selection_->IsRowSelected(index.row()) ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
    }
    return command;
}

int UsageTableView::sizeHintForColumn(int column) const {
    const auto* usage = qobject_cast<const UsageListModel*>(model());
    if (!usage || column < 0 || column >= kUsageColumnCount) return QTableView::sizeHintForColumn(column);
    // The rows Qt's fit takes: those in view, then by turns below and above them, up to
    // the header's precision.
    const int rows = usage->rowCount();
    const int limit = horizontalHeader()->resizeContentsPrecision();
    // visualIndexAt gives -1 where there is no row, which here means starting from the first.
    int top = std::max(0, verticalHeader()->visualIndexAt(0));
    int bottom = verticalHeader()->visualIndexAt(viewport()->height());
    // A negative bottom means the rows end above the viewport's lower edge, so the last row is
    // taken.
    if (!isVisible() || bottom < 0) bottom = rows - 1;
    const UsageField field = kUsageColumnFields[static_cast<size_t>(column)];
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    std::unordered_set<std::string_view> measured;
    int widest = 0;
    int looked = 0;
    auto look = [&](int row) {
        ++looked;
        // A text met before is not measured again, yet its row has already counted towards the
        // limit.
        if (!measured.insert(usage->Rows().Field(usage->RecordAt(row), field)).second) return;
        const QModelIndex index = usage->index(row, column);
        widest = std::max(widest, itemDelegateForIndex(index)->sizeHint(option, index).width());
    };
    int row = top;
    for (; row <= bottom && row < rows && looked != limit; ++row) look(row);
    // The loop ends one past the last row looked at; stepping back lets ++row below take the next
    // new one.
    --row;
    // With rows 10 to 19 in view and a limit of 13, the even count 10 takes row 20, then 11 takes
    // row 9 and 12 takes row 21. Once one side runs out the other takes every turn.
    while (looked != limit && limit != 0 && (top > 0 || row < rows - 1)) {
        if ((looked % 2 && top > 0) || row >= rows - 1) look(--top);
        else look(++row);
    }
    // The grid line takes one pixel of the column.
    return showGrid() ? widest + 1 : widest;
}

}  // namespace veldrin
