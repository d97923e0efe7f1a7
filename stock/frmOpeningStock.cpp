#include "stock/frmOpeningStock.h"

#include "stock/StockWindowParts.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/shell/WindowRegistry.h"
#include "core/NumberChecks.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "stock/BatchEditor.h"
#include "stock/StockJournalFills.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace stock {

namespace {
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
QString amtFormat() { return gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat; }
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }
const char* const kHeadings[OpenColumnCount] = {"No", "Item", "Batch", "MfgDate", "Expiry", "Rack", "Pack",
                                                "QtyInPack", "Qty Loose", "PRate", "PTR", "S.Rate", "MRP",
                                                "SRInc", "Amount", "", "", "", ""};
} // namespace

frmOpeningStock::frmOpeningStock(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmOpeningStock");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Opening Stock");
    buildForm();
    m_ctl = new ui::GridEditController(msg);
    m_ctl->setAutoKeys(false);
    m_ctl->setExpiryColumn(OColExpiry, "dd/MMM/yy");
    m_ctl->setDateColumn(OColMfgDate, "dd/MMM/yy");
    QVector<QWidget*> map(OpenColumnCount, nullptr);
    map[OColItem] = cbo;
    map[OColBatch] = cboBatch;
    if (gSettings().gBlnMfgDate) map[OColMfgDate] = dtpFloat;
    map[OColExpiry] = dtpFloat;
    map[OColRack] = cboRack;
    for (int c : {OColQty, OColPRate, OColPtr, OColSRate, OColMrp}) map[c] = txtfloat;
    map[OColSRInc] = cboFloatRateInc;
    m_ctl->setEditors(map);
    mdlControlManager::SetFormStyle(this);
    mdlControlManager::SetKeyFilter(txtVchNo, mdlControlManager::KeyFilter::Integer);
    mdlControlManager::SetKeyFilter(txtfloat, mdlControlManager::KeyFilter::Numeric);
    dtpVchDate->setDate(workingDate());
    m_ctl->setExpiryProposal(workingDate().addMonths(12));

    connect(m_ctl, &ui::GridEditController::cellEntered, this, &frmOpeningStock::onCellEntered);
    connect(m_ctl, &ui::GridEditController::rowRemoved, this, [this] { CalculateAmount(); });
    connect(m_ctl, &ui::GridEditController::pastEnd, this, [this] { cmdSave->setFocus(); });
    connect(txtfloat, &QLineEdit::textEdited, this, &frmOpeningStock::onValueEdited);
    connect(cboBatch, &QComboBox::activated, this, [this](int i) {
        if (!m_fillingBatches) onBatchChosen(cboBatch->itemText(i));
    });
    connect(cboBatch, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (m_fillingBatches || !cboBatch->hasFocus()) return;
        const int row = msg->currentRow();
        if (row < 0) return;
        m_ctl->setText(row, OColBatch, t);
        if (t.trimmed().isEmpty())
            for (int c : {OColMfgDate, OColExpiry, OColPack, OColQty, OColLoose, OColPRate, OColPtr, OColSRate, OColMrp})
                m_ctl->setText(row, c, {});
    });
    connect(cboRack, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (cboRack->hasFocus() && msg->currentRow() >= 0) m_ctl->setText(msg->currentRow(), OColRack, t);
    });
    connect(lstBillNos, &QListWidget::itemClicked, this, [this] { onVoucherListChosen(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmOpeningStock::cmdSave_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmOpeningStock::cmdDelete_Click);
    connect(cmdREfresh, &QPushButton::clicked, this, [this] { refreshLists(); });
    connect(cmdExcel, &QPushButton::clicked, this, &frmOpeningStock::cmdExcel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(msg, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        const qint64 id = rowItem(row);
        if (id <= 0) return;
        shell::WindowRequest req;
        req.key = "Items";
        req.editMode = true;
        req.refId = id;
        if (const auto* f = shell::windowFactory("frmNewItem")) (*f)(req, nullptr);
    });
    qApp->installEventFilter(this);
    resize(1100, 620);
}

frmOpeningStock::~frmOpeningStock() { qApp->removeEventFilter(this); }

void frmOpeningStock::buildForm()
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

    msg = new QTableWidget(0, OpenColumnCount);
    msg->setObjectName("msg");
    msg->setToolTip("Enter -  Move Forward | Shift+Enter - Move Backward |  Alt+Del - Remove | Alt + ArrowKeys - Navigate");
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msg->setSelectionMode(QAbstractItemView::SingleSelection);
    msg->verticalHeader()->hide();
    QStringList heads;
    for (const char* h : kHeadings) heads << QString::fromLatin1(h);
    msg->setHorizontalHeaderLabels(heads);
    for (int c = 0; c < OpenColumnCount; ++c)
        msg->horizontalHeaderItem(c)->setTextAlignment((c == OColItem || c == OColBatch || c == OColExpiry)
                                                           ? Qt::AlignLeft | Qt::AlignVCenter
                                                           : Qt::AlignRight | Qt::AlignVCenter);
    ui::setColumnTwips(msg, OColNo, 450);
    ui::setColumnTwips(msg, OColItem, 4000);
    ui::setColumnTwips(msg, OColBatch, 1200);
    ui::setColumnTwips(msg, OColMfgDate, gSettings().gBlnMfgDate ? 1000 : 0);
    ui::setColumnTwips(msg, OColExpiry, 1300);
    ui::setColumnTwips(msg, OColRack, 900);
    ui::setColumnTwips(msg, OColQty, 1000);
    for (int c = OColPRate; c <= OColMrp; ++c) ui::setColumnTwips(msg, c, 1000);
    ui::setColumnTwips(msg, OColSRInc, 700);
    ui::setColumnTwips(msg, OColAmount, 1200);
    for (int c : {OColPack, OColLoose, OColSpare, OColRackWas, OColPackCopy, OColSratePer}) msg->setColumnHidden(c, true);
    if (!gSettings().gBlnMfgDate) msg->setColumnHidden(OColMfgDate, true);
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
    cboRack = new QComboBox(msg->viewport());
    cboRack->setObjectName("cboRack");
    cboRack->setEditable(true);
    txtfloat = new QLineEdit(msg->viewport());
    txtfloat->setObjectName("txtfloat");
    txtfloat->setMaxLength(Numbers::kAmountBoxLength);
    txtfloat->setAlignment(Qt::AlignRight);
    cboFloatRateInc = new QComboBox(msg->viewport());
    cboFloatRateInc->setObjectName("cboFloatRateInc");
    cboFloatRateInc->addItems({"NO", "YES"});
    for (QWidget* w : std::initializer_list<QWidget*>{cbo, cboBatch, dtpFloat, cboRack, txtfloat, cboFloatRateInc})
        w->hide();

    auto* buttons = new QHBoxLayout;
    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save [F5]");
    cmdSave->setObjectName("cmdSave");
    cmdcancel = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), "Delete [F7]");
    cmdcancel->setObjectName("cmdcancel");
    cmdREfresh = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), "Refresh [F8]");
    cmdREfresh->setObjectName("cmdREfresh");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");
    buttons->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdcancel, cmdREfresh, cmdClose}) buttons->addWidget(b);
    top->addLayout(buttons);
}

