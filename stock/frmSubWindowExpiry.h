#pragma once
// The expired-stock window: batches with stock expiring in a period (of a
// supplier's manufacturers when one is chosen), the item's balance and
// purchase history, the export of the list, and the ticked batches as a new
// purchase return in the stock journal. The queries are ExpiredStock.

#include "stock/ExpiredStock.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace db {
class ReadBeside;
}

namespace stock {

class frmStockJournal;
class ExpiredListModel;

class frmSubWindowExpiry : public QWidget {
    Q_OBJECT
public:
    explicit frmSubWindowExpiry(QWidget* parent = nullptr);
    ~frmSubWindowExpiry() override;

    void cmdSearch_Click();
    // The search on a connection of its own while the program goes on: the
    // list is hidden and "&Search" disabled until its rows are in. With
    // `closeWhenNothingExpires`, a search that finds nothing closes the window.
    void searchBeside(bool closeWhenNothingExpires = false);
    bool loading() const;
    // How long the last filling of the list took (milliseconds).
    double lastFillMs() const { return m_fillMs; }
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

    // The entries in the order they were read.
    const std::vector<ExpiredRow>& rows() const;

    QDateEdit* dtpExpFromDate = nullptr;
    QDateEdit* dtpExpToDate = nullptr;
    QComboBox* cboExpiry = nullptr;
    QLineEdit* txtParty = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdExport = nullptr;
    QLineEdit* txtItem = nullptr;
    QLabel* lblQty = nullptr;
    QTableView* lsvGlobalList = nullptr;
    QLabel* lblLoading = nullptr;
    QTableWidget* msgMargin = nullptr;
    QPushButton* cmdExportToReturn = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool escapeFromNowhere(const QWidget* receiver) const;

private:
    void buildForm();
    void setInitialHeadings();
    void onPartyChanged();
    void onPartyFocusIn();
    void selectRow(int row);
    void fillList(std::vector<ExpiredRow> rows);
    void setLoading(bool on);
    void stopSearchBeside();

    ExpiredListModel* m_list = nullptr;  // the entries (lsvGlobalList's model)
    QVector<qint64> m_makers;            // the supplier filter
    qint64 m_ledgerId = 0;               // txtParty's tag
    qint64 m_lastItem = 0;
    bool m_sortDescending = true;
    std::unique_ptr<db::ReadBeside> m_search;   // the search running beside
    double m_fillMs = 0;
};

} // namespace stock
