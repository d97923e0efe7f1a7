// The order window's party box, line grid (item picker, quantity and rate
// editor), the two side panels of a purchase order, and the reorder proposal.

#include "purchase/frmOrder.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/OpenWindow.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "purchase/OrderQueries.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace purchase {

using Numbers::Val;

namespace {
// Handles the party choice, the entry of order lines, the two side panels and the reorder
// proposal. A chosen party or item arrives in a shared selection object; onPartyFocusIn and
// onItemEditorFocus copy it into the window and clear it, so each choice is applied once. An item
// fills its line with rate, stock and reorder figures, and typing in the value editor then updates
// the line amount and the order totals at each keystroke. Purchase orders also show an item's
// monthly sales and purchase history, and the reorder proposal replaces the whole set of lines.
QString f2(double v) { return Numbers::Format(v, "#0.00"); }
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
} // namespace

// ------------------------------------------------------------------ party

void frmOrder::openPartyPicker(const QString& typed)
{
    auto* p = masters::frmLedgerSubWindow::instance();
    // The picker is a shared instance, so its list is fetched just when it has not been loaded
    // yet.
    if (!p->isLoaded()) p->cmdREfresh_Click();
    p->popup(storedOrderKind(MVchType), txtParty, !isPurchaseOrder(), typed);
}

// Returns true when the key is used up. A letter or digit opens the picker with that character as
// the start of the search, and F12 opens it with an empty one. Ctrl and Alt combinations are let
// through so that shortcuts keep working.
bool frmOrder::partyKey(QKeyEvent* ke)
{
    const QString t = ke->text();
    if (ke->key() == Qt::Key_F12 ||
        (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
        openPartyPicker(ke->key() == Qt::Key_F12 ? QString() : t);
        return true;
    }
    // Enter moves on to the grid and Shift+Enter back to the sales staff, so neither adds a line
    // break to the party text.
    if (isEnter(ke->key())) {
        if (ke->modifiers() & Qt::ShiftModifier) cboSalesMan->setFocus();
        else focusGridRow1();
        return true;
    }
    return false;
}

void frmOrder::onPartyFocusIn()
{
    LedgerSelection& sel = gLedgerSelection();
    // Nothing was chosen: the party text and its ledger id stay as they are.
    if (sel.isEmpty()) return;
    txtParty->setPlainText(sel["LedgerName"] + "\n" + sel["Address"]);
    m_ledgerId = sel.ledgerId();
    // Left filled, the selection would overwrite the party again the next time the box gets the
    // focus.
    sel.clear();
}

// ------------------------------------------------------------------- grid

void frmOrder::focusGridRow1()
{
    msfgItemDetails->setFocus();
    // Row 0 is the heading, so entry starts at row 1; the entry row is ensured first to give goTo
    // a row to land on.
    m_ctl->ensureEntryRow();
    m_ctl->goTo(1, OColCode);
}

// Returns true when the key is used up. Each editor treats its special keys first, and what is
// left goes to the grid controller as navigation.
bool frmOrder::editorKey(QWidget* editor, QKeyEvent* ke)
{
    const int key = ke->key();
    // Dropping the keypad flag makes the keypad's Enter and arrows count the same as the main
    // ones.
    Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    auto* picker = masters::frmSubWindow::instance();
    if (editor == cbo) {
        const QString t = ke->text();
        if (!t.isEmpty() && t.at(0).isLetterOrNumber() && t.at(0).unicode() < 128 &&
            !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            picker->startSearch(cbo, "SalesOrder", t);
            return true;
        }
        if (key == Qt::Key_Down && !(mods & (Qt::ShiftModifier | Qt::AltModifier))) {
            cbo->setText(picker->selectNext());
            return true;
        }
        // Up steps through the picker just while it is on screen; otherwise it falls through to
        // the grid navigation. Down above has no such test.
        if (key == Qt::Key_Up && !(mods & (Qt::ShiftModifier | Qt::AltModifier)) && picker->isVisible()) {
            cbo->setText(picker->selectPrevious());
            return true;
        }
        if (key == Qt::Key_Escape) {
            picker->hidePicker();
            cbo->setFocus();
            return true;
        }
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && rowItem(msfgItemDetails->currentRow()) == 0)
            return true;   // no item yet: stay
    } else if (editor == txtfloat) {
        // At the edge of the text an arrow is turned into Alt+arrow, the key that moves between
        // cells. In "12.50" Right does so with the cursor at 5, but not at 2. Up and Down have no
        // use inside one line of text, so they get Alt at any position.
        if ((key == Qt::Key_Left && txtfloat->cursorPosition() == 0) ||
            (key == Qt::Key_Right && txtfloat->cursorPosition() == txtfloat->text().size()) ||
            key == Qt::Key_Up || key == Qt::Key_Down)
            mods |= Qt::AltModifier;
    }
    const bool used = m_ctl->navigate(key, mods);
    if (used && isEnter(key)) ShowOrderTotals();
    return used;
}