OpeningStockStore frmOpeningStock::store() const { return OpeningStockStore(companyDb(), gSettings().gBlnMfgDate); }

void frmOpeningStock::refreshLists()
{
    cboSalesMan->clear();
    cboRack->clear();
    try {
        for (const auto& r : companyDb().rows("SELECT DISTINCT EmpID, EmpCode FROM tblEmployeeMaster"))
            cboSalesMan->addItem(db::toText(r[1]), db::toInt(r[0]));
        for (const auto& r : companyDb().rows("SELECT DISTINCT Rack FROM tblItemMaster WHERE Rack IS NOT NULL ORDER BY Rack"))
            cboRack->addItem(db::toText(r[0]));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
}

bool frmOpeningStock::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString&, bool)
{
    MVchType = VchType.isEmpty() ? QStringLiteral("Opening Stock") : VchType;
    if (!mdlControlManager::CheckPermission(5, "Opening Stock")) return false;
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
    m_savedDate = v->savedDate;
    txtVchNo->setText(v->vchNo);
    dtpVchDate->setMinimumDate(v->savedDate);
    dtpVchDate->setDate(v->vchDate);
    mdlControlManager::SelectByItemData(cboSalesMan, v->salesManId);
    clearGrid();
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
    m_stamp.clear();
    m_savedDate = QDate();
    dtpVchDate->setMinimumDate(QDate(1900, 1, 1));
    dtpVchDate->setDate(workingDate());
    try {
        const OpeningStockStore s = store();
        m_vchId = s.nextVchId();
        txtVchNo->setText(s.nextVchNo(MVchType));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    clearGrid();
    txtfloat->hide();
    cbo->hide();
    if (dtpVchDate->isEnabled() && dtpVchDate->isVisible()) dtpVchDate->setFocus();
}

void frmOpeningStock::clearGrid()
{
    m_ctl->leaveCell();
    msg->setRowCount(0);
    m_ctl->ensureEntryRow();
}

qint64 frmOpeningStock::rowItem(int row) const
{
    const auto* it = msg->item(row, 0);
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

void frmOpeningStock::writeLine(int row, const OpeningLine& l)
{
    if (!msg->item(row, 0)) msg->setItem(row, 0, new QTableWidgetItem);
    msg->item(row, 0)->setData(Qt::UserRole, l.itemId);
    for (int c = 0; c < OpenColumnCount; ++c) {
        if (c == OColMfgDate && l.mfgDate.isValid()) m_ctl->setDate(row, c, l.mfgDate);
        else if (c == OColExpiry && l.expiry.isValid()) m_ctl->setDate(row, c, l.expiry);
        else m_ctl->setText(row, c, l.at(c));
        if (auto* it = msg->item(row, c); it && c >= OColPack && c <= OColAmount)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

OpeningLine frmOpeningStock::readLine(int row) const
{
    OpeningLine l;
    l.row = row;
    l.itemId = rowItem(row);
    for (int c = 0; c < OpenColumnCount; ++c) l.set(c, m_ctl->text(row, c));
    l.mfgDate = m_ctl->date(row, OColMfgDate);
    l.expiry = m_ctl->date(row, OColExpiry);
    return l;
}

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
    for (int r = 0; r < msg->rowCount(); ++r) {
        OpeningLine l = readLine(r);
        if (l.itemId == 0 && r == msg->rowCount() - 1) continue;   // the entry row
        v.lines.push_back(std::move(l));
    }
    return v;
}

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
    openingTyped(l, col, text, amtFormat());
    for (int c : {col, int(OColPtr), int(OColAmount)}) m_ctl->setText(row, c, l.at(c));
    CalculateAmount();
}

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
            l.set(OColPack, conv > 0 ? plainNumber(conv) : QStringLiteral("1"));
            l.set(OColSRInc, db::toInt(r[0][2]) == 1 ? QStringLiteral("YES") : QStringLiteral("NO"));
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    l.set(OColRackWas, l.at(OColRack));
    l.set(OColPackCopy, l.at(OColPack));
    l.set(OColPRate, sel["Prate"]);
    l.set(OColSRate, sel["Srate"]);
    l.set(OColMrp, sel["MRP"]);
    l.set(OColSratePer, sel["SratePerOnPTR"]);
    sel.clear();
    writeLine(row, l);
    cbo->setText(l.at(OColItem));
    m_ctl->ensureEntryRow();
    m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
}

void frmOpeningStock::onBatchEditorFocus()
{
    const int row = msg->currentRow();
    if (row < 0) return;
    m_fillingBatches = true;
    fillBatchEditor(cboBatch, rowItem(row), m_ctl->text(row, OColBatch));
    m_fillingBatches = false;
}

void frmOpeningStock::onBatchChosen(const QString& batch)
{
    const int row = msg->currentRow();
    if (row < 0) return;
    if (m_ctl->text(row, OColBatch).trimmed().isEmpty()) m_ctl->setText(row, OColBatch, batch);
    if (batch.trimmed().isEmpty()) return;
    m_ctl->setText(row, OColBatch, batch);
    try {
        const auto b = batchRow(companyDb(), rowItem(row), batch);
        if (!b) return;
        m_ctl->setDate(row, OColMfgDate, b->mfgDate.isValid() ? b->mfgDate : b->expiry);
        m_ctl->setDate(row, OColExpiry, b->expiry);
        m_ctl->setText(row, OColPRate, plainNumber(b->prate));
        m_ctl->setText(row, OColPtr, plainNumber(b->ptr));
        m_ctl->setText(row, OColSRate, plainNumber(b->srate));
        m_ctl->setText(row, OColMrp, plainNumber(b->mrp));
        m_ctl->setText(row, OColLoose, "0");
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, gLogin().gTitle);
    }
}

