#pragma once
// The expired-stock window: batches with stock expiring in a period (of a
// supplier's manufacturers when one is chosen), the item's balance and
// purchase history, the export of the list, and the ticked batches as a new
// purchase return in the stock journal. The queries are ExpiredStock.

#include "stock/ExpiredStock.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace stock {

class frmStockJournal;

class frmSubWindowExpiry : public QWidget {
    Q_OBJECT
public:
    explicit frmSubWindowExpiry(QWidget* parent = nullptr);
    ~frmSubWindowExpiry() override;

    void cmdSearch_Click();
    void ShowMe(int topval = 0);
    void ReloadData() { cmdSearch_Click(); }
    QString KeypressSearchItem(const QString& SrchStr);
    void cmdExport_Click();
    // The ticked batches into a new purchase return; returns the journal window.
    frmStockJournal* cmdExportToReturn_Click();
    void cmdOK_Click() {}
    // The supplier chosen (ledger id 0: none).
    void setSupplier(const QString& name, qint64 ledgerId);
    void itemClicked(int row);

    const std::vector<ExpiredRow>& rows() const { return m_rows; }

    QDateEdit* dtpExpFromDate = nullptr;
    QDateEdit* dtpExpToDate = nullptr;
    QComboBox* cboExpiry = nullptr;
    QLineEdit* txtParty = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdExport = nullptr;
    QLineEdit* txtItem = nullptr;
    QLabel* lblQty = nullptr;
    QTableWidget* lsvGlobalList = nullptr;
    QTableWidget* msgMargin = nullptr;
    QPushButton* cmdExportToReturn = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    bool escapeFromNowhere(const QWidget* receiver) const;

private:
    void buildForm();
    void setInitialHeadings();
    void onPartyChanged();
    void onPartyFocusIn();
    void markRow(int row);
    void selectRow(int row);

    std::vector<ExpiredRow> m_rows;      // the entries in list order (row data: index)
    QVector<qint64> m_makers;            // the supplier filter
    qint64 m_ledgerId = 0;               // txtParty's tag
    qint64 m_lastItem = 0;
    int m_marked = -1;
    bool m_sortDescending = true;
};

} // namespace stock