void frmOrder::onItemEditorFocus()
{
    const int row = msfgItemDetails->currentRow();
    masters::ItemSelection& sel = masters::gItemSelection();
    // A choice is applied just when one is waiting, the current row is a line and not the heading,
    // and the focus is not on the grid itself.
    if (!sel.isEmpty() && row >= 1 && QApplication::focusWidget() != msfgItemDetails) {
        const qint64 id = sel["ItemID"].toLongLong();
        const bool sales = !isPurchaseOrder();
        // The reference rate is the MRP on a sales order and the purchase rate on a purchase
        // order.
        const double ref = Val(sales ? sel["MRP"] : sel["PRate"]);
        const QString code = sel["ItemCode"];
        const double conversion = Val(sel["Conversion"]);
        const double prate = Val(sel["PRate"]);
        // The values are copied out before this, and the clear comes before the queries: a message
        // box shown on a failure gives the focus back afterwards, and the same choice would
        // otherwise be applied again.
        sel.clear();
        try {
            if (!msfgItemDetails->item(row, 0)) msfgItemDetails->setItem(row, 0, new QTableWidgetItem);
            // The item id lives in the user data of column 0, not in its text.
            msfgItemDetails->item(row, 0)->setData(Qt::UserRole, id);
            cbo->setText(code);
            m_ctl->setText(row, OColCode, code);
            m_ctl->setText(row, OColRate, f2(ref));
            m_ctl->setText(row, OColRefRate, f2(ref));
            m_ctl->setText(row, OColBalQty, "0");
            m_ctl->setText(row, OColConversion, Numbers::Format(conversion, "#0.00"));
            m_ctl->setText(row, OColPrate, f2(prate));
            m_ctl->setText(row, OColQoh, f2(itemQoh(companyDb(), id)));
            const ReorderFigures r = itemReorderFigures(companyDb(), id);
            m_ctl->setText(row, OColRol, f2(r.rol));
            m_ctl->setText(row, OColQty, f2(r.eoq));
            // Worked out from the cell texts and not from the queried values, so it agrees with
            // the two decimals on screen: a rate of 10.128 counts as 10.13.
            m_ctl->setText(row, OColAmount, f2(lineAmount(document::cellValue(m_ctl->text(row, OColQty)), document::cellValue(m_ctl->text(row, OColRate)))));
            m_ctl->ensureEntryRow();
            ShowOrderTotals();
        } catch (const db::DbError& e) {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, windowTitle());
        }
        // Move on as a typed Enter would.
        QMetaObject::invokeMethod(this, [this] {
            if (cbo->isVisible() && cbo->hasFocus()) m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
        }, Qt::QueuedConnection);
    }
    if (isPurchaseOrder() && row >= 1 && rowItem(row) != 0) {
        showMonthlySales(rowItem(row));
        // The exists() test avoids creating a picker merely to clear its search text.
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->txtItem()->clear();
        showHistory(rowItem(row));
    }
}

void frmOrder::onValueEdited(const QString& text)
{
    if (!txtfloat->hasFocus()) return;
    const int row = msfgItemDetails->currentRow();
    const int col = msfgItemDetails->currentColumn();
    // Leaves out the heading row and the -1 that Qt reports when there is no current cell.
    if (row < 1) return;
    // The typed text goes into the cell at once, so the amount and the totals below already count
    // it before the editor is left.
    m_ctl->setText(row, col, text);
    m_ctl->setText(row, OColAmount,
                   f2(lineAmount(document::cellValue(m_ctl->text(row, OColQty)), document::cellValue(m_ctl->text(row, OColRate)))));
    ShowOrderTotals();
}

void frmOrder::onCellEntered(int row, int column)
{
    if (column == OColCode) {
        if (rowItem(row) == 0 || !isPurchaseOrder()) hidePanels();
        else showHistory(rowItem(row));
    } else {
        // Leaving the code column hides the history alone; the monthly sales stay visible while
        // the quantity is typed.
        msgMargin->hide();
        if (auto* e = qobject_cast<QLineEdit*>(m_ctl->editor(column))) e->selectAll();
    }
}

void frmOrder::hidePanels()
{
    msgDisplay->hide();
    msgMargin->hide();
}

