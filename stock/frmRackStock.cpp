/*
 * Counts the physical stock of one rack or one item against the books. FillRackStock,
 * FillItemStock and LoadWindow read lines through PhysicalStockStore and hand them to showLines; a
 * typed cell goes through typeCell, which reads its row back, has physicalTyped work out the line
 * and writes the result to the grid. readVoucher turns the grid into the voucher that save and
 * delete pass to the store. The exact quantity on hand travels unseen in the first cell of a row,
 * so writeLine and readLine have to be used as a pair. m_itemId and mblnRackEdited together decide
 * whether a save also carries a new rack for the item.
 */
#include "stock/frmRackStock.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "printing/report/DocumentPrints.h"
#include "printing/report/ReportRequest.h"
#include "stock/StockJournal.h"
#include "stock/BatchEditor.h"
#include "stock/StockJournalFills.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace stock {

namespace {
// Stands at index 0 of the Existing Rack list, so an index below 1 means that no rack is chosen.
// It is compared by text too, and must not reach the store as a rack name.
const QString kNone = QStringLiteral("<None>");
// Role on the cell in column 0 that keeps the quantity on hand as a number. The Qty cell shows
// only formatted text, from which the exact figure could not be read back.
constexpr int QohRole = Qt::UserRole + 1;
} // namespace

// buildForm has to run before the editor map and the connections, which use the pointers it sets;
// until then cboRack, txtrack and the buttons are null.
frmRackStock::frmRackStock(QWidget* parent)
    : StockVoucherWindow(Columns{PhysColumnCount, PColItem, PColBatch, PColActual, PColQty,
                                 {PColExpiry, PColQty, PColActual, PColDiff, PColPtr, PColRate, PColMrp}},
                         parent)
{
    setObjectName("frmRackStock");
    setWindowTitle("Physical Stock Rack");
    buildForm();
    m_ctl->setExpiryColumn(PColExpiry, "dd/MMM/yy");
    // Indexed by grid column. A column left at nullptr has no editor: Qty, Diff and Amount are
    // worked out or read, not typed.
    QVector<QWidget*> map(PhysColumnCount, nullptr);
    map[PColItem] = cbo;
    map[PColBatch] = cboBatch;
    map[PColExpiry] = dtpFloat;
    for (int c : {PColActual, PColPRate, PColPtr, PColRate, PColMrp}) map[c] = txtfloat;
    map[PColRateIncl] = cboFloatRateInc;
    m_ctl->setEditors(map);
    mdlControlManager::SetKeyFilter(txtVchNo, mdlControlManager::KeyFilter::Numeric);

    // textEdited comes from the user's typing and not from setText, so typeCell can put text into
    // this same editor without being called again.
    connect(txtfloat, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (txtfloat->hasFocus() && msg->currentRow() >= 0) typeCell(msg->currentRow(), msg->currentColumn(), t);
    });
    // activated also fires when the rack already shown is picked again, which reads it afresh and
    // drops counts typed but not saved.
    connect(cboRack, &QComboBox::activated, this, [this](int i) {
        if (!m_filling) FillRackStock(cboRack->itemText(i));
    });
    // The rack that FillItemStock shows by setText does not set the flag; typing does.
    connect(txtrack, &QLineEdit::textEdited, this, [this] { mblnRackEdited = true; });
    // Reading the item again replaces the typed counts, and FillItemStock also puts back the
    // stored rack and clears the edited flag.
    connect(cmdLoad, &QPushButton::clicked, this, [this] {
        if (m_itemId > 0) FillItemStock(m_itemId);
    });
    connect(cmdTransfer, &QPushButton::clicked, this, &frmRackStock::cmdTransfer_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmRackStock::cmdSave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmRackStock::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_closeAsked = true;
        close();
    });
    finishSetup();
    resize(1100, 640);
}

