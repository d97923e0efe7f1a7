#pragma once
// The document search ("Nok Search"): a kind from the tree, criteria on
// number, date, amount, party, mode of payment and tax mode, Find [F6] lists
// the documents (DocumentSearch builds the query), Enter or a double click
// opens the chosen one in its own window, Excel exports the list.

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace vouchers {

class BrowserModel;

struct SearchCriteria;

class frmSearch : public QWidget {
    Q_OBJECT
public:
    explicit frmSearch(QWidget* parent = nullptr);

    // Chooses a kind as a click on its node does ("Transactions": the root).
    void chooseKind(const QString& kind);
    QString chosenKind() const { return m_kind; }
    void cmdFind_Click();
    void cmdClear_Click();
    QString cmdExcel_Click();
    // Opens the selected document (Enter, double click); returns its window.
    QWidget* openSelected();
    // The party criterion's ledger, as the party picker hands it over.
    void setParty(qint64 ledgerId, const QString& name);
    // Enables a criteria control (a combo box starts at its first entry) or
    // disables it (a combo box loses its choice, a text box is emptied).
    static void EnableCriteria(QWidget* control, bool enable);

    QTableView* list() const { return lsvMain; }
    BrowserModel* model() const { return m_model; }
    SearchCriteria criteria() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildForm();
    void onNodeClicked(QTreeWidgetItem* item);
    void criterionChosen(QComboBox* criteria);
    void openPartyPicker();

    QString m_kind;
    qint64 m_partyId = 0;

    QTreeWidget* treVchType;
    QGroupBox* fraCriteria;
    QComboBox *cboVchNoCriteria, *cboDateCriteria, *cboAmtCriteria, *cboPartyCriteria, *cboMOPCriteria,
        *cboTaxCriteria, *cboMOP, *cboTaxMode;
    QLineEdit *txtFromVchNo, *txtToVchNo, *txtFromAmt, *txtToAmt, *txtParty;
    QDateEdit *dtpFrom, *dtpTo;
    QPushButton *cmdExcel, *cmdFind, *cmdClear, *cmdClose;
    QTableView* lsvMain;
    BrowserModel* m_model;
};

} // namespace vouchers
