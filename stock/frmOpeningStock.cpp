/*
 * Runs the entry window for opening stock, where lines are edited in a grid and pass as an
 * OpeningVoucher to and from OpeningStockStore. The grid is the working copy: writeLine and
 * readLine carry one line into a row and back, and readVoucher gathers the rows with the header
 * boxes. LoadWindow or newEntry sets up the id, stamp and saved date that a later save or delete
 * sends along. The base class supplies the shared editors and commands, and the overrides here add
 * the columns, the keys and the filling of a line.
 */
#include "stock/frmOpeningStock.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/items/ItemSelection.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace stock {

namespace {
// Captions are matched to columns by position, so a column added in the middle needs its caption
// at the same place.
const char* const kHeadings[OpenColumnCount] = {"No", "Item", "Batch", "MfgDate", "Expiry", "Rack", "Pack",
                                                "QtyInPack", "Qty Loose", "PRate", "PTR", "S.Rate", "MRP",
                                                "SRInc", "Amount", "", "", "", ""};
} // namespace

// The column set tells the base that F9 lands on the item, that Enter in the batch editor fills
// the line while the expiry is empty, and which cells are emptied with the batch text. buildForm
// has to run before the editor map and the connections, because it creates cboRack and cmdExcel.
frmOpeningStock::frmOpeningStock(QWidget* parent)
    : StockVoucherWindow(Columns{OpenColumnCount, OColItem, OColBatch, OColItem, OColExpiry,
                                 {OColMfgDate, OColExpiry, OColPack, OColQty, OColLoose, OColPRate, OColPtr,
                                  OColSRate, OColMrp}},
                         parent)
{
    setObjectName("frmOpeningStock");
    setWindowTitle("Opening Stock");
    buildForm();
    m_ctl->setAutoKeys(false);
    m_ctl->setExpiryColumn(OColExpiry, "dd/MMM/yy");
    m_ctl->setDateColumn(OColMfgDate, "dd/MMM/yy");
    QVector<QWidget*> map(OpenColumnCount, nullptr);
    map[OColItem] = cbo;
    map[OColBatch] = cboBatch;
    // Both date columns share one floating editor. With the setting off, the manufacturing date
    // gets no editor, and buildForm hides its column.
    if (gSettings().gBlnMfgDate) map[OColMfgDate] = dtpFloat;
    map[OColExpiry] = dtpFloat;
    map[OColRack] = cboRack;
    for (int c : {OColQty, OColPRate, OColPtr, OColSRate, OColMrp}) map[c] = txtfloat;
    map[OColSRInc] = cboFloatRateInc;
    m_ctl->setEditors(map);
    mdlControlManager::SetKeyFilter(txtVchNo, mdlControlManager::KeyFilter::Integer);

    connect(m_ctl, &ui::GridEditController::cellEntered, this, &frmOpeningStock::onCellEntered);
    connect(txtfloat, &QLineEdit::textEdited, this, &frmOpeningStock::onValueEdited);
    // The focus test keeps changes made by code, such as refreshLists clearing the box, from
    // overwriting the rack of the current row.
    connect(cboRack, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (cboRack->hasFocus() && msg->currentRow() >= 0) m_ctl->setText(msg->currentRow(), OColRack, t);
    });
    connect(cmdSave, &QPushButton::clicked, this, &frmOpeningStock::cmdSave_Click);
    connect(cmdExcel, &QPushButton::clicked, this, &frmOpeningStock::cmdExcel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(msg, &QTableWidget::cellDoubleClicked, this, [this](int row) { openItemWindow(rowItem(row)); });
    finishSetup();
    resize(1100, 620);
}

