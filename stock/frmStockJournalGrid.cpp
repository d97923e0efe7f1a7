// The stock journal's line grid and pickers: the floating editors, the item
// and party pickers, the batch list and the live line computation.

#include "stock/frmStockJournal.h"

#include "core/Globals.h"
#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "stock/BatchEditor.h"
#include "stock/ReturnBills.h"
#include "stock/StockJournalFills.h"
#include "stock/StockVoucherWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>
#include <set>

namespace stock {

namespace {
QString amtText(double v) { return Numbers::Format(v, stockAmtFormat()); }
QString yn(bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); }
} // namespace

void frmStockJournal::focusGridRow1()
{
    msg->setFocus();
    // Makes sure there is a line to enter before going to row 1.
    m_ctl->ensureEntryRow();
    m_ctl->goTo(1, ColItem);
}

// True means the key is used up, so the letter that opens the picker is passed to it as the search
// text and does not land in the party box as well.
bool frmStockJournal::partyKey(QKeyEvent* ke)
{
    const QString t = ke->text();
    if (!t.isEmpty() && t.at(0).isLetter() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        auto* p = masters::frmLedgerSubWindow::instance();
        // The ledgers are loaded the first time the picker is needed; later openings reuse what it
        // holds.
        if (!p->isLoaded()) p->cmdREfresh_Click();
        p->popup("Sales", txtParty, mEnumWinMode != PurchaseReturn, t);
        return true;
    }
    if (isEnter(ke->key())) {
        if (ke->modifiers() & Qt::ShiftModifier) dtpVchDate->setFocus();
        else focusGridRow1();
        return true;
    }
    return false;
}

// The picker hands its choice over through the shared gLedgerSelection. It is taken when the focus
// comes back to the party box, and an empty selection means that nothing was picked and the form
// stays as it is.
void frmStockJournal::onPartyFocusIn()
{
    LedgerSelection& sel = gLedgerSelection();
    if (sel.isEmpty()) return;
    m_ledgerId = sel.ledgerId();
    txtParty->setText(sel["LedgerName"].isEmpty() ? sel["AliasName"] : sel["LedgerName"]);
    // Cleared once the id and name are copied out, so that the next time the box gets the focus
    // the same party is not applied again over later changes.
    sel.clear();
    try {
        // The left join keeps the ledger's row when its state is not in tblStates; StateId is then
        // null. The GSTIN is read from the Fax column.
        const auto r = companyDb().rows("SELECT l.Fax, st.StateId FROM tblLedger l "
                                        "LEFT JOIN tblStates st ON st.StateId = l.StateID WHERE l.LID = ?",
                                        {m_ledgerId});
        if (!r.empty()) {
            // A party without a state of the list buys where the shop is.
            const int state = r[0][1].isNull() || db::toInt(r[0][1]) <= 0 ? gSettings().gStateCode
                                                                            : int(db::toInt(r[0][1]));
            mdlControlManager::SelectByItemData(cboState, state);
            txtpartyGSTN->setText(db::toText(r[0][0]).trimmed());
            cboTaxMode->setCurrentIndex(TaxGST);
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // Runs after the state and tax mode are set, and also after a failed read, since the party has
    // changed by then.
    CalculateAmount();
}

// Each editor first gets its own rules for the key; what they do not use up goes to the grid
// controller. True tells the caller that the key is spent.
bool frmStockJournal::editorKey(QWidget* editor, QKeyEvent* ke)
{
    const int key = ke->key();
    // Without the keypad flag, Enter and the arrows on the number pad count as the plain keys.
    Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (editor == cbo) {
        const QString t = ke->text();
        if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            // A letter or digit starts a new search, so the old name goes first and the typed
            // character is handed to the picker.
            cbo->clear();
            masters::frmSubWindow::instance()->startSearch(cbo, "Sales", t);
            return true;
        }
        if (key == Qt::Key_Escape) {
            if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hidePicker();
            return true;
        }
        // Enter does not leave the item cell while the line has no item id. Shift+Enter may still
        // go back.
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && rowItem(msg->currentRow()) == 0) return true;
    } else if (editor == cbobatch) {
        // Down opens the batch list (Alt+Down still moves to the next line).
        if (key == Qt::Key_Down && !(mods & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier))) {
            if (!cbobatch->view()->isVisible()) {
                cbobatch->showPopup();
                // The list opens on an entry, so that Enter takes it.
                if (!cbobatch->view()->currentIndex().isValid() && cbobatch->count() > 0)
                    cbobatch->view()->setCurrentIndex(cbobatch->model()->index(0, 0));
            }
            return true;
        }
        // batchKeyEnter gives true when it refuses the batch; otherwise Enter goes on to move to
        // the next cell.
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && batchKeyEnter()) return true;
    } else if (editor == dtpFloat) {
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && m_ctl->isExpiryColumn(msg->currentColumn()) &&
            refuseUnreadableExpiry(dtpFloat))
            return true;
    } else if (editor == txtfloat) {
        // At the ends of the text, Left and Right are turned into Alt+arrow, the key for moving
        // between cells. In 125, Right with the cursor after the 5 leaves the cell, while after
        // the 1 it just moves the cursor.
        if ((key == Qt::Key_Left && txtfloat->cursorPosition() == 0) ||
            (key == Qt::Key_Right && txtfloat->cursorPosition() == txtfloat->text().size()))
            mods |= Qt::AltModifier;
    }
    const bool altDelete = key == Qt::Key_Delete && (mods & Qt::AltModifier);
    const bool used = m_ctl->navigate(key, mods);
    // The totals are worked out after navigate, when the removed line is no longer in the grid.
    if (altDelete) CalculateAmount();
    return used;
}

