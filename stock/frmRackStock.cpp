#include "stock/frmRackStock.h"

#include "stock/StockWindowParts.h"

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
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
QString amtFormat() { return gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat; }
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }
const QString kNone = QStringLiteral("<None>");
constexpr int QohRole = Qt::UserRole + 1;
} // namespace

frmRackStock::frmRackStock(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmRackStock");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Physical Stock Rack");
    buildForm();
    m_ctl = new ui::GridEditController(msg);
    m_ctl->setExpiryColumn(PColExpiry, "dd/MMM/yy");
    m_ctl->setExpiryProposal(workingDate().addMonths(12));
    QVector<QWidget*> map(PhysColumnCount, nullptr);
    map[PColItem] = cbo;
    map[PColBatch] = cboBatch;
    map[PColExpiry] = dtpFloat;
    for (int c : {PColActual, PColPRate, PColPtr, PColRate, PColMrp}) map[c] = txtfloat;
    map[PColRateIncl] = cboFloatRateInc;
    m_ctl->setEditors(map);
    mdlControlManager::SetFormStyle(this);
    mdlControlManager::SetKeyFilter(txtVchNo, mdlControlManager::KeyFilter::Numeric);
    mdlControlManager::SetKeyFilter(txtfloat, mdlControlManager::KeyFilter::Numeric);
    dtpVchDate->setDate(workingDate());

    connect(txtfloat, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (txtfloat->hasFocus() && msg->currentRow() >= 0) typeCell(msg->currentRow(), msg->currentColumn(), t);
    });
    connect(m_ctl, &ui::GridEditController::rowRemoved, this, [this] { CalculateAmount(); });
    connect(m_ctl, &ui::GridEditController::pastEnd, this, [this] { cmdSave->setFocus(); });
    connect(cboBatch, &QComboBox::activated, this, [this](int i) {
        if (!m_fillingBatches) onBatchChosen(cboBatch->itemText(i));
    });
    connect(cboBatch, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (m_fillingBatches || !cboBatch->hasFocus()) return;
        const int row = msg->currentRow();
        if (row < 0) return;
        m_ctl->setText(row, PColBatch, t);
        if (t.trimmed().isEmpty())
            for (int c : {PColExpiry, PColQty, PColActual, PColDiff, PColPtr, PColRate, PColMrp}) m_ctl->setText(row, c, {});
    });
    connect(cboRack, &QComboBox::activated, this, [this](int i) {
        if (!m_filling) FillRackStock(cboRack->itemText(i));
    });
    connect(txtrack, &QLineEdit::textEdited, this, [this] { mblnRackEdited = true; });
    connect(cmdLoad, &QPushButton::clicked, this, [this] {
        if (m_itemId > 0) FillItemStock(m_itemId);
    });
    connect(cmdTransfer, &QPushButton::clicked, this, &frmRackStock::cmdTransfer_Click);
    connect(lstBillNos, &QListWidget::itemClicked, this, [this] { onVoucherListChosen(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmRackStock::cmdSave_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmRackStock::cmdDelete_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmRackStock::cmdPrint_Click);
    connect(cmdREfresh, &QPushButton::clicked, this, [this] { refreshLists(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_closeAsked = true;
        close();
    });
    qApp->installEventFilter(this);
    resize(1100, 640);
}

frmRackStock::~frmRackStock() { qApp->removeEventFilter(this); }

void frmRackStock::buildForm()
{
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    lblVchNo = new QLabel("Vch &No:");
    txtVchNo = new QLineEdit;
    txtVchNo->setObjectName("txtVchNo");
    txtVchNo->setMaximumWidth(120);
    lblVchNo->setBuddy(txtVchNo);
    auto* lblDate = new QLabel("&Date:");
    dtpVchDate = new QDateEdit;
    dtpVchDate->setObjectName("dtpVchDate");
    dtpVchDate->setDisplayFormat("dd/MMM/yyyy");
    dtpVchDate->setCalendarPopup(true);
    lblDate->setBuddy(dtpVchDate);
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
    cboNewRack->setEditable(true);
    cboNewRack->setMinimumWidth(160);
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
    SSTab1->addTab(rackTab, "Rack");
    SSTab1->addTab(itemTab, "ItemName");
    fl->addWidget(SSTab1);
    top->addWidget(fraSearch);

    msg = new QTableWidget(0, PhysColumnCount);
    msg->setObjectName("msg");
    msg->setToolTip("Enter -  Move Forward | Shift+Enter - Move Backward |  Alt+Del - Remove | Alt + ArrowKeys - Navigate");
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msg->setSelectionMode(QAbstractItemView::SingleSelection);
    msg->verticalHeader()->hide();
    msg->setHorizontalHeaderLabels({"No", "Item", "Batch", "Expiry", "Qty", "Actual", "Diff", "PRate", "PTR", "Rate",
                                    "MRP", "Pack", "Amount", "SratePer", "", "RateInclusive", ""});
    ui::setColumnTwips(msg, PColNo, 450);
    ui::setColumnTwips(msg, PColItem, 2800);
    ui::setColumnTwips(msg, PColBatch, 1000);
    ui::setColumnTwips(msg, PColExpiry, 1300);
    for (int c = PColQty; c <= PColAmount; ++c) ui::setColumnTwips(msg, c, 900);
    ui::setColumnTwips(msg, PColRateIncl, 1200);
    for (int c : {PColSratePer, PColSpare, PColSpare2}) msg->setColumnHidden(c, true);
    for (int c = PColQty; c <= PColAmount; ++c)
        msg->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(msg, 1);

    lstBillNos = new QListWidget(this);
    lstBillNos->setObjectName("lstBillNos");
    lstBillNos->hide();
    lstBillNos->setGeometry(10, 40, 160, 240);
    cbo = new QLineEdit(msg->viewport());
    cbo->setObjectName("cbo");
    cbo->setReadOnly(true);
    cboBatch = new QComboBox(msg->viewport());
    cboBatch->setObjectName("cboBatch");
    cboBatch->setEditable(true);
    dtpFloat = new QLineEdit(msg->viewport());
    dtpFloat->setObjectName("dtpFloat");
    dtpFloat->setPlaceholderText("MM/YY");
    dtpFloat->setToolTip("Expiry as MM/YY (03/27 or Mar/27)");
    for (QWidget* e : {static_cast<QWidget*>(cbo), static_cast<QWidget*>(cboBatch), static_cast<QWidget*>(dtpFloat)})
        e->hide();
    txtfloat = new QLineEdit(msg->viewport());
    txtfloat->setObjectName("txtfloat");
    txtfloat->setAlignment(Qt::AlignRight);
    cboFloatRateInc = new QComboBox(msg->viewport());
    cboFloatRateInc->setObjectName("cboFloatRateInc");
    cboFloatRateInc->addItems({"NO", "YES"});
    txtfloat->hide();
    cboFloatRateInc->hide();

    auto* buttons = new QHBoxLayout;
    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save [F5]");
    cmdSave->setObjectName("cmdSave");
    cmdcancel = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), "Delete [F7]");
    cmdcancel->setObjectName("cmdcancel");
    // Print: the stored voucher's printout, headed "Stock Value".
    cmdPrint = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), " &Print [F6]");
    cmdPrint->setObjectName("cmdPrint");
    cmdPrint->setEnabled(false);
    cmdREfresh = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), "Refresh [F8]");
    cmdREfresh->setObjectName("cmdREfresh");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");
    buttons->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdcancel, cmdPrint, cmdREfresh, cmdClose}) buttons->addWidget(b);
    top->addLayout(buttons);
}

