// The sales bill window's save, cancel and delete, the stored bill put back on
// the window, and the bills made from sales orders and delivery notes. The
// work itself is done by SalesBillSave, SalesBillReverse, SalesBillLoad and
// SalesOrders; the window copies between its controls and them.

#include "sales/frmOlvoSales.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/posting/DocumentStamp.h"
#include "core/posting/mdlAccounts.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesColumns.h"
#include "sales/SalesNumbering.h"
#include "sales/SalesOrders.h"
#include "sales/SalesPickers.h"
#include "sales/SalesQueries.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace sales {

using Numbers::Val;

SalesBillHeader frmOlvoSales::headerFromControls() const
{
    SalesBillHeader h;
    // A stored bill is saved again under its own kind and that kind's prefix.
    h.vchType = mblnEditMode && !m_storedKind.isEmpty() ? m_storedKind : MVchType;
    h.editMode = mblnEditMode;
    h.begin = mblnBegin;
    h.fromDeliveryNote = mblnFromDeliveryNote;
    h.prefix = mblnEditMode ? m_storedPrefix : mstrPrefix;
    h.cessPer = mdblCessPer;
    h.invId = m_invId;
    h.storedStamp = mblnEditMode ? m_storedStamp : QString();
    h.storedStateId = mblnEditMode ? m_storedState : 0;
    h.creditPicks = m_creditPicks;
    h.vchNo = txtVchNo->text();
    h.billDate = dtpVchDate->date();
    h.mop = cboMOP->currentIndex();
    h.partyId = m_partyId;
    h.party = txtParty->text();
    h.address = txtAddress->toPlainText();
    h.taxMode = TaxMode(std::max(0, cboTaxMode->currentIndex()));
    // "<None>" carries 0; a stored bill's own order sits alone at index 0.
    h.orderId = cboOrders->currentIndex() >= 0 ? cboOrders->currentData().toLongLong() : 0;
    h.completed = chkPetty->isChecked();
    h.salesManId = cboSalesMan->currentIndex() >= 0 ? cboSalesMan->currentData().toLongLong() : 0;
    h.priceListId = cboPriceList->currentIndex() >= 0 ? cboPriceList->currentData().toLongLong() : 0;
    h.gstType = cboTaxType->currentText();
    h.stateId = cboState->currentIndex() >= 0 ? cboState->currentData().toInt() : 0;
    h.billType = cboBillType->currentText();
    h.partyGstin = txtpartyGSTN->text();
    h.partyRead = m_partyRead;
    h.partyGstinRead = m_partyGstinRead;
    h.partyStateRead = m_partyStateRead;
    h.narration = txtNarration->text();
    h.portCode = txtportCode->text();
    h.shippingBillNo = txtShippingBillNo->text();
    h.shippingBillDate = txtShippingBillDate->text();
    // The boxes' figures come from readBoxes and the totals from the
    // arithmetic (recalcBill); the caption is the program's own figure.
    h.cessOnTaxCaption = document::cellValue(lblCessOnTax->text());
    for (int i = 0; i < lstDeliveryNote->count(); ++i)
        if (lstDeliveryNote->item(i)->checkState() == Qt::Checked) {
            const qint64 id = lstDeliveryNote->item(i)->data(Qt::UserRole).toLongLong();
            h.tickedNotes << id;
            // The note as it stood when its lines were put on the bill.
            const QString stamp = lstDeliveryNote->item(i)->data(Qt::UserRole + 1).toString();
            if (!stamp.isEmpty()) h.noteStamps.insert(id, stamp);
        }
    if (h.orderId > 0 && h.orderId == m_orderStampId) h.orderStamp = m_orderStamp;
    h.noteIds = lstDeliveryNote->property("ids").toString();
    return h;
}