// Takes over the item picked in the picker window when the focus returns to the item editor. The
// selection is shared and used once, in the same way as the party's.
void frmStockJournal::onItemEditorFocus()
{
    masters::ItemSelection& sel = masters::gItemSelection();
    if (sel.isEmpty()) return;
    const int row = msg->currentRow();
    if (row < 1) return;
    const qint64 id = sel["ItemID"].toLongLong();
    const QString name = sel["ItemName"];
    // The cell in column 0 carries the line's hidden data next to its shown text, with the item id
    // in UserRole. The cell may not exist yet, and the values set to 0 must not stay behind from
    // an earlier item.
    if (!msg->item(row, 0)) msg->setItem(row, 0, new QTableWidgetItem);
    msg->item(row, 0)->setData(Qt::UserRole, id);
    msg->item(row, 0)->setData(Qt::UserRole + 1, 0);
    msg->item(row, 0)->setData(Qt::UserRole + 2, 0);
    msg->item(row, 0)->setData(Qt::UserRole + 4, 0);
    // These rates come from the item itself. onBatchChosen later replaces them with those of the
    // batch.
    m_ctl->setText(row, ColItem, name);
    m_ctl->setText(row, ColPRate, sel["Prate"]);
    m_ctl->setText(row, ColSRate, sel["Srate"]);
    m_ctl->setText(row, ColMrp, sel["MRP"]);
    m_ctl->setText(row, ColPtr, "0");
    m_ctl->setText(row, ColSratePercent, sel["SratePerOnPTR"]);
    // Nothing may be read from the selection after this; the id and name used below are copies.
    sel.clear();
    cbo->setText(name);
    cbo->setCursorPosition(int(name.size()));
    try {
        if (const auto f = itemFlags(companyDb(), id)) {
            m_ctl->setText(row, ColCessPer, amtText(f->cessPer));
            m_ctl->setText(row, ColPurchRateIncl, yn(f->rateInclusivePurchase));
            m_ctl->setText(row, ColSalesRateIncl, yn(f->rateInclusive));
            m_ctl->setText(row, ColMedicine, yn(f->medicine));
            // A delivery note and a purchase return follow the item's addTaxToValue flag, the
            // other modes addTaxToValueSales.
            const bool out = mEnumWinMode == DeliveryNote || mEnumWinMode == PurchaseReturn;
            m_ctl->setText(row, ColAddTax, yn(out ? f->addTaxToValue : f->addTaxToValueSales));
            ChangeTaxPercentages(true, row);
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical, windowTitle());
        // Stops before the move to the next cell, so that the user stays on the line whose details
        // could not be read.
        return;
    }
    if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->txtItem()->clear();
    // Queued, so the move happens after the present focus change is finished and not in the middle
    // of it. By then the editor may have been hidden, hence the check.
    QMetaObject::invokeMethod(this, [this] {
        if (cbo->isVisible()) m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
    }, Qt::QueuedConnection);
}