void frmOrder::showMonthlySales(qint64 itemId)
{
    QVector<MonthSales> rows;
    try {
        // The twelve months are counted from the login's working date, or from today when that is
        // not set.
        rows = monthlySales(companyDb(), itemId, gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate());
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, windowTitle());
        return;
    }
    msgDisplay->setRowCount(int(rows.size()));
    if (rows.isEmpty()) {
        msgDisplay->hide();   // nothing sold in the twelve months
        return;
    }
    for (int r = 0; r < rows.size(); ++r) {
        msgDisplay->setItem(r, 0, new QTableWidgetItem(rows[r].label));
        auto* q = new QTableWidgetItem(Numbers::Format(rows[r].qty, "#0.##"));
        q->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        msgDisplay->setItem(r, 1, q);
    }
    const int w = msgDisplay->columnWidth(0) + msgDisplay->columnWidth(1) + 6;
    // The panel is a child of the window, so the grid position is mapped to window coordinates. It
    // sits near the grid's right edge and takes at most half its height: twelve months ask for 60
    // + 24 * 12 = 348 pixels, and a grid 500 high allows 250.
    const QPoint at = msfgItemDetails->mapTo(this, QPoint(msfgItemDetails->width() - w - 20, 30));
    msgDisplay->setGeometry(at.x(), at.y(), w, std::min(msfgItemDetails->height() / 2, 60 + 24 * int(rows.size())));
    msgDisplay->show();
    msgDisplay->raise();
}

void frmOrder::showHistory(qint64 itemId)
{
    QVector<OrderHistoryRow> rows;
    try {
        rows = orderPurchaseHistory(companyDb(), itemId);
    } catch (const db::DbError&) {
        // A failed query just hides the history, without a message, so that entry of the line is
        // not interrupted.
        msgMargin->hide();
        return;
    }
    msgMargin->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const OrderHistoryRow& h = rows[r];
        const QStringList cells{h.supplier, h.invNo, h.batch, f2(h.prate), f2(h.mrp), f2(h.margin), f2(h.marginPer)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            // From column 3 on the cells are money or percentages and are aligned right.
            if (c >= 3) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            msgMargin->setItem(r, c, it);
        }
    }
    // At most 170 pixels and at most half the grid: a grid 300 high gives 150, one 500 high gives
    // 170.
    const int h = std::min(170, msfgItemDetails->height() / 2);
    const QPoint at = msfgItemDetails->mapTo(this, QPoint(0, msfgItemDetails->height() - h));
    msgMargin->setGeometry(at.x(), at.y(), msfgItemDetails->width(), h);
    msgMargin->show();
    msgMargin->raise();
}

// -------------------------------------------------------- reorder proposal

void frmOrder::cmdFillItems_Click()
{
    if (txtParty->toPlainText().trimmed().isEmpty() || m_ledgerId == 0) {
        ui::msgBox("Please Select the Supplier to proceed", ui::Ok, ui::Icon::Warning);
        txtParty->setFocus();
        openPartyPicker(QString());
        return;
    }
    // Each return below has to restore the cursor, and does so before any message box, or the
    // window would be left with the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hidePanels();
    m_ctl->leaveCell();
    cbo->hide();
    txtfloat->hide();
    // Lets the hidden panels and the cursor be painted before the query blocks. User input is held
    // back, so a second click cannot start the fill again meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ReorderProposal p;
    try {
        p = reorderProposal(companyDb(), m_ledgerId);
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    if (p.status == ReorderProposal::NoLedger) {
        QApplication::restoreOverrideCursor();
        ShowOrderTotals();
        return;
    }
    if (p.status == ReorderProposal::InvalidManufacturers) {
        QApplication::restoreOverrideCursor();
        ui::msgBox("The manufacturer list of this supplier is not valid", ui::Ok, ui::Icon::Critical);
        return;
    }
    if (p.status == ReorderProposal::NoManufacturers) {
        QApplication::restoreOverrideCursor();
        ui::msgBox("Please select the manufacturers for this supplier", ui::Ok, ui::Icon::Critical);
        // Opens the supplier's ledger in edit mode, where the manufacturers can be chosen; the
        // fill has to be started again afterwards.
        shell::WindowRequest req;
        req.key = "frmLedger";
        req.refId = m_ledgerId;
        req.editMode = true;
        req.flag = false;   // the supplier layout
        if (QWidget* w = masters::openRegisteredWindow("frmLedger", req)) {
            w->show();
            w->activateWindow();
            w->setFocus();
        }
        return;
    }
    m_busy = true;
    // The old lines are dropped here, after the checks have passed, so a refused proposal leaves
    // the order as it was. Cutting to the heading first also discards the old item ids.
    msfgItemDetails->setRowCount(1);
    msfgItemDetails->item(0, OColRol)->setText("ROL");
    // One row for the heading and one blank row for further entry: 5 proposed lines give 7 rows.
    msfgItemDetails->setRowCount(int(p.lines.size()) + 2);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        const OrderLine& l = p.lines[i];
        const int row = int(i) + 1;
        writeLine(row, l);
        m_ctl->setText(row, OColQoh, f2(l.qoh));
        m_ctl->setText(row, OColRol, f2(l.rol));
        m_ctl->setText(row, OColConversion, Numbers::Format(l.conversion, "#0.00"));
        m_ctl->setText(row, OColBalQty, "0");
    }
    m_ctl->ensureEntryRow();
    m_busy = false;
    msfgItemDetails->setCurrentCell(1, OColCode);
    QApplication::restoreOverrideCursor();
    ShowOrderTotals();
}

} // namespace purchase
