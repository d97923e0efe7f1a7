// The purchase window's supplier box, purchase orders and bill recall list.

#include "purchase/frmPurchase.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "purchase/PurchaseQueries.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

namespace purchase {

// The picker is a shared instance, so its list is loaded on first use only. The typed text is
// handed on to it; F12 passes none.
void frmPurchase::openSupplierPicker(const QString& typed)
{
    auto* p = masters::frmLedgerSubWindow::instance();
    if (!p->isLoaded()) p->cmdREfresh_Click();
    p->popup("Purchase", cboParty, false, typed);
}

bool frmPurchase::supplierKey(QKeyEvent* ke)
{
    const int key = ke->key();
    const QString t = ke->text();
    // Only a letter opens the picker here; unlike in the item cell, a digit does not. Ctrl and Alt
    // are left out so that the caption shortcuts still work.
    if (key == Qt::Key_F12 || (!t.isEmpty() && t.at(0).isLetter() &&
                               !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
        openSupplierPicker(key == Qt::Key_F12 ? QString() : t);
        return true;
    }
    // Enter jumps straight to the grid only while the orders box is hidden; otherwise false is
    // returned and the key takes its normal course.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(ke->modifiers() & Qt::ShiftModifier) &&
        !cboOrders->isVisible()) {
        focusGridRow1();
        return true;
    }
    return false;
}

// Takes over the supplier left in the shared ledger selection when the box regains focus. An empty
// selection leaves the bill as it is.
void frmPurchase::onSupplierFocusIn()
{
    LedgerSelection& sel = gLedgerSelection();
    if (sel.isEmpty()) return;
    m_ledgerId = sel.ledgerId();
    cboParty->setText(sel["LedgerName"].isEmpty() ? sel["AliasName"] : sel["LedgerName"]);
    // For ids up to 101 no tax details are looked up, so state and GSTIN stay as they were. The
    // same holds when the lookup fails, which gives no message.
    if (m_ledgerId > 101) {
        try {
            if (const auto s = supplierTax(m_ledgerId)) {
                mdlControlManager::SelectByItemData(cboState, s->stateId);
                // A supplier without a GSTIN shows none ("0" is no GSTIN).
                txtpartyGSTN->setText(s->gstin.trimmed() == QLatin1String("0") ? QString() : s->gstin);
            }
        } catch (const db::DbError&) {
        }
    }
    // Cleared so that coming back to the box later does not overwrite what has since been changed
    // by hand.
    sel.clear();
    CalcAmounts();
}

void frmPurchase::fillPendingOrders()
{
    cboOrders->clear();
    try {
        for (const IdText& o : pendingOrders()) cboOrders->addItem(o.text, o.id);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // Added after the loop, so the entry with id 0 is there even when the query fails. Inserting
    // at the top shifts the current entry down, hence the index is set again below.
    cboOrders->insertItem(0, "<None>", 0);
    cboOrders->setCurrentIndex(0);
}

void frmPurchase::showOrderOfBill(qint64 orderId)
{
    // A stored bill shows its own order, whatever its balances.
    cboOrders->clear();
    cboOrders->addItem("<None>", 0);
    if (orderId > 0) {
        QString no;
        try {
            no = orderNumber(orderId);
        } catch (const db::DbError&) {
        }
        cboOrders->addItem(no.isEmpty() ? QString::number(orderId) : no, orderId);
        cboOrders->setCurrentIndex(1);
        // Marks the order as already loaded, so that loadChosenOrder does not replace the stored
        // bill's lines with those of the order.
        mLastOrderID = QString::number(orderId);
    } else {
        cboOrders->setCurrentIndex(0);
    }
}

void frmPurchase::loadChosenOrder()
{
    const qint64 id = cboOrders->currentIndex() >= 0 ? cboOrders->currentData().toLongLong() : 0;
    // Leaving the box without choosing another order must not reload it, since that would throw
    // away changes made to the lines.
    if (mLastOrderID == QString::number(id)) return;
    mLastOrderID = QString::number(id);
    if (id <= 0) {
        CalcAmounts();
        return;
    }
    try {
        if (const auto h = orderHeader(id)) {
            cboMOP->setCurrentIndex(h->mop.toUpper() == "CASH" ? 0 : 1);
            m_ledgerId = h->ledgerId;
            cboParty->setText(h->party);
        }
        m_busy = true;
        // The open cell is left before its row is removed. Cutting the table to one row then drops
        // all lines but keeps the headings.
        m_ctl->leaveCell();
        msg->setRowCount(1);
        const std::vector<PurchaseLine> lines = orderLines(id, m_calc.settings().amtDecimals);
        // One row for the headings and one blank entry row: three order lines give five rows, with
        // the lines in rows 1 to 3.
        msg->setRowCount(int(lines.size()) + 2);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int r = int(i) + 1;
            if (!msg->item(r, 0)) msg->setItem(r, 0, new QTableWidgetItem);
            msg->item(r, 0)->setData(Qt::UserRole, lines[i].itemId);
            m_ctl->setText(r, ColSlNo, QString::number(r));
            m_ctl->setText(r, ColItemName, lines[i].nameText);
            // The 'g' format drops trailing zeros, so 10 shows as "10" and 2.5 as "2.5", while the
            // amounts keep fixed decimals.
            m_ctl->setText(r, ColQty, QString::number(lines[i].qty, 'g', 12));
            m_ctl->setText(r, ColPrate, QString::number(lines[i].prate, 'f', m_calc.settings().amtDecimals));
            m_ctl->setText(r, ColNet, QString::number(lines[i].net, 'f', m_calc.settings().amtDecimals));
            m_ctl->setText(r, ColRateIncl, lines[i].rateInclusive ? "YES" : "NO");
        }
        m_ctl->ensureEntryRow();
        m_busy = false;
        if (!lines.empty()) cbo->setText(lines.front().nameText);
        msg->setFocus();
        m_ctl->goTo(1, ColItemName);
    } catch (const db::DbError& e) {
        // The flag must come down on failure too, or the window would go on as if still being
        // filled.
        m_busy = false;
        ui::error(e.text());
    }
}

// Works as a toggle: a second call while the list is open closes it and moves on to the payment
// mode. If the query fails the list stays hidden.
void frmPurchase::FillBillList()
{
    lstBillNos->clear();
    if (lstBillNos->isVisible()) {
        lstBillNos->hide();
        cboMOP->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    try {
        // Keeps the list's own signals quiet while it is filled; the block ends with the try
        // scope, before the list is shown.
        QSignalBlocker block(lstBillNos);
        lstBillNos->addItem("<New>");
        lstBillNos->item(0)->setData(Qt::UserRole, 0);
        for (const IdText& b : billList(dtpVchDate->date())) {
            lstBillNos->addItem(b.text);
            lstBillNos->item(lstBillNos->count() - 1)->setData(Qt::UserRole, b.id);
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return;
    }
    // The list is a child of the window, so the point just below the number box is mapped to
    // window coordinates.
    lstBillNos->move(txtVchNo->mapTo(this, QPoint(0, txtVchNo->height())));
    lstBillNos->show();
    lstBillNos->raise();
    lstBillNos->setFocus();
}

// Loads the bill picked in the list. Id 0, stored with "<New>", opens an empty bill. Nothing
// happens while the list is hidden, so changes to its current row made at that time load no bill.
void frmPurchase::onBillListChosen()
{
    if (!lstBillNos->isVisible() || !lstBillNos->currentItem()) return;
    const qint64 id = lstBillNos->currentItem()->data(Qt::UserRole).toLongLong();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (id == 0) LoadWindow(MVchType, false, 0);
    else LoadWindow(MVchType, true, id);
    QApplication::restoreOverrideCursor();
    // Loading may move the focus, so it is given back to the list and the next bill can be picked
    // from the keyboard.
    lstBillNos->setFocus();
}

} // namespace purchase
