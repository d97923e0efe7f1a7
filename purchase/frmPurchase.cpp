// The purchase bill window: opening, new and stored bills, the copy between
// the controls and the bill logic, save, delete and the window's keys.

#include "purchase/frmPurchase.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/NumberChecks.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "masters/items/OpenWindow.h"
#include "purchase/PurchaseQueries.h"
#include "purchase/PurchaseStore.h"
#include "core/document/Figures.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace purchase {

using Numbers::Val;

namespace {
// Runs the purchase bill window: it opens new and stored bills, keeps the figures current while
// the user types, and saves or deletes. The controls are the working copy: readBill gathers them
// into a PurchaseBill, the calculator fills in the amounts and showTotals writes them back, with
// m_busy keeping CalcAmounts from running meanwhile. A stored bill takes the opposite way through
// showBill. Unsaved changes are found by comparing a text snapshot taken after opening with a
// fresh one. An application-wide event filter hands keys and focus changes to the handlers.
QString amt(double v) { return Numbers::Format(v, gSettings().gAmtFormat.isEmpty() ? "#0.00" : gSettings().gAmtFormat); }
QString qty(double v) { return Numbers::Format(v, gSettings().gQtyFormat.isEmpty() ? "#0.00" : gSettings().gQtyFormat); }
// Shows up to eight decimals without the trailing zeros. 12.5 becomes "12.50000000" and then
// "12.5"; 100 becomes "100." and loses the point, which also stops the loop from eating the zeros
// of the whole number. A tiny negative value that rounds to "-0" is shown as "0".
QString plain(double v)
{
    QString s = QString::number(Numbers::RoundHalfUp(v, 8), 'f', 8);
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s == "-0" ? QStringLiteral("0") : s;
}
QString yesNo(bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); }
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
} // namespace

