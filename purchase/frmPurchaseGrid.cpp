// The purchase window's line grid: the floating editors, the item picker, the
// batch list, the value editor's live discount conversions and the item's
// purchase history.

#include "purchase/frmPurchase.h"

#include "core/Dates.h"
#include "core/ExpiryDate.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "purchase/PurchaseQueries.h"
#include "purchase/PurchaseStore.h"
#include "core/document/Figures.h"

#include <QComboBox>
#include <algorithm>
#include <iterator>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace purchase {

using Numbers::Val;

namespace {
// Qt reports the main Enter key and the keypad's as two different keys.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
QString amtText(double v)
{
    return Numbers::Format(v, gSettings().gAmtFormat.isEmpty() ? "#0.00" : gSettings().gAmtFormat);
}
} // namespace

// Finds the bill line that came from a grid row by the row number stored in the line, not by
// counting. It gives -1 when the row is not part of the bill, and callers must check for that
// before indexing.
int frmPurchase::lineIndexOf(const PurchaseBill& b, int row) const
{
    for (size_t i = 0; i < b.lines.size(); ++i)
        if (b.lines[i].row == row) return int(i);
    return -1;
}

// The entry row is ensured first, so that row 1 exists when the cursor is sent there, even in an
// empty grid.
void frmPurchase::focusGridRow1()
{
    msg->setFocus();
    m_ctl->ensureEntryRow();
    m_ctl->goTo(1, ColItemName);
}

namespace {
// The last cell of a line that Enter passes through.
constexpr int LastLineColumn = ColDiscount;
}

// Handles a key typed in one of the floating editors. Each editor's own rules come first, then the
// Enter path along a line, and what is left goes to the grid controller's navigate. True means the
// key is used up; false leaves it to the editor.
bool frmPurchase::editorKey(QWidget* editor, QKeyEvent* ke)
{
    const int key = ke->key();
    // Qt flags keypad keys with a modifier of their own; it is dropped so that they act like the
    // main keys.
    Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (editor == cbo) {
        const QString t = ke->text();
        // A letter or digit in the item cell is not typed there but starts the item picker's
        // search with that character. Ctrl and Alt combinations pass on, so shortcuts keep
        // working.
        if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            cbo->clear();
            masters::frmSubWindow::instance()->startSearch(cbo, "Sales", t);
            return true;
        }
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && m_ctl->text(msg->currentRow(), ColItemName).isEmpty()
            && cbo->text().trimmed().isEmpty())
            return true;   // no item yet: stay
    } else if (editor == cboSubFloat) {
        if (isEnter(key) && !(mods & Qt::ShiftModifier)) {
            // MatchFixedString ignores case, so "ab12" finds "AB12".
            const int i = cboSubFloat->findText(cboSubFloat->currentText(), Qt::MatchFixedString);
            // The batch's values are fetched only when the cell holds a different batch. Passing
            // through with Enter thus leaves rates alone that were changed by hand after the batch
            // was chosen.
            if (i >= 0 && m_ctl->text(msg->currentRow(), ColBatch) != cboSubFloat->currentText())
                onBatchChosen(i);
        }
    } else if (editor == dtpFloat) {
        const QString t = dtpFloat->text().trimmed();
        // A blank expiry may be passed; only text that cannot be read as a date holds the cursor
        // here.
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && !t.isEmpty() && !Dates::readExpiry(t).isValid()) {
            ui::msgBox("Enter the expiry as MM/YY (03/27 or Mar/27)", ui::Ok, ui::Icon::Information);
            dtpFloat->selectAll();
            return true;
        }
    } else if (editor == cboFloatRateInc) {
        if (isEnter(key) && cboFloatRateInc->findText(cboFloatRateInc->currentText()) < 0) {
            ui::msgBox("Select from the list", ui::Ok, ui::Icon::Information);
            return true;
        }
    } else if (editor == txtfloat) {
        // Up and Down, Left at the start of the text and Right at its end go to navigate with Alt
        // added. Elsewhere in the text Left and Right go without it, so that they can still move
        // the caret.
        if ((key == Qt::Key_Left && txtfloat->cursorPosition() == 0) ||
            (key == Qt::Key_Right && txtfloat->cursorPosition() == txtfloat->text().size()) ||
            key == Qt::Key_Up || key == Qt::Key_Down)
            mods |= Qt::AltModifier;
    }
    if (isEnter(key) && !(mods & (Qt::AltModifier | Qt::ControlModifier)) && !chkManualTaxEntry->isChecked()) {
        // The road of a line ends at its discount: the tax cells come from
        // the item (arrows still reach them) unless taxes are typed by hand.
        const int row = msg->currentRow(), col = msg->currentColumn();
        if (!(mods & Qt::ShiftModifier) && col == LastLineColumn && row >= 1) {
            m_ctl->commit();
            m_ctl->ensureEntryRow();
            if (row + 1 < msg->rowCount()) {
                m_ctl->goTo(row + 1, ColItemName);
                CalcAmounts();
                return true;
            }
        } else if ((mods & Qt::ShiftModifier) && col == ColItemName && row > 1) {
            m_ctl->commit();
            m_ctl->goTo(row - 1, LastLineColumn);
            return true;
        }
    }
    // Alt+Delete recalculates the totals even when navigate reports the key as unused, unlike
    // Enter.
    const bool altDelete = key == Qt::Key_Delete && (mods & Qt::AltModifier);
    const bool used = m_ctl->navigate(key, mods);
    if (used && isEnter(key)) CalcAmounts();
    if (altDelete) CalcAmounts();
    return used;
}

