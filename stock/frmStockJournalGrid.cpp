// The stock journal's line grid and pickers: the floating editors, the item
// and party pickers, the batch list and the live line computation.

#include "stock/frmStockJournal.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "stock/BatchEditor.h"
#include "stock/StockJournalFills.h"
#include "stock/StockVoucherWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace stock {

namespace {
QString amtText(double v) { return Numbers::Format(v, stockAmtFormat()); }
QString yn(bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); }
} // namespace

void frmStockJournal::focusGridRow1()
{
    msg->setFocus();
    m_ctl->ensureEntryRow();
    m_ctl->goTo(1, ColItem);
}

bool frmStockJournal::partyKey(QKeyEvent* ke)
{
    const QString t = ke->text();
    if (!t.isEmpty() && t.at(0).isLetter() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        auto* p = masters::frmLedgerSubWindow::instance();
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

void frmStockJournal::onPartyFocusIn()
{
    LedgerSelection& sel = gLedgerSelection();
    if (sel.isEmpty()) return;
    m_ledgerId = sel.ledgerId();
    txtParty->setText(sel["LedgerName"].isEmpty() ? sel["AliasName"] : sel["LedgerName"]);
    sel.clear();
    try {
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
    CalculateAmount();
}

bool frmStockJournal::editorKey(QWidget* editor, QKeyEvent* ke)
{
    const int key = ke->key();
    Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (editor == cbo) {
        const QString t = ke->text();
        if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            cbo->clear();
            masters::frmSubWindow::instance()->startSearch(cbo, "Sales", t);
            return true;
        }
        if (key == Qt::Key_Escape) {
            if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hidePicker();
            return true;
        }
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && rowItem(msg->currentRow()) == 0) return true;
    } else if (editor == cbobatch) {
        // Down opens the batch list (Alt+Down still moves to the next line).
        if (key == Qt::Key_Down && !(mods & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier))) {
            if (!cbobatch->view()->isVisible()) cbobatch->showPopup();
            return true;
        }
        if (isEnter(key) && !(mods & Qt::ShiftModifier)) {
            const QString b = cbobatch->currentText();
            if (cbobatch->findText(b, Qt::MatchFixedString) >= 0 &&
                m_ctl->text(msg->currentRow(), ColPRate).isEmpty())
                onBatchChosen(b);
        }
    } else if (editor == dtpFloat) {
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && m_ctl->isExpiryColumn(msg->currentColumn()) &&
            refuseUnreadableExpiry(dtpFloat))
            return true;
    } else if (editor == txtfloat) {
        if ((key == Qt::Key_Left && txtfloat->cursorPosition() == 0) ||
            (key == Qt::Key_Right && txtfloat->cursorPosition() == txtfloat->text().size()))
            mods |= Qt::AltModifier;
    }
    const bool altDelete = key == Qt::Key_Delete && (mods & Qt::AltModifier);
    const bool used = m_ctl->navigate(key, mods);
    if (altDelete) CalculateAmount();
    return used;
}

void frmStockJournal::onItemEditorFocus()
{
    masters::ItemSelection& sel = masters::gItemSelection();
    if (sel.isEmpty()) return;
    const int row = msg->currentRow();
    if (row < 1) return;
    const qint64 id = sel["ItemID"].toLongLong();
    const QString name = sel["ItemName"];
    if (!msg->item(row, 0)) msg->setItem(row, 0, new QTableWidgetItem);
    msg->item(row, 0)->setData(Qt::UserRole, id);
    msg->item(row, 0)->setData(Qt::UserRole + 1, 0);
    msg->item(row, 0)->setData(Qt::UserRole + 2, 0);
    m_ctl->setText(row, ColItem, name);
    m_ctl->setText(row, ColPRate, sel["Prate"]);
    m_ctl->setText(row, ColSRate, sel["Srate"]);
    m_ctl->setText(row, ColMrp, sel["MRP"]);
    m_ctl->setText(row, ColPtr, "0");
    m_ctl->setText(row, ColSratePercent, sel["SratePerOnPTR"]);
    sel.clear();
    cbo->setText(name);
    cbo->setCursorPosition(int(name.size()));
    try {
        if (const auto f = itemFlags(companyDb(), id)) {
            m_ctl->setText(row, ColCessPer, amtText(f->cessPer));
            m_ctl->setText(row, ColPurchRateIncl, yn(f->rateInclusivePurchase));
            m_ctl->setText(row, ColSalesRateIncl, yn(f->rateInclusive));
            m_ctl->setText(row, ColMedicine, yn(f->medicine));
            const bool out = mEnumWinMode == DeliveryNote || mEnumWinMode == PurchaseReturn;
            m_ctl->setText(row, ColAddTax, yn(out ? f->addTaxToValue : f->addTaxToValueSales));
            ChangeTaxPercentages(true, row);
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical, windowTitle());
        return;
    }
    if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->txtItem()->clear();
    QMetaObject::invokeMethod(this, [this] {
        if (cbo->isVisible()) m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
    }, Qt::QueuedConnection);
}

void frmStockJournal::onBatchEditorFocus()
{
    const int row = msg->currentRow();
    if (row < 1) return;
    m_fillingBatches = true;
    fillBatchEditor(cbobatch, rowItem(row), m_ctl->text(row, ColBatch));
    m_fillingBatches = false;
}

void frmStockJournal::onBatchChosen(const QString& batch)
{
    const int row = msg->currentRow();
    if (row < 1) return;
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
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, gLogin().gTitle);
    }
}

void frmStockJournal::onValueEdited(const QString& text)
{
    if (!txtfloat->hasFocus()) return;
    const int row = msg->currentRow(), col = msg->currentColumn();
    if (row < 1) return;
    Voucher v = readVoucher();
    size_t index = v.lines.size();
    for (size_t i = 0; i < v.lines.size(); ++i)
        if (v.lines[i].row == row) index = i;
    if (index == v.lines.size()) {
        m_ctl->setText(row, col, text);
        return;
    }
    calc().typed(v, index, col, text);
    const JournalLine& l = v.lines[index];
    for (int c : {ColQtyIn, ColQtyOut, ColCgstAmt, ColSgstAmt, ColIgstAmt, ColAmount, ColTaxable, ColCessAmt})
        if (c != col) m_ctl->setText(row, c, l.at(c));
    m_ctl->setText(row, col, text);
    showTotals(v);
}

} // namespace stock