void frmStockJournal::onBatchEditorFocus()
{
    const int row = msg->currentRow();
    if (row < 1) return;
    // Clearing and filling the list changes its current entry. The flag marks those changes as the
    // program's own and not a choice by the user, so it has to be reset before this part ends.
    m_fillingBatches = true;
    const QString kept = m_ctl->text(row, ColBatch);
    cbobatch->clear();
    QVector<BatchChoice> choices;
    try {
        choices = batchChoices(companyDb(), rowItem(row), mEnumWinMode, workingDate());
    } catch (const db::DbError&) {
    }
    // The expiry and stock go into the second and third columns of the list's model. With another
    // kind of model the list shows the names alone.
    auto* model = qobject_cast<QStandardItemModel*>(cbobatch->model());
    for (const BatchChoice& b : choices) {
        cbobatch->addItem(b.batch);
        if (!model) continue;
        const int at = cbobatch->count() - 1;
        model->setItem(at, 1, new QStandardItem(b.expiry.isValid() ? Dates::format(b.expiry, "MM/yyyy") : QString()));
        auto* qoh = new QStandardItem(Numbers::Format(b.qoh, gSettings().gQtyFormat));
        qoh->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->setItem(at, 2, qoh);
    }
    if (auto* view = qobject_cast<QTreeView*>(cbobatch->view())) {
        int width = 0;
        // The popup is made wide enough for its three columns with 12 pixels to spare on each: 60,
        // 50 and 40 give 186.
        for (int c = 0; c < 3; ++c) {
            view->resizeColumnToContents(c);
            width += view->columnWidth(c) + 12;
        }
        view->setMinimumWidth(width);
    }
    // The search ignores case. When the line's batch is not in the list, selecting -1 empties the
    // text, so the kept batch is written back by hand.
    const int found = kept.isEmpty() ? -1 : cbobatch->findText(kept, Qt::MatchFixedString);
    cbobatch->setCurrentIndex(found);
    if (found < 0) cbobatch->setEditText(kept);
    m_fillingBatches = false;
    // A new delivery-note line takes the batch that expires first, as a sales
    // bill's does.
    if (kept.isEmpty() && mEnumWinMode == DeliveryNote && cbobatch->count() > 0) {
        // The selection is made under the flag and onBatchChosen is then called directly, which
        // loads the batch here on purpose. Taking entry 0 relies on batchChoices giving the
        // earliest expiry first.
        m_fillingBatches = true;
        cbobatch->setCurrentIndex(0);
        m_fillingBatches = false;
        onBatchChosen(cbobatch->itemText(0));
    }
}

QString frmStockJournal::lineTitle(int row) const
{
    const QString item = m_ctl->text(row, ColItem).trimmed();
    return QStringLiteral("line %1").arg(row) + (item.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(item));
}

