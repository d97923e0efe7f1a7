// The order window: opening, new and stored orders, the copy between the
// controls and the order logic, save, print, delete and the window's keys.

#include "purchase/frmOrder.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "masters/items/frmSubWindow.h"
#include "purchase/OrderQueries.h"
#include "purchase/OrderStore.h"
#include "printing/report/DocumentPrints.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace purchase {


namespace {
QString f2(double v) { return Numbers::Format(v, "#0.00"); }
// A balance without decimals when it is whole, else as it is (up to 2 decimals).
QString balText(double v)
{
    // Rounding comes before the whole-number test, so 4.996 becomes 5.00 and shows as "5", while
    // 2.5 is not whole and shows as "2.50".
    const double r = Numbers::RoundHalfUp(v, 2);
    return r == std::floor(r) ? Numbers::Format(r, "#0") : Numbers::Format(r, "#0.00");
}
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
// Without a valid application date the system's current date stands in, so the date box starts
// with a real date either way.
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }
} // namespace

// Closing the window also deletes it (WA_DeleteOnClose), so a pointer kept elsewhere goes stale
// after any close(). The grid controller has to exist before LoadWindow, newEntry or showOrder
// runs, because they clear and fill the grid through it.
frmOrder::frmOrder(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmOrder");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Sales Order");
    buildForm();
    m_ctl = new ui::GridEditController(msfgItemDetails);
    m_ctl->setFixedRows(1);
    // The controller does not take keys by itself; eventFilter passes the grid's keys to
    // navigate() after the window's own keys have had their turn.
    m_ctl->setAutoKeys(false);
    // One editor per column, with null where a column has none. Quantity and rate share txtfloat,
    // so code handling that box must ask which column is being edited.
    QVector<QWidget*> map(OColCount, nullptr);
    map[OColCode] = cbo;
    map[OColQty] = txtfloat;
    map[OColRate] = txtfloat;
    m_ctl->setEditors(map);

    // Form load: salesmen, style, a new order, the working date.
    fillSalesmen();
    mdlControlManager::SetFormStyle(this);
    dtpVchDate->setDate(workingDate());
    cboMOP->setCurrentIndex(0);

    connect(m_ctl, &ui::GridEditController::cellEntered, this, &frmOrder::onCellEntered);
    connect(m_ctl, &ui::GridEditController::rowRemoved, this, [this] { ShowOrderTotals(); });
    connect(m_ctl, &ui::GridEditController::pastEnd, this, [this] { cmdSave->setFocus(); });
    connect(txtfloat, &QLineEdit::textEdited, this, &frmOrder::onValueEdited);
    connect(txtParty, &QPlainTextEdit::textChanged, this, [this] {
        // At most 500 characters.
        if (txtParty->toPlainText().size() > 500) {
            // Setting the text emits textChanged again; the blocker keeps this handler from
            // re-entering itself. setPlainText also puts the caret at the start, hence the move to
            // the end.
            QSignalBlocker b(txtParty);
            txtParty->setPlainText(txtParty->toPlainText().left(500));
            txtParty->moveCursor(QTextCursor::End);
        }
    });
    // This fires for arrow keys as well as clicks, so moving through the list loads each order
    // passed over.
    connect(lstInvNos, &QListWidget::currentRowChanged, this, [this] { onOrderListChosen(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmOrder::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmOrder::cmdPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOrder::cmdCancel_Click);
    connect(cmdREfresh, &QPushButton::clicked, this, &frmOrder::cmdREfresh_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdFillItems, &QPushButton::clicked, this, &frmOrder::cmdFillItems_Click);
    // A filter on the application sees the events of every widget in the program, so eventFilter
    // must itself sort out which ones belong to this window.
    qApp->installEventFilter(this);
    msgDisplay->installEventFilter(this);
    msgMargin->installEventFilter(this);
    setMinimumSize(900, 540);
    resize(980, 600);
}

// Taken off first, so that the application stops calling this filter before the window's parts are
// torn down.
frmOrder::~frmOrder() { qApp->removeEventFilter(this); }

// Each entry carries the salesman's id as its data; newEntry, showOrder, readOrder and closeEvent
// rely on that. If the query fails, the list stays empty and the window goes on after the message.
void frmOrder::fillSalesmen()
{
    cboSalesMan->clear();
    try {
        for (const OrderIdText& s : orderSalesmen(companyDb())) cboSalesMan->addItem(s.text, s.id);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    cboSalesMan->setEnabled(true);
}

// Entry point for a new order (blnEditMode false) and for a stored one (lngRefID). It also serves
// Refresh and the order list, so it must reset everything an earlier order left behind. The return
// value is blnEditMode as passed, not whether an order was found.
bool frmOrder::LoadWindow(const QString& VchType, bool blnEditMode, qint64 lngRefID, const QString& /*AdnlRefNO*/)
{
    MVchType = VchType.isEmpty() ? QStringLiteral("SalesOrder") : VchType;
    m_refId = lngRefID;
    cboMOP->setEnabled(true);
    cmdSave->setText("Save [F5]");
    mblnEditMode = blnEditMode;
    cboSalesMan->setVisible(true);
    lblParty->setVisible(true);
    txtParty->setVisible(true);
    lblVchNo->setText("In&v No:");
    lblParty->setText("Party [F12]");
    setWindowTitle(orderCaption(MVchType));
    cmdFillItems->setVisible(isPurchaseOrder());
    hidePanels();
    lstInvNos->hide();
    // Cleared before loading; only showOrder can set it again, from the order loaded.
    m_drawnOn = false;

    bool stored = false;
    if (blnEditMode) {
        cmdSave->setText("Update [F5]");
        std::optional<Order> o;
        try {
            // An empty result and a database error end the same way: o stays empty and the window
            // turns to a new order below.
            o = OrderStore(companyDb()).load(lngRefID, MVchType);
        } catch (const db::DbError& e) {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        }
        if (o) {
            showOrder(*o);
            stored = true;
        } else {
            // No such order: the window goes on with a new one, which a save
            // stores under ids of its own.
            mblnEditMode = false;
            cmdSave->setText("Save [F5]");
            newEntry();
        }
        // An order marked drawnOn can be neither saved nor deleted but can still be printed. After
        // the fall back to a new order m_drawnOn is false, so Save is enabled while Delete and
        // Print are not.
        cmdSave->setEnabled(!m_drawnOn);
        cmdCancel->setEnabled(stored && !m_drawnOn);
        cmdPrint->setEnabled(stored);
    } else {
        newEntry();
        cmdSave->setEnabled(true);
        // Only a stored order can be deleted.
        cmdCancel->setEnabled(false);
        cmdPrint->setEnabled(false);
    }
    // On a load before the window is first shown, the date box is not visible yet and the focus is
    // left alone.
    if (dtpVchDate->isEnabled() && dtpVchDate->isVisible()) dtpVchDate->setFocus();
    return blnEditMode;
}

// Empties the window for a new order and proposes its number. The date and mode of payment are
// left as they are, so several orders entered in a row keep them; the buttons are the caller's
// business.
void frmOrder::newEntry()
{
    // While m_busy is set ShowOrderTotals returns at once, so it never works on a half-cleared
    // form; the one call at the end brings the totals up to date.
    m_busy = true;
    txtBalance->clear();
    txtAdvance->clear();
    txtOtherExp->clear();
    m_advance = m_otherExp = 0;
    txtfloat->clear();
    txtParty->clear();
    txtEsAmount->clear();
    txtNetEsAmt->clear();
    cbo->clear();
    m_ledgerId = 100;
    m_drawnOn = false;
    cboSalesMan->setCurrentIndex(-1);
    cboSalesMan->setEditText(QString());
    clearGrid();
    m_busy = false;
    try {
        const OrderStore::Numbers n = OrderStore(companyDb()).proposedNumbers(MVchType);
        txtVchNo->setText(QString::number(n.autoNumber));
        m_invId = n.invId;
        m_autoNumber = 0;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        txtVchNo->clear();
        // With no id, cmdPrint_Click and DeleteEntry refuse to act, since both need m_invId above
        // zero.
        m_invId = 0;
    }
    // The last salesman, shared with the sales bill, is kept by id; an older
    // setting may hold a name. A value that names nobody leaves the box empty.
    const QString salesman = ui::Registry::get(gLogin().gApp, "Settings", "SalesMan", "Admin");
    bool isId = false;
    const qint64 id = salesman.toLongLong(&isId);
    // A number is looked up as an id first and then as a name; other text, such as the default
    // "Admin", goes straight to the name search, which ignores case.
    int i = isId ? cboSalesMan->findData(id) : -1;
    if (i < 0) i = cboSalesMan->findText(salesman, Qt::MatchFixedString);
    cboSalesMan->setCurrentIndex(i);
    if (i < 0) cboSalesMan->setEditText(QString());
    ShowOrderTotals();
}

void frmOrder::clearGrid()
{
    // The open editor is left before its row is removed. Shrinking to one row drops everything but
    // heading row 0, and growing to two gives a fresh, empty row 1.
    m_ctl->leaveCell();
    msfgItemDetails->setRowCount(1);
    msfgItemDetails->setRowCount(2);
    m_ctl->ensureEntryRow();
    // The current cell rests on the heading row; Enter in the grid then leads to focusGridRow1,
    // because eventFilter tests for a current row of 1 or less.
    msfgItemDetails->setCurrentCell(0, OColCode);
}

// The item's id is kept in the user data of the row's column 0 cell. A row without that cell gives
// 0, which the callers take as no item.
qint64 frmOrder::rowItem(int row) const
{
    const QTableWidgetItem* it = msfgItemDetails->item(row, 0);
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

void frmOrder::writeLine(int row, const OrderLine& l)
{
    if (row >= msfgItemDetails->rowCount()) msfgItemDetails->setRowCount(row + 1);
    // The cell must exist before the id can be stored in it; a freshly added row has none.
    if (!msfgItemDetails->item(row, 0)) msfgItemDetails->setItem(row, 0, new QTableWidgetItem);
    msfgItemDetails->item(row, 0)->setData(Qt::UserRole, l.itemId);
    m_ctl->setText(row, OColCode, l.code);
    m_ctl->setText(row, OColQty, f2(l.qty));
    m_ctl->setText(row, OColRate, f2(l.rate));
    m_ctl->setText(row, OColAmount, f2(l.amount));
    m_ctl->setText(row, OColBalQty, balText(l.balQty));
}

// Fills the controls from a stored order, the reverse of readOrder. m_busy holds the totals back
// until all lines are in.
void frmOrder::showOrder(const Order& o)
{
    m_busy = true;
    txtVchNo->setText(o.invNo);
    m_invId = o.invId;
    m_storedStamp = o.storedStamp;
    m_autoNumber = o.autoNumber;
    if (o.date.isValid()) dtpVchDate->setDate(o.date);
    // Index 0 stands for "Cash" in any letter case; every other stored mode, an empty one
    // included, selects index 1.
    cboMOP->setCurrentIndex(o.mop.compare("Cash", Qt::CaseInsensitive) == 0 ? 0 : 1);
    m_ledgerId = o.ledgerId;
    // Orders carry the party text with CRLF line ends and the text box uses plain LF; readOrder
    // converts it back.
    txtParty->setPlainText(QString(o.party).replace("\r\n", "\n"));
    m_advance = o.advance;
    txtAdvance->setText(f2(o.advance));
    mdlControlManager::SelectByItemData(cboSalesMan, o.salesManId);
    m_otherExp = o.otherExpense;
    txtOtherExp->setText(f2(o.otherExpense));
    m_ctl->leaveCell();
    msfgItemDetails->setRowCount(1);
    // Two rows more than lines: the heading and the empty entry row. Three lines make five rows,
    // with the lines in rows 1 to 3 and the entry row at 4.
    msfgItemDetails->setRowCount(int(o.lines.size()) + 2);
    for (size_t i = 0; i < o.lines.size(); ++i) writeLine(int(i) + 1, o.lines[i]);
    m_ctl->ensureEntryRow();
    m_drawnOn = o.drawnOn;
    m_busy = false;
    msfgItemDetails->setCurrentCell(1, OColCode);
    ShowOrderTotals();
}

// Collects the window's state into an Order. Without strict, figures are read leniently, as the
// running totals need while typing goes on. With strict, quantity, rate and amount go through the
// reader, which keeps a refusal for cmdSave_Click to show.
Order frmOrder::readOrder(document::FigureReader* strict) const
{
    Order o;
    o.kind = MVchType;
    o.editMode = mblnEditMode;
    o.invId = m_invId;
    // newEntry leaves the stamp of the previous order in m_storedStamp, so it is passed on only
    // for a stored order.
    o.storedStamp = mblnEditMode ? m_storedStamp : QString();
    o.autoNumber = m_autoNumber;
    o.invNo = txtVchNo->text();
    o.date = dtpVchDate->date();
    o.mop = cboMOP->currentIndex() < 0 ? QString() : cboMOP->currentText();
    o.party = txtParty->toPlainText().replace("\n", "\r\n");
    o.ledgerId = m_ledgerId;
    o.otherExpense = m_otherExp;
    o.advance = m_advance;
    // The salesman counts only when the text is an entry of the list.
    const int s = cboSalesMan->findText(cboSalesMan->currentText(), Qt::MatchFixedString);
    // The id is -1 when the box is empty or its text matches no entry.
    o.salesManId = s >= 0 && !cboSalesMan->currentText().isEmpty() ? cboSalesMan->itemData(s).toLongLong() : -1;
    const QTableWidget* g = msfgItemDetails;
    const int last = g->rowCount() - 1;   // the empty entry row is no line
    for (int r = 1; r < g->rowCount(); ++r) {
        OrderLine l;
        l.row = r;
        l.itemId = rowItem(r);
        bool blank = true;
        // Column 0 is left out because its item id is tested separately through l.itemId.
        for (int c = 1; c < OColCount && blank; ++c) blank = m_ctl->text(r, c).trimmed().isEmpty();
        // Only the last row may be dropped. An empty row further up stays in the order, marked
        // blank, so the position in o.lines remains the grid row less one.
        if (r == last && blank && l.itemId == 0) continue;
        l.blank = blank && l.itemId == 0;
        l.code = m_ctl->text(r, OColCode);
        // A refusal names this position, not the grid row: row 3 is position 2, and cmdSave_Click
        // gets back to the grid through o.lines[2].row, which is 3.
        const int at = int(o.lines.size());
        auto typed = [&](int c, document::Figure kind, const char* name) {
            const QString t = m_ctl->text(r, c);
            if (!strict) return document::cellValue(t);
            return strict->read(t, kind, QStringLiteral("the %1 of %2").arg(QLatin1String(name), document::lineName(at, l.code)),
                                at, c);
        };
        // These columns are read leniently even on a save, so their text cannot cause a refusal
        // here.
        auto shown = [&](int c) { return document::cellValue(m_ctl->text(r, c)); };
        l.qoh = shown(OColQoh);
        l.rol = shown(OColRol);
        l.qty = typed(OColQty, document::Figure::Quantity, "quantity");
        l.rate = typed(OColRate, document::Figure::Amount, "rate");
        l.amount = typed(OColAmount, document::Figure::Amount, "amount");
        l.balQty = shown(OColBalQty);
        l.conversion = shown(OColConversion);
        l.refRate = shown(OColRefRate);
        l.prate = shown(OColPrate);
        o.lines.push_back(l);
    }
    return o;
}

// Renumbers the rows and recomputes the totals from the grid, so it can be called after any
// change. m_busy guards the renumbering against calling back into this method, and only numbers
// that differ are written.
void frmOrder::ShowOrderTotals()
{
    if (m_busy) return;
    m_busy = true;
    for (int r = 1; r < msfgItemDetails->rowCount(); ++r) {
        const QString no = QString::number(r);
        if (m_ctl->text(r, OColNo) != no) m_ctl->setText(r, OColNo, no);
    }
    m_busy = false;
    const OrderTotals t = orderTotals(readOrder());
    txtEsAmount->setText(f2(t.gross));
    txtNetEsAmt->setText(f2(t.net));
    txtBalance->setText(f2(t.shown));
    lblBalanceAmt->setText(t.caption);
}

bool frmOrder::CheckDupIngrid(QTableWidget*) const { return true; }

double frmOrder::GetSavings() const { return orderSavings(readOrder()); }

void frmOrder::cmdSave_Click()
{
    // Puts the value still being typed into the grid; readOrder would otherwise miss it.
    m_ctl->commit();
    if (cboMOP->currentIndex() < 0) cboMOP->setCurrentIndex(0);
    document::FigureReader figures(document::Formats::asTyped());
    Order o = readOrder(&figures);
    if (!figures.ok()) {
        figures.refusal().show();
        const int line = figures.refusal().line;
        if (line >= 0 && line < int(o.lines.size())) {
            msfgItemDetails->setFocus();
            m_ctl->goTo(o.lines[size_t(line)].row, figures.refusal().column);
        }
        return;
    }
    // Copied before the save because the store may drop lines from o; the refusal handler compares
    // the two to find which rows to remove.
    const std::vector<OrderLine> before = o.lines;
    // Disabled so the save cannot be started twice, and enabled again as soon as trySave returns,
    // before any refusal is handled.
    cmdSave->setEnabled(false);
    OrderStore st(companyDb());
    const OrderSaveOutcome out = document::askThrough(
        [&](const document::Answers&) {
            const OrderSaveOutcome o2 = st.trySave(o);
            cmdSave->setEnabled(true);
            return o2;
        },
        [&](const document::Refusal& r) {
            // The refused save keeps the window as it was, less the lines it dropped.
            QVector<int> keep;
            for (const OrderLine& l : o.lines) keep << l.row;
            // Goes from the bottom up so that a removal does not shift the rows still to be
            // handled. With rows 2 and 3 dropped, 3 goes first; the other way round, old row 3
            // would already have become row 2. The last row, kept for entry, is spared.
            for (auto it = before.rbegin(); it != before.rend(); ++it)
                if (!keep.contains(it->row) && it->row < msfgItemDetails->rowCount() - 1) {
                    m_ctl->leaveCell();
                    msfgItemDetails->removeRow(it->row);
                }
            m_ctl->ensureEntryRow();
            ShowOrderTotals();
            if (r.focus == OrderFocus::Number) txtVchNo->setFocus();
            else if (r.focus == OrderFocus::Party && txtParty->isEnabled()) txtParty->setFocus();
            else if (r.focus == OrderFocus::GridLine && r.line >= 0 && r.line < int(o.lines.size())) {
                msfgItemDetails->setFocus();
                m_ctl->goTo(o.lines[size_t(r.line)].row, OColCode);
            } else if (r.focus == OrderFocus::NoLines) {
                cbo->hide();
                focusGridRow1();
            }
        });
    if (!out.saved) return;
    // The saved order goes to its preview.
    const qint64 savedId = o.invId;
    const QString savedKind = MVchType;
    // Noted before mblnEditMode is cleared below: after updating a stored order the window closes,
    // after a new one it stays open for the next.
    const bool wasStored = mblnEditMode;
    {
        // The order is already stored here, so a preview that fails only gives a message and the
        // window is still reset.
        QString error;
        if (!printing::report::openReport(companyDb(), printing::report::orderRequest(savedId, savedKind), &error))
            ui::msgBox(error, ui::Ok, ui::Icon::Warning);
    }
    // newEntry does not touch the mode or the buttons, so they are set back to those of a new
    // order here.
    mblnEditMode = false;
    m_refId = 0;
    cmdSave->setText("Save [F5]");
    cmdCancel->setEnabled(false);
    cmdPrint->setEnabled(false);
    newEntry();
    if (wasStored) {
        close();
        return;
    }
    focusGridRow1();
}

void frmOrder::cmdPrint_Click()
{
    // The report gets only the id and kind, not the contents of the controls, so a new order has
    // nothing to print yet.
    if (m_invId <= 0 || !mblnEditMode) return;
    QString error;
    if (!printing::report::openReport(companyDb(), printing::report::orderRequest(m_invId, MVchType), &error))
        ui::msgBox(error, ui::Ok, ui::Icon::Warning);
}

void frmOrder::cmdCancel_Click()
{
    if (!mblnEditMode || m_drawnOn) return;
    if (ui::msgBox("Are you sure to delete this entry", ui::YesNo, ui::Icon::Question) != ui::Yes) return;
    DeleteEntry(m_invId);
}

bool frmOrder::DeleteEntry(qint64 /*lngRefID*/)
{
    // Only the stored order the window shows is deleted, by its own id.
    if (!mblnEditMode || m_invId <= 0) return false;
    // An empty result means the order was deleted; otherwise it holds the refusal to show, and the
    // window stays open.
    if (const auto no = OrderStore(companyDb()).tryDelete(m_invId, MVchType, txtVchNo->text(), m_storedStamp)) {
        no->show();
        return false;
    }
    close();
    return true;
}

void frmOrder::cmdREfresh_Click()
{
    // newEntry does not reset the mode of payment, so it is done here; for a stored order
    // showOrder then sets the stored mode.
    cboMOP->setCurrentIndex(0);
    LoadWindow(MVchType, mblnEditMode, m_refId);
}

void frmOrder::FillOrderList()
{
    if (!txtVchNo->isEnabled()) return;
    // Held until the method ends, so that filling, showing and focusing the list do not load an
    // order through currentRowChanged.
    QSignalBlocker block(lstInvNos);
    lstInvNos->clear();
    try {
        for (const OrderIdText& o : storedOrders(companyDb(), MVchType, dtpVchDate->date())) {
            lstInvNos->addItem(o.text);
            lstInvNos->item(lstInvNos->count() - 1)->setData(Qt::UserRole, o.id);
        }
    } catch (const db::DbError&) {
    }
    // Added even when the query failed, so there is always one entry. Its id 0 tells
    // onOrderListChosen to open a new order.
    lstInvNos->insertItem(0, "<New>");
    lstInvNos->item(0)->setData(Qt::UserRole, 0);
    lstInvNos->move(txtVchNo->mapTo(this, QPoint(0, txtVchNo->height())));
    lstInvNos->show();
    lstInvNos->raise();
    lstInvNos->setFocus();
}

void frmOrder::onOrderListChosen()
{
    if (!lstInvNos->isVisible() || !lstInvNos->currentItem()) return;
    const qint64 id = lstInvNos->currentItem()->data(Qt::UserRole).toLongLong();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadWindow(MVchType, id != 0, id);
    QApplication::restoreOverrideCursor();
    // LoadWindow hides the list and may move the focus to the date, so both are restored and the
    // user can go on to the next entry. Enter or Esc puts the list away.
    lstInvNos->show();
    lstInvNos->raise();
    lstInvNos->setFocus();
}

void frmOrder::tryClose()
{
    m_ctl->commit();
    // The question comes only for a new order that has lines. The commit above makes a value still
    // being typed count as well.
    if (mblnEditMode || m_ctl->lineCount() == 0) {
        close();
        return;
    }
    if (ui::askDropUnsaved("You are in the middle of a transaction. are you sure to close this window")) close();
}

void frmOrder::closeEvent(QCloseEvent* e)
{
    // Stored as an id, the form newEntry looks for first. Text that matches no entry leaves the
    // earlier setting untouched.
    if (const int s = cboSalesMan->findText(cboSalesMan->currentText(), Qt::MatchFixedString); s >= 0)
        ui::Registry::set(gLogin().gApp, "Settings", "SalesMan", cboSalesMan->itemData(s).toString());
    m_ctl->saveColumnWidths(objectName());
    QWidget::closeEvent(e);
}

// Returns true when the key is used up. The function keys count as used even when their button is
// disabled, so they do not reach the focused control.
bool frmOrder::windowKey(QKeyEvent* ke)
{
    switch (ke->key()) {
    case Qt::Key_F3:
        if (lstInvNos->isVisible()) {
            lstInvNos->hide();
            txtVchNo->setFocus();
        } else {
            FillOrderList();
        }
        return true;
    case Qt::Key_F5:
        // cmdSave_Click does not test m_drawnOn itself; the disabled button is what keeps F5 from
        // saving such an order.
        if (cmdSave->isEnabled()) cmdSave_Click();
        return true;
    case Qt::Key_F6:
        if (cmdPrint->isEnabled()) cmdPrint_Click();
        return true;
    case Qt::Key_F7:
        if (cmdCancel->isEnabled()) cmdCancel_Click();
        return true;
    case Qt::Key_F8:
        if (cmdREfresh->isEnabled()) cmdREfresh_Click();
        return true;
    case Qt::Key_F9:
        if (!msfgItemDetails->hasFocus() && !cbo->hasFocus() && !txtfloat->hasFocus()) focusGridRow1();
        return true;
    case Qt::Key_F10:
        if (dtpVchDate->isEnabled()) dtpVchDate->setFocus();
        return true;
    case Qt::Key_F12:
        txtParty->setFocus();
        openPartyPicker(QString());
        return true;
    case Qt::Key_Escape:
        // Esc acts on the innermost thing open: a visible frmSubWindow gets the key itself, then
        // the order list is closed, and only then the window.
        if (masters::frmSubWindow::exists() && masters::frmSubWindow::instance()->isVisible()) return false;
        if (lstInvNos->isVisible()) {
            lstInvNos->hide();
            txtVchNo->setFocus();
            return true;
        }
        tryClose();
        return true;
    default:
        return false;
    }
}

bool frmOrder::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t == QEvent::MouseButtonPress && (o == msgDisplay || o == msgMargin)) {
        static_cast<QWidget*>(o)->hide();
        return true;
    }
    if (t == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        // A key press that a widget ignores is passed to its parent and comes through this filter
        // again. Accepting only the widget with the focus means it is handled once, and keys of
        // other windows are left alone.
        if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (o == cbo || o == txtfloat) {
            // The item box keeps Esc for the picker.
            if (ke->key() != Qt::Key_Escape && windowKey(ke)) return true;
            return editorKey(static_cast<QWidget*>(o), ke);
        }
        if (windowKey(ke)) return true;
        if (o == txtParty) return partyKey(ke);
        if (o == lstInvNos && isEnter(ke->key())) {
            lstInvNos->hide();
            dtpVchDate->setFocus();
            return true;
        }
        if ((o == txtVchNo || o == dtpVchDate || o == cboSalesMan) && isEnter(ke->key())) {
            const bool back = ke->modifiers() & Qt::ShiftModifier;
            // Enter goes from number to date to salesman to party, and Shift+Enter goes back. On
            // the number box Shift+Enter has nowhere to go but is still used up.
            if (o == txtVchNo) back ? void() : dtpVchDate->setFocus();
            else if (o == dtpVchDate) back ? txtVchNo->setFocus() : cboSalesMan->setFocus();
            else back ? dtpVchDate->setFocus() : txtParty->setFocus();
            return true;
        }
        if (o == msfgItemDetails) {
            if (isEnter(ke->key()) && msfgItemDetails->currentRow() <= 1) {
                focusGridRow1();
                return true;
            }
            return m_ctl->navigate(ke->key(), ke->modifiers());
        }
        return false;
    }
    // False is returned so that the control still receives its focus event and behaves normally.
    if (t == QEvent::FocusIn) {
        if (o == txtParty) onPartyFocusIn();
        else if (o == cbo) onItemEditorFocus();
        return false;
    }
    if (t == QEvent::FocusOut && o == cboSalesMan && isVisible()) {
        // The salesman must be one of the list (its own drop-down and other
        // windows taking the focus are no leaving).
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason) return false;
        // Judged once the focus has settled: a click on the box's own arrow
        // opens its list, which is no leaving either.
        QMetaObject::invokeMethod(
            cboSalesMan,
            [this] {
                QWidget* now = QApplication::focusWidget();
                const bool stillHere = now && (now == cboSalesMan || cboSalesMan->isAncestorOf(now) ||
                                               now == cboSalesMan->view() || cboSalesMan->view()->isAncestorOf(now));
                // Runs later from the event queue, so the focus, the drop-down and the window's
                // visibility are looked at afresh; the window may have been closed meanwhile.
                if (stillHere || cboSalesMan->view()->isVisible() || !isVisible()) return;
                const QString text = cboSalesMan->currentText();
                // An empty box is allowed. The message waits for no other dialog to be open and
                // this window to be active, so it does not pile up on another message.
                if (!text.isEmpty() && cboSalesMan->findText(text, Qt::MatchFixedString) < 0 &&
                    QApplication::activeModalWidget() == nullptr && isActiveWindow()) {
                    ui::msgBox("Select from the list", ui::Ok, ui::Icon::Information);
                    cboSalesMan->setFocus();
                }
            },
            Qt::QueuedConnection);
        return false;
    }
    return false;
}

} // namespace purchase