void frmOpeningStock::cmdSave_Click()
{
    if (!cmdSave->isEnabled() || m_loadFailed) return;
    m_ctl->leaveCell();
    OpeningVoucher v = readVoucher();
    cmdSave->setEnabled(false);
    const SaveOutcome out = store().save(v);
    cmdSave->setEnabled(true);
    if (!out.saved) {
        showSaveRefusal(out, gridRowOf(v.lines, out.line), txtVchNo, msg, m_ctl, OColItem);
        return;
    }
    if (mblnEditMode) {
        m_closeAsked = true;
        close();
        return;
    }
    newEntry();
}

bool frmOpeningStock::DeleteEntry(qint64 refID)
{
    OpeningVoucher v = readVoucher();
    v.vchId = refID;
    return store().deleteEntry(v);
}

void frmOpeningStock::cmdDelete_Click()
{
    if (!cmdcancel->isEnabled()) return;
    if (!ui::askYesNo("Are you sure to delete this entry")) return;
    if (mblnEditMode && !m_loadFailed && !DeleteEntry(m_vchId)) return;
    m_closeAsked = true;
    close();
}

void frmOpeningStock::cmdExcel_Click()
{
    setEnabled(false);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    mdlControlManager::ExportGridToExcel(msg, "Opening-stock " + txtVchNo->text(), "");
    setEnabled(true);
}

