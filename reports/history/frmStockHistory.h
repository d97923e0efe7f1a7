#pragma once
// The stock history window frmStockHistory ("Stock History"): one item's
// movements over a period with its opening line and quantity totals, each line
// opening its document. With mblnChequeRegister set before SetWindow it is the
// cheque register ("Cheque Register"): the cheques of the accounts vouchers,
// each opening its voucher. Both modes export the list to a spreadsheet.

#include "reports/history/StockHistory.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace reports::history {

class frmStockHistory : public QWidget {
    Q_OBJECT
public:
    explicit frmStockHistory(QWidget* parent = nullptr);
    ~frmStockHistory() override;

    bool mblnChequeRegister = false;
    // Prepares the window for the mode in mblnChequeRegister.
    void SetWindow();

    // Show: the stock history (after the rights check and the item check) or
    // the cheque register.
    void cmdShow_Click();
    // Asks, then writes the list to a workbook.
    void cmdExport_Click();
    // Opens the selected line's document (double-click, Enter).
    void openSelectedLine();

    // Takes the item chosen in the picker: its name, id, and its batches.
    void takeOverSelection();
    // The item in the box (0: none).
    qint64 itemId() const;

    QTreeWidget* list() const { return lvwHistory; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildForm();
    void showHistory();
    void FillChequeRegister();
    void setHistoryColumns();
    void addLines(const QVector<ListLine>& lines);
    void openTarget(const DocumentTarget& t);
    void startItemSearch(const QString& typed);

    QLabel *lblitem, *lblSerialNo, *lblVchType;
    QLineEdit* txtItem;
    QComboBox *cboSerialNo, *cboVchType;
    QDateEdit *dtpFrom, *dtpTo;
    QPushButton *cmdShow, *cmdExport;
    QTreeWidget* lvwHistory;
    QFrame* Shape1;
    QLabel *lblQtyIN, *lblQtyOut, *lblQtyBalance;
};

} // namespace reports::history
