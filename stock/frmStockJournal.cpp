// The stock journal window: layout by kind, loading, the voucher list, the
// keys, save, delete, print and the proposed lines.

#include "stock/frmStockJournal.h"

#include "core/document/LineTax.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "core/ui/Twips.h"
#include "masters/items/frmSubWindow.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/report/DocumentPrints.h"
#include "stock/StockJournalFills.h"
#include "stock/StockJournalPrint.h"
#include "stock/StockVoucherWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace stock {

namespace {
// The position in this list is the column number, so a new column needs its heading at the same
// place. SetFormLayout also measures these texts to find the least width of a column.
const char* const kHeadings[ColumnCount] = {
    " No", "Item", "Batch", "MfgDate", "Expiry", "Qty+", "Qty-", "Free", "PRate", "PTR", "S.Rate", "MRP",
    "CGST %", "CGST Amt", "SGST %", "SGST Amt", "IGST %", "IGST Amt", "Amount", "S.Rate %", "SalesRateIncl",
    "PurchRateIncl", "Medicine", "AddTax", "Taxable", "Cess Amt", "Cess %", "", "FC %", "FC Amt"};
} // namespace

frmStockJournal::frmStockJournal(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmStockJournal");
    // The window deletes itself once a close is accepted, so nobody may keep a pointer to it past
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Stock Journal");
    buildForm();
    m_ctl = new ui::GridEditController(msg);
    // Row 0 of the grid holds the headings as ordinary cells. Voucher lines therefore start at row
    // 1, and loops and checks all through this class count from there.
    m_ctl->setFixedRows(1);
    // The controller does not take keys by itself; eventFilter passes them on after the window's
    // own keys have had their turn.
    m_ctl->setAutoKeys(false);
    m_ctl->setExpiryColumn(ColExpiry, "dd/MMM/yy");
    m_ctl->setDateColumn(ColMfgDate, "dd/MMM/yy");
    mdlControlManager::SetFormStyle(this);
    for (QLineEdit* e : {txtDiscountAmt, txtOtherExp, txtBillAmount, txtfloat})
        mdlControlManager::SetKeyFilter(e, mdlControlManager::KeyFilter::Numeric);
    mdlControlManager::SetKeyFilter(txtVchNo, mdlControlManager::KeyFilter::Integer);
    // If the states cannot be read, the list stays empty and the window still opens.
    try {
        for (const auto& r : companyDb().rows("SELECT DISTINCT StateId, State FROM tblStates WHERE StateId > 0 ORDER BY StateId"))
            cboState->addItem(db::toText(r[1]), db::toInt(r[0]));
    } catch (const db::DbError&) {
    }
    mdlControlManager::SelectByItemData(cboState, gSettings().gStateCode);
    cboTaxMode->setCurrentIndex(TaxGST);
    dtpVchDate->setDate(workingDate());
    m_ctl->setExpiryProposal(workingDate().addMonths(12));

    connect(m_ctl, &ui::GridEditController::rowRemoved, this, [this] { CalculateAmount(); });
    // Entry leaves the grid at its end: on to the discount where the kind shows one, which is for
    // returns, and otherwise straight to Save.
    connect(m_ctl, &ui::GridEditController::pastEnd, this, [this] {
        if (txtDiscountAmt->isVisible()) txtDiscountAmt->setFocus();
        else cmdSave->setFocus();
    });
    connect(txtfloat, &QLineEdit::textEdited, this, &frmStockJournal::onValueEdited);
    connect(cbobatch, &QComboBox::activated, this, [this](int i) {
        if (!m_fillingBatches) onBatchChosen(cbobatch->itemText(i));
    });
    // This signal also comes when the program changes the text, so it is ignored while the list is
    // being filled or when the box lacks the focus.
    connect(cbobatch, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (m_fillingBatches || !cbobatch->hasFocus()) return;
        const int row = msg->currentRow();
        if (row < 1) return;
        m_ctl->setText(row, ColBatch, t);
        // The dates and rates came with the batch; once its name is emptied they no longer belong
        // to the line.
        if (t.isEmpty())
            for (int c : {ColMfgDate, ColExpiry, ColPRate, ColPtr, ColSRate, ColMrp}) m_ctl->setText(row, c, {});
    });
    for (QLineEdit* e : {txtDiscountAmt, txtOtherExp})
        connect(e, &QLineEdit::textEdited, this, [this] { CalculateAmount(); });
    connect(cboTaxMode, &QComboBox::activated, this, [this] { onTaxModeChosen(); });
    connect(cboState, &QComboBox::activated, this, [this] { CalculateAmount(); });
    // The print scheme is remembered by voucher kind; LoadWindow reads it back under the same key.
    connect(cboInvScheme, &QComboBox::activated, this, [this](int i) {
        ui::Registry::set(gLogin().gApp, "Settings\\" + MVchType, "cboInvScheme", QString::number(i));
    });
    connect(lstBillNos, &QListWidget::itemClicked, this, [this] { onVoucherListChosen(); });
    connect(txtBillNO, &QLineEdit::editingFinished, this, &frmStockJournal::onBillNoEntered);
    connect(cmdSave, &QPushButton::clicked, this, &frmStockJournal::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmStockJournal::cmdDelete_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmStockJournal::cmdPrint_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &frmStockJournal::cmdPreview_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { fillLists(); });
    connect(cmdSubmitCriteria, &QPushButton::clicked, this, [this] { CalculateAmount(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdFill, &QPushButton::clicked, this, &frmStockJournal::cmdFill_Click);
    connect(cmdFillItems, &QPushButton::clicked, this, &frmStockJournal::cmdFillItems_Click);
    connect(cmdReturnHoldingItems, &QPushButton::clicked, this, &frmStockJournal::cmdReturnHoldingItems_Click);
    connect(msg, &QTableWidget::cellDoubleClicked, this, [this](int row) { openItemWindow(rowItem(row)); });
    // From here on eventFilter sees the events of the whole application, which is why it first
    // checks that a key belongs to this window.
    qApp->installEventFilter(this);
    SetFormLayout(ReceiptNote);
    m_layoutDone = false;   // "Negative" stays offered until a caller lays the window out
    cmdFillItems->setVisible(true);
    resize(1100, 640);
}

frmStockJournal::~frmStockJournal() { qApp->removeEventFilter(this); }

// Built anew on each call, so a setting changed while the window is open is taken up by the next
// load or save.
StockJournalStore frmStockJournal::store() const
{
    return StockJournalStore(companyDb(), StoreSettings{gSettings().gStateCode, stockAmtFormat(), gSettings().gBlnMfgDate,
                                                        document::taxOnFreeGoods()});
}

StockJournalCalc frmStockJournal::calc() const
{
    return StockJournalCalc(gSettings().gStateCode, stockAmtFormat(), document::taxOnFreeGoods());
}

// Has to run again whenever the kind or m_bothQuantities changes, since both decide which quantity
// can be typed. SetFormLayout does so at its end.
void frmStockJournal::setEditors()
{
    QVector<QWidget*> map(ColumnCount, nullptr);
    map[ColItem] = cbo;
    map[ColBatch] = cbobatch;
    // Without the manufacturing date setting the column keeps no editor, and SetFormLayout gives
    // it no width.
    if (gSettings().gBlnMfgDate) map[ColMfgDate] = dtpFloat;
    map[ColExpiry] = dtpFloat;
    // Receipt notes and sales returns bring stock in and type Qty+; delivery notes and purchase
    // returns type Qty-. With m_bothQuantities set, both columns get the editor.
    const bool in = mEnumWinMode == ReceiptNote || mEnumWinMode == SalesReturn;
    if (in || m_bothQuantities) map[ColQtyIn] = txtfloat;
    if (!in || m_bothQuantities) map[ColQtyOut] = txtfloat;
    for (int c : {ColFree, ColPRate, ColPtr, ColSRate, ColMrp, ColCgstAmt}) map[c] = txtfloat;
    m_ctl->setEditors(map);
}

// Sets the window up for one kind: fields, columns and editors. It runs many times in the life of
// a window, so each setting is made outright and must not build on the one before. A mode outside
// the four kinds changes nothing.
void frmStockJournal::SetFormLayout(int mode)
{
    if (mode < ReceiptNote || mode > PurchaseReturn) return;
    mEnumWinMode = mode;
    // The kind's name follows from the mode here, so a caller that sets MVchType first has it
    // replaced.
    MVchType = kindOfMode(mode);
    m_layoutDone = true;
    const bool in = mode == ReceiptNote || mode == SalesReturn;
    const bool ret = mode == SalesReturn || mode == PurchaseReturn;
    // "Negative" is offered on a new receipt note only (see newEntry).
    cmdFillItems->setVisible(false);
    lblBalance->show();
    txtBalance->show();
    cboreturnType->setEnabled(mode == SalesReturn);
    lblreturnType->setEnabled(mode == SalesReturn);
    cboreturnType->setVisible(mode == ReceiptNote || mode == SalesReturn);
    lblreturnType->setVisible(mode == ReceiptNote || mode == SalesReturn);
    cboTaxMode->setVisible(ret);
    lblTaxMode->setVisible(ret);
    // Only a receipt note brings a batch of its own: the others take the
    // batch's expiry and propose none.
    m_ctl->setExpiryProposal(mode == ReceiptNote ? workingDate().addMonths(12) : QDate());
    fraReturnsShow->hide();
    fraSub->hide();
    cmdFill->setVisible(mode == DeliveryNote || mode == PurchaseReturn);
    cmdReturnHoldingItems->setVisible(mode == PurchaseReturn);
    for (QWidget* w : std::initializer_list<QWidget*>{txtDiscountAmt, lblDiscountAmt, txtOtherExp, lblOtherExp, cboMOP,
                                                       lblMOP, txtTaxAmount, lblTaxAmount})
        w->setVisible(ret);
    cboSalesMan->hide();
    lblSalesMan->hide();

    msg->setColumnCount(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c) {
        auto* it = msg->item(0, c);
        // The heading cells exist from the second call on and are used again.
        if (!it) msg->setItem(0, c, it = new QTableWidgetItem);
        it->setText(QString::fromLatin1(kHeadings[c]));
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        it->setTextAlignment(c >= ColQtyIn && c <= ColAmount ? Qt::AlignRight | Qt::AlignVCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter);
    }
    ui::setColumnTwips(msg, ColSlNo, 450);
    ui::setColumnTwips(msg, ColItem, 2600);
    ui::setColumnTwips(msg, ColBatch, 1100);
    // A width of 0 marks a column as not shown; the loop further down turns it into a hidden
    // column.
    ui::setColumnTwips(msg, ColMfgDate, gSettings().gBlnMfgDate ? 1300 : 0);
    ui::setColumnTwips(msg, ColExpiry, 1300);
    const bool both = m_bothQuantities;
    // A delivery note gets Qty+ 0 and Qty- 700, a receipt note the reverse, and a fill of negative
    // batches 700 for both.
    ui::setColumnTwips(msg, ColQtyIn, in || both ? 700 : 0);
    ui::setColumnTwips(msg, ColQtyOut, !in || both ? 700 : 0);
    ui::setColumnTwips(msg, ColFree, 600);
    for (int c = ColPRate; c <= ColMrp; ++c) ui::setColumnTwips(msg, c, 900);
    ui::setColumnTwips(msg, ColCgstPer, 700);
    ui::setColumnTwips(msg, ColCgstAmt, 900);
    ui::setColumnTwips(msg, ColSgstPer, 1000);
    for (int c : {ColSgstAmt, ColIgstAmt, ColAmount, ColTaxable}) ui::setColumnTwips(msg, c, 900);
    ui::setColumnTwips(msg, ColIgstPer, 700);
    for (int c : {ColSalesRateIncl, ColPurchRateIncl, ColMedicine}) ui::setColumnTwips(msg, c, 1100);
    // No heading is cut off: a shown column is at least as wide as its bold heading.
    QFont bold = msg->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    for (int c = 0; c < ColumnCount; ++c)
        if (msg->columnWidth(c) > 0)
            msg->setColumnWidth(c, std::max(msg->columnWidth(c), fm.horizontalAdvance(QString::fromLatin1(kHeadings[c])) + 14));
    // Comes after all widths are set, because it hides by width. The next loop then hides the
    // columns that no kind shows, whatever their width.
    for (int c = 0; c < ColumnCount; ++c) msg->setColumnHidden(c, ui::columnTwips(msg, c) <= 0);
    for (int c : {ColSratePercent, ColAddTax, ColCessAmt, ColCessPer, ColUnused, ColFcPer, ColFcAmt})
        msg->setColumnHidden(c, true);
    setEditors();
}

void frmStockJournal::fillLists()
{
    cboSalesMan->clear();
    try {
        for (const auto& r : companyDb().rows("SELECT DISTINCT Empid, EmpCode FROM tblEmployeeMaster"))
            cboSalesMan->addItem(db::toText(r[1]), db::toInt(r[0]));
    } catch (const db::DbError&) {
    }
    // With no salesmen, or none that could be read, one blank entry with id 0 keeps the list
    // usable and readVoucher gets 0.
    if (cboSalesMan->count() == 0) cboSalesMan->addItem(QString(), 0);
    cboSalesMan->setCurrentIndex(0);
    fillChargeNames();
}

bool frmStockJournal::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString&,
                                 bool blnExpired)
{
    Q_UNUSED(blnExpired);
    // The kind's open right, as the other document windows check theirs.
    const int kindMode = modeOfKind(VchType) != 0 ? modeOfKind(VchType) : mEnumWinMode;
    // Checked before anything is changed, so a refusal leaves the window with what it showed.
    if (!mdlControlManager::CheckPermission(5, kindOfMode(kindMode))) return false;
    MVchType = VchType;
    // Skipped for a kind the window already has; newEntry lays the window out again in its own
    // run.
    if (modeOfKind(VchType) != 0 && modeOfKind(VchType) != mEnumWinMode) SetFormLayout(modeOfKind(VchType));
    mblnEditMode = blnEditMode;
    lblVchNo->setText("Vch &No:");
    fillLists();
    m_loadFailed = false;
    if (!blnEditMode) {
        newEntry();
    } else {
        QString problem;
        const auto v = store().load(refID, &problem);
        if (!problem.isEmpty()) ui::warn(problem);
        // A voucher of another kind is treated like one that could not be read, since its
        // quantities and fields would not fit this layout.
        if (!v || v->mode != mEnumWinMode) {
            // Nothing of it can be saved over the stored voucher.
            newEntry();
            // newEntry has just set edit mode off and proposed a new id, so these come after it.
            // Edit mode together with m_loadFailed stops saving and deleting, and lets the window
            // close without a question.
            mblnEditMode = true;
            m_loadFailed = true;
            m_vchId = refID;
            refuseUnreadable(MVchType, cmdSave, cmdDelete);
        } else {
            showVoucher(*v);
            if (v->processed) {
                ui::msgBox("This is a processed " + MVchType + ". modifying will affect Related Sales.", ui::Ok,
                           ui::Icon::Critical);
                chkProcessed->setEnabled(false);
            }
            if (txtVchNo->isEnabled() && txtVchNo->isVisible()) txtVchNo->setFocus();
        }
    }
    // A remembered number outside the list, such as a negative one, falls back to the first
    // scheme.
    const int scheme = ui::Registry::get(gLogin().gApp, "Settings\\" + MVchType, "cboInvScheme", "0").toInt();
    cboInvScheme->setCurrentIndex(scheme >= 0 && scheme < cboInvScheme->count() ? scheme : 0);
    // Taken last, when all fields hold their loaded values. Closing and printing compare against
    // it to tell whether the user changed something.
    m_shownInputs = shownInputs();
    return true;
}