// True keeps the user in the batch cell; false lets Enter move on.
bool frmStockJournal::batchKeyEnter()
{
    const int row = msg->currentRow();
    if (row < 1) return false;
    const QString b = cbobatch->currentText().trimmed();
    const int found = b.isEmpty() ? -1 : cbobatch->findText(b, Qt::MatchFixedString);
    if (found >= 0) {
        // The batch is loaded again just when it differs from the one last taken, so Enter on an
        // unchanged batch does not overwrite rates the user has altered since. The list's own
        // spelling is used: ab12 typed for AB12 becomes AB12.
        if (batchTaken(row) != cbobatch->itemText(found)) onBatchChosen(cbobatch->itemText(found));
        return false;
    }
    // Goods that leave, or come back from a customer, are of a batch the item
    // has; an empty batch is left for the save to name.
    if (!takesKnownBatchOnly(mEnumWinMode) || b.isEmpty()) return false;
    ui::msgBox(QStringLiteral("The Batch \"%1\" of %2 is not a batch of this item. Please choose its batch from "
                              "the list (Down opens it).")
                   .arg(b, lineTitle(row)),
               ui::Ok, ui::Icon::Warning);
    cbobatch->setFocus();
    cbobatch->lineEdit()->selectAll();
    return true;
}

// The batch whose details were last loaded into the line, as kept by onBatchChosen. The text of
// the batch cell cannot tell this, since it may hold a batch that was not found.
QString frmStockJournal::batchTaken(int row) const
{
    const auto* it = msg->item(row, 0);
    return it ? it->data(Qt::UserRole + 3).toString() : QString();
}

// Fills the current line from the stored batch, then prices it: a return by the bill it comes back
// from, other lines by the normal computation. The cells are written before the voucher is read,
// so that the line is computed with the batch's rates.
void frmStockJournal::onBatchChosen(const QString& batch)
{
    const int row = msg->currentRow();
    if (row < 1) return;
    // An empty cell takes the name even if the lookup below finds nothing or fails. A cell with a
    // batch in it changes only when the new one is found.
    if (m_ctl->text(row, ColBatch).isEmpty()) m_ctl->setText(row, ColBatch, batch);
    if (batch.trimmed().isEmpty()) return;
    try {
        const auto b = batchRow(companyDb(), rowItem(row), batch);
        if (!b) return;
        m_ctl->setText(row, ColBatch, batch);
        m_ctl->setDate(row, ColMfgDate, b->mfgDate);
        m_ctl->setDate(row, ColExpiry, b->expiry);
        m_ctl->setText(row, ColPRate, amtText(b->prate));
        m_ctl->setText(row, ColPtr, amtText(b->ptr));
        m_ctl->setText(row, ColSRate, amtText(b->srate));
        m_ctl->setText(row, ColMrp, amtText(b->mrp));
        m_ctl->setText(row, ColSalesRateIncl, yn(b->rateInclusive));
        txtQOH->setText(Numbers::Format(b->qoh, gSettings().gQtyFormat));
        if (!msg->item(row, 0)) msg->setItem(row, 0, new QTableWidgetItem);
        msg->item(row, 0)->setData(Qt::UserRole + 3, batch);
        // A return line comes back from one bill: the one named in Bill No,
        // else the one bill of the party holding the batch with goods left
        // to take back, else the one the user chooses.
        const bool isReturn = mEnumWinMode == SalesReturn || mEnumWinMode == PurchaseReturn;
        const QString named = namedBillNo();
        // The user is asked at most for a return with no bill typed in Bill No. 0 stands for no
        // bill chosen.
        const qint64 chosen = isReturn && named.isEmpty() ? chooseReturnBill(row, rowItem(row), batch) : 0;
        // A return is priced at what that bill charged for the batch
        // (without a bill chosen: the party's latest bill of it).
        Voucher v = readVoucher();
        // The line is found by its grid row, which need not be its position in the voucher.
        for (JournalLine& l : v.lines) {
            if (l.row != row) continue;
            l.retInvId = chosen;
            if (isReturn) {
                if (const auto billed = returnedFromLine(companyDb(), mEnumWinMode, m_ledgerId, l.itemId, batch, named,
                                                         chosen)) {
                    priceAsBilled(l, *billed, calc(), mEnumWinMode);
                    // Comes after retInvId is set, because showLinesBill compares the bills of the
                    // lines. A bill number the user typed is left standing.
                    if (named.isEmpty()) showLinesBill(v, l, *billed);
                } else
                    calc().computeLine(l, mEnumWinMode, ColSRate);
            } else {
                calc().computeLine(l, mEnumWinMode, ColSRate);
            }
            writeLine(l);
        }
        CalculateAmount();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, gLogin().gTitle);
    }
}