PhysicalStockStore frmRackStock::store() const { return PhysicalStockStore(companyDb(), amtFormat()); }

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
    const int at = cboRack->findText(kept);
    cboRack->setCurrentIndex(at > 0 ? at : 0);
    cboNewRack->setCurrentIndex(-1);
    m_filling = false;
}

bool frmRackStock::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString&)
{
    mblnRackEdited = false;
    MVchType = VchType.isEmpty() ? QStringLiteral("Physical Stock") : VchType;
    if (!mdlControlManager::CheckPermission(5, "Physical Stock")) return false;
    mblnEditMode = blnEditMode;
    lblVchNo->setText("Vch &No:");
    refreshLists();
    m_loadFailed = false;
    cmdSave->setEnabled(true);
    cmdcancel->setEnabled(true);
    if (!blnEditMode) {
        newEntry();
        return true;
    }
    const auto v = store().load(refID, MVchType);
    if (!v) {
        newEntry();
        mblnEditMode = true;
        m_loadFailed = true;
        m_vchId = refID;
        cmdSave->setEnabled(false);
        cmdcancel->setEnabled(false);
        ui::warn(QStringLiteral("The %1 could not be read. It is shown empty and cannot be saved or deleted here.")
                     .arg(MVchType));
        return true;
    }
    m_vchId = v->vchId;
    m_stamp = v->stamp;
    txtVchNo->setText(v->vchNo);
    txtNarration->setText(v->narration);
    dtpVchDate->setDate(v->vchDate);
    if (!v->rack.isEmpty()) {
        m_filling = true;
        int at = cboRack->findText(v->rack);
        if (at < 0) {
            cboRack->addItem(v->rack);
            at = cboRack->count() - 1;
        }
        cboRack->setCurrentIndex(at);
        m_filling = false;
    }
    showLines(v->lines);
    cmdPrint->setEnabled(true);
    if (txtVchNo->isEnabled() && txtVchNo->isVisible()) txtVchNo->setFocus();
    return true;
}

