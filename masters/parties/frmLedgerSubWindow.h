#pragma once
// The party picker: the pop-up list from which document windows, vouchers and
// report selectors choose a customer or a supplier. All customers and suppliers
// are read once (at login and on Refresh) and searched in memory; only the
// selected party's balance is read from the database.
//
// A caller asks for a party like this:
//
//     auto* p = frmLedgerSubWindow::instance();
//     p->popup("Sales", txtPartyName, true);      // true: the customer list
//     ... later, in the party box's focus handler:
//     if (!gLedgerSelection().isEmpty()) {
//         qint64 id = gLedgerSelection().ledgerId();
//         QString name = gLedgerSelection()["AliasName"];
//         gLedgerSelection().clear();
//     }
//
// or connects to partyChosen(). The picker stays loaded and hidden between
// uses; a choice, Close and Esc only hide it.

#include "masters/parties/LedgerSelection.h"
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace masters {

class frmLedgerSubWindow : public QWidget {
    Q_OBJECT
public:
    // The one picker of the process, made on first use (lists not yet loaded).
    static frmLedgerSubWindow* instance();
    // True when the picker exists (it may have been closed at program end).
    static bool exists();

    // True shows the customer list ("Customer"), False the supplier list
    // ("Supplier"); the shown list gets the focus, the other is hidden.
    void SetDisplay(bool blnSupplier);
    // Makes the picker visible with its top edge at topval twips.
    void ShowMe(int topval);
    // Selects the first row of the shown list whose text (LName) begins with
    // SrchStr, letter case ignored; returns its text, or "" when none matches.
    QString KeypressSearchItem(const QString& SrchStr);
    // Reloads both lists from the database.
    void cmdREfresh_Click();
    // The choice: fills gLedgerSelection from the selected row, gives
    // FocusControl the focus and hides the picker. With no row marked (the
    // typed text matches no party) nothing is chosen: it closes as Close.
    void cmdOK_Click();
    // Close without a choice (Esc, "Close"): hides the picker and gives
    // FocusControl the focus; gLedgerSelection stays as it was.
    void cmdClose_Click();

    // The caller's control that gets the focus back.
    QPointer<QWidget> FocusControl;

    // Caller shorthand: sets the caller's name and FocusControl, shows the
    // customer list (customers true) or the supplier list, and shows the picker
    // centred. The search box starts empty with the focus on the list, or
    // holds `typed` with the focus after it.
    void popup(const QString& callerName, QWidget* focusControl, bool customers,
               const QString& typed = QString());

    // The caller's name ("Sales", "Purchase", ...), "Unload" at program end;
    // kept in the supplier list's tag as other windows expect.
    QString callerTag() const;
    void setCallerTag(const QString& tag);

    bool isCustomerListShown() const;
    QTreeWidget* shownList() const;
    // The lists by their contents (the control names are the other way round:
    // lvwSuppliers holds the customers, lvwCustomers the suppliers).
    QTreeWidget* customerList() const { return m_customers; }
    QTreeWidget* supplierList() const { return m_suppliers; }
    QLineEdit* searchBox() const { return m_search; }
    QString balanceText() const;
    QString partyCaption() const;
    // The ledger id of the shown list's selected row, 0 when none.
    qint64 selectedLedgerId() const;
    // The row keyed "<id>Key" in a list, or nullptr.
    QTreeWidgetItem* rowFor(bool customers, qint64 ledgerId) const;

    // Adds or updates a party's row after the customer or ledger window saved
    // it: text = code, then name, address, phone and tax number; the DL-number
    // column of a new row stays empty until the next reload. The list is sorted
    // again.
    void addUpdateRow(bool blnCustomer, qint64 ledgerId, const QString& name, const QString& code,
                      const QString& address, const QString& phone, const QString& taxNo);

    // True once the lists were read (cmdREfresh_Click ran without error).
    bool isLoaded() const { return m_loaded; }

    // Key handling, also for tests (the window sees every key first).
    // True when the key was used.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

signals:
    void partyChosen();
    void pickerClosed();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    explicit frmLedgerSubWindow(QWidget* parent = nullptr);
    QTreeWidget* makeList(const char* objectName);
    void setHeadings();
    void showList(bool customers, const QString& caption);
    void showBalance();
    // The search box's text looked up: the first row whose code begins with
    // it is marked; else the marked row stays when its name begins with it,
    // and otherwise no row is marked.
    void searchTyped(const QString& text);
    void moveSelection(int step);
    void hidePicker();
    void restoreFocus();
    void newParty();
    void editParty();
    void ledgerAccount();
    void placeCentred(int topTwips = -1);
    QWidget* frameWidget();

    QLabel* m_caption;
    QLabel* m_help;
    QLabel* m_balance;
    QLineEdit* m_search;
    QTreeWidget* m_customers;   // lvwSuppliers
    QTreeWidget* m_suppliers;   // lvwCustomers
    QPushButton* m_ok;
    QPushButton* m_close;
    QPushButton* m_refresh;
    bool m_customersShown = true;
    bool m_arrowMove = false;   // the search box's text set without a look-up
    bool m_loaded = false;
    QPoint m_dragOffset;
};

} // namespace masters