void frmStockJournal::showOriginalBill(qint64 invId, const QString& no, const QDate& date, double amount,
                                       const QString& billType, qint64 stateId)
{
    txtBillNO->setText(no.trimmed());
    // Remembers that the form filled this number in, so that namedBillNo does not take it for one
    // the user typed.
    m_billNoFilled = no.trimmed();
    txtBillAmount->setText(amtText(amount));
    if (date.isValid()) dtpBillDate->setDate(date);
    // The note names the registration its invoice was made to, not one the
    // party's ledger took since (bills of an older program recorded none:
    // the box keeps what it shows).
    if (invId > 0) {
        const document::StoredBillLink bill = document::readBillLink(companyDb(), returnSideOf(mEnumWinMode), invId);
        if (bill.found && !bill.head.taxMode.trimmed().isEmpty()) txtpartyGSTN->setText(bill.head.gstin.trimmed());
    }
    if (mEnumWinMode == SalesReturn) {
        // The note is reported as its invoice was.
        if (const int type = cboBillType->findText(billType.trimmed(), Qt::MatchFixedString); type >= 0)
            cboBillType->setCurrentIndex(type);
        if (stateId > 0) mdlControlManager::SelectByItemData(cboState, stateId);
    }
    // The bill's state and GSTIN may alter the GST section, so it is worked out again on a fresh
    // copy of the voucher. Only the tax type is taken from that copy; the callers bring the totals
    // up to date themselves.
    Voucher v = readVoucher();
    calc().CalculateAmount(v);
    calc().setGstSection(v);
    cboTaxType->setCurrentText(v.taxType);
}

// Gives the bill number the user typed, or nothing when the box still shows what the form put
// there. After the form filled in B-12, the text b-12 gives an empty result and B-15 gives B-15.
QString frmStockJournal::namedBillNo() const
{
    const QString no = txtBillNO->text().trimmed();
    return no.compare(m_billNoFilled, Qt::CaseInsensitive) == 0 ? QString() : no;
}

void frmStockJournal::showLinesBill(const Voucher& v, const JournalLine& line, const BilledLine& billed)
{
    // The bill boxes show the original bill while every line comes from
    // one; lines of several bills have none.
    std::set<qint64> bills{line.retInvId};
    // The line itself is skipped here because its bill is already in the set, and lines without a
    // bill do not count.
    for (const JournalLine& l : v.lines)
        if (l.row != line.row && l.retInvId > 0) bills.insert(l.retInvId);
    // With lines of bills 7 and 7 the set holds one entry and the bill is shown; with 7 and 9 the
    // boxes are emptied. A line with no chosen bill shows the one it was priced from.
    if (line.retInvId == 0 || bills.size() == 1) {
        showOriginalBill(billed.invId, billed.invNo, billed.invDate, billed.billAmount, billed.billType,
                         billed.stateId);
    } else {
        txtBillNO->clear();
        m_billNoFilled.clear();
        txtBillAmount->setText(QStringLiteral("0"));
    }
}