bool frmOlvoSales::readBoxes(SalesBillHeader& h)
{
    using document::Figure;
    struct Box { QLineEdit* box; const char* name; Figure kind; bool negative; double* to; };
    const Box boxes[] = {
        {txtDiscPer, "Invoice Discount %", Figure::Percent, false, &h.discPer},
        {txtDiscountAmt, "Invoice Discount", Figure::Amount, false, &h.discount},
        {txtCashDiscPer, "CD%", Figure::Percent, false, &h.cashDiscPer},
        {txtCashDisc, "Cash Discount", Figure::Amount, false, &h.cashDisc},
        {txtOtherExp, "Expense(+)", Figure::Amount, false, &h.otherExp},
        {txtRoundOff, "Round Off", Figure::Amount, true, &h.roundOff},
        {txtCreditNote, "Credit Note", Figure::Amount, false, &h.creditNote},
    };
    // As the lines are read: checked against the limits, kept as typed.
    document::FigureReader read(document::Formats::asTyped());
    for (const Box& b : boxes) {
        *b.to = read.read(b.box->text(), b.kind, QStringLiteral("the %1 box").arg(QLatin1String(b.name)), -1, -1,
                          b.negative);
        if (read.ok()) continue;
        read.refusal().show();
        if (b.box->isVisible() && b.box->isEnabled()) b.box->setFocus();
        return false;
    }
    return true;
}

void frmOlvoSales::prepareForSave()
{
    m_saveLeavingCell = true;
    m_ctl->leaveCell();
    m_saveLeavingCell = false;
    // Combo defaults: "<None>" order, the first salesman and price list.
    if (cboOrders->currentIndex() < 0) {
        if (cboOrders->count() == 0) cboOrders->addItem("<None>", 0);
        cboOrders->setCurrentIndex(0);
    }
    if (cboSalesMan->currentIndex() < 0) {
        if (cboSalesMan->count() == 0) cboSalesMan->addItem("ADMIN", 0);
        cboSalesMan->setCurrentIndex(0);
    }
    if (cboPriceList->currentIndex() < 0) {
        if (cboPriceList->count() == 0) cboPriceList->addItem("None", 0);
        cboPriceList->setCurrentIndex(0);
    }
}

bool frmOlvoSales::checkForSave(SalesBillHeader& h, SalesBillSave& s, const QString& notDone)
{
    s.recalc = [this, &h] {
        // The expense as the bill keeps it (to the paisa).
        if (document::cellValue(txtOtherExp->text()) != h.otherExp)
            txtOtherExp->setText(Numbers::Format(h.otherExp, m_calc.amtFormat));
        CalcAmounts();
        // The figures the window now shows, as the arithmetic worked them out.
        takeTotals(h, m_workedOut.result);
        h.gstType = cboTaxType->currentText();
    };
    // The checks ask their questions here and check again with each answer
    // until the bill may be saved or is refused.
    const bool checked = s.check();
    chkPetty->setChecked(h.completed);
    cboMOP->setCurrentIndex(std::max(0, h.mop));
    m_partyId = h.partyId;
    if (!checked) {
        focusRefusal(s.focus(), s.focusRow());
        CalcAmounts();
        return false;
    }
    bool rebilled = false;
    if (!confirmLinesWithinMrp(&rebilled)) return false;
    if (rebilled) s.recalc();   // the totals of the lines billed at their MRP
    // A bill cut below the credit note set against it (or a figure typed
    // above the bill) draws no more than the bill: the box is lowered and
    // the user sees the payable before going on.
    if (!keepCreditWithinBill(notDone)) {
        txtCreditNote->setFocus();
        return false;
    }
    return true;
}

void frmOlvoSales::focusRefusal(SalesBillSave::Focus focus, int row)
{
    switch (focus) {
    case SalesBillSave::Focus::VchNo: txtVchNo->setFocus(); break;
    case SalesBillSave::Focus::Party: if (txtParty->isEnabled()) txtParty->setFocus(); break;
    case SalesBillSave::Focus::Grid:
    case SalesBillSave::Focus::ItemEditor:
        msg->setFocus();
        if (row >= 1 && row < msg->rowCount()) msg->setCurrentCell(row, ColItemCode);
        break;
    case SalesBillSave::Focus::CreditNote: txtCreditNote->setFocus(); break;
    case SalesBillSave::Focus::None: break;
    }
}

void frmOlvoSales::cmdsave_Click() { saveShown({}); }