void frmOpeningStock::buildForm()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    // Never shown, but it carries the voucher's salesman: LoadWindow selects the stored id here
    // and readVoucher reads it back for the save.
    cboSalesMan = new QComboBox;
    cboSalesMan->setObjectName("cboSalesMan");
    cboSalesMan->hide();
    cmdExcel = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), "E&xcel");
    cmdExcel->setObjectName("cmdExcel");
    cmdExcel->setToolTip("Export the lines to a spreadsheet");
    head->addWidget(lblVchNo);
    head->addWidget(txtVchNo);
    head->addSpacing(12);
    head->addWidget(lblDate);
    head->addWidget(dtpVchDate);
    head->addStretch(1);
    head->addWidget(cmdExcel);
    top->addLayout(head);

    QStringList heads;
    for (const char* h : kHeadings) heads << QString::fromLatin1(h);
    msg->setHorizontalHeaderLabels(heads);
    for (int c = 0; c < OpenColumnCount; ++c)
        msg->horizontalHeaderItem(c)->setTextAlignment((c == OColItem || c == OColBatch || c == OColExpiry)
                                                           ? Qt::AlignLeft | Qt::AlignVCenter
                                                           : Qt::AlignRight | Qt::AlignVCenter);
    ui::setColumnTwips(msg, OColNo, 450);
    ui::setColumnTwips(msg, OColItem, 3850);
    ui::setColumnTwips(msg, OColBatch, 1200);
    ui::setColumnTwips(msg, OColMfgDate, gSettings().gBlnMfgDate ? 1000 : 0);
    ui::setColumnTwips(msg, OColExpiry, 1300);
    ui::setColumnTwips(msg, OColRack, 900);
    // Its caption shows whole, bold too while the cursor is in the column.
    ui::setColumnTwips(msg, OColQty, 1150);
    for (int c = OColPRate; c <= OColMrp; ++c) ui::setColumnTwips(msg, c, 1000);
    ui::setColumnTwips(msg, OColSRInc, 700);
    ui::setColumnTwips(msg, OColAmount, 1200);
    // Hidden columns still hold data of the line, such as the pack and the rack last agreed with
    // the item master, and readLine reads them with the others.
    for (int c : {OColPack, OColLoose, OColSpare, OColRackWas, OColPackCopy, OColSratePer}) msg->setColumnHidden(c, true);
    if (!gSettings().gBlnMfgDate) msg->setColumnHidden(OColMfgDate, true);
    top->addWidget(msg, 1);

    // A child of the viewport, so its position is in the same coordinates as the grid's cells and
    // it is clipped with them.
    cboRack = new QComboBox(msg->viewport());
    cboRack->setObjectName("cboRack");
    cboRack->setEditable(true);
    cboRack->hide();
    top->addLayout(buttonRow({}));
}

// Built anew on each call with the manufacturing-date setting in force at that moment.
OpeningStockStore frmOpeningStock::store() const { return OpeningStockStore(companyDb(), gSettings().gBlnMfgDate); }

void frmOpeningStock::refreshLists()
{
    cboSalesMan->clear();
    cboRack->clear();
    try {
        // The employee id goes in as item data, which is what LoadWindow selects by and
        // readVoucher returns.
        for (const auto& r : companyDb().rows("SELECT DISTINCT EmpID, EmpCode FROM tblEmployeeMaster"))
            cboSalesMan->addItem(db::toText(r[1]), db::toInt(r[0]));
        for (const auto& r : companyDb().rows("SELECT DISTINCT Rack FROM tblItemMaster WHERE Rack IS NOT NULL ORDER BY Rack"))
            cboRack->addItem(db::toText(r[0]));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
}

// False means only that startLoad refused. A stored voucher that could not be read still gives
// true, with the window left as takeStored set it.
bool frmOpeningStock::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString&, bool)
{
    bool isNew = false;
    if (!startLoad(VchType, QStringLiteral("Opening Stock"), blnEditMode, &isNew)) return false;
    if (isNew) return true;
    QString problem;
    const auto v = store().load(refID, MVchType, &problem);
    if (!takeStored(v, refID, problem)) return true;
    m_savedDate = v->savedDate;
    // The minimum is set before the date, since the box may still hold a later minimum from
    // another voucher that would keep this date out.
    dtpVchDate->setMinimumDate(v->savedDate);
    dtpVchDate->setDate(v->vchDate);
    mdlControlManager::SelectByItemData(cboSalesMan, v->salesManId);
    clearGrid();
    // One row more than the lines, for the next entry: three lines give four rows, written to rows
    // 0 to 2. takeLines leaves the last row out while it has no item.
    msg->setRowCount(int(v->lines.size()) + 1);
    for (size_t i = 0; i < v->lines.size(); ++i) writeLine(int(i), v->lines[i]);
    if (!v->lines.empty()) cbo->setText(v->lines.front().at(OColItem));
    CalculateAmount();
    if (txtVchNo->isEnabled() && txtVchNo->isVisible()) txtVchNo->setFocus();
    msg->setCurrentCell(0, OColItem);
    return true;
}

void frmOpeningStock::newEntry()
{
    m_savedDate = QDate();
    // The minimum of a voucher loaded earlier is lifted first, or it could keep out the working
    // date that proposeNumber sets.
    dtpVchDate->setMinimumDate(QDate(1900, 1, 1));
    proposeNumber(store());
    cbo->hide();
    startEntry();
}

void frmOpeningStock::writeLine(int row, const OpeningLine& l)
{
    putLine(row, l, OpenColumnCount, {{OColMfgDate, l.mfgDate}, {OColExpiry, l.expiry}}, OColPack, OColAmount);
}