// Creates the window's own fields and lays them out. The voucher number, the date and the grid
// come from the base class and are only given their places here.
void frmRackStock::buildForm()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* lblNarr = new QLabel("&Narration:");
    txtNarration = new QLineEdit;
    txtNarration->setObjectName("txtNarration");
    txtNarration->setMaxLength(500);
    lblNarr->setBuddy(txtNarration);
    head->addWidget(lblVchNo);
    head->addWidget(txtVchNo);
    head->addSpacing(12);
    head->addWidget(lblDate);
    head->addWidget(dtpVchDate);
    head->addSpacing(12);
    head->addWidget(lblNarr);
    head->addWidget(txtNarration, 1);
    top->addLayout(head);

    auto* fraSearch = new QGroupBox("Search Items on Criteria");
    fraSearch->setObjectName("fraSearch");
    auto* fl = new QVBoxLayout(fraSearch);
    SSTab1 = new QTabWidget;
    SSTab1->setObjectName("SSTab1");
    auto* rackTab = new QWidget;
    auto* rl = new QHBoxLayout(rackTab);
    cboRack = new QComboBox;
    cboRack->setObjectName("cboRack");
    cboRack->setMinimumWidth(160);
    cboNewRack = new QComboBox;
    cboNewRack->setObjectName("cboNewRack");
    // Editable so that a rack not yet in the list can be typed; cmdTransfer_Click takes the text,
    // not the index.
    cboNewRack->setEditable(true);
    cboNewRack->setMinimumWidth(160);
    // Tab passes through the racks without opening their lists.
    mdlControlManager::KeepListShut(cboRack);
    mdlControlManager::KeepListShut(cboNewRack);
    cmdTransfer = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), "Transfer");
    cmdTransfer->setObjectName("cmdTransfer");
    rl->addWidget(new QLabel("Existing Rack:"));
    rl->addWidget(cboRack);
    rl->addSpacing(12);
    rl->addWidget(new QLabel("New Rack:"));
    rl->addWidget(cboNewRack);
    rl->addWidget(cmdTransfer);
    rl->addStretch(1);
    auto* itemTab = new QWidget;
    auto* il = new QHBoxLayout(itemTab);
    txtItemName = new QLineEdit;
    txtItemName->setObjectName("txtItemName");
    txtItemName->setMinimumWidth(220);
    cmdLoad = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), "Refresh");
    cmdLoad->setObjectName("cmdLoad");
    txtrack = new QLineEdit;
    txtrack->setObjectName("txtrack");
    txtrack->setMaximumWidth(140);
    il->addWidget(new QLabel("Item:"));
    il->addWidget(txtItemName);
    il->addWidget(cmdLoad);
    il->addSpacing(12);
    il->addWidget(new QLabel("New Rack [F2]:"));
    il->addWidget(txtrack);
    il->addStretch(1);
    // The order of the tabs counts: F2 in windowKey opens the item tab by its index, 1.
    SSTab1->addTab(rackTab, "Rack");
    SSTab1->addTab(itemTab, "ItemName");
    fl->addWidget(SSTab1);
    top->addWidget(fraSearch);

    // The headings follow the order of the PCol columns. The blank ones belong to spare columns,
    // hidden further down.
    msg->setHorizontalHeaderLabels({"No", "Item", "Batch", "Expiry", "Qty", "Actual", "Diff", "PRate", "PTR", "Rate",
                                    "MRP", "Pack", "Amount", "SratePer", "", "RateInclusive", ""});
    ui::setColumnTwips(msg, PColNo, 450);
    ui::setColumnTwips(msg, PColItem, 2300);
    ui::setColumnTwips(msg, PColBatch, 1000);
    ui::setColumnTwips(msg, PColExpiry, 1100);
    // Gives the whole run one width first; the amount and pack widths set after it replace theirs,
    // so this loop has to stay ahead of them.
    for (int c = PColQty; c <= PColAmount; ++c) ui::setColumnTwips(msg, c, 900);
    // The amount of a line shows whole (a lakh with its paise) within 1024 pixels.
    ui::setColumnTwips(msg, PColAmount, 1400);
    // The pack (units in a strip) is a short number; the room goes to the
    // rate-inclusive caption, which shows whole, bold too while the cursor is
    // in its column.
    ui::setColumnTwips(msg, PColPack, 800);
    ui::setColumnTwips(msg, PColRateIncl, 1450);
    // Hidden columns still carry values: SratePer is written when an item is picked and is read
    // back with the line.
    for (int c : {PColSratePer, PColSpare, PColSpare2}) msg->setColumnHidden(c, true);
    for (int c = PColQty; c <= PColAmount; ++c)
        msg->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(msg, 1);

    // Print: the stored voucher's printout, headed "Stock Value".
    cmdPrint = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), " &Print [F6]");
    cmdPrint->setObjectName("cmdPrint");
    // Print works on a stored voucher, so it stays off until LoadWindow has shown one, and
    // newEntry turns it off again.
    cmdPrint->setEnabled(false);
    top->addLayout(buttonRow({cmdPrint}));
}