void frmOlvoSales::saveShown(const std::function<void()>& print)
{
    if (!cmdSave->isEnabled()) return;
    prepareForSave();
    SalesBillHeader h = headerFromControls();
    if (!readBoxes(h)) return;
    SalesBillSave s(companyDb(), h, *m_lines, m_calc);
    if (!checkForSave(h, s, QStringLiteral(" Nothing was saved yet: check the amount payable and save again.")))
        return;
    if (h.editMode && !h.vchNo.contains(h.prefix) &&
        ui::msgBox("You have changed prefix. ignore this warning if you have changed it deliberately and press YES "
                   "to continue.",
                   ui::YesNo, ui::Icon::Critical) != ui::Yes)
        return;
    cmdSave->setEnabled(false);
    const bool saved = s.save();
    cmdSave->setEnabled(true);
    txtVchNo->setText(h.vchNo);
    m_invId = h.invId;
    if (!saved) {
        if (s.partyRetaken()) showRetakenParty(h);
        return;
    }

    const QString kind = MVchType;
    const QString billNo = h.vchNo, amount = Numbers::Format(h.balance, m_calc.amtFormat);
    const qint64 savedId = h.invId;
    // The saved bill is printed before the window takes a new one.
    if (print) print();
    else if ((chkAutoPrint->isChecked() || chkPrintPriview->isChecked()) && chkPetty->isChecked()) printBill();
    emit billSaved(savedId, h.vchType);
    mblnEditMode = false;
    chkPetty->setChecked(true);
    LoadWindow(kind, false, 0, "", false);
    lblBalanceInfo->setText("Bill No : " + billNo + " -  Amount : " + amount);
    if (msg->rowCount() > 1) msg->setCurrentCell(1, ColItemCode);
}

void frmOlvoSales::cmdCancel_Click()
{
    if (!cmdCancel->isEnabled() || !mblnEditMode) return;
    const bool del = cmdCancel->text().startsWith("Delete");
    if (!mdlControlManager::CheckPermission(del ? 3 : 4, openRightsName(salesKind(MVchType)))) return;
    if (ui::msgBox(del ? "Are you sure to delete this entry" : "Are you sure to Cancel this entry", ui::YesNo,
                   ui::Icon::Question) != ui::Yes)
        return;
    DeleteEntry(m_invId, !del);
}

void frmOlvoSales::DeleteEntry(qint64 refID, bool blnCancelOnly)
{
    // Refused when another station changed or removed the bill since it was opened.
    if (sales::DeleteEntry(companyDb(), refID, blnCancelOnly, m_storedStamp)) {
        setProperty("closeConfirmed", true);
        close();
    }
}

// ------------------------------------------------------------------ stored bill

void frmOlvoSales::loadStoredBill(qint64 refID)
{
    cmdPrint->setEnabled(true);
    cmdSave->setText("Update [F5]");
    LoadedBill b;
    m_ctl->leaveCell();
    // The lines are read and worked out in memory, then written to the grid
    // once: each cell of a long bill is written once and not read back.
    MemoryLineTable stored(1);
    BillBoxes workedOut;
    bool linesRead = false;
    try {
        b = loadBillHeader(companyDb(), MVchType, refID, m_calc);
        if (b.found) putStoredHeader(b);
        msg->setRowCount(1);
        m_ctl->ensureEntryRow();
        loadBillLines(companyDb(), refID, stored, m_calc, b.found ? &b.lineRows : nullptr);
        workedOut = billBoxes();
        sales::CalcAmounts(stored, workedOut, m_calc);
        // The bill as stored, whatever the arithmetic now comes to.
        keepStoredFigures(b, stored, workedOut, m_calc);
        linesRead = true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::AbortRetryIgnore, ui::Icon::Warning);
    }
    if (linesRead) m_lines->fillRows(stored, 1);
    m_ctl->ensureEntryRow();
    cbo->setText(m_lines->cell(1, ColItemCode));
    if (msg->rowCount() > 1) msg->setCurrentCell(1, ColItemCode);
    if (linesRead) {
        // What CalcAmounts would work out again from the grid.
        m_workedOut.valid = true;
        m_workedOut.lineChanges = m_lines->changes();
        m_workedOut.read = billBoxes();
        m_workedOut.result = workedOut;
        m_workedOut.settings = m_calc;
    }
    CalcAmounts();
    chkAllBatch->setChecked(true);
    if (b.found && b.cancelled) {
        mblnCancelledBill = true;
        ui::msgBox("This is a cancelled Sales", ui::Ok, ui::Icon::Warning);
        cmdCancel->setText("Delete [F7]");
        // A cancelled bill is shown, never saved back to life.
        cmdSave->setEnabled(false);
    }
}

