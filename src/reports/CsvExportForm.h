#pragma once
// The dialog that asks what a CSV export of the usage list takes.
#include <QDialog>

#include "reports/UsageCsv.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;

namespace veldrin {

// Asks what a CSV export of the usage list takes: all rows, the selected rows or a period,
// the separator and the byte-order mark. For the totals only the separator is asked.
class TExportCsvForm : public QDialog {
    Q_OBJECT
public:
    enum class Rows { All, Selected, Period };
    TExportCsvForm(bool askRows, QWidget* parent = nullptr);

    Rows Choice() const;
    UsagePeriod Period() const;
    CsvSeparator Separator() const;
    CsvForm Form() const;
    void SetPeriod(const UsagePeriod& period);
    void SetSelectionAvailable(bool any);

    QRadioButton* AllRows = nullptr;
    QRadioButton* SelectedRows = nullptr;
    QRadioButton* PeriodRows = nullptr;
    QDateEdit* FromDate = nullptr;
    QDateEdit* ToDate = nullptr;
    QComboBox* SeparatorBox = nullptr;
    QCheckBox* ByteOrderMark = nullptr;
};

}  // namespace veldrin