PhysicalStockStore frmRackStock::store() const { return PhysicalStockStore(companyDb(), stockAmtFormat()); }

// Fills both rack lists again and keeps the chosen rack by its text, since its index may have
// moved.
void frmRackStock::refreshLists()
{
    m_filling = true;
    const QString kept = cboRack->currentText();
    cboRack->clear();
    cboNewRack->clear();
    cboRack->addItem(kNone);
    try {
        const QStringList racks = store().racks();
        cboRack->addItems(racks);
        cboNewRack->addItems(racks);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // findText gives -1 when the kept rack is gone and 0 for the <None> entry; both end at index
    // 0.
    const int at = cboRack->findText(kept);
    cboRack->setCurrentIndex(at > 0 ? at : 0);
    // Adding entries to an empty combo box selects the first one. Without this line a transfer
    // could go to a rack that nobody chose.
    cboNewRack->setCurrentIndex(-1);
    m_filling = false;
}

// Returns false only when startLoad refuses. A voucher that cannot be taken still gives true, with
// the fields below left alone.
bool frmRackStock::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString&)
{
    mblnRackEdited = false;
    bool isNew = false;
    if (!startLoad(VchType, QStringLiteral("Physical Stock"), blnEditMode, &isNew)) return false;
    if (isNew) return true;
    QString problem;
    const auto v = store().load(refID, MVchType, &problem);
    if (!takeStored(v, refID, problem)) return true;
    txtNarration->setText(v->narration);
    dtpVchDate->setDate(v->vchDate);
    if (!v->rack.isEmpty()) {
        m_filling = true;
        // The stored rack may no longer be among the racks read from the store. It is then added
        // to the list, so that the window shows it and readVoucher returns it.
        int at = cboRack->findText(v->rack);
        if (at < 0) {
            cboRack->addItem(v->rack);
            at = cboRack->count() - 1;
        }
        cboRack->setCurrentIndex(at);
        m_filling = false;
    }
    // Shows the lines as stored with the voucher; FillRackStock would show the rack's stock of
    // today instead.
    showLines(v->lines);
    cmdPrint->setEnabled(true);
    if (txtVchNo->isEnabled() && txtVchNo->isVisible()) txtVchNo->setFocus();
    return true;
}

// Clears the item and the edited flag along with the fields; otherwise the next save could carry a
// rack change left from the previous count.
void frmRackStock::newEntry()
{
    cmdPrint->setEnabled(false);
    mblnEditMode = false;
    mblnRackEdited = false;
    proposeNumber(store());
    txtfloat->clear();
    txtNarration->clear();
    txtItemName->clear();
    txtrack->clear();
    m_itemId = 0;
    startEntry();
}

