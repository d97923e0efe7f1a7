// The sales bill header: party, address, place of supply, tax mode, date and
// the day's bill list.

#include "sales/frmOlvoSales.h"

#include "core/GstRules.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "sales/SalesColumns.h"
#include "sales/SalesPickers.h"
#include "sales/SalesQueries.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <utility>

namespace sales {

using Numbers::Val;

// Keeps the header boxes, m_partyId and the line taxes in step as the user names a party, changes
// the state or opens another bill. A choice in the party list goes from onPartyFocusIn to
// takePartyPick, which fills the boxes, records the ledger row through notePartyRead and then
// brings the lines and totals after it. The place of supply is not stored but worked out from the
// controls at each call, so state, GSTIN and bill type must be set before updateInterState.
// Entering the party box also sets m_partyRecallPending, which onPartyLeft uses up to offer an
// unfinished bill.
TaxPlace frmOlvoSales::taxPlace() const
{
    // -1 stands for no state chosen; the empty QVariant of a combo without a current row would
    // read as 0.
    const int state = cboState->currentIndex() >= 0 ? cboState->currentData().toInt() : -1;
    return gst::supplyOf(state, m_calc.companyStateCode, txtpartyGSTN->text(), cboBillType->currentText());
}

void frmOlvoSales::updateInterState()
{
    TXTINTERSTATE->setText(taxPlace().igst() ? "INTER STATE" : "INTRA STATE");
}

void frmOlvoSales::openPartyPicker(const QString& typed)
{
    // The lines first: setting them moves the grid's cell, which must not take
    // the focus (and the front) back from the list once it is shown.
    followPlaceOfSupply();
    pickers::showPartyPicker(txtParty, typed);
}

// Runs on a plain entry and also when the party list gives the focus back; a waiting selection and
// m_partyLookupTyped tell the cases apart.
void frmOlvoSales::onPartyFocusIn()
{
    mdlControlManager::FocusTo(txtParty, true);
    lstBillNos->hide();
    m_partyRecallPending = true;
    // The flag is cleared as it is read, so the list's search text counts for this one entry and
    // cannot overwrite the name at a later one.
    const bool lookedUp = std::exchange(m_partyLookupTyped, false);
    // Example: "Ra" typed while the marked row has neither a code nor a name beginning with "Ra"
    // drops that row, and "Ra" becomes the typed name.
    const QString typed = lookedUp ? pickers::partyPickerSearchText().trimmed() : QString();
    // A name typed into the list that no customer's code or name begins with
    // is no choice of the row that happened to be marked.
    if (lookedUp && pickers::hasPartySelection() && !typed.isEmpty()
        && !pickers::partySelectionBeginsWith(typed))
        pickers::takePartySelection();
    if (!pickers::hasPartySelection()) {
        // The list closed without a choice: what was typed is a typed name.
        if (lookedUp && !txtParty->isReadOnly()) {
            txtParty->setText(typed);
            txtParty->setCursorPosition(txtParty->text().size());
            // Leaving here keeps the credit check below from opening the list again just after the
            // user closed it.
            return;
        }
        // A credit bill asks for a real customer at once.
        if (cboMOP->currentIndex() == 1 && m_partyId < 101) openPartyPicker();
        return;
    }
    takePartyPick();
}

// The order matters: id and ledger row first, then state and GSTIN, then the place of supply they
// decide, the lines that follow it, and the totals last.
void frmOlvoSales::takePartyPick()
{
    const QVariantMap p = pickers::takePartySelection();
    if (p.isEmpty()) return;
    using pickers::pick;
    txtParty->setText(pick(p, "AliasName").toString());
    txtAddress->setPlainText(pick(p, "Address").toString() + "\n" + pick(p, "Phone").toString() + " "
                             + pick(p, "TaxNo").toString());
    m_partyId = pick(p, "LedgerID").toLongLong();
    const auto l = ledgerTaxRow(m_partyId);
    // Noted even when no row was found, so that nothing read for the previous party stays behind.
    notePartyRead(l);
    if (l) {
        mdlControlManager::SelectByItemData(cboState, l->stateId);
        txtpartyGSTN->setText(l->fax.trimmed() == QLatin1String("0") ? QString() : l->fax);   // none: an empty GSTIN
        lblDlNos->setText(pick(p, "DLNos").toString());
        // The enum value is used as the combo's row number, so the tax modes must be listed in the
        // enum's order.
        cboTaxMode->setCurrentIndex(int(TaxMode::GST));
    }
    tidyAddress();
    lblCaption->setText(pick(p, "Balance").toString());
    // The name of a ledger above 100 is locked; at 100 and below it can still be typed over.
    txtParty->setReadOnly(m_partyId > 100);
    updateInterState();
    // The lines follow the party's place of supply and registration.
    followPlaceOfSupply(false);
    CalcAmounts();
}

// Returns true when the key has been dealt with here and false when the box should take it as
// ordinary typing.
bool frmOlvoSales::partyKey(QKeyEvent* ke)
{
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    const QString typed = ke->text();
    if (!enter) {
        // A letter typed into the empty box looks the customer up: the list
        // opens with the letter in its search box. A name already typed
        // goes on being typed.
        const bool plain = !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!plain || typed.isEmpty() || !typed.at(0).isLetter() || txtParty->isReadOnly()
            || !txtParty->text().trimmed().isEmpty())
            return false;
        // Set before the list opens, because onPartyFocusIn reads it when the focus comes back.
        m_partyLookupTyped = true;
        openPartyPicker(typed);
        return true;
    }
    // Shift+Enter goes backwards, so it passes by both shortcuts below and reaches ChangeFocus.
    const bool back = ke->modifiers() & Qt::ShiftModifier;
    if (!back && txtParty->text().trimmed().isEmpty()) {
        // A counter bill: no customer named, the lines come next. The list
        // opens on F12 or on a letter.
        FocusTolastRow();
        return true;
    }
    // With an address already filled in, Enter goes straight to the salesman.
    if (!back && !txtAddress->toPlainText().trimmed().isEmpty()) {
        cboSalesMan->setFocus();
        return true;
    }
    mdlControlManager::ChangeFocus(ke->key(), ke->modifiers());
    return true;
}