void frmOlvoSales::putStoredHeader(const LoadedBill& b)
{
    const SalesBillHeader& h = b.h;
    m_storedKind = h.vchType;
    m_storedPrefix = prefixOf(h.vchType);
    m_storedStamp = h.storedStamp;
    m_storedState = h.storedStateId;
    m_creditPicks = h.creditPicks;
    txtVchNo->setText(h.vchNo);
    m_invId = h.invId;
    dtpVchDate->setDate(h.billDate);
    mdblCessPer = h.cessPer;
    cboMOP->setCurrentIndex(h.mop);
    cboTaxMode->setCurrentIndex(int(h.taxMode));
    m_partyId = h.partyId;
    // The party as he stands when the bill is opened: a change made elsewhere
    // while it is open is met at its save.
    try {
        notePartyRead(h.partyId > 101 ? ledgerTaxRow(h.partyId) : std::nullopt);
    } catch (const db::DbError&) {
        notePartyRead(std::nullopt);
    }
    txtParty->setText(h.party);
    cboBillType->setCurrentIndex(std::max(0, cboBillType->findText(h.billType)));
    cboTaxType->setCurrentIndex(std::max(0, cboTaxType->findText(h.gstType)));
    mdlControlManager::SelectByItemData(cboState, h.stateId);
    txtpartyGSTN->setText(h.partyGstin.trimmed() == QLatin1String("0") ? QString() : h.partyGstin);
    txtAddress->setPlainText(h.address);
    lblDlNos->setText(b.dlNos);
    txtAddress->setToolTip(b.phone);
    txtNetAmt->setText(b.netAmtText);
    txtBalance->setText(b.balanceText);
    txtOtherExp->setText(b.otherExpText);
    txtRoundOff->setText(b.roundOffText);
    txtCreditNote->setText(b.creditNoteText);
    txtTaxableAmt->setText(b.taxableText);
    txtNTaxableAmt->setText(b.nonTaxableText);
    txtDiscPer->setText(b.discPerText);
    txtDiscountAmt->setText(b.discountText);
    if (b.hasSalesMan) mdlControlManager::SelectByItemData(cboSalesMan, h.salesManId);
    txtVchNo->setEnabled(gLogin().gBlnAdmin);
    chkPetty->setVisible(true);
    chkPetty->setChecked(h.completed);
    lblCessOnTax->setText(b.cessCaptionText);
    txtFloodCessTot->setText(b.floodCessText);
    txtTaxAmount->setText(b.taxAmountText);
    txtNarration->setText(h.narration);
    if (b.hasPriceList) mdlControlManager::SelectByItemData(cboPriceList, h.priceListId);
    txtCessOnTax->setText(b.cessOnTaxText);
    m_cashDiscFollows = false;   // a stored bill keeps the amount it was saved with
    if (b.hasCashDiscPer) txtCashDiscPer->setText(b.cashDiscPerText);
    if (b.hasCashDisc) txtCashDisc->setText(b.cashDiscText);
    txtportCode->setText(h.portCode);
    txtShippingBillNo->setText(h.shippingBillNo);
    txtShippingBillDate->setText(h.shippingBillDate);
    // The bill's own order only; leaving the box does not load it again.
    m_ordersListed = false;
    cboOrders->clear();
    cboOrders->addItem("<None>", 0);
    if (!b.orderNo.isEmpty()) {
        cboOrders->clear();
        cboOrders->addItem(b.orderNo, h.orderId);
        cboOrders->setCurrentIndex(0);
        mstrLastOrderID = QString::number(h.orderId);
    }
    lstDeliveryNote->clear();
    for (const DeliveryNoteEntry& n : b.notes) {
        auto* it = new QListWidgetItem(n.text, lstDeliveryNote);
        it->setData(Qt::UserRole, n.id);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Checked);
    }
    lstDeliveryNote->setProperty("ids", h.noteIds);
    mblnFromDeliveryNote = h.fromDeliveryNote;
    if (mblnFromDeliveryNote) cboOrders->setCurrentIndex(-1);
    cmdCancel->setEnabled(true);
    cmdCancel->setText("Cancel [F7]");
}