void frmRackStock::writeLine(int row, const PhysicalLine& l)
{
    putLine(row, l, PhysColumnCount, {{PColExpiry, l.expiry}}, PColQty, PColAmount);
    // putLine has to leave a cell in column 0, because the quantity on hand is attached to it
    // here.
    msg->item(row, 0)->setData(QohRole, l.qoh);
}

// Reverse of writeLine. The expiry is taken as a date from the grid controller and not parsed from
// the shown text; a row without a first cell keeps the line's default quantity on hand.
PhysicalLine frmRackStock::readLine(int row) const
{
    PhysicalLine l = takeLine<PhysicalLine>(row, PhysColumnCount);
    if (const auto* it = msg->item(row, 0)) l.qoh = it->data(QohRole).toDouble();
    l.expiry = m_ctl->date(row, PColExpiry);
    return l;
}

void frmRackStock::showLines(const std::vector<PhysicalLine>& lines)
{
    msg->setEnabled(false);
    clearGrid();
    // One row more than there are lines, for the empty entry row: 3 lines give 4 rows.
    msg->setRowCount(int(lines.size()) + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        PhysicalLine l = lines[i];
        // Lines that bring their own number keep it; the others are numbered from 1.
        if (l.at(PColNo).isEmpty()) l.set(PColNo, QString::number(i + 1));
        writeLine(int(i), l);
    }
    // Four-digit numbers need more room: 1000 lines still use the narrow column, 1001 lines the
    // wide one.
    ui::setColumnTwips(msg, PColNo, lines.size() > 1000 ? 1000 : 450);
    msg->setEnabled(true);
    if (!lines.empty()) msg->setCurrentCell(0, PColActual);
}