// The form is built first because the rest works on its widgets. The lists and dates are filled
// before the signals are connected, and newEntry comes last, once the grid controller, the editors
// and the state list are ready for its calculation.
frmPurchase::frmPurchase(QWidget* parent) : QWidget(parent), m_calc(currentCalcSettings())
{
    setObjectName("frmPurchase");
    // Closing the window also deletes it, so code that calls close() should do no further work on
    // the window afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Purchase");
    buildForm();
    m_ctl = new ui::GridEditController(msg);
    m_ctl->setFixedRows(1);
    // The controller does not pick up keys by itself; eventFilter calls navigate for the keys that
    // belong to the grid.
    m_ctl->setAutoKeys(false);
    m_ctl->setExpiryColumn(ColExpiry, "MM/yyyy");
    m_ctl->setDateColumn(ColMfgDate, "dd/MMM/yy");
    // One entry for each column, naming the widget that edits it. Columns left at null have no
    // editor, and txtfloat is shared by the numeric ones.
    QVector<QWidget*> map(ColCount, nullptr);
    map[ColItemName] = cbo;
    map[ColBatch] = cboSubFloat;
    map[ColExpiry] = dtpFloat;
    for (int c : {ColQty, ColFree, ColMrp, ColPrate, ColPtr, ColSrate, ColDisPer, ColDiscount,
                  ColInvDisc, ColCgstPer, ColCgstAmt, ColSgstPer, ColSgstAmt, ColIgstPer,
                  ColIgstAmt, ColCessPer})
        map[c] = txtfloat;
    map[ColRateIncl] = cboFloatRateInc;
    m_ctl->setEditors(map);

    mdlControlManager::SetFormStyle(this);
    for (QLineEdit* e : {txtDiscPer, txtDiscountAmt, txtOtherExp, txtEntryTax, txtCashDisc,
                         txtCessOnTax, txtfloat})
        mdlControlManager::SetKeyFilter(e, mdlControlManager::KeyFilter::Numeric);
    const bool orders = mdlMain::AppSetting("Order", false, "0") == "1";
    lblOrders->setVisible(orders);
    cboOrders->setVisible(orders);
    try {
        for (const IdText& s : states()) cboState->addItem(s.text, s.id);
    } catch (const db::DbError& e) {
        // Without the state list the window still opens; CalcAmounts then adds a blank state so
        // that there is one to read.
        ui::warn(e.text());
    }
    mdlControlManager::SelectByItemData(cboState, gSettings().gStateCode);
    const QDate today = gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate();
    dtpVchDate->setDate(today);
    dtpStockDate->setDate(today);

    connect(m_ctl, &ui::GridEditController::cellEntered, this, &frmPurchase::onCellEntered);
    connect(m_ctl, &ui::GridEditController::rowRemoved, this, [this] { CalcAmounts(); });
    connect(m_ctl, &ui::GridEditController::pastEnd, this, [this] { txtDiscPer->setFocus(); });
    // textEdited, activated and clicked report what the user does, not setText, setCurrentIndex or
    // setChecked. The figures written back by a calculation therefore do not start another one.
    connect(txtfloat, &QLineEdit::textEdited, this, &frmPurchase::onValueEdited);
    connect(cboSubFloat, &QComboBox::activated, this, [this](int i) {
        if (!m_fillingBatches) onBatchChosen(i);
    });
    connect(txtDiscPer, &QLineEdit::textEdited, this, &frmPurchase::onDiscPerEdited);
    connect(txtDiscountAmt, &QLineEdit::textEdited, this, &frmPurchase::onDiscountAmtEdited);
    for (QLineEdit* e : {txtCashDisc, txtCessOnTax, txtEntryTax, txtOtherExp, txtRoundOff})
        connect(e, &QLineEdit::textEdited, this, [this] { CalcAmounts(); });
    for (QCheckBox* c : {chktaxForFree, chkManualTaxEntry})
        connect(c, &QCheckBox::clicked, this, [this] { CalcAmounts(); });
    connect(cboTaxMode, &QComboBox::activated, this, [this] { onTaxModeChosen(); });
    connect(cboState, &QComboBox::activated, this, [this] { CalcAmounts(); });
    connect(lstBillNos, &QListWidget::currentRowChanged, this, [this] { onBillListChosen(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmPurchase::cmdsave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPurchase::cmdCancel_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPurchase::cmdPrint_Click);
    connect(cmdREfresh, &QPushButton::clicked, this, [this] { fillPendingOrders(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(msg, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        // The blank entry row and the heading carry no item id, so a double click there opens
        // nothing.
        const qint64 id = msg->item(row, 0) ? msg->item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
        if (id <= 0) return;
        shell::WindowRequest req;
        req.key = "Items";   // "frmNewItem" would only show the window
        req.editMode = true;
        req.refId = id;
        masters::openRegisteredWindow("frmNewItem", req);
    });
    msg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(msg, &QWidget::customContextMenuRequested, this, [this] {
        if (ui::msgBox("Do you want to reset Row width of this table", ui::YesNo, ui::Icon::Question) == ui::Yes)
            msg->setColumnWidth(ColSlNo, 32);
    });
    // Installed on the application and not on single widgets, so eventFilter sees events of other
    // windows too and has to sort out its own.
    qApp->installEventFilter(this);
    newEntry();
    resize(1100, 640);
}

frmPurchase::~frmPurchase() { qApp->removeEventFilter(this); }

// Returns false just when the permission is missing. A stored bill that cannot be loaded still
// gives true, with the window turned into a new entry.
bool frmPurchase::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID,
                             const QString& /*AdnlRefNO*/, qint64 SelectItemID)
{
    if (!mdlControlManager::CheckPermission(5, "Purchase")) return false;
    MVchType = VchType.isEmpty() ? QStringLiteral("Purchase") : VchType;
    mblnEditMode = blnEditMode;
    lblVchNo->setText("In&v No:");
    lblParty->setText("&Supplier:");
    lblBalance->setText("Amount:");
    mLastOrderID = "-1";
    fillPendingOrders();
    if (!blnEditMode) {
        // newEntry does not reset these ids, so they are cleared first; otherwise the new bill
        // would carry the id of the one shown before.
        m_invId = 0;
        m_autoNumber = 0;
        newEntry();
    } else {
        // Stays empty both when the read fails and when there is no such bill, so both cases end
        // in the new entry below.
        std::optional<PurchaseBill> b;
        try {
            b = PurchaseStore(companyDb(), m_calc.settings()).load(refID, MVchType);
        } catch (const db::DbError& e) {
            ui::warn(e.text());
        }
        if (!b) {
            // Never show one bill's header with another's lines.
            mblnEditMode = false;
            m_invId = 0;
            m_autoNumber = 0;
            newEntry();
            ui::warn(QStringLiteral("The purchase bill %1 was not found. It may have been deleted.").arg(refID));
        } else {
            showBill(*b);
            if (SelectItemID != 0) {
                for (const PurchaseLine& l : b->lines)
                    if (l.itemId == SelectItemID) {
                        msg->setCurrentCell(l.row, ColItemName);
                        msg->scrollToItem(msg->item(l.row, ColItemName), QAbstractItemView::PositionAtTop);
                        break;
                    }
            }
        }
    }
    // Read after the fallback above may have switched edit mode off, so Delete is not offered for
    // a bill that was not found.
    cmdCancel->setEnabled(mblnEditMode);
    for (QWidget* e : std::initializer_list<QWidget*>{cbo, txtfloat, dtpFloat}) e->hide();
    // Taken last, so that what opening itself put into the controls does not count as a change by
    // the user.
    markUnchanged();
    return true;
}

// Starts another bill in the same window. Both dates keep their values, so bills entered one after
// the other share them. The ids and the edit mode are left to the caller, which must reset them as
// LoadWindow and cmdsave_Click do.
void frmPurchase::newEntry()
{
    m_busy = true;
    chktaxForFree->setChecked(false);
    cboBillType->setCurrentIndex(0);
    txtCessOnTax->clear();
    msgMargin->hide();
    txtRoundOff->clear();
    m_ledgerId = 101;   // the general supplier until one is chosen
    cboParty->clear();
    txtpartyGSTN->clear();   // the previous supplier's GSTIN is not this bill's
    txtDiscountAmt->clear();
    txtDiscPer->clear();
    txtDiscPer->setEnabled(true);
    txtDiscountAmt->setEnabled(true);
    txtfloat->clear();
    txtOtherExp->clear();
    cboTaxMode->setCurrentIndex(int(TaxMode::GST));
    cbo->clear();
    clearGrid();
    cboMOP->setCurrentIndex(0);
    txtNarration->clear();
    chkManualTaxEntry->setChecked(false);
    // Must be off before CalcAmounts below, which returns at once while it is set.
    m_busy = false;
    try {
        txtVchNo->setText(QString::number(proposedNumber(MVchType)));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    CalcAmounts();
    if (dtpVchDate->isEnabled() && dtpVchDate->isVisible()) dtpVchDate->setFocus();
    markUnchanged();
}

// Puts the values a user can change into one string, to be compared with a later one. Rows and
// columns start at 1, which leaves out the heading and the serial number.
QString frmPurchase::billSnapshot() const
{
    QStringList parts{txtVchNo->text(), dtpVchDate->date().toString(Qt::ISODate),
                      dtpStockDate->date().toString(Qt::ISODate), cboParty->text(), QString::number(m_ledgerId),
                      txtpartyGSTN->text(), txtNarration->text(), txtDiscPer->text(), txtDiscountAmt->text(),
                      txtOtherExp->text(), txtCashDisc->text()};
    for (const QComboBox* c : {cboMOP, cboBillType, cboState, cboTaxMode})
        parts << QString::number(c->currentIndex());
    for (int r = 1; r < msg->rowCount(); ++r)
        for (int c = 1; c < msg->columnCount(); ++c) {
            // Columns without editing are skipped: a recalculation may rewrite them although the
            // user changed nothing.
            if (!m_ctl->isEditable(c)) continue;
            const QString t = m_ctl->text(r, c).trimmed();
            bool isNumber = false;
            const double v = t.toDouble(&isNumber);
            // Numbers are compared by value, so "10" that comes back formatted as "10.00" is no
            // change; both give "10". Other text is compared as it stands.
            parts << (isNumber ? QString::number(v) : t);
        }
    // The separator is a control character that is not normally typed, so values cannot run
    // together: "1" and "23" differ from "12" and "3".
    return parts.join(QChar(0x1f));
}

void frmPurchase::markUnchanged()
{
    m_unchangedSnapshot = billSnapshot();
}

bool frmPurchase::hasUnsavedChanges()
{
    // A value still in an open cell editor has to reach the grid first, or the last thing typed
    // would be missed.
    m_ctl->commit();
    return billSnapshot() != m_unchangedSnapshot;
}

bool frmPurchase::askToClose()
{
    // True means that closing may go on. The question is asked just when something has changed.
    return !hasUnsavedChanges() || ui::askDropUnsaved("You are in the middle of a transaction. are you sure to close it now");
}

// Asks about each line whose batch has expired by the bill date. True lets the save continue; the
// first No stops it and puts the cursor on that line's expiry.
bool frmPurchase::confirmExpiredLines()
{
    const QDate billDate = dtpVchDate->date();
    for (int r = 1; r < msg->rowCount(); ++r) {
        if (m_ctl->isRowEmpty(r)) continue;
        const QDate expiry = m_ctl->date(r, ColExpiry);
        // A batch counts as good to the end of its month: an expiry in March passes on a bill
        // dated the last day of March and is asked about the day after. Lines without a valid
        // expiry are not asked about.
        if (!expiry.isValid() || Dates::endOfMonth(expiry) >= billDate) continue;
        ui::PromptRequest q;
        q.text = "The batch " + m_ctl->text(r, ColBatch).trimmed() + " of " + m_ctl->text(r, ColItemName).trimmed()
                 + " expired in " + Dates::format(expiry, "MM/yyyy") + ". Do you want to save it?";
        q.buttons = ui::YesNo;
        q.icon = ui::Icon::Question;
        // With No as the default, a quick Enter does not accept an expired batch.
        q.defaultButton = ui::No;
        if (ui::prompter().ask(q) == ui::Yes) continue;
        msg->setFocus();
        m_ctl->goTo(r, ColExpiry);
        return false;
    }
    return true;
}

void frmPurchase::clearGrid()
{
    m_ctl->leaveCell();
    // Cutting to the heading row discards the lines together with their item ids. Setting two rows
    // directly would keep the old first line.
    msg->setRowCount(1);
    msg->setRowCount(2);
    m_ctl->ensureEntryRow();
    // The current cell is put on the heading row; Enter in the grid goes from there to the first
    // line, as eventFilter treats row 0 as not yet in a line.
    msg->setCurrentCell(0, ColItemName);
}

// Collects the controls into a bill without refusing anything, because it also runs at each
// keystroke, when a figure may be half typed. Line figures that are no number are noted in
// badFigure, and cmdsave_Click reads the boxes again strictly.
PurchaseBill frmPurchase::readBill() const
{
    PurchaseBill b;
    b.vchType = MVchType;
    b.editMode = mblnEditMode;
    b.invId = m_invId;
    b.autoNumber = m_autoNumber;
    // The stamp and the state belong to a stored bill, so a new bill must not take over those of a
    // bill shown earlier.
    b.storedStamp = mblnEditMode ? m_storedStamp : QString();
    b.storedStateId = mblnEditMode ? m_storedState : 0;
    b.invNo = txtVchNo->text();
    b.invDate = dtpVchDate->date();
    b.stockDate = dtpStockDate->date();
    b.mop = cboMOP->currentText();
    b.party = cboParty->text();
    b.ledgerId = m_ledgerId;
    // currentIndex is -1 when nothing is chosen, and max turns that into the first mode.
    b.taxMode = TaxMode(std::max(0, cboTaxMode->currentIndex()));
    b.gstType = cboTaxType->currentText();
    b.stateId = int(cboState->currentData().toLongLong());
    b.partyGstin = txtpartyGSTN->text();
    b.billType = cboBillType->currentText();
    // Entry 0 of the list stands for no order, so an order id is taken from index 1 on.
    b.orderId = cboOrders->currentIndex() >= 1 ? cboOrders->currentData().toLongLong() : 0;
    b.narration = txtNarration->text();
    // The boxes as they read while the user types ("1,000" is a thousand);
    // the save reads them again through readBoxes.
    b.discPer = document::cellValue(txtDiscPer->text());
    b.discountAmt = document::cellValue(txtDiscountAmt->text());
    b.discPerEnabled = txtDiscPer->isEnabled();
    b.discAmtEnabled = txtDiscountAmt->isEnabled();
    b.otherExp = document::cellValue(txtOtherExp->text());
    b.creditNote = document::cellValue(txtEntryTax->text());
    b.cashDisc = document::cellValue(txtCashDisc->text());
    b.cessOnTax = document::cellValue(txtCessOnTax->text());
    b.roundOff = document::cellValue(txtRoundOff->text());
    b.taxForFree = chktaxForFree->isChecked();
    b.manualTaxEntry = chkManualTaxEntry->isChecked();

    auto text = [this](int r, int c) { return m_ctl->text(r, c); };
    // A figure reads as the number it shows ("1,000" is a thousand); text that
    // is no number reads as its leading number and the line keeps why.
    QString bad;
    auto value = [&](int r, int c) {
        const QString t = m_ctl->text(r, c);
        double v = 0;
        if (Numbers::readNumber(t, &v)) return v;
        if (bad.isEmpty()) {
            const QString figure = c == ColQty ? QStringLiteral("quantity")
                                 : c == ColFree ? QStringLiteral("free quantity")
                                 : c == ColPrate ? QStringLiteral("purchase rate")
                                 : c == ColSrate ? QStringLiteral("sale rate")
                                 : c == ColDisPer ? QStringLiteral("discount %")
                                 : c == ColDiscount ? QStringLiteral("discount")
                                                    : columnHeading(c);
            bad = QStringLiteral("\"%1\" in the %2 of line %3 (%4) is not a number. Please correct it.")
                      .arg(t.trimmed(), figure)
                      .arg(r)
                      .arg(text(r, ColItemName).trimmed());
        }
        return Val(t);
    };
    for (int r = 1; r < msg->rowCount(); ++r) {
        const qint64 id = msg->item(r, 0) ? msg->item(r, 0)->data(Qt::UserRole).toLongLong() : 0;
        bool blank = id == 0;
        // A row is skipped just when it has no item id and its cells are all empty. A row with
        // text but no item still becomes a line, so what was typed is not dropped silently.
        for (int c = 1; c < ColCount && blank; ++c) blank = text(r, c).trimmed().isEmpty();
        if (blank) continue;
        PurchaseLine l;
        // Reset for each line, so that one line's complaint does not stick to the next. Within a
        // line the first bad figure is the one kept.
        bad.clear();
        // The grid row is kept because it can differ from the position in b.lines: with row 3
        // blank, rows 1, 2 and 4 become positions 0, 1 and 2. Writing back and moving the focus go
        // by this row.
        l.row = r;
        l.itemId = id;
        l.nameText = text(r, ColItemName);
        l.codeText = text(r, ColItemCode);
        l.batch = text(r, ColBatch);
        auto dateText = [&](int c) {
            const QDate d = m_ctl->date(r, c);
            // A valid date is passed on in one fixed format; anything else goes on as typed and is
            // not lost.
            return d.isValid() ? Dates::format(d, "dd/MMM/yyyy") : text(r, c);
        };
        l.mfgDate = dateText(ColMfgDate);
        l.expiry = dateText(ColExpiry);
        l.qty = value(r, ColQty);
        l.free = value(r, ColFree);
        l.mrp = value(r, ColMrp);
        l.prate = value(r, ColPrate);
        l.ptr = value(r, ColPtr);
        l.srate = value(r, ColSrate);
        l.amount = value(r, ColAmount);
        l.disPer = value(r, ColDisPer);
        l.discount = value(r, ColDiscount);
        l.invDiscAmt = value(r, ColInvDisc);
        l.cgstPer = value(r, ColCgstPer);
        l.cgstAmt = value(r, ColCgstAmt);
        l.sgstPer = value(r, ColSgstPer);
        l.sgstAmt = value(r, ColSgstAmt);
        l.igstPer = value(r, ColIgstPer);
        l.igstAmt = value(r, ColIgstAmt);
        l.cessPer = value(r, ColCessPer);
        l.rateInclusiveSales = text(r, ColRateInclSales).trimmed().compare("YES", Qt::CaseInsensitive) == 0;
        l.rateInclusive = text(r, ColRateIncl).trimmed().compare("YES", Qt::CaseInsensitive) == 0;
        // An empty conversion means one to one.
        l.conversion = text(r, ColConversion).trimmed().isEmpty() ? 1 : value(r, ColConversion);
        l.badFigure = bad;
        b.lines.push_back(l);
    }
    return b;
}

// Reads the amount boxes strictly for the save and overwrites the lenient values from readBill, so
// it has to run after it. It stops at the first figure refused, shows why, puts the focus on that
// box and returns false.
bool frmPurchase::readBoxes(PurchaseBill& b)
{
    using document::Figure;
    // Ties each box to its name in messages, its kind of figure, whether a minus is allowed (Round
    // Off alone) and the field of b it fills. The pointers lead into b, so the table must not
    // outlive it.
    struct Box { QLineEdit* box; const char* name; Figure kind; bool negative; double* into; };
    const Box boxes[] = {{txtDiscPer, "Invoice Discount %", Figure::Percent, false, &b.discPer},
                         {txtDiscountAmt, "Invoice Discount", Figure::Amount, false, &b.discountAmt},
                         {txtOtherExp, "Freight", Figure::Amount, false, &b.otherExp},
                         {txtEntryTax, "Credit Note", Figure::Amount, false, &b.creditNote},
                         {txtCashDisc, "Cash Discount", Figure::Amount, false, &b.cashDisc},
                         {txtCessOnTax, "Cess Amount", Figure::Amount, false, &b.cessOnTax},
                         {txtRoundOff, "Round Off", Figure::Amount, true, &b.roundOff}};
    // Kept as typed: the bill rounds where it works out its amounts.
    document::FigureReader read(document::Formats::asTyped());
    for (const Box& x : boxes) {
        *x.into = read.read(x.box->text(), x.kind, QStringLiteral("the %1").arg(QLatin1String(x.name)), -1, -1,
                            x.negative);
        if (read.ok()) continue;
        read.refusal().show();
        if (x.box->isEnabled()) x.box->setFocus();
        return false;
    }
    return true;
}

// Writes one line into its grid row. With computedOnly the cells for quantities, rates, texts and
// tax percentages are left alone, so a recalculation does not reformat a quantity or rate while it
// is being typed.
void frmPurchase::writeLine(int row, const PurchaseLine& l, bool computedOnly)
{
    // A row beyond the end of the grid is added, so the caller need not size the grid first.
    if (row >= msg->rowCount()) msg->setRowCount(row + 1);
    auto set = [&](int c, const QString& t) {
        // A cell that already shows the text is not written again.
        if (m_ctl->text(row, c) != t) m_ctl->setText(row, c, t);
    };
    set(ColSlNo, QString::number(row));
    set(ColAmount, Numbers::Format(l.amount, "#0.00"));
    set(ColDisPer, plain(l.disPer));
    set(ColDiscount, amt(l.discount));
    set(ColTaxable, amt(l.taxable));
    set(ColInvDisc, amt(l.invDiscAmt));
    set(ColCgstAmt, amt(l.cgstAmt));
    set(ColSgstAmt, amt(l.sgstAmt));
    set(ColIgstAmt, amt(l.igstAmt));
    set(ColCessAmt, amt(l.cessAmt));
    set(ColNet, amt(l.net));
    if (computedOnly) return;
    if (!msg->item(row, 0)) msg->setItem(row, 0, new QTableWidgetItem);
    msg->item(row, 0)->setData(Qt::UserRole, l.itemId);
    set(ColItemName, l.nameText);
    set(ColItemCode, l.codeText);
    set(ColBatch, l.batch);
    m_ctl->setDate(row, ColMfgDate, readDate(l.mfgDate));
    m_ctl->setDate(row, ColExpiry, readDate(l.expiry));
    set(ColQty, qty(l.qty));
    set(ColFree, qty(l.free));
    set(ColMrp, amt(l.mrp));
    set(ColPrate, amt(l.prate));
    set(ColPtr, amt(l.ptr));
    set(ColSrate, amt(l.srate));
    set(ColCgstPer, amt(l.cgstPer));
    set(ColSgstPer, amt(l.sgstPer));
    set(ColIgstPer, amt(l.igstPer));
    set(ColCessPer, plain(l.cessPer));
    set(ColRateInclSales, yesNo(l.rateInclusiveSales));
    set(ColRateIncl, yesNo(l.rateInclusive));
    set(ColConversion, plain(l.conversion));
}

void frmPurchase::showTotals(const PurchaseBill& b)
{
    m_busy = true;
    for (const PurchaseLine& l : b.lines) writeLine(l.row, l, true);
    txtGrossAmount->setText(amt(b.grossAmount));
    txtAmount->setText(amt(b.amount));
    // The box being typed in is left alone, since new text would be reformatted under the cursor;
    // a disabled box is updated in any case. An empty box stays empty for a zero and does not turn
    // into "0.00". The percentage below follows the same rule.
    if (!txtDiscountAmt->hasFocus() || !txtDiscountAmt->isEnabled())
        txtDiscountAmt->setText(b.discountAmt == 0 && txtDiscountAmt->text().isEmpty() ? QString() : amt(b.discountAmt));
    if (!txtDiscPer->hasFocus() || !txtDiscPer->isEnabled())
        txtDiscPer->setText(b.discPer == 0 && txtDiscPer->text().isEmpty() ? QString() : plain(b.discPer));
    txtItemDisc->setText(amt(b.itemDisc));
    txtTaxableAmt->setText(amt(b.taxableAmt));
    txtNTaxableAmt->setText(amt(b.nTaxableAmt));
    txtTaxAmount->setText(amt(b.taxAmount));
    txtNetAmt->setText(amt(b.netAmt));
    txtQtyTot->setText(amt(b.qtyTot));
    txtCGSTTot->setText(plain(b.cgstTot));
    txtSGSTTot->setText(plain(b.sgstTot));
    txtIGSTTOT->setText(plain(b.igstTot));
    // Every figure of Net on screen: the lines' taxable value, their GST and their cess.
    double cess = 0;
    for (const PurchaseLine& l : b.lines) cess += l.cessAmt;
    txtCessTot->setText(amt(cess));
    txtSaleAmt->setText(amt(b.saleAmt));
    txtBalance->setText(amt(b.balance));
    TXTINTERSTATE->setText(b.interState ? "INTER STATE" : "INTRA STATE");
    if (!b.gstType.isEmpty()) {
        const int i = cboTaxType->findText(b.gstType);
        // findText gives -1 for a type that is not in the list; the present choice then stays.
        if (i >= 0) cboTaxType->setCurrentIndex(i);
    }
    // The flag does not nest: it is off after this call even if the caller had set it.
    m_busy = false;
}

void frmPurchase::CalcAmounts()
{
    // Set while code fills the controls; a calculation then would read a half-filled bill.
    if (m_busy) return;
    // readBill takes the state id from the current entry, so one has to be selected. If the list
    // is empty, a blank entry with id 0 is added.
    if (cboState->currentIndex() < 0) {
        if (cboState->count() == 0) cboState->addItem(QString(), 0);
        cboState->setCurrentIndex(0);
    }
    PurchaseBill b = readBill();
    m_calc.CalcAmounts(b);
    showTotals(b);
}

void frmPurchase::ChangeTaxPercentages(bool BlnChangeTaxofSingleItem, int ActiveRow)
{
    PurchaseBill b = readBill();
    // Row 0 is the heading and so is free to mean the whole bill, passed on as line -1. Any other
    // row is turned into a position in b.lines, and a row that holds no line ends the call.
    const int line = ActiveRow == 0 ? -1 : lineIndexOf(b, ActiveRow);
    if (ActiveRow != 0 && line < 0) return;
    try {
        m_calc.ChangeTaxPercentages(b, line, itemTaxLookup());
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    m_busy = true;
    for (const PurchaseLine& l : b.lines)
        if (line < 0 || l.row == b.lines[size_t(line)].row) {
            // The percentages are written here because showTotals writes just the computed cells.
            // With a single line chosen, the other lines keep theirs.
            m_ctl->setText(l.row, ColCgstPer, amt(l.cgstPer));
            m_ctl->setText(l.row, ColSgstPer, amt(l.sgstPer));
            m_ctl->setText(l.row, ColIgstPer, amt(l.igstPer));
            m_ctl->setText(l.row, ColCessPer, plain(l.cessPer));
        }
    m_busy = false;
    showTotals(b);
    // After a change to the whole bill the cursor goes to the quantity of the last line.
    if (!BlnChangeTaxofSingleItem && !b.lines.empty()) msg->setCurrentCell(b.lines.back().row, ColQty);
}

// Fills the window from a stored bill with m_busy set, so that no calculation runs on a mixture of
// the old and the new bill. The ids, the stamp and the stored state are kept for the later save or
// delete.
void frmPurchase::showBill(const PurchaseBill& b)
{
    m_busy = true;
    txtVchNo->setText(b.invNo);
    m_invId = b.invId;
    m_autoNumber = b.autoNumber;
    m_storedStamp = b.storedStamp;
    m_storedState = b.storedStateId;
    cboTaxMode->setCurrentIndex(int(b.taxMode));
    dtpVchDate->setDate(b.invDate);
    if (b.stockDate.isValid()) dtpStockDate->setDate(b.stockDate);
    // A text that is not in the list gives -1, and max selects the first entry instead.
    cboMOP->setCurrentIndex(std::max(0, cboMOP->findText(b.mop, Qt::MatchFixedString)));
    cboParty->setText(b.party);
    m_ledgerId = b.ledgerId;
    txtDiscountAmt->setText(b.discountAmt != 0 ? amt(b.discountAmt) : QString());
    txtDiscPer->clear();
    txtDiscPer->setEnabled(b.discPerEnabled);
    txtDiscountAmt->setEnabled(true);
    txtOtherExp->setText(amt(b.otherExp));
    txtNarration->setText(b.narration);
    txtRoundOff->setText(b.roundOff != 0 ? amt(b.roundOff) : QString());
    txtEntryTax->setText(amt(b.creditNote));
    txtCessOnTax->setText(b.cessOnTax != 0 ? amt(b.cessOnTax) : QString());
    chktaxForFree->setChecked(b.taxForFree);
    cboTaxType->setCurrentIndex(std::max(0, cboTaxType->findText(b.gstType)));
    mdlControlManager::SelectByItemData(cboState, b.stateId);
    // A stored "0" stands for no GSTIN and is shown as an empty box.
    txtpartyGSTN->setText(b.partyGstin == QLatin1String("0") ? QString() : b.partyGstin);
    txtCashDisc->setText(amt(b.cashDisc));
    cboBillType->setCurrentIndex(std::max(0, cboBillType->findText(b.billType)));
    chkManualTaxEntry->setChecked(b.manualTaxEntry);
    showOrderOfBill(b.orderId);

    m_ctl->leaveCell();
    msg->setRowCount(1);
    // One row for the heading and one blank row for further entry: 3 lines give 5 rows.
    msg->setRowCount(int(b.lines.size()) + 2);
    PurchaseBill shown = b;
    for (size_t i = 0; i < shown.lines.size(); ++i) {
        // The copy is numbered without gaps: lines stored with rows 1 and 4 are shown in rows 1
        // and 2. The bill passed in is const and keeps its own numbers.
        shown.lines[i].row = int(i) + 1;
        writeLine(int(i) + 1, shown.lines[i], false);
    }
    m_ctl->ensureEntryRow();
    if (!shown.lines.empty() && cbo->text().isEmpty()) cbo->setText(shown.lines.front().codeText);
    m_busy = false;
    // Works the totals out from the controls just filled, now that m_busy is off; the totals on
    // screen are the calculator's and not the stored ones.
    CalcAmounts();
}

void frmPurchase::cmdsave_Click()
{
    // Brings a value from an open cell editor into the grid, or the save would miss it.
    m_ctl->commit();
    if (cboOrders->currentIndex() < 0) {
        if (cboOrders->count() == 0) cboOrders->addItem("<None>", 0);
        cboOrders->setCurrentIndex(0);
    }
    if (cboTaxType->currentIndex() < 0) cboTaxType->setCurrentIndex(0);
    if (!confirmExpiredLines()) return;
    PurchaseBill b = readBill();
    if (!readBoxes(b)) return;
    SaveOutcome out;
    // The save may stop to ask questions. With the button disabled, neither a click nor F5, which
    // tests the button, can start a second save meanwhile.
    cmdSave->setEnabled(false);
    try {
        // The store answers with a refusal or a question; the window asks
        // and saves again with the answer until it is saved or refused.
        out = PurchaseStore(companyDb(), m_calc.settings()).save(b);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    cmdSave->setEnabled(true);
    // The controls are left as they are after a refusal, so the user can correct the bill and save
    // again.
    if (!out.saved) {
        focusRefusal(out.refusal, b);
        return;
    }
    // Remembered before the reset below, because it decides whether the window closes or goes on
    // to the next bill.
    const bool wasStored = mblnEditMode;
    mblnEditMode = false;
    m_invId = 0;
    m_autoNumber = 0;
    // newEntry also marks the empty bill as unchanged, so the close() below asks no question about
    // unsaved work.
    newEntry();
    if (wasStored) {
        close();
        return;
    }
    fillPendingOrders();
    mLastOrderID = "-1";
    // The next bill starts where the dispatcher starts one: its number, with
    // its grid from the first column.
    msg->horizontalScrollBar()->setValue(0);
    if (txtVchNo->isEnabled() && txtVchNo->isVisible()) txtVchNo->setFocus();
    else if (cboParty->isEnabled()) cboParty->setFocus();
}

// Moves the focus to what the store refused. A refusal for a cell names a position in b.lines,
// which is turned back into a grid row because blank rows were skipped on reading. Other refusals
// leave the focus where it is.
void frmPurchase::focusRefusal(const document::Refusal& r, const PurchaseBill& b)
{
    if (r.focus == PurchaseFocus::InvoiceNumber) txtVchNo->setFocus();
    else if (r.focus == PurchaseFocus::ModeOfPayment) cboMOP->setFocus();
    else if (r.focus == PurchaseFocus::GridCell && r.line >= 0 && r.line < int(b.lines.size())) {
        msg->setFocus();
        m_ctl->goTo(b.lines[size_t(r.line)].row, r.column);
    }
}

// Deletes the bill shown, identified by m_invId and the stamp from its loading, not by the id
// passed in. A refusal is shown to the user and gives false.
bool frmPurchase::DeleteEntry(qint64 /*refID*/)
{
    const std::optional<document::Refusal> no =
        PurchaseStore(companyDb(), m_calc.settings()).tryDelete(m_invId, txtVchNo->text(), MVchType, m_storedStamp);
    if (no) no->show();
    return !no;
}

void frmPurchase::cmdCancel_Click()
{
    if (!mblnEditMode || m_invId <= 0) return;
    if (ui::msgBox("Are  you sure to Delete this purchase", ui::YesNo, ui::Icon::Question) != ui::Yes) return;
    // A refused delete (another station changed the bill) keeps the window.
    if (DeleteEntry(m_invId)) {
        // The user has already agreed to the delete, so closeEvent must not ask about unsaved
        // changes as well.
        setProperty("closeConfirmed", true);
        close();
    }
}

// Asks about a bill date later than the login's date. A No puts the login's date back and returns
// false, which makes eventFilter return the focus to the box. Without a valid login date nothing
// is asked.
bool frmPurchase::onDateLeaving()
{
    const QDate today = gLogin().gAppDate;
    if (today.isValid() && dtpVchDate->date() > today &&
        ui::msgBox("Voucher date is Greater than the Current date. Are you sure to Proceed with this date.",
                   ui::YesNo, ui::Icon::Question) != ui::Yes) {
        dtpVchDate->setDate(today);
        return false;
    }
    if (!mblnEditMode) fillPendingOrders();
    return true;
}

void frmPurchase::onTaxModeChosen()
{
    // With a balance of zero there is no amount to affect, so the question is skipped and the bill
    // is just recalculated. A No also recalculates, but leaves the percentages of the lines as
    // they are.
    if (Val(txtBalance->text()) != 0 &&
        ui::msgBox("Do you want to change tax percentages automatically. it may affect your bill amount",
                   ui::YesNo, ui::Icon::Question) == ui::Yes)
        ChangeTaxPercentages(false, 0);
    else
        CalcAmounts();
}

void frmPurchase::onDiscPerEdited()
{
    PurchaseBill b = readBill();
    // The amounts are brought up to date first, because the percentage is applied to them.
    m_calc.CalcAmounts(b);
    const double typed = document::cellValue(txtDiscPer->text());
    const double kept = m_calc.discPerTyped(b, typed);
    // The calculator may keep another value than the one typed; the box then shows 100, with the
    // cursor after its third digit so that typing can go on at the end.
    if (kept != typed) {
        txtDiscPer->setText("100");
        txtDiscPer->setCursorPosition(3);
    }
    txtDiscountAmt->setEnabled(b.discAmtEnabled);
    // setText does not emit textEdited, so filling the amount here does not call
    // onDiscountAmtEdited, and the two boxes do not chase each other.
    txtDiscountAmt->setText(kept > 0 ? amt(b.discountAmt) : QStringLiteral("0"));
    showTotals(b);
}

// The counterpart of onDiscPerEdited: the amount leads, and the percentage and whether its box can
// be used follow from it.
void frmPurchase::onDiscountAmtEdited()
{
    PurchaseBill b = readBill();
    m_calc.discountAmtTyped(b, document::cellValue(txtDiscountAmt->text()));
    txtDiscPer->setEnabled(b.discPerEnabled);
    txtDiscPer->setText(plain(b.discPer));
    showTotals(b);
}

void frmPurchase::tryClose()
{
    if (!askToClose()) return;
    // The question has been answered, and this tells closeEvent not to ask it a second time.
    setProperty("closeConfirmed", true);
    close();
}

void frmPurchase::closeEvent(QCloseEvent* e)
{
    // Closed by its Close button, the title bar or the Window menu: the same
    // question as Esc when the bill has unsaved changes.
    if (!property("closeConfirmed").toBool() && isVisible() && !askToClose()) {
        e->ignore();
        return;
    }
    // Cleared for the next time: a confirmation holds for one close.
    setProperty("closeConfirmed", false);
    // Reached just when the close goes through, so a cancelled close stores no column widths.
    m_ctl->saveColumnWidths(objectName());
    QWidget::closeEvent(e);
}

// Handles the keys that work anywhere in the window and returns true when one is used up.
// eventFilter calls it before the handlers of the single controls, so a false here is what lets
// them see the key.
bool frmPurchase::windowKey(QKeyEvent* ke)
{
    const int key = ke->key();
    const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_F3:
        FillBillList();
        return true;
    case Qt::Key_F5:
        // The slot is called directly, which would work even with the button disabled, so its
        // state is tested here. The delete key does the same.
        if (cmdSave->isEnabled()) cmdsave_Click();
        return true;
    case Qt::Key_F7:
        if (cmdCancel->isEnabled()) cmdCancel_Click();
        return true;
    case Qt::Key_F8:
        if (cmdREfresh->isEnabled()) cmdREfresh->click();
        return true;
    case Qt::Key_F9:
        if (msg->hasFocus()) {
            txtVchNo->setFocus();
        } else {
            msg->setFocus();
            m_ctl->goTo(1, ColItemName);
        }
        return true;
    case Qt::Key_F10:
        if (dtpVchDate->isEnabled()) dtpVchDate->setFocus();
        return true;
    case Qt::Key_F12:
        if (!cboParty->hasFocus()) {
            cboParty->setFocus();
            return true;
        }
        // The supplier box already has the focus, so the key is passed on to supplierKey.
        return false;
    case Qt::Key_Escape:
        // While the bill list or the margin panel is open, Escape is not taken as a wish to close
        // the window.
        if (lstBillNos->isVisible() || msgMargin->isVisible()) return false;
        tryClose();
        return true;
    case Qt::Key_U:
        // Only while the grid itself has the focus, so that a capital U can
        // still be typed into the boxes.
        if ((mods & Qt::ShiftModifier) && msg->hasFocus()) {
            fraPTR->move(msg->mapTo(this, QPoint(40, 40)));
            fraPTR->show();
            fraPTR->raise();
            txtptrPercentage->setFocus();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool frmPurchase::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        // The filter sees each event in the application, so keys outside this window are let
        // through. The focus test also matters because Qt offers an unhandled key to the parent
        // widgets in turn, and it would otherwise be treated again for each of them.
        if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (windowKey(ke)) return true;
        if (o == cboParty) return supplierKey(ke);
        if (o == cbo || o == cboSubFloat || o == txtfloat || o == cboFloatRateInc || o == dtpFloat)
            return editorKey(static_cast<QWidget*>(o), ke);
        if (o == cboOrders && isEnter(ke->key()) && !(ke->modifiers() & Qt::ShiftModifier)) {
            focusGridRow1();
            return true;
        }
        if (o == lstBillNos && isEnter(ke->key())) {
            lstBillNos->hide();
            // The bill is shown: the payment box takes the focus with its list closed.
            cboMOP->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        if (o == dtpVchDate && isEnter(ke->key())) {
            if (ke->modifiers() & Qt::ShiftModifier) txtVchNo->setFocus();
            else dtpStockDate->setFocus();
            return true;
        }
        if (o == dtpStockDate && isEnter(ke->key())) {
            if (ke->modifiers() & Qt::ShiftModifier) dtpVchDate->setFocus();
            else cboParty->setFocus();
            return true;
        }
        if (o == msg) {
            // From the heading row, or with no current cell, Enter starts at the first line; other
            // keys go to the controller.
            if (isEnter(ke->key()) && msg->currentRow() <= 0) {
                focusGridRow1();
                return true;
            }
            return m_ctl->navigate(ke->key(), ke->modifiers());
        }
        return false;
    }
    if (t == QEvent::FocusIn) {
        if (o == cboParty) onSupplierFocusIn();
        else if (o == cbo) onItemEditorFocus();
        else if (o == cboSubFloat) onBatchEditorFocus();
        // Focus events are just observed: false lets the widget handle them as usual.
        return false;
    }
    // Leaving the order list loads the chosen order, and leaving the bill date checks it. The
    // focus is still moving at this point, so giving it back to the date box is queued until the
    // change is complete.
    if (t == QEvent::FocusOut) {
        if (o == cboOrders) loadChosenOrder();
        else if (o == dtpVchDate && isVisible() && !onDateLeaving())
            QMetaObject::invokeMethod(dtpVchDate, [this] { dtpVchDate->setFocus(); }, Qt::QueuedConnection);
        return false;
    }
    return false;
}

} // namespace purchase