void frmOlvoSales::onPartyLeft()
{
    mdlControlManager::FocusTo(txtParty, false);
    if (!m_partyRecallPending) return;
    // Cleared before the question is asked: the message box moves the focus, and a second call
    // must not ask again.
    m_partyRecallPending = false;
    // Ledgers up to 102 are not looked up for unfinished bills; 103 is the first that is.
    if (m_partyId <= 102) return;
    try {
        const qint64 id = firstIncompleteBill(m_partyId);
        if (id > 0 && ui::msgBox("The customer have incompleted bills, Do you want to load it",
                                 ui::YesNo, ui::Icon::Question) == ui::Yes)
            LoadWindow(MVchType, true, id, "", false);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
}

void frmOlvoSales::tidyAddress()
{
    mdlMain::TrimControlText(txtAddress, false);
}

// Used when an order names the party. For ledgers up to 101, or when no row is found, the state
// falls back to the shop's own and the GSTIN is emptied, so nothing of an earlier party remains.
void frmOlvoSales::takePartyDetails(qint64 ledgerId)
{
    const auto l = ledgerId > 101 ? ledgerTaxRow(ledgerId) : std::nullopt;
    mdlControlManager::SelectByItemData(cboState, l ? l->stateId : gSettings().gStateCode);
    txtpartyGSTN->setText(!l || l->fax.trimmed() == QLatin1String("0") ? QString() : l->fax);
    notePartyRead(l);
    updateInterState();
}

// Keeps the ledger's own values, apart from what the user types over them later;
// headerFromControls passes them to the save. A stored "0" counts as no GSTIN and is kept as
// empty.
void frmOlvoSales::notePartyRead(const std::optional<LedgerTaxRow>& l)
{
    m_partyRead = l.has_value();
    m_partyGstinRead = l && l->fax.trimmed() != QLatin1String("0") ? l->fax.trimmed() : QString();
    m_partyStateRead = l ? l->stateId : 0;
}

// Called after a save or print check reports the party as retaken. The remembered values are
// replaced along with the boxes, so the next attempt starts from the party as now shown.
void frmOlvoSales::showRetakenParty(const SalesBillHeader& h)
{
    mdlControlManager::SelectByItemData(cboState, h.stateId);
    txtpartyGSTN->setText(h.partyGstin);
    m_partyRead = h.partyRead;
    m_partyGstinRead = h.partyGstinRead;
    m_partyStateRead = h.partyStateRead;
    updateInterState();
    CalcAmounts();
    if (txtParty->isEnabled() && txtParty->isVisible()) txtParty->setFocus();
}

void frmOlvoSales::onStateChangedByUser()
{
    updateInterState();
    // With no balance there is no amount to affect, so the question is skipped and the totals are
    // simply worked out again.
    if (Val(txtBalance->text()) > 0
        && ui::msgBox("Do you want to change tax percentages automatically. it may affect your bill amount",
                      ui::YesNo, ui::Icon::Question) == ui::Yes)
        followPlaceOfSupply();
    else
        CalcAmounts();
}

void frmOlvoSales::onTaxModeChangedByUser()
{
    if (Val(txtBalance->text()) <= 0) return;
    if (ui::msgBox("Do you want to change tax percentages automatically. it may affect your bill amount",
                   ui::YesNo, ui::Icon::Question) == ui::Yes)
        ChangeTaxPercentages();
}

bool frmOlvoSales::onDateLeaving()
{
    // The working date is the login's, or the computer's when the login has none.
    const QDate work = gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate();
    if (dtpVchDate->date() <= work) return true;
    ui::PromptRequest req;
    req.text = "Voucher date is Greater than the Current date. Are you sure to Proceed with this date.";
    req.buttons = ui::YesNo;
    req.icon = ui::Icon::Question;
    // No is the default, so a stray Enter does not accept a later date.
    req.defaultButton = ui::No;
    if (ui::prompter().ask(req) == ui::Yes) return true;
    dtpVchDate->setDate(work);
    // False tells the caller the date was put back: with a working date of the 10th, a refused
    // 12th becomes the 10th.
    return false;
}

// Works as a switch: a visible list is closed and the focus goes to the payment mode, a hidden one
// is read afresh for the bill date and shown.
void frmOlvoSales::FillBillList()
{
    // Clearing and filling change the current row; the signals are held back so that this is not
    // taken for a choice.
    lstBillNos->blockSignals(true);
    lstBillNos->clear();
    lstBillNos->blockSignals(false);
    if (lstBillNos->isVisible()) {
        lstBillNos->hide();
        cboMOP->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    lstBillNos->blockSignals(true);
    try {
        for (const auto& b : billList(dtpVchDate->date(), MVchType)) {
            auto* it = new QListWidgetItem(b.invNo, lstBillNos);
            it->setData(Qt::UserRole, b.invId);
        }
    } catch (const db::DbError& e) {
        lstBillNos->blockSignals(false);
        ui::warn(e.text());
        return;
    }
    // Built without a parent, which would append it at the end; insertItem puts it on top and
    // gives the list ownership. Its id 0 makes onBillListChosen start a new bill.
    auto* fresh = new QListWidgetItem("<New>");
    fresh->setData(Qt::UserRole, 0);
    lstBillNos->insertItem(0, fresh);
    lstBillNos->setGeometry(txtVchNo->x(), txtVchNo->mapTo(this, QPoint(0, txtVchNo->height())).y() + 2,
                            std::max(220, txtVchNo->width() * 2), 220);
    lstBillNos->show();
    lstBillNos->raise();
    lstBillNos->setFocus();
    // Released last, since taking the focus can itself make a row current.
    lstBillNos->blockSignals(false);
}

void frmOlvoSales::onBillListChosen()
{
    if (!lstBillNos->isVisible() || !lstBillNos->currentItem()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qint64 id = lstBillNos->currentItem()->data(Qt::UserRole).toLongLong();
    try {
        if (id != 0) LoadWindow(MVchType, true, id, "", false);
        else LoadWindow(MVchType, false, 0, "", false);
    } catch (const std::exception& e) {
        // Override cursors stack, so both ways out must restore once; here it is done before the
        // warning so the message does not appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        ui::warn(QString::fromUtf8(e.what()));
        return;
    }
    lstBillNos->setFocus();
    QApplication::restoreOverrideCursor();
}

} // namespace sales