void frmRackStock::FillRackStock(const QString& rack)
{
    // The open editor is closed before the rows are replaced, so that it does not stay over a cell
    // of the old list.
    m_ctl->leaveCell();
    txtfloat->hide();
    if (rack == kNone || rack.isEmpty()) {
        clearGrid();
        return;
    }
    // Override cursors stack in Qt, so both ways out restore this one. The failing way does it
    // before the warning, which then shows with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cboRack->setEnabled(false);
    try {
        showLines(store().rackLines(rack));
    } catch (const db::DbError& e) {
        clearGrid();
        QApplication::restoreOverrideCursor();
        cboRack->setEnabled(true);
        ui::warn(e.text());
        return;
    }
    cboRack->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void frmRackStock::FillItemStock(qint64 itemId, const QString& itemCode)
{
    // Set before the read, so that Refresh can try the same item again after a failed one.
    m_itemId = itemId;
    // Refresh passes no code, and the name already in the box then stays.
    if (!itemCode.isEmpty()) txtItemName->setText(itemCode);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        showLines(store().itemLines(itemId));
        txtrack->setText(store().itemRack(itemId));
        // The rack now shown is the stored one; only typing after this point counts as a change.
        mblnRackEdited = false;
    } catch (const db::DbError& e) {
        clearGrid();
        QApplication::restoreOverrideCursor();
        ui::warn(e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Works on the whole line, since the difference and the amount depend on other cells than the
// typed one.
void frmRackStock::typeCell(int row, int column, const QString& text)
{
    PhysicalLine l = readLine(row);
    physicalTyped(l, column, text, stockAmtFormat());
    // The number editor floating over the cell shows what was typed.
    if (msg->currentRow() == row && msg->currentColumn() == column && txtfloat->isVisible() && txtfloat->text() != text)
        txtfloat->setText(text);
    // Only the typed cell and the two that follow from it are written; the rest of the row and its
    // kept quantity on hand stay untouched.
    for (int c : {column, int(PColDiff), int(PColAmount)}) m_ctl->setText(row, c, l.at(c));
}

// Only renumbers the lines. Their amounts are already brought up to date by typeCell as each cell
// is typed.
void frmRackStock::CalculateAmount()
{
    for (int r = 0; r < m_ctl->lineCount(); ++r) m_ctl->setText(r, PColNo, QString::number(r + 1));
}

PhysicalVoucher frmRackStock::readVoucher() const
{
    PhysicalVoucher v;
    v.kind = MVchType;
    v.editMode = mblnEditMode;
    v.vchId = m_vchId;
    v.vchNo = txtVchNo->text();
    v.vchDate = dtpVchDate->date();
    // A count made by item while "<None>" is chosen is stored under the first rack.
    v.rack = cboRack->currentIndex() < 1 && cboRack->count() >= 2 ? cboRack->itemText(1) : cboRack->currentText();
    // Reached when the list holds nothing but <None>: its text is then the current one and is
    // turned into an empty rack.
    if (v.rack == kNone) v.rack.clear();
    v.narration = txtNarration->text();
    v.stamp = m_stamp;
    // Both conditions are needed: a rack typed with no item chosen belongs to nothing, and an
    // untouched rack must not be written back.
    if (m_itemId > 0 && mblnRackEdited)
        v.rackChange = RackChange{m_itemId, txtItemName->text().trimmed(), txtrack->text().trimmed()};
    v.lines = takeLines<PhysicalLine>([this](int r) { return readLine(r); });
    return v;
}

void frmRackStock::cmdSave_Click()
{
    if (!maySave()) return;
    PhysicalVoucher v = readVoucher();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PhysicalStockStore st = store();
    // Noted before the save, which empties v.rackChange once the rack is written. If the change is
    // still there afterwards, the flag stays set and the next save carries it again.
    const bool rackChanged = v.rackChange.has_value();
    saveAsking(
        [&](const document::Answers& answers) {
            const SaveOutcome out = st.saveAsked(v, answers);
            if (!out.question) QApplication::restoreOverrideCursor();
            // The rack change went with the count, or alone.
            if (rackChanged && !v.rackChange) mblnRackEdited = false;
            return out;
        },
        [&](int line) { return gridRowOf(v.lines, line); });
}

// Sends the shown voucher with its stamp, but under the given id. Returns true when the store did
// not refuse.
bool frmRackStock::DeleteEntry(qint64 refID)
{
    PhysicalVoucher v = readVoucher();
    v.vchId = refID;
    const auto refusal = store().tryDelete(v);
    if (refusal) refusal->show();
    return !refusal;
}

void frmRackStock::cmdPrint_Click()
{
    // The voucher as stored: a new count is printed once it is saved and opened.
    if (!cmdPrint->isEnabled() || !mblnEditMode || m_loadFailed) return;
    QString error;
    bool shown = false;
    try {
        shown = printing::report::openReport(companyDb(), printing::report::physicalStockRequest(m_vchId), &error);
    } catch (const db::DbError& e) {
        error = e.text();
    }
    if (!shown) ui::msgBox(error, ui::Ok, ui::Icon::Warning);
}

void frmRackStock::cmdTransfer_Click()
{
    if (!ui::askYesNo("Are you sure to change Rack to New Rack for Selected Items")) return;
    std::vector<qint64> ids;
    // Takes the item of each line in the grid once and leaves out rows without an item: items 5,
    // 5, 0, 9 give 5 and 9.
    for (int r = 0; r < m_ctl->lineCount(); ++r)
        if (rowItem(r) > 0 && std::find(ids.begin(), ids.end(), rowItem(r)) == ids.end()) ids.push_back(rowItem(r));
    QString problem;
    // The lists are read again, so that a rack first named in this transfer can appear in them.
    if (store().transfer(ids, cboNewRack->currentText(), &problem)) refreshLists();
    else ui::warn(problem);
}

// The picker leaves its choice in a shared selection and the focus returns to the box; that return
// is the signal to take it.
void frmRackStock::onItemBoxFocus()
{
    masters::ItemSelection& sel = masters::gItemSelection();
    if (sel.isEmpty()) return;
    const qint64 id = sel["ItemID"].toLongLong();
    const QString code = sel["ItemCode"];
    // Cleared once the values are copied, or the next focus would load the same item again.
    sel.clear();
    FillItemStock(id, code);
}

// A line typed by hand: the item from the picker brings its rates; the
// batch chosen then brings its expiry, rates and quantity on hand, which the
// count starts from.
void frmRackStock::onItemEditorFocus()
{
    masters::ItemSelection& sel = masters::gItemSelection();
    if (sel.isEmpty()) return;
    const int row = msg->currentRow();
    if (row < 0) return;
    PhysicalLine l = readLine(row);
    l.itemId = sel["ItemID"].toLongLong();
    l.qoh = 0;
    l.set(PColItem, sel["ItemName"]);
    l.set(PColPRate, sel["Prate"]);
    l.set(PColRate, sel["Srate"]);
    l.set(PColMrp, sel["MRP"]);
    l.set(PColPack, QStringLiteral("1"));
    l.set(PColSratePer, sel["SratePerOnPTR"]);
    // These cells described the row's former batch and count, and must not stay under the new
    // item.
    for (int c : {PColBatch, PColQty, PColActual, PColDiff, PColPtr, PColAmount}) l.set(c, {});
    l.expiry = {};
    l.set(PColExpiry, {});
    try {
        if (const auto f = itemFlags(companyDb(), l.itemId))
            l.set(PColRateIncl, f->rateInclusive ? QStringLiteral("YES") : QStringLiteral("NO"));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // Cleared before the cursor moves on, since a later focus of the item editor would otherwise
    // take the same item again.
    sel.clear();
    writeLine(row, l);
    cbo->setText(l.at(PColItem));
    m_ctl->ensureEntryRow();
    CalculateAmount();
    // Acts as if Enter had been pressed, so that entry goes on from the item cell without another
    // key.
    m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
}

void frmRackStock::fillFromBatch(int row, const BatchRow& b)
{
    PhysicalLine l = readLine(row);
    // Quantity and rates are set before physicalTyped runs below, because it works from the line
    // as it then stands. The Qty cell gets a formatted figure, l.qoh the exact one.
    l.qoh = b.qoh;
    l.expiry = b.expiry;
    l.set(PColQty, Numbers::Format(b.qoh, "#0"));
    l.set(PColPRate, plainNumber(b.prate));
    l.set(PColPtr, plainNumber(b.ptr));
    l.set(PColRate, plainNumber(b.srate));
    l.set(PColMrp, plainNumber(b.mrp));
    l.set(PColRateIncl, b.rateInclusive ? QStringLiteral("YES") : QStringLiteral("NO"));
    // The count starts at the quantity on hand: no difference until typed.
    physicalTyped(l, PColActual, plainNumber(b.qoh), stockAmtFormat());
    writeLine(row, l);
}

// F2 counts as handled even while the rack box is disabled, so it goes no further.
bool frmRackStock::windowKey(QKeyEvent* ke)
{
    switch (ke->key()) {
    case Qt::Key_F6: cmdPrint_Click(); return true;
    case Qt::Key_F2:
        if (txtrack->isEnabled()) {
            SSTab1->setCurrentIndex(1);
            txtrack->setFocus();
        }
        return true;
    default: return commonKey(ke);
    }
}

bool frmRackStock::otherKey(QObject* o, QKeyEvent* ke)
{
    if (o != txtItemName) return false;
    const QString t = ke->text();
    // A letter or digit opens the item picker with that character as the start of the search.
    // Backspace, arrows and Ctrl or Alt combinations stay with the box.
    if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        masters::frmSubWindow::instance()->startSearch(txtItemName, "Sales", t);
        return true;
    }
    return false;
}

void frmRackStock::otherEvent(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && o == txtItemName) onItemBoxFocus();
}

// A stored voucher gives an empty text; a new count gives the question.
QString frmRackStock::closeQuestion() const
{
    if (mblnEditMode) return {};
    return QStringLiteral("You are in the middle of a transaction. are you sure to close this window");
}

} // namespace stock