// Returns the id of the bill a batch comes back from, or 0 when there is none or the user cancels.
// It asks just when more than one bill has goods left: with 0, 5 and 0 left, the second is taken
// without a question.
qint64 frmStockJournal::chooseReturnBill(int row, qint64 itemId, const QString& batch)
{
    const std::vector<BatchBill> bills = billsOfBatch(companyDb(), mEnumWinMode, m_ledgerId, itemId, batch,
                                                      dtpVchDate->date(), mblnEditMode ? m_vchId : 0);
    if (bills.empty()) return 0;
    std::vector<BatchBill> open;
    for (const BatchBill& b : bills)
        if (b.left > 0) open.push_back(b);
    // None left: the latest, whose limit the save names.
    if (open.size() <= 1) return open.empty() ? bills.front().invId : open.front().invId;
    QString text = QStringLiteral("The batch %1 of %2 was %3 on more than one bill of %4:")
                       .arg(batch, lineTitle(row),
                            mEnumWinMode == SalesReturn ? QStringLiteral("sold") : QStringLiteral("bought"),
                            txtParty->text().trimmed());
    for (const BatchBill& b : open)
        text += QStringLiteral("\nBill No %1 of %2: %3 left to take back")
                    .arg(b.invNo, Dates::format(b.invDate, QStringLiteral("dd-MMM-yyyy")), plainNumber(b.left));
    text += QStringLiteral("\nType the Bill No the goods come back from.");
    // Asks again until the number typed is one of the open bills, compared without regard to case,
    // or the box is cancelled. The first open bill is offered as the answer.
    for (;;) {
        bool ok = false;
        const QString typed = ui::inputBox(text, MVchType, open.front().invNo, &ok).trimmed();
        if (!ok) return 0;   // none chosen: the save asks again
        for (const BatchBill& b : open)
            if (b.invNo.compare(typed, Qt::CaseInsensitive) == 0) return b.invId;
        ui::msgBox(QStringLiteral("Bill No %1 is none of these bills.").arg(typed), ui::Ok, ui::Icon::Warning);
    }
}

void frmStockJournal::onBillNoEntered()
{
    // isModified is true after the user's typing and false after setText, so numbers filled in by
    // the form are not looked up here.
    if ((mEnumWinMode != SalesReturn && mEnumWinMode != PurchaseReturn) || !txtBillNO->isModified()) return;
    // Reset before the lookup, so that leaving the box again without new typing does not repeat it
    // or its error message.
    txtBillNO->setModified(false);
    try {
        if (const auto b = partyBill(companyDb(), m_ledgerId, txtBillNO->text(), mEnumWinMode)) {
            showOriginalBill(b->invId, b->invNo, b->invDate, b->billAmount, b->billType, b->stateId);
            // Has to follow showOriginalBill, which sets this field. Left filled, it would make
            // namedBillNo treat the typed number as the form's own.
            m_billNoFilled.clear();   // typed: every line comes back from this bill
            CalculateAmount();
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, gLogin().gTitle);
    }
}

// Recomputes the line and the totals at each change of the text, working on a voucher read from
// the form and writing back just the cells that follow from the figure.
void frmStockJournal::onValueEdited(const QString& text)
{
    // Text put into the editor while it does not have the focus is not typing and must not start a
    // computation.
    if (!txtfloat->hasFocus()) return;
    const int row = msg->currentRow(), col = msg->currentColumn();
    if (row < 1) return;
    Voucher v = readVoucher();
    // The number of lines serves as the mark for "not found", since no valid index reaches it.
    size_t index = v.lines.size();
    for (size_t i = 0; i < v.lines.size(); ++i)
        if (v.lines[i].row == row) index = i;
    // The voucher has no line for this row, so there is nothing to compute and the text is simply
    // kept in its cell.
    if (index == v.lines.size()) {
        m_ctl->setText(row, col, text);
        return;
    }
    calc().typed(v, index, col, text);
    const JournalLine& l = v.lines[index];
    // The column being typed in is left out, because a computed figure written there could differ
    // from what the user has typed so far.
    for (int c : {ColQtyIn, ColQtyOut, ColCgstAmt, ColSgstAmt, ColIgstAmt, ColAmount, ColTaxable, ColCessAmt, ColFcAmt})
        if (c != col) m_ctl->setText(row, c, l.at(c));
    // The cell gets the text exactly as typed, even half-finished such as "12.", so that it
    // matches the editor.
    m_ctl->setText(row, col, text);
    showTotals(v);
}

} // namespace stock