QString frmOlvoSales::prefixOf(const QString& kind) const
{
    if (salesKind(kind) == salesKind(MVchType)) return mstrPrefix;
    const QString key = prefixSettingKey(salesKind(kind));
    return key.isEmpty() ? QString() : mdlMain::AppSetting(key, false, "");
}

// ------------------------------------------------------------------ orders and notes

void frmOlvoSales::FillOrders()
{
    try {
        putOrders(openOrders(companyDb()));
    } catch (const db::DbError& e) {
        m_ordersListed = false;
        ui::warn(e.text());
    }
}

void frmOlvoSales::putOrders(const QVector<OrderEntry>& orders)
{
    cboOrders->blockSignals(true);
    cboOrders->clear();
    for (const OrderEntry& o : orders) cboOrders->addItem(o.invNo, o.id);
    cboOrders->insertItem(0, "<None>", 0);
    cboOrders->setCurrentIndex(0);
    cboOrders->blockSignals(false);
    m_ordersListed = true;
}

// A new bill after a save or a new entry: the list stays as read. Only the
// order the last bill was made from can have changed here (its save lowered
// the balances); it leaves the list once nothing of it is open.
void frmOlvoSales::keepOrdersForNewBill()
{
    const int chosen = cboOrders->currentIndex();
    if (chosen > 0) {
        try {
            if (!orderIsOpen(companyDb(), cboOrders->itemData(chosen).toLongLong())) {
                cboOrders->blockSignals(true);
                cboOrders->removeItem(chosen);
                cboOrders->blockSignals(false);
            }
        } catch (const db::DbError& e) {
            ui::warn(e.text());
        }
    }
    cboOrders->blockSignals(true);
    cboOrders->setCurrentIndex(0);
    cboOrders->blockSignals(false);
}