void frmOpeningStock::toggleVoucherList()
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
        for (const IdText& v : voucherList(companyDb(), MVchType, dtpVchDate->date())) {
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

void frmOpeningStock::onVoucherListChosen()
{
    auto* it = lstBillNos->currentItem();
    if (!it) return;
    const qint64 id = it->data(Qt::UserRole).toLongLong();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadWindow(MVchType, id > 0, id);
    QApplication::restoreOverrideCursor();
}

bool frmOpeningStock::windowKey(QKeyEvent* ke)
{
    const int key = ke->key();
    const bool shift = ke->modifiers() & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_F5: cmdSave_Click(); return true;
    case Qt::Key_F7: cmdDelete_Click(); return true;
    case Qt::Key_F10: dtpVchDate->setFocus(); return true;
    case Qt::Key_F9:
        if (msg->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == msg) {
            m_ctl->leaveCell();
            txtVchNo->setFocus();
        } else {
            msg->setFocus();
            m_ctl->goTo(0, OColItem);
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
    case Qt::Key_Escape:
        if (QApplication::focusWidget() == cbo) return false;
        close();
        return true;
    default: return false;
    }
}

bool frmOpeningStock::editorKey(QWidget* editor, QKeyEvent* ke)
{
    const int key = ke->key();
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (editor == cbo) {
        const QString t = ke->text();
        if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            masters::frmSubWindow::instance()->startSearch(cbo, "Sales", t);
            return true;
        }
        if (key == Qt::Key_Escape) {
            if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hidePicker();
            return true;
        }
        if (isEnter(key) && !(mods & Qt::ShiftModifier) && rowItem(msg->currentRow()) == 0) return true;
    } else if (editor == cboBatch && isEnter(key) && !(mods & Qt::ShiftModifier)) {
        const QString b = cboBatch->currentText();
        if (cboBatch->findText(b, Qt::MatchFixedString) >= 0 && m_ctl->text(msg->currentRow(), OColExpiry).isEmpty())
            onBatchChosen(b);
    }
    const bool altDelete = key == Qt::Key_Delete && (mods & Qt::AltModifier);
    const bool used = m_ctl->navigate(key, mods);
    if (altDelete) CalculateAmount();
    return used;
}

bool frmOpeningStock::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (windowKey(ke)) return true;
        if (o == cbo || o == cboBatch || o == txtfloat || o == dtpFloat || o == cboRack || o == cboFloatRateInc)
            return editorKey(w, ke);
        if (o == lstBillNos && isEnter(ke->key())) {
            onVoucherListChosen();
            lstBillNos->hide();
            return true;
        }
        if (o == msg) {
            if (isEnter(ke->key()) && msg->currentRow() < 0) {
                m_ctl->goTo(0, OColItem);
                return true;
            }
            return m_ctl->navigate(ke->key(), ke->modifiers());
        }
        if ((o == txtVchNo || o == dtpVchDate) && isEnter(ke->key())) {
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
    if (t == QEvent::FocusIn) {
        if (o == cbo) onItemEditorFocus();
        else if (o == cboBatch) onBatchEditorFocus();
        return false;
    }
    if (t == QEvent::FocusOut && o == dtpVchDate && isVisible() && dtpVchDate->date() > workingDate()) {
        ui::PromptRequest q;
        q.text = "Voucher date is Greater than the Current date. Are you sure to Proceed with this date.";
        q.buttons = ui::YesNo;
        q.icon = ui::Icon::Question;
        q.defaultButton = ui::No;
        if (ui::prompter().ask(q) != ui::Yes) {
            dtpVchDate->setDate(std::max(workingDate(), dtpVchDate->minimumDate()));
            QMetaObject::invokeMethod(dtpVchDate, [this] { dtpVchDate->setFocus(); }, Qt::QueuedConnection);
        }
    }
    return false;
}

void frmOpeningStock::closeEvent(QCloseEvent* e)
{
    if (!m_closeAsked && m_ctl->lineCount() > 0 &&
        ui::msgBox("You are in the middle of a transaction. are you sure to close it now", ui::YesNo,
                   ui::Icon::Question, gLogin().gTitle) != ui::Yes) {
        e->ignore();
        return;
    }
    m_ctl->leaveCell();
    e->accept();
}

} // namespace stock