// takeLine copies every cell as text; the two dates are then read through the controller, so the
// line has them as dates and not only as shown.
OpeningLine frmOpeningStock::readLine(int row) const
{
    OpeningLine l = takeLine<OpeningLine>(row, OpenColumnCount);
    l.mfgDate = m_ctl->date(row, OColMfgDate);
    l.expiry = m_ctl->date(row, OColExpiry);
    return l;
}

// The line goes into the last row, so an entry row is ensured before writing, and again afterwards
// for the next line.
void frmOpeningStock::addLine(const OpeningLine& l)
{
    m_ctl->ensureEntryRow();
    const int row = msg->rowCount() - 1;
    writeLine(row, l);
    m_ctl->ensureEntryRow();
    CalculateAmount();
}

OpeningVoucher frmOpeningStock::readVoucher() const
{
    OpeningVoucher v;
    v.kind = MVchType;
    v.editMode = mblnEditMode;
    v.vchId = m_vchId;
    v.vchNo = txtVchNo->text();
    v.vchDate = dtpVchDate->date();
    v.savedDate = m_savedDate;
    v.salesManId = cboSalesMan->currentData().toLongLong();
    v.stamp = m_stamp;
    v.lines = takeLines<OpeningLine>([this](int r) { return readLine(r); });
    return v;
}