// The purchase history stays on view only while the cursor is in the item, batch or manufacturing
// date column of a line.
void frmPurchase::onCellEntered(int row, int column)
{
    if (column != ColItemName && column != ColBatch && column != ColMfgDate) msgMargin->hide();
    // A value is typed over, as the focus colour's selection gives it.
    if (column != ColItemName)
        if (auto* e = qobject_cast<QLineEdit*>(m_ctl->editor(column))) e->selectAll();
    // The proposal is made only for a line with an item and an empty expiry cell. It is 14 months
    // ahead, so 15 January 2026 gives 03/2027, and it goes into the editor, not yet into the cell.
    if (column == ColExpiry && m_ctl->date(row, column).isValid() == false &&
        m_ctl->text(row, ColItemName).trimmed().size() > 0 && m_ctl->text(row, column).isEmpty()) {
        // A new line's expiry proposed from the working date.
        dtpFloat->setText(Dates::format(
            (gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate()).addMonths(14), "MM/yyyy"));
    }
}

// Takes over the item chosen in the picker. The picker leaves its choice in a shared selection,
// and the item editor regaining focus is the signal to read it; an empty selection means an
// ordinary focus change.
void frmPurchase::onItemEditorFocus()
{
    masters::ItemSelection& sel = masters::gItemSelection();
    if (sel.isEmpty()) return;
    const int row = msg->currentRow();
    if (row < 1) return;
    if (cboTaxMode->currentIndex() < 0) cboTaxMode->setCurrentIndex(0);
    ItemPick pick;
    pick.itemId = sel["ItemID"].toLongLong();
    pick.itemName = sel["ItemName"];
    pick.conversion = Val(sel["Conversion"]);
    pick.mrp = Val(sel["MRP"]);
    pick.prate = Val(sel["Prate"]);
    pick.srate = Val(sel["Srate"]);
    pick.pstPer = Val(sel["PSTPER"]);
    // Emptied before the database work, so that the next focus does not apply the same item twice,
    // even if this attempt fails.
    sel.clear();
    try {
        pick = completeItemPick(pick);
        // The row joins the bill with its item first, then takes the item's values.
        if (!msg->item(row, 0)) msg->setItem(row, 0, new QTableWidgetItem);
        // The item's id is kept in column 0 under UserRole; the batch handlers read it from there.
        msg->item(row, 0)->setData(Qt::UserRole, pick.itemId);
        m_ctl->setText(row, ColItemName, pick.itemName);
        PurchaseBill b = readBill();
        const int i = lineIndexOf(b, row);
        if (i < 0) return;
        m_calc.fillFromItem(b, i, pick, itemTaxLookup());
        m_calc.CalcAmounts(b);
        const PurchaseLine& l = b.lines[size_t(i)];
        m_busy = true;
        writeLine(row, l, false);
        // Dates stay as they were for a line that already had them.
        m_busy = false;
        showTotals(b);
        cbo->setText(l.nameText);
        cbo->setCursorPosition(int(cbo->text().size()));
        showHistory(pick.itemId);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical, windowTitle());
        return;
    }
    // exists() is asked first because there is no need to create the picker just to clear its
    // search box.
    if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->txtItem()->clear();
    // Move on as a typed Enter would.
    QMetaObject::invokeMethod(this, [this] {
        if (cbo->isVisible()) m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
    }, Qt::QueuedConnection);
}

