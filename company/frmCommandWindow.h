#pragma once
// The window frmCommandWindow ("Command Window"): the administrator's
// maintenance console. Its "Query analyser" tab runs one statement at a time
// (company::querybox); its "Maintenance" tab holds the item repairs, each for
// the ADMIN group after the user's own password, and the data clearing and
// schema upkeep of the administrator console.

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace company {

class frmCommandWindow : public QWidget {
    Q_OBJECT
public:
    explicit frmCommandWindow(QWidget* parent = nullptr);

    // The buttons' actions (tests call them).
    bool cmdSQL_Click();
    bool Command7_Click();                 // Delete Unused Items
    bool CMDSetItemsMRPInclusive_Click();  // MRP Inclusive
    bool Command6_Click();                 // item forms from the names
    bool cmdSetTaxPER_Click();             // tax per for the PTR calculation
    bool Command8_Click();                 // sales lines' taxable amounts
    bool cmdFixROL_Click();                // reorder levels
    bool cmdkeralafloodcess_Click();       // flood cess
    bool cmdRewmoveFloodCess_Click();      // remove flood cess
    bool cmdFixSalesReturn_Click();        // the four stock and account checks
    bool Command5_Click();                 // zero purchase rates of batches
    bool UpdateStockPrate_Click();         // zero purchase rates from purchases
    bool Command4_Click();                 // purchase values of stock-ledger rows
    bool cmdFixSales_Click();              // every sales bill saved again
    bool cmdFixPurchase_Click();           // every purchase bill saved again
    bool cmdSetPurchaseDetailsOfBatch_Click();   // batches' latest purchases; CombinedSales

private:
    // The ADMIN group and the user's own password; false (told) otherwise.
    bool allowed(const QString& what);
    // Runs a long repair with the hourglass and its button disabled.
    bool runLong(const char* button, const std::function<void()>& work);
    QPushButton* addCommand(const char* name, const QString& caption, bool (frmCommandWindow::*slot)());

    QTabWidget* sstMain;
    QPlainTextEdit* txtSql;
    QPushButton *cmdSQL, *Command1;
    QTableWidget* lvwHistory;
    QWidget* maintenance;
};

} // namespace company