// Joins what the user can enter into one value to compare. Totals and tax amounts are left out, so
// that a mere recalculation does not count as a change.
QByteArray frmStockJournal::shownInputs() const
{
    const Voucher v = readVoucher();
    // Figures by value and dates as dates: "2" typed and "2.00" worked out
    // are the same quantity.
    auto figure = [](const QString& t) { return plainNumber(Numbers::Val(t)); };
    auto day = [](const QDate& d) { return d.toString(Qt::ISODate); };
    QStringList parts{v.vchNo, day(v.vchDate), QString::number(v.ledgerId), v.party, v.mop,
                      QString::number(v.salesManId), QString::number(v.taxMode), v.taxType,
                      QString::number(v.stateId), v.partyGstin, v.billType, v.retInvNo, day(v.retInvDate),
                      figure(v.retInvValue), v.narration, v.processed ? "1" : "0", QString::number(v.returnMode),
                      figure(v.otherExp), figure(v.discount)};
    for (const Charge& ch : v.charges) parts << ch.name << ch.operation << figure(ch.amount) << ch.narration;
    for (const JournalLine& l : v.lines) {
        // A cell may hold its date as a date or only as text; both end in the same ISO form, and
        // an invalid date gives an empty part.
        parts << QString::number(l.itemId) << l.at(ColItem) << l.at(ColBatch)
              << day(l.mfgDate.isValid() ? l.mfgDate : readCellDate(l.at(ColMfgDate)))
              << day(l.expiry.isValid() ? l.expiry : readCellDate(l.at(ColExpiry)));
        for (int col : {ColQtyIn, ColQtyOut, ColFree, ColPRate, ColPtr, ColSRate, ColMrp, ColCgstPer, ColSgstPer,
                        ColIgstPer, ColCessPer})
            parts << plainNumber(l.num(col));
    }
    // The separator is a control character that is not typed in normal entry. Without one, the
    // parts 1 and 23 would join to the same text as 12 and 3.
    return parts.join(QChar(0x1f)).toUtf8();
}