// Fills the history panel for one item. A failed query gives no message and line entry goes on; an
// item without purchases hides the panel.
void frmPurchase::showHistory(qint64 itemId)
{
    msgMargin->setRowCount(0);
    QVector<HistoryRow> rows;
    try {
        rows = purchaseHistory(itemId);
    } catch (const db::DbError&) {
        return;
    }
    if (rows.isEmpty()) {
        msgMargin->hide();
        return;
    }
    msgMargin->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const HistoryRow& h = rows[r];
        const QStringList cells{h.supplier, h.invNo, h.batch, amtText(h.prate), amtText(h.mrp),
                                amtText(h.ptr), amtText(h.margin), amtText(h.marginPer)};
        for (int c = 0; c < cells.size(); ++c) msgMargin->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // The panel covers the lowest 150 pixels of the grid. It is a child of the window, so the
    // point is mapped to window coordinates: a grid at y 120 and 400 high puts its top at 370.
    const QPoint at = msg->mapTo(this, QPoint(0, msg->height() - 150));
    msgMargin->setGeometry(at.x(), at.y(), msg->width(), 150);
    msgMargin->show();
    msgMargin->raise();
}

// Reloads the batch list for the line's item while keeping the batch already in the cell. The flag
// m_fillingBatches is up meanwhile, because clearing and filling a combo changes its index as if a
// batch had been chosen.
void frmPurchase::onBatchEditorFocus()
{
    const int row = msg->currentRow();
    if (row < 1) return;
    m_batchHidden = m_ctl->text(row, ColBatch);
    const qint64 id = msg->item(row, 0) ? msg->item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
    m_fillingBatches = true;
    cboSubFloat->clear();
    try {
        cboSubFloat->addItems(batchList(id));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, windowTitle());
    }
    const int i = cboSubFloat->findText(m_batchHidden, Qt::MatchFixedString);
    // For a batch not in the list the index is -1, which empties the edit field, so the old text
    // has to be put back after this call and not before.
    cboSubFloat->setCurrentIndex(i);
    if (i < 0) cboSubFloat->setEditText(m_batchHidden);
    m_fillingBatches = false;
}

// Copies the stored values of a known batch into the current line; a batch without a stored row
// changes nothing. No totals are worked out here: on Enter, editorKey does that once navigate has
// taken the key.
void frmPurchase::onBatchChosen(int index)
{
    const int row = msg->currentRow();
    if (row < 1 || index < 0) return;
    const QString batch = cboSubFloat->itemText(index);
    const qint64 id = msg->item(row, 0) ? msg->item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
    try {
        const auto b = batchRow(id, batch);
        if (!b) return;
        PurchaseLine l;
        // The conversion comes from the grid and must be set before fillFromBatch receives the
        // line.
        l.conversion = Val(m_ctl->text(row, ColConversion));
        m_calc.fillFromBatch(l, *b, QDate::currentDate());
        m_ctl->setText(row, ColBatch, batch);
        m_ctl->setDate(row, ColMfgDate, readDate(l.mfgDate));
        m_ctl->setDate(row, ColExpiry, readDate(l.expiry));
        // The expiry editor holds its own text, so it is brought into step with the cell.
        if (const QDate d = readDate(l.expiry); d.isValid()) dtpFloat->setText(Dates::format(d, "MM/yyyy"));
        m_ctl->setText(row, ColMrp, amtText(l.mrp));
        m_ctl->setText(row, ColPrate, amtText(l.prate));
        m_ctl->setText(row, ColPtr, amtText(l.ptr));
        m_ctl->setText(row, ColSrate, amtText(l.srate));
        m_ctl->setText(row, ColRateInclSales, l.rateInclusiveSales ? "YES" : "NO");
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, windowTitle());
    }
}

void frmPurchase::onValueEdited(const QString& text)
{
    if (!txtfloat->hasFocus()) return;
    const int row = msg->currentRow(), col = msg->currentColumn();
    if (row < 1) return;
    // In these columns each edit is copied to the cell at once, since readBill takes its figures
    // from the grid. In any other column only the totals are recalculated.
    static const int live[] = {ColQty, ColFree, ColPrate, ColDisPer, ColDiscount, ColCgstPer,
                               ColCgstAmt, ColSgstPer, ColSgstAmt, ColIgstPer, ColIgstAmt};
    if (std::find(std::begin(live), std::end(live), col) == std::end(live)) {
        CalcAmounts();
        return;
    }
    m_ctl->setText(row, col, text);
    PurchaseBill b = readBill();
    const int i = lineIndexOf(b, row);
    if (i < 0) return;
    if (col == ColDiscount) {
        m_calc.lineDiscountTyped(b, i, document::cellValue(text));
    } else if (col == ColDisPer) {
        const double typed = document::cellValue(text);
        // The calculator returns the percentage it accepted. If that differs from what was typed,
        // editor and cell are both set to 100, with the caret after the third digit.
        const double kept = m_calc.lineDisPerTyped(b, i, typed);
        if (kept != typed) {
            txtfloat->setText("100");
            txtfloat->setCursorPosition(3);
            m_ctl->setText(row, col, "100");
        }
    } else {
        m_calc.CalcAmounts(b);
    }
    showTotals(b);
}

} // namespace purchase