// Entering the orders box of a new bill that has no order chosen: the open
// orders are read again (other stations enter and bill orders too); the box
// changes only when the list did.
void frmOlvoSales::refreshOrders()
{
    if (!m_ordersListed || mblnEditMode || cboOrders->currentIndex() > 0) return;
    try {
        const QVector<OrderEntry> orders = openOrders(companyDb());
        bool same = cboOrders->count() == orders.size() + 1;
        for (int k = 0; same && k < orders.size(); ++k)
            same = cboOrders->itemData(k + 1).toLongLong() == orders[k].id &&
                   cboOrders->itemText(k + 1) == orders[k].invNo;
        if (!same) putOrders(orders);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
}

void frmOlvoSales::onOrdersLeft()
{
    if (cboOrders->currentIndex() < 0) return;
    const qint64 id = cboOrders->currentData().toLongLong();
    if (QString::number(id) == mstrLastOrderID) return;
    mstrLastOrderID = QString::number(id);
    if (cboOrders->currentIndex() == 0) {
        CalcAmounts();
        return;
    }
    try {
        txtParty->clear();
        m_partyId = 0;
        m_ctl->leaveCell();
        // The order as it stands when its lines are put on the bill.
        m_orderStamp = posting::orderStamp(companyDb(), id);
        m_orderStampId = id;
        const OrderHeader o = readOrderHeader(companyDb(), id);
        if (o.found) {
            cboMOP->setCurrentIndex(o.mop);
            m_partyId = o.ledgerId;
            txtParty->setText(o.partyName);
            txtAddress->setPlainText(o.address);
            takePartyDetails(o.ledgerId);
            mdlControlManager::SelectByItemData(cboSalesMan, o.salesManId);
        }
        msg->setRowCount(1);
        m_ctl->ensureEntryRow();
        loadOrderLines(companyDb(), id, TaxMode(std::max(0, cboTaxMode->currentIndex())),
                       cboState->currentData().toInt(), m_calc.companyStateCode, gLogin().gAppDate, *m_lines, m_calc);
        m_ctl->ensureEntryRow();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
    }
    CalcAmounts();
    if (msg->rowCount() > 1) msg->setCurrentCell(msg->rowCount() - 1, ColItemCode);
}

void frmOlvoSales::cmdFill_Click()
{
    if (mblnEditMode && ui::msgBox("Are you sure to reload Delivery Notes in edit mode", ui::YesNo,
                                   ui::Icon::Question) != ui::Yes)
        return;
    if (m_partyId < 101) {
        ui::warn("Select a customer");
        if (txtParty->isEnabled() && txtParty->isVisible()) txtParty->setFocus();
        return;
    }
    try {
        const QVector<DeliveryNoteEntry> notes = openDeliveryNotes(companyDb(), m_partyId);
        // Listed again, the notes already on the bill stay ticked (their
        // lines are on the grid).
        QHash<qint64, QString> ticked;
        for (int i = 0; i < lstDeliveryNote->count(); ++i)
            if (lstDeliveryNote->item(i)->checkState() == Qt::Checked)
                ticked.insert(lstDeliveryNote->item(i)->data(Qt::UserRole).toLongLong(),
                              lstDeliveryNote->item(i)->data(Qt::UserRole + 1).toString());
        lstDeliveryNote->blockSignals(true);
        lstDeliveryNote->clear();
        for (const DeliveryNoteEntry& n : notes) {
            auto* it = new QListWidgetItem(n.text, lstDeliveryNote);
            it->setData(Qt::UserRole, n.id);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(ticked.contains(n.id) ? Qt::Checked : Qt::Unchecked);
            if (ticked.contains(n.id)) it->setData(Qt::UserRole + 1, ticked.value(n.id));
        }
        lstDeliveryNote->blockSignals(false);
    } catch (const db::DbError& e) {
        lstDeliveryNote->blockSignals(false);
        ui::warn(e.text());
    }
}

void frmOlvoSales::onDeliveryNoteTicked()
{
    const bool listHadFocus = lstDeliveryNote->hasFocus();
    QVector<qint64> ids;
    for (int i = 0; i < lstDeliveryNote->count(); ++i)
        if (lstDeliveryNote->item(i)->checkState() == Qt::Checked)
            ids << lstDeliveryNote->item(i)->data(Qt::UserRole).toLongLong();
    lstDeliveryNote->setProperty("ids", noteIdList(ids));
    cboOrders->setCurrentIndex(-1);
    try {
        m_ctl->leaveCell();
        msg->setRowCount(1);
        m_ctl->ensureEntryRow();
        // The notes as they stand when their lines are put on the bill.
        for (int i = 0; i < lstDeliveryNote->count(); ++i) {
            QListWidgetItem* it = lstDeliveryNote->item(i);
            const bool ticked = it->checkState() == Qt::Checked;
            const QString stamp = ticked ? deliveryNoteStamp(companyDb(), it->data(Qt::UserRole).toLongLong()) : QString();
            lstDeliveryNote->blockSignals(true);
            it->setData(Qt::UserRole + 1, stamp);
            lstDeliveryNote->blockSignals(false);
        }
        mblnFromDeliveryNote = loadDeliveryNoteLines(companyDb(), ids, *m_lines, m_calc) > 0;
        m_ctl->ensureEntryRow();
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    cbo->setText(m_lines->cell(1, ColItemCode));
    if (msg->rowCount() > 1) msg->setCurrentCell(msg->rowCount() - 1, ColItemCode);
    CalcAmounts();
    // Ticked by Space, the list keeps the keys: Down and Space tick the next
    // note; Enter or F8 goes on to the lines.
    if (listHadFocus) lstDeliveryNote->setFocus(Qt::OtherFocusReason);
}

} // namespace sales