// Brings every field to its start values for the current kind. The order matters in places: the
// layout reads m_bothQuantities, and CalculateAmount reads the finished fields.
void frmStockJournal::newEntry()
{
    mblnEditMode = false;
    // The stamp belongs to the voucher shown before; a new one has none yet.
    m_stamp.clear();
    showCharges({});
    fraSub->hide();
    // Cleared before SetFormLayout runs below, or a fill of negative batches would leave both
    // quantity columns showing on the next voucher.
    m_bothQuantities = false;
    dtpVchDate->setDate(workingDate());
    chkProcessed->setEnabled(true);
    chkProcessed->setChecked(false);
    cmdSave->setEnabled(true);
    cmdDelete->setEnabled(true);
    try {
        StockJournalStore s = store();
        // Only a proposal: the save may give another id and number, and saveShown takes over what
        // it returns.
        m_vchId = s.nextVchId();
        txtVchNo->setText(s.nextVchNo(MVchType));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    clearGrid();
    cboMOP->setCurrentIndex(1);
    cboBillType->setCurrentIndex(0);
    cboTaxMode->setCurrentIndex(TaxGST);
    cboTaxType->setCurrentIndex(0);
    mdlControlManager::SelectByItemData(cboState, gSettings().gStateCode);
    txtpartyGSTN->clear();
    txtBillNO->clear();
    m_billNoFilled.clear();
    m_billShare = 0;
    txtBillAmount->setText("0");
    dtpBillDate->setDate(workingDate());
    cbo->hide();
    txtfloat->hide();
    for (QLineEdit* e : {txtDiscountAmt, txtOtherExp, txtNarration}) e->clear();
    txtBalance->clear();
    txtTaxAmount->clear();
    txtQOH->setText("0");
    txtQOH->show();
    cboreturnType->setCurrentIndex(0);
    // A delivery note and a sales return are a customer's; the other kinds
    // start with the general supplier.
    const bool fromCustomer = mEnumWinMode == SalesReturn || mEnumWinMode == DeliveryNote;
    // The ledger id and the party name set on the next line belong together and have to be changed
    // together.
    m_ledgerId = fromCustomer ? 100 : 101;
    txtParty->setText(fromCustomer ? QStringLiteral("<GEN CUST>") : QStringLiteral("<GEN SUPP>"));
    // A proposed number is not open for typing; the key that leads from the grid to the voucher
    // number enables the box.
    txtVchNo->setEnabled(false);
    // "Negative" balances batches through a new receipt note.
    cmdFillItems->setVisible(mEnumWinMode == ReceiptNote);
    SetFormLayout(mEnumWinMode);
    // SetFormLayout hides this button each time it runs, so it has to be shown again afterwards.
    cmdFillItems->setVisible(mEnumWinMode == ReceiptNote);
    CalculateAmount();
    if (dtpVchDate->isEnabled() && dtpVchDate->isVisible()) dtpVchDate->setFocus();
}

// Row 0 stays, since it holds the headings; then an empty entry row is provided for.
void frmStockJournal::clearGrid()
{
    msg->setRowCount(1);
    m_ctl->ensureEntryRow();
}

// The item's id is kept on the first cell of the row. A missing cell or an id not set gives 0,
// which stands for no item.
qint64 frmStockJournal::rowItem(int row) const
{
    const auto* it = msg->item(row, 0);
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

// Collects the fields and grid rows as they stand. Totals are not worked out here; callers that
// need them pass the result through calc() first.
Voucher frmStockJournal::readVoucher() const
{
    Voucher v;
    v.mode = mEnumWinMode;
    v.editMode = mblnEditMode;
    v.vchId = m_vchId;
    v.vchNo = txtVchNo->text();
    v.vchDate = dtpVchDate->date();
    v.ledgerId = m_ledgerId;
    v.party = txtParty->text();
    v.mop = cboMOP->currentText();
    v.salesManId = cboSalesMan->currentData().toLongLong();
    // A list with nothing chosen has index -1 and counts as GST.
    v.taxMode = cboTaxMode->currentIndex() < 0 ? TaxGST : cboTaxMode->currentIndex();
    v.taxType = cboTaxType->currentText();
    v.stateId = cboState->currentData().toLongLong();
    v.partyGstin = txtpartyGSTN->text();
    v.billType = cboBillType->currentText();
    v.retInvNo = txtBillNO->text();
    v.retInvDate = dtpBillDate->date();
    v.retInvValue = txtBillAmount->text();
    v.narration = txtNarration->text();
    v.processed = chkProcessed->isChecked();
    v.returnMode = cboreturnType->currentIndex() == 1 ? 1 : 0;
    v.otherExp = txtOtherExp->text();
    v.discount = txtDiscountAmt->text();
    v.billShare = m_billShare;
    v.charges = readCharges();
    v.stamp = m_stamp;
    for (int r = 1; r < msg->rowCount(); ++r) {
        JournalLine l;
        // The grid row goes with the line, because a place in v.lines need not match a row.
        // writeLine, showTotals and focusRefusal find their way back by it.
        l.row = r;
        l.itemId = rowItem(r);
        const auto* it = msg->item(r, 0);
        if (it) {
            // The ids of the source voucher, source line and returned invoice have no column of
            // their own. They sit in roles of the first cell, and writeLine must use the same role
            // numbers.
            l.sourceVchId = it->data(Qt::UserRole + 1).toLongLong();
            l.sourceSlNo = it->data(Qt::UserRole + 2).toLongLong();
            l.retInvId = it->data(Qt::UserRole + 4).toLongLong();
        }
        for (int c = 0; c < ColumnCount; ++c) l.set(c, m_ctl->text(r, c));
        l.mfgDate = m_ctl->date(r, ColMfgDate);
        l.expiry = m_ctl->date(r, ColExpiry);
        // Only the last row may be dropped for lack of an item. With an item in row 1 and none in
        // rows 2 and 3 of a four-row grid, rows 1 and 2 become lines and row 3 is left out.
        if (l.itemId == 0 && r == msg->rowCount() - 1) continue;   // the entry row
        v.lines.push_back(std::move(l));
    }
    return v;
}

void frmStockJournal::writeLine(const JournalLine& l)
{
    const int r = l.row;
    // Row 0 is the heading row, and a line whose row was not set must not overwrite it.
    if (r < 1) return;
    if (!msg->item(r, 0)) msg->setItem(r, 0, new QTableWidgetItem);
    msg->item(r, 0)->setData(Qt::UserRole, l.itemId);
    msg->item(r, 0)->setData(Qt::UserRole + 1, l.sourceVchId);
    msg->item(r, 0)->setData(Qt::UserRole + 2, l.sourceSlNo);
    msg->item(r, 0)->setData(Qt::UserRole + 4, l.retInvId);
    for (int c = 0; c < ColumnCount; ++c) {
        // A valid date goes in as a date, so that readVoucher can read it back as one; otherwise
        // the cell gets the line's text.
        if (c == ColMfgDate && l.mfgDate.isValid()) m_ctl->setDate(r, c, l.mfgDate);
        else if (c == ColExpiry && l.expiry.isValid()) m_ctl->setDate(r, c, l.expiry);
        else m_ctl->setText(r, c, l.at(c));
        if (auto* it = msg->item(r, c); it && c >= ColQtyIn && c <= ColTaxable)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void frmStockJournal::fillLines(const std::vector<JournalLine>& lines)
{
    clearGrid();
    // Two rows more than lines, for the headings and the entry row: 3 lines give 5 rows, with the
    // lines in rows 1 to 3 and the entry in row 4.
    msg->setRowCount(int(lines.size()) + 2);
    for (size_t i = 0; i < lines.size(); ++i) {
        JournalLine l = lines[i];
        // Lines are numbered by their new place; a row number they brought along is replaced.
        l.row = int(i) + 1;
        writeLine(l);
    }
    // The item editor gets the first item's name only if it is empty, so callers that replace the
    // lines clear it beforehand.
    if (!lines.empty() && cbo->text().isEmpty()) cbo->setText(lines.front().at(ColItem));
}

// Writes the totals and the serial numbers. The other cells of a line are left to writeLine, so a
// caller that changed rates or percentages has to write the lines itself.
void frmStockJournal::showTotals(const Voucher& v)
{
    const QString f = stockAmtFormat();
    TXTINTERSTATE->setText(v.interState ? "INTER STATE" : "INTRA STATE");
    txtBalance->setText(Numbers::Format(v.amount, f));
    txtTaxAmount->setText(Numbers::Format(v.taxAmt, f));
    txtCGSTTot->setText(Numbers::Format(v.cgstTot, f));
    txtSGSTTot->setText(Numbers::Format(v.sgstTot, f));
    txtIGSTTOT->setText(Numbers::Format(v.igstTot, f));
    for (const JournalLine& l : v.lines)
        if (l.row >= 1) m_ctl->setText(l.row, ColSlNo, l.at(ColSlNo));
}

// Puts a loaded voucher into the fields. Program changes do not fire the activated and textEdited
// signals, so the recalculations tied to those stay quiet.
void frmStockJournal::showVoucher(const Voucher& v)
{
    mblnEditMode = v.editMode;
    m_vchId = v.vchId;
    m_stamp = v.stamp;
    showCharges(v.charges);
    txtVchNo->setText(v.vchNo);
    // The number of a stored voucher can be edited, unlike the one proposed for a new voucher.
    txtVchNo->setEnabled(v.editMode);
    dtpVchDate->setDate(v.vchDate.isValid() ? v.vchDate : workingDate());
    txtParty->setText(v.party);
    m_ledgerId = v.ledgerId;
    txtOtherExp->setText(v.otherExp);
    txtDiscountAmt->setText(v.discount);
    m_billShare = v.billShare;
    cboTaxType->setCurrentText(v.taxType);
    txtpartyGSTN->setText(v.partyGstin);
    mdlControlManager::SelectByItemData(cboState, v.stateId);
    txtBillNO->setText(v.retInvNo);
    m_billNoFilled = v.retInvNo.trimmed();
    txtBillAmount->setText(v.retInvValue);
    dtpBillDate->setDate(v.retInvDate.isValid() ? v.retInvDate : QDate::currentDate());
    chkProcessed->setChecked(v.processed);
    // Once a voucher is processed, the mark cannot be taken off in this window.
    chkProcessed->setEnabled(!v.processed);
    txtNarration->setText(v.narration);
    // Only CASH, in any case of letters, selects the first entry; other or empty modes fall to the
    // second.
    cboMOP->setCurrentIndex(v.mop.toUpper() == "CASH" ? 0 : 1);
    mdlControlManager::SelectByItemData(cboSalesMan, v.salesManId);
    cboTaxMode->setCurrentIndex(v.taxMode);
    cboreturnType->setCurrentIndex(v.returnMode);
    cboBillType->setCurrentText(v.billType);
    // An earlier voucher that could not be read may have turned both buttons off.
    cmdSave->setEnabled(true);
    cmdDelete->setEnabled(true);
    cbo->clear();
    // The lines go in before the totals, because showTotals writes serial numbers into their rows.
    fillLines(v.lines);
    showTotals(v);
    msg->setCurrentCell(1, ColItem);
}

// Works on a copy read from the window. The calculation does not touch the grid; showTotals brings
// back the totals and serial numbers.
void frmStockJournal::CalculateAmount()
{
    Voucher v = readVoucher();
    calc().CalculateAmount(v);
    showTotals(v);
}

// Gives lines the tax rates of their items. ActiveRow 0 passes index -1 for no particular line; a
// row above 0 is first turned into the place of its line in the voucher.
void frmStockJournal::ChangeTaxPercentages(bool blnChangeTaxofSingle, int ActiveRow)
{
    Voucher v = readVoucher();
    int index = -1;
    if (ActiveRow > 0) {
        for (size_t i = 0; i < v.lines.size(); ++i)
            if (v.lines[i].row == ActiveRow) index = int(i);
        // The row has no line, as with the empty entry row, so there is nothing to change.
        if (index < 0) return;
    }
    QList<qint64> ids;
    for (const JournalLine& l : v.lines) ids << l.itemId;
    try {
        // The rates are read before anything is shown, so a failed read leaves the grid as it was.
        calc().ChangeTaxPercentages(v, index, itemTaxRates(companyDb(), ids));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return;
    }
    for (const JournalLine& l : v.lines) writeLine(l);
    cboTaxType->setCurrentText(v.taxType);
    showTotals(v);
    if (!blnChangeTaxofSingle && ActiveRow > 0) msg->setCurrentCell(ActiveRow, ColQtyOut);
}

// Takes over the party and lines of a returned bill. The party's state has to be set before the
// taxes are worked out, since readVoucher takes the state from cboState.
void frmStockJournal::fillReturnLines(const QString& party, qint64 ledgerId, const std::vector<JournalLine>& lines)
{
    cbo->clear();
    txtParty->setText(party);
    m_ledgerId = ledgerId;
    // Without a ledger there is nothing to look up; state and GSTIN stay as they are.
    if (ledgerId > 0) {
        try {
            const auto r = companyDb().rows("SELECT l.Fax, st.StateId FROM tblLedger l "
                                            "LEFT JOIN tblStates st ON st.StateId = l.StateID WHERE l.LID = ?",
                                            {ledgerId});
            if (!r.empty()) {
                // A party without a state of the list buys where the shop is.
                const int state = r[0][1].isNull() || db::toInt(r[0][1]) <= 0 ? gSettings().gStateCode
                                                                                : int(db::toInt(r[0][1]));
                mdlControlManager::SelectByItemData(cboState, state);
                txtpartyGSTN->setText(db::toText(r[0][0]).trimmed());
            }
        } catch (const db::DbError& e) {
            // The user is told and the lines are still filled, with the state that was chosen
            // before.
            ui::warn(e.text());
        }
    }
    fillLines(lines);
    if (lines.empty()) {
        // No lines means no tax rates to fetch, but the totals still have to come down.
        CalculateAmount();
        return;
    }
    ChangeTaxPercentages(false, 0);
    // With the headings in row 0, the number of lines is also the row of the last one: 4 lines put
    // the cursor in row 4.
    msg->setCurrentCell(int(lines.size()), ColQtyOut);
}

// Asks only when the voucher already has an amount above zero. On No, or without an amount, the
// percentages in the grid stay as they are.
void frmStockJournal::onTaxModeChosen()
{
    if (Numbers::Val(txtBalance->text()) > 0 &&
        ui::msgBox("Do you want to change tax percentages automatically. it may affect your bill amount", ui::YesNo,
                   ui::Icon::Question) == ui::Yes)
        ChangeTaxPercentages(false, 0);
}

void frmStockJournal::focusRefusal(const document::Refusal& r, const Voucher& v)
{
    switch (r.focus) {
    case StockFocus::VoucherNumber: txtVchNo->setFocus(); break;
    case StockFocus::VoucherDate:
        if (dtpVchDate->isEnabled()) dtpVchDate->setFocus();
        break;
    case StockFocus::BillNo:
        txtBillNO->setFocus();
        txtBillNO->selectAll();
        break;
    case StockFocus::Party:
        if (txtParty->isEnabled()) txtParty->setFocus();
        break;
    case StockFocus::GridCell: {
        int row = 1;
        // The refusal names a place in v.lines, not a grid row, so v has to be the voucher that
        // was checked. A place outside the list leads to row 1.
        if (r.line >= 0 && size_t(r.line) < v.lines.size()) row = v.lines[size_t(r.line)].row;
        msg->setFocus();
        // A refusal without a column, or with column 0, leads to the item cell.
        m_ctl->goTo(std::max(1, row), r.column > 0 ? r.column : ColItem);
        break;
    }
    default: break;
    }
}

void frmStockJournal::cmdSave_Click() { saveShown({}); }

// Saves what is shown and then prints: through the given function if there is one, otherwise after
// asking. A changed voucher closes the window afterwards; a new one makes room for the next.
void frmStockJournal::saveShown(const std::function<void()>& print)
{
    if (!cmdSave->isEnabled() || m_loadFailed) return;
    // Text still in an open editor is written to the grids first, or readVoucher would miss the
    // last value typed.
    m_ctl->commit();
    m_subCtl->commit();
    Voucher v = readVoucher();
    // Kept because mblnEditMode is set to true below, before the choice between closing and a new
    // entry.
    const bool wasEdit = v.editMode;
    // Off while the save runs, so that a second click or key cannot start another one. The first
    // step after the save turns it on again, whether or not it was refused.
    cmdSave->setEnabled(false);
    StockJournalStore st = store();
    const SaveOutcome out = document::askThrough(
        [&](const document::Answers&) {
            const SaveOutcome o = st.save(v);
            cmdSave->setEnabled(true);
            return o;
        },
        [&](const document::Refusal& r) { focusRefusal(r, v); });
    if (!out.saved) return;
    // The save may have changed the number, id and stamp in v; the window takes them over, so that
    // printing and a later change refer to the stored voucher.
    txtVchNo->setText(v.vchNo);
    m_vchId = v.vchId;
    m_stamp = v.stamp;
    // Set before printing: cmdPrint_Click then finds a stored voucher and does not offer to save
    // again. The new snapshot keeps the close below from asking about unsaved changes.
    mblnEditMode = true;
    m_shownInputs = shownInputs();
    if (print) print();
    else if (ui::msgBox("Do you want to print", ui::YesNo, ui::Icon::Question) == ui::Yes) cmdPrint_Click();
    if (wasEdit) {
        close();
        return;
    }
    LoadWindow(MVchType, false, 0);
}

// Deletes only the stored voucher that is open. The voucher sent along carries the stamp from its
// loading; false means that nothing was deleted.
bool frmStockJournal::DeleteEntry(qint64 refID)
{
    if (!mblnEditMode || m_loadFailed || refID != m_vchId) return false;
    Voucher v = readVoucher();
    v.vchId = refID;
    const auto refusal = store().tryDelete(v);
    if (refusal) refusal->show();
    return !refusal;
}

void frmStockJournal::cmdDelete_Click()
{
    if (!cmdDelete->isEnabled()) return;
    if (ui::msgBox("Are you sure to delete this entry", ui::YesNo, ui::Icon::Question) != ui::Yes) return;
    // A refused delete (changed or deleted at another computer) keeps the
    // window open with what it shows, as the other stock vouchers do.
    if (mblnEditMode && !m_loadFailed && !DeleteEntry(m_vchId)) return;
    // For a new entry there was nothing to delete, so the window just closes. The user has already
    // said yes, and closeEvent is told not to ask again.
    m_closeAsked = true;
    close();
}

// Returns the voucher with its totals worked out, or nothing after the refusal has been shown and
// the cursor placed. Callers only have to stop on an empty result.
std::optional<Voucher> frmStockJournal::printableVoucher(bool shownFigures)
{
    m_ctl->commit();
    m_subCtl->commit();
    Voucher v = readVoucher();
    calc().CalculateAmount(v);
    // The paper shows what a save would store: a voucher the save's checks
    // refuse is not printed; a stored one shown with changes not saved is
    // held to every check of its change.
    const bool changed = mblnEditMode && !m_loadFailed && shownInputs() != m_shownInputs;
    const SaveOutcome checked = store().checkForPrint(v, changed, shownFigures);
    if (!checked.refusal.message.isEmpty()) {
        checked.refusal.show();
        // v is the same voucher that was checked, so the line number in the refusal fits it.
        focusRefusal(checked.refusal, v);
        return std::nullopt;
    }
    return v;
}

// True means that the request has been dealt with and the caller must stop, even if the user
// declined. False means the voucher is a stored one and printing can go on.
bool frmStockJournal::printedOnceSaved(const std::function<void()>& print)
{
    if (mblnEditMode) return false;
    // Paper printed before the save would carry the proposed number, which
    // another workstation's save may take meanwhile.
    if (!cmdSave->isEnabled()) {
        ui::msgBox(QStringLiteral("This voucher is not saved yet. It is printed once it is saved, with the number "
                                  "it is saved under."),
                   ui::Ok, ui::Icon::Information);
        return true;
    }
    if (ui::msgBox(QStringLiteral("This voucher is not saved yet. It is printed with the number it is saved "
                                  "under: save it now and print it?"),
                   ui::YesNo, ui::Icon::Question) == ui::Yes)
        saveShown(print);
    return true;
}

void frmStockJournal::cmdPrint_Click()
{
    const int scheme = cboInvScheme->currentIndex();
    if (scheme < 0 || scheme > 2) return;
    // After the save the function passed here calls this method again; edit mode is on by then, so
    // the second run passes this point and prints.
    if (printedOnceSaved([this] { cmdPrint_Click(); })) return;
    // The first scheme prints the voucher as the books hold it.
    const std::optional<Voucher> v = printableVoucher(scheme != 0);
    if (!v) return;
    if (scheme == 0) {
        // The printed report of the kind, read from the voucher as saved.
        QString error;
        // Prints by id from the database; the voucher worked out above served only for the checks.
        if (!printing::report::printStockJournal(companyDb(), m_vchId, windowTitle(), &error))
            ui::msgBox(error, ui::Ok, ui::Icon::Critical);
        return;
    }
    // The text and graphic printing below work from this shared record, so it has to be filled
    // first.
    FillPrintRecord(companyDb(), *v, {windowTitle(), cboState->currentText(), cboSalesMan->currentText()},
                    printing::gBillPrint());
    const QString name = printName(cboInvScheme->currentText(), MVchType);
    printing::BillPrintOptions o;
    o.preview = true;
    o.callerPrintActive = cmdPrint->hasFocus();
    if (scheme == 1) printing::PrintBillText(name, o);
    else printing::PrintBillGraphic(name, o, this);
}

void frmStockJournal::cmdPreview_Click()
{
    const int scheme = cboInvScheme->currentIndex();
    // The first scheme is a report and has no preview here, so the call ends quietly.
    if (scheme != 1 && scheme != 2) return;
    // As with printing, the save calls this method again once the voucher is stored.
    if (printedOnceSaved([this] { cmdPreview_Click(); })) return;
    const std::optional<Voucher> v = printableVoucher();
    if (!v) return;
    FillPrintRecord(companyDb(), *v, {windowTitle(), cboState->currentText(), cboSalesMan->currentText()},
                    printing::gBillPrint());
    const QString name = printName(cboInvScheme->currentText(), MVchType);
    if (scheme == 1) printing::PreviewBillText(name);
    else printing::PreviewBillGraphic(name);
}

// Opens the manufacturer panel or closes it if it is open. The list is read at each opening, and a
// failed read leaves the panel closed.
void frmStockJournal::cmdReturnHoldingItems_Click()
{
    if (!fraReturnsShow->isVisible()) {
        lstManufacturer->clear();
        try {
            for (const auto& r : companyDb().rows("SELECT MnfID, MnfName FROM tblManufacturers ORDER BY MnfName")) {
                auto* it = new QListWidgetItem(db::toText(r[1]), lstManufacturer);
                // cmdFill_Click reads the id of a selected manufacturer from this role.
                it->setData(Qt::UserRole, db::toInt(r[0]));
            }
        } catch (const db::DbError& e) {
            ui::warn(e.text());
            return;
        }
        // Sets the panel into the lower right corner, 12 pixels from the side and 60 from the
        // bottom: in a window 1100 wide, a panel of 300 starts at 788.
        fraReturnsShow->move(width() - fraReturnsShow->width() - 12, height() - fraReturnsShow->height() - 60);
        fraReturnsShow->show();
        fraReturnsShow->raise();
        lstManufacturer->setFocus();
    } else {
        fraReturnsShow->hide();
    }
}

void frmStockJournal::cmdFill_Click()
{
    QList<qint64> mnf;
    for (const QListWidgetItem* it : lstManufacturer->selectedItems()) mnf << it->data(Qt::UserRole).toLongLong();
    try {
        cbo->clear();
        // The lines are read completely before fillLines clears the grid, so a database error
        // leaves the old lines in place.
        fillLines(waitingReturnLines(companyDb(), mnf, calc()));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    fraReturnsShow->hide();
    CalculateAmount();
}

void frmStockJournal::cmdFillItems_Click()
{
    NegativeFill f;
    try {
        // Read before the layout is touched, so that after a failure the window stays as it was.
        f = negativeBatchLines(companyDb(), stockAmtFormat());
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    // The pairs move stock in and out: both quantity columns are shown.
    m_bothQuantities = true;
    // Run again so that the widths and editors follow m_bothQuantities, which stays set until
    // newEntry. It also hides the fill button, which the next line shows again.
    SetFormLayout(mEnumWinMode);
    cmdFillItems->setVisible(true);
    cbo->clear();
    fillLines(f.lines);
    CalculateAmount();
    if (!f.skipped.isEmpty())
        ui::msgBox(f.skipped + "\nRepeat the process again. These items have more than one negative batches");
}

void frmStockJournal::onVoucherListChosen()
{
    const qint64 id = chosenVoucher(lstBillNos);
    // Below 0 nothing was chosen, 0 starts a new entry, and a higher number opens that voucher.
    if (id < 0) return;
    LoadWindow(MVchType, id > 0, id);
    // Loading moves the focus into the form; it is brought back so that the user can go on through
    // the list.
    lstBillNos->setFocus();
}

void frmStockJournal::closeEvent(QCloseEvent* e)
{
    // A new voucher with a line, or a stored one changed since it was opened,
    // asks before it is dropped, however the window is closed (Esc, Close,
    // the close box, the main window's exit).
    m_ctl->commit();
    const bool unsaved = mblnEditMode ? !m_loadFailed && shownInputs() != m_shownInputs : m_ctl->lineCount() > 0;
    if (!m_closeAsked && unsaved && !ui::askDropUnsaved(unsavedVoucherQuestion())) {
        e->ignore();
        return;
    }
    m_ctl->leaveCell();
    if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hidePicker();
    QWidget::closeEvent(e);
}

// Only supplies the actions; voucherKey decides which key calls which. The save and delete actions
// check their buttons, because a key would otherwise reach them while the button is off.
bool frmStockJournal::windowKey(QKeyEvent* ke)
{
    VoucherKeys keys;
    keys.itemEditor = cbo;
    keys.save = [this] {
        if (cmdSave->isEnabled()) cmdSave_Click();
    };
    keys.print = [this] { cmdPrint_Click(); };
    keys.erase = [this] {
        if (cmdDelete->isEnabled()) cmdDelete_Click();
    };
    // One key goes back and forth: from the grid to the voucher number, and from anywhere else to
    // the first line.
    keys.gridOrNumber = [this] {
        if (msg->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == msg) {
            txtVchNo->setEnabled(true);
            txtVchNo->setFocus();
        } else {
            focusGridRow1();
        }
    };
    keys.date = [this] {
        if (dtpVchDate->isEnabled()) dtpVchDate->setFocus();
    };
    keys.charges = [this] { toggleCharges(); };
    keys.list = [this] { toggleVoucherList(lstBillNos, txtVchNo, MVchType, dtpVchDate->date()); };
    keys.fresh = [this] {
        lstBillNos->hide();
        LoadWindow(MVchType, false, 0);
        txtVchNo->setFocus();
    };
    // While the cursor is in the charges panel, the key closes only the panel; otherwise it closes
    // the window.
    keys.close = [this] {
        if (fraSub->isVisible() && fraSub->isAncestorOf(QApplication::focusWidget())) hideCharges();
        else close();
    };
    return voucherKey(ke, keys);
}

bool frmStockJournal::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        // An unhandled key is offered to the parent widgets in turn, and each offer passes through
        // here. Acting only for the widget with the focus keeps one key press from being handled
        // several times.
        if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        // The window's keys come first, so they work the same in every field; what is left goes to
        // the handler of the field.
        if (windowKey(ke)) return true;
        if (o == txtParty) return partyKey(ke);
        if (o == txtSubFloat) return chargeKey(ke);
        if (o == cbo || o == cbobatch || o == txtfloat || o == dtpFloat) return editorKey(w, ke);
        if (o == lstBillNos && isEnter(ke->key())) {
            onVoucherListChosen();
            lstBillNos->hide();
            txtParty->setFocus();
            return true;
        }
        if (o == msg) {
            // Row 0 is the heading row and -1 means no cell at all; Enter then leads to the first
            // line instead of moving on from there.
            if (isEnter(ke->key()) && msg->currentRow() <= 0) {
                focusGridRow1();
                return true;
            }
            return m_ctl->navigate(ke->key(), ke->modifiers());
        }
        // False lets Qt deliver the key to the widget as usual.
        return false;
    }
    if (t == QEvent::FocusIn) {
        if (o == txtParty) onPartyFocusIn();
        else if (o == cbo) onItemEditorFocus();
        // The focus coming back from the batch list's own popup (F4) keeps
        // the list, so that the entry chosen in it is taken.
        else if (o == cbobatch && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            onBatchEditorFocus();
        return false;
    }
    if (t == QEvent::FocusOut) {
        // The date is checked when the user leaves it, but not once the window is hidden.
        if (o == dtpVchDate && isVisible()) dateMayBeAhead(dtpVchDate);
        return false;
    }
    return false;
}

} // namespace stock