// Adds nothing up and does not work out amounts from quantity and rate: it numbers the rows and
// rewrites each amount in plain form. The last row is skipped while it has no item, so two lines
// and an empty entry row are numbered 1 and 2.
void frmOpeningStock::CalculateAmount()
{
    for (int r = 0; r < msg->rowCount(); ++r)
        if (rowItem(r) != 0 || r < msg->rowCount() - 1) {
            m_ctl->setText(r, OColNo, QString::number(r + 1));
            m_ctl->setText(r, OColAmount, plainNumber(Numbers::Val(m_ctl->text(r, OColAmount))));
            for (int c = OColPack; c <= OColAmount; ++c)
                if (auto* it = msg->item(r, c)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
}

void frmOpeningStock::onValueEdited(const QString& text)
{
    if (!txtfloat->hasFocus()) return;
    const int row = msg->currentRow(), col = msg->currentColumn();
    if (row < 0) return;
    OpeningLine l = readLine(row);
    // openingTyped works on a copy of the line. Only the typed cell, the PTR and the amount go
    // back to the grid, so any further field it is made to change must be added to the list below.
    openingTyped(l, col, text, stockAmtFormat());
    for (int c : {col, int(OColPtr), int(OColAmount)}) m_ctl->setText(row, c, l.at(c));
    CalculateAmount();
}

// Compares the rack with the hidden copy when the cursor enters a cell from the rack to the loose
// quantity. With A1 stored and B2 typed, Yes writes B2 to the item master at once, without waiting
// for the voucher's save, and No puts A1 back. If the update fails, both cells stay as they are,
// so the question comes again.
void frmOpeningStock::onCellEntered(int row, int column)
{
    if (column < OColRack || column > OColLoose || rowItem(row) == 0) return;
    const QString rack = m_ctl->text(row, OColRack), was = m_ctl->text(row, OColRackWas);
    if (rack == was) return;
    if (ui::askYesNo("Are you sure to update ItemMaster Rack " + was + " to " + rack)) {
        try {
            companyDb().exec("UPDATE tblItemMaster SET Rack = ? WHERE ItemID = ?", {rack.trimmed(), rowItem(row)});
            m_ctl->setText(row, OColRackWas, rack);
        } catch (const db::DbError& e) {
            ui::warn(e.text());
        }
    } else {
        m_ctl->setText(row, OColRack, was);
    }
}

// Takes over the item the picker left in the shared selection; an empty selection means the focus
// came for another reason. Cells not set here, such as batch and quantity, keep what the row had.
void frmOpeningStock::onItemEditorFocus()
{
    masters::ItemSelection& sel = masters::gItemSelection();
    if (sel.isEmpty()) return;
    const int row = msg->currentRow();
    if (row < 0) return;
    OpeningLine l = readLine(row);
    l.itemId = sel["ItemID"].toLongLong();
    l.set(OColItem, sel["ItemName"]);
    try {
        const auto r = companyDb().rows("SELECT Rack, Conversion, RateInclusive FROM tblItemMaster WHERE ItemID = ?",
                                        {l.itemId});
        if (!r.empty()) {
            l.set(OColRack, db::toText(r[0][0]));
            const double conv = db::toDouble(r[0][1]);
            // A conversion of zero or less counts as a pack of 1.
            l.set(OColPack, conv > 0 ? plainNumber(conv) : QStringLiteral("1"));
            l.set(OColSRInc, db::toInt(r[0][2]) == 1 ? QStringLiteral("YES") : QStringLiteral("NO"));
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // Copied after the query, so rack and copy start equal and onCellEntered asks only once the
    // rack is changed.
    l.set(OColRackWas, l.at(OColRack));
    l.set(OColPackCopy, l.at(OColPack));
    l.set(OColPRate, sel["Prate"]);
    l.set(OColSRate, sel["Srate"]);
    l.set(OColMrp, sel["MRP"]);
    l.set(OColSratePer, sel["SratePerOnPTR"]);
    // Emptied once its values are copied, and before the cursor moves on, so a later focus does
    // not fill another line with the same item.
    sel.clear();
    writeLine(row, l);
    cbo->setText(l.at(OColItem));
    m_ctl->ensureEntryRow();
    // Moves on as if Enter had been pressed in the item cell.
    m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
}

void frmOpeningStock::fillFromBatch(int row, const BatchRow& b)
{
    // A batch without a valid manufacturing date gets its expiry in that column.
    m_ctl->setDate(row, OColMfgDate, b.mfgDate.isValid() ? b.mfgDate : b.expiry);
    m_ctl->setDate(row, OColExpiry, b.expiry);
    m_ctl->setText(row, OColPRate, plainNumber(b.prate));
    m_ctl->setText(row, OColPtr, plainNumber(b.ptr));
    m_ctl->setText(row, OColSRate, plainNumber(b.srate));
    m_ctl->setText(row, OColMrp, plainNumber(b.mrp));
    m_ctl->setText(row, OColLoose, "0");
}

void frmOpeningStock::cmdSave_Click()
{
    if (!maySave()) return;
    // Read after maySave, which leaves the cell being edited, so the last value typed is in the
    // grid by now.
    OpeningVoucher v = readVoucher();
    cmdSave->setEnabled(false);
    OpeningStockStore st = store();
    saveAsking(
        [&](const document::Answers&) {
            const SaveOutcome out = st.save(v);
            // Enabled again before the outcome is handled, so a refused voucher can be corrected
            // and saved again.
            cmdSave->setEnabled(true);
            return out;
        },
        [&](int line) { return gridRowOf(v.lines, line); });
}

bool frmOpeningStock::DeleteEntry(qint64 refID)
{
    // The store gets the voucher as it stands in the window, with only the id replaced by the one
    // asked for.
    OpeningVoucher v = readVoucher();
    v.vchId = refID;
    const auto refusal = store().tryDelete(v);
    if (refusal) refusal->show();
    return !refusal;
}

void frmOpeningStock::cmdExcel_Click()
{
    setEnabled(false);
    // Lets the window repaint as disabled before the export begins, while clicks and keys are held
    // back.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    mdlControlManager::ExportGridToExcel(msg, "Opening-stock " + txtVchNo->text(), "");
    setEnabled(true);
}

QDate frmOpeningStock::voucherListFrom() const { return dtpVchDate->date(); }

bool frmOpeningStock::otherKey(QObject* o, QKeyEvent* ke)
{
    const int key = ke->key();
    // The keypad flag is dropped so that Enter on the keypad acts like the main key in the
    // editors.
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (o == cbo || o == cboBatch || o == txtfloat || o == dtpFloat || o == cboRack || o == cboFloatRateInc) {
        const bool altDelete = key == Qt::Key_Delete && (mods & Qt::AltModifier);
        const bool used = m_ctl->navigate(key, mods);
        // Run after navigate has handled Alt+Delete, so the numbering fits the rows as they then
        // are.
        if (altDelete) CalculateAmount();
        return used;
    }
    if (o == msg) {
        if (isEnter(key) && msg->currentRow() < 0) {
            m_ctl->goTo(0, OColItem);
            return true;
        }
        return m_ctl->navigate(key, ke->modifiers());
    }
    if ((o == txtVchNo || o == dtpVchDate) && isEnter(key)) {
        // Enter goes from number to date to the first item cell; with Shift it returns to the
        // number from either box.
        if (ke->modifiers() & Qt::ShiftModifier) txtVchNo->setFocus();
        else if (o == txtVchNo) dtpVchDate->setFocus();
        else {
            msg->setFocus();
            m_ctl->goTo(0, OColItem);
        }
        return true;
    }
    return false;
}

void frmOpeningStock::otherEvent(QObject* o, QEvent* e)
{
    // The visibility test avoids the question when the box loses focus because the window is being
    // hidden.
    if (e->type() == QEvent::FocusOut && o == dtpVchDate && isVisible()) dateMayBeAhead(dtpVchDate);
}

QString frmOpeningStock::closeQuestion() const { return unsavedVoucherQuestion(); }

} // namespace stock