void frmRackStock::newEntry()
{
    cmdPrint->setEnabled(false);
    m_stamp.clear();
    mblnEditMode = false;
    mblnRackEdited = false;
    dtpVchDate->setDate(workingDate());
    try {
        const PhysicalStockStore s = store();
        m_vchId = s.nextVchId();
        txtVchNo->setText(s.nextVchNo(MVchType));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    txtfloat->hide();
    txtfloat->clear();
    txtNarration->clear();
    txtItemName->clear();
    txtrack->clear();
    m_itemId = 0;
    clearGrid();
    if (dtpVchDate->isEnabled() && dtpVchDate->isVisible()) dtpVchDate->setFocus();
}

void frmRackStock::clearGrid()
{
    m_ctl->leaveCell();
    msg->setRowCount(0);
    m_ctl->ensureEntryRow();
}

qint64 frmRackStock::rowItem(int row) const
{
    const auto* it = msg->item(row, 0);
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

void frmRackStock::writeLine(int row, const PhysicalLine& l)
{
    if (!msg->item(row, 0)) msg->setItem(row, 0, new QTableWidgetItem);
    msg->item(row, 0)->setData(Qt::UserRole, l.itemId);
    msg->item(row, 0)->setData(QohRole, l.qoh);
    for (int c = 0; c < PhysColumnCount; ++c) {
        if (c == PColExpiry && l.expiry.isValid()) m_ctl->setDate(row, c, l.expiry);
        else m_ctl->setText(row, c, l.at(c));
        if (auto* it = msg->item(row, c); it && c >= PColQty && c <= PColAmount)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

PhysicalLine frmRackStock::readLine(int row) const
{
    PhysicalLine l;
    l.row = row;
    l.itemId = rowItem(row);
    if (const auto* it = msg->item(row, 0)) l.qoh = it->data(QohRole).toDouble();
    for (int c = 0; c < PhysColumnCount; ++c) l.set(c, m_ctl->text(row, c));
    l.expiry = m_ctl->date(row, PColExpiry);
    return l;
}

void frmRackStock::showLines(const std::vector<PhysicalLine>& lines)
{
    msg->setEnabled(false);
    clearGrid();
    msg->setRowCount(int(lines.size()) + 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        PhysicalLine l = lines[i];
        if (l.at(PColNo).isEmpty()) l.set(PColNo, QString::number(i + 1));
        writeLine(int(i), l);
    }
    ui::setColumnTwips(msg, PColNo, lines.size() > 1000 ? 1000 : 450);
    msg->setEnabled(true);
    if (!lines.empty()) msg->setCurrentCell(0, PColActual);
}

void frmRackStock::FillRackStock(const QString& rack)
{
    m_ctl->leaveCell();
    txtfloat->hide();
    if (rack == kNone || rack.isEmpty()) {
        clearGrid();
        return;
    }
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
    m_itemId = itemId;
    if (!itemCode.isEmpty()) txtItemName->setText(itemCode);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        showLines(store().itemLines(itemId));
        txtrack->setText(store().itemRack(itemId));
        mblnRackEdited = false;
    } catch (const db::DbError& e) {
        clearGrid();
        QApplication::restoreOverrideCursor();
        ui::warn(e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
}

void frmRackStock::typeCell(int row, int column, const QString& text)
{
    PhysicalLine l = readLine(row);
    physicalTyped(l, column, text, amtFormat());
    // The number editor floating over the cell shows what was typed.
    if (msg->currentRow() == row && msg->currentColumn() == column && txtfloat->isVisible() && txtfloat->text() != text)
        txtfloat->setText(text);
    for (int c : {column, int(PColDiff), int(PColAmount)}) m_ctl->setText(row, c, l.at(c));
}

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
    if (v.rack == kNone) v.rack.clear();
    v.narration = txtNarration->text();
    v.stamp = m_stamp;
    if (m_itemId > 0 && mblnRackEdited)
        v.rackChange = RackChange{m_itemId, txtItemName->text().trimmed(), txtrack->text().trimmed()};
    for (int r = 0; r < msg->rowCount(); ++r) {
        PhysicalLine l = readLine(r);
        if (l.itemId == 0 && r == msg->rowCount() - 1) continue;
        v.lines.push_back(std::move(l));
    }
    return v;
}

void frmRackStock::cmdSave_Click()
{
    if (!cmdSave->isEnabled() || m_loadFailed) return;
    m_ctl->leaveCell();
    PhysicalVoucher v = readVoucher();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto out = store().save(v);
    QApplication::restoreOverrideCursor();
    if (out.rackSaved) mblnRackEdited = false;
    if (!out.saved) {
        showSaveRefusal(out, gridRowOf(v.lines, out.line), txtVchNo, msg, m_ctl, PColItem);
        return;
    }
    if (mblnEditMode) {
        m_closeAsked = true;
        close();
        return;
    }
    newEntry();
}

bool frmRackStock::DeleteEntry(qint64 refID)
{
    PhysicalVoucher v = readVoucher();
    v.vchId = refID;
    return store().deleteEntry(v);
}

void frmRackStock::cmdDelete_Click()
{
    if (!cmdcancel->isEnabled()) return;
    if (!ui::askYesNo("Are you sure to delete this entry")) return;
    if (mblnEditMode && !m_loadFailed && !DeleteEntry(m_vchId)) return;
    m_closeAsked = true;
    close();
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
    for (int r = 0; r < m_ctl->lineCount(); ++r)
        if (rowItem(r) > 0 && std::find(ids.begin(), ids.end(), rowItem(r)) == ids.end()) ids.push_back(rowItem(r));
    if (store().transfer(ids, cboNewRack->currentText())) refreshLists();
}

void frmRackStock::onItemBoxFocus()
{
    masters::ItemSelection& sel = masters::gItemSelection();
    if (sel.isEmpty()) return;
    const qint64 id = sel["ItemID"].toLongLong();
    const QString code = sel["ItemCode"];
    sel.clear();
    FillItemStock(id, code);
}

void frmRackStock::toggleVoucherList()
{
    if (lstBillNos->isVisible()) {
        lstBillNos->hide();
        txtVchNo->setFocus();
        return;
    }
    lstBillNos->clear();
    auto* n = new QListWidgetItem("<New>");
    n->setData(Qt::UserRole, 0);
    lstBillNos->addItem(n);
    try {
        for (const IdText& v : voucherList(companyDb(), MVchType, QDate(1900, 1, 1))) {
            auto* it = new QListWidgetItem(v.text);
            it->setData(Qt::UserRole, v.id);
            lstBillNos->addItem(it);
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    lstBillNos->raise();
    lstBillNos->show();
    lstBillNos->setFocus();
}

void frmRackStock::onVoucherListChosen()
{
    auto* it = lstBillNos->currentItem();
    if (!it) return;
    const qint64 id = it->data(Qt::UserRole).toLongLong();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadWindow(MVchType, id > 0, id);
    QApplication::restoreOverrideCursor();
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
    for (int c : {PColBatch, PColQty, PColActual, PColDiff, PColPtr, PColAmount}) l.set(c, {});
    l.expiry = {};
    l.set(PColExpiry, {});
    try {
        if (const auto f = itemFlags(companyDb(), l.itemId))
            l.set(PColRateIncl, f->rateInclusive ? QStringLiteral("YES") : QStringLiteral("NO"));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    sel.clear();
    writeLine(row, l);
    cbo->setText(l.at(PColItem));
    m_ctl->ensureEntryRow();
    CalculateAmount();
    m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
}

void frmRackStock::onBatchEditorFocus()
{
    const int row = msg->currentRow();
    if (row < 0) return;
    m_fillingBatches = true;
    fillBatchEditor(cboBatch, rowItem(row), m_ctl->text(row, PColBatch));
    m_fillingBatches = false;
}

void frmRackStock::onBatchChosen(const QString& batch)
{
    const int row = msg->currentRow();
    if (row < 0) return;
    if (m_ctl->text(row, PColBatch).trimmed().isEmpty()) m_ctl->setText(row, PColBatch, batch);
    if (batch.trimmed().isEmpty()) return;
    m_ctl->setText(row, PColBatch, batch);
    try {
        const auto b = batchRow(companyDb(), rowItem(row), batch);
        if (!b) return;
        PhysicalLine l = readLine(row);
        l.qoh = b->qoh;
        l.expiry = b->expiry;
        l.set(PColQty, Numbers::Format(b->qoh, "#0"));
        l.set(PColPRate, plainNumber(b->prate));
        l.set(PColPtr, plainNumber(b->ptr));
        l.set(PColRate, plainNumber(b->srate));
        l.set(PColMrp, plainNumber(b->mrp));
        l.set(PColRateIncl, b->rateInclusive ? QStringLiteral("YES") : QStringLiteral("NO"));
        // The count starts at the quantity on hand: no difference until typed.
        physicalTyped(l, PColActual, plainNumber(b->qoh), amtFormat());
        writeLine(row, l);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, gLogin().gTitle);
    }
}

bool frmRackStock::windowKey(QKeyEvent* ke)
{
    const bool shift = ke->modifiers() & Qt::ShiftModifier;
    switch (ke->key()) {
    case Qt::Key_F5: cmdSave_Click(); return true;
    case Qt::Key_F7: cmdDelete_Click(); return true;
    case Qt::Key_F6: cmdPrint_Click(); return true;
    case Qt::Key_F2:
        if (txtrack->isEnabled()) {
            SSTab1->setCurrentIndex(1);
            txtrack->setFocus();
        }
        return true;
    case Qt::Key_F10: dtpVchDate->setFocus(); return true;
    case Qt::Key_F9:
        if (QApplication::focusWidget() == msg || msg->isAncestorOf(QApplication::focusWidget())) {
            m_ctl->leaveCell();
            txtVchNo->setFocus();
        } else {
            msg->setFocus();
            m_ctl->goTo(0, PColActual);
        }
        return true;
    case Qt::Key_F3:
        if (shift) {
            LoadWindow(MVchType, false, 0);
            lstBillNos->hide();
            txtVchNo->setFocus();
        } else {
            toggleVoucherList();
        }
        return true;
    case Qt::Key_Escape: close(); return true;
    default: return false;
    }
}

bool frmRackStock::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (windowKey(ke)) return true;
        if (o == txtItemName) {
            const QString t = ke->text();
            if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                masters::frmSubWindow::instance()->startSearch(txtItemName, "Sales", t);
                return true;
            }
        }
        if (o == cbo) {
            const QString t = ke->text();
            const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
            if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                masters::frmSubWindow::instance()->startSearch(cbo, "Sales", t);
                return true;
            }
            if (ke->key() == Qt::Key_Escape) {
                if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hidePicker();
                return true;
            }
            // A new line goes no further than its item until one is chosen.
            if (isEnter(ke->key()) && !(mods & Qt::ShiftModifier) && rowItem(msg->currentRow()) == 0) return true;
        }
        if (o == cboBatch && isEnter(ke->key()) && !(ke->modifiers() & Qt::ShiftModifier)) {
            const QString b = cboBatch->currentText();
            if (cboBatch->findText(b, Qt::MatchFixedString) >= 0 && m_ctl->text(msg->currentRow(), PColQty).isEmpty())
                onBatchChosen(b);
        }
        if (o == lstBillNos && isEnter(ke->key())) {
            onVoucherListChosen();
            lstBillNos->hide();
            return true;
        }
        return false;
    }
    if (e->type() == QEvent::FocusIn) {
        if (o == txtItemName) onItemBoxFocus();
        else if (o == cbo) onItemEditorFocus();
        else if (o == cboBatch) onBatchEditorFocus();
    }
    return false;
}

void frmRackStock::closeEvent(QCloseEvent* e)
{
    if (!m_closeAsked && !mblnEditMode && m_ctl->lineCount() > 0 &&
        ui::msgBox("You are in the middle of a transaction. are you sure to close this window", ui::YesNo,
                   ui::Icon::Question) != ui::Yes) {
        e->ignore();
        return;
    }
    m_ctl->leaveCell();
    e->accept();
}

} // namespace stock
