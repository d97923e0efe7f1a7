#include "stock/StockVoucherWindow.h"

#include "core/Globals.h"
#include "core/NumberChecks.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "masters/items/frmSubWindow.h"
#include "stock/BatchEditor.h"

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

namespace stock {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
QString stockAmtFormat()
{
    return gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat;
}
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }

StockVoucherWindow::StockVoucherWindow(const Columns& columns, QWidget* parent) : QWidget(parent), m_cols(columns)
{
    setAttribute(Qt::WA_DeleteOnClose);
    lblVchNo = new QLabel("Vch &No:");
    txtVchNo = new QLineEdit;
    txtVchNo->setObjectName("txtVchNo");
    txtVchNo->setMaximumWidth(120);
    lblVchNo->setBuddy(txtVchNo);
    lblDate = new QLabel("&Date:");
    dtpVchDate = new QDateEdit;
    dtpVchDate->setObjectName("dtpVchDate");
    dtpVchDate->setDisplayFormat("dd/MMM/yyyy");
    dtpVchDate->setCalendarPopup(true);
    lblDate->setBuddy(dtpVchDate);

    msg = new QTableWidget(0, columns.count);
    msg->setObjectName("msg");
    msg->setToolTip("Enter -  Move Forward | Shift+Enter - Move Backward |  Alt+Del - Remove | Alt + ArrowKeys - Navigate");
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msg->setSelectionMode(QAbstractItemView::SingleSelection);
    msg->verticalHeader()->hide();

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
    txtfloat = new QLineEdit(msg->viewport());
    txtfloat->setObjectName("txtfloat");
    txtfloat->setMaxLength(Numbers::kAmountBoxLength);
    txtfloat->setAlignment(Qt::AlignRight);
    cboFloatRateInc = new QComboBox(msg->viewport());
    cboFloatRateInc->setObjectName("cboFloatRateInc");
    cboFloatRateInc->addItems({"NO", "YES"});
    for (QWidget* w : std::initializer_list<QWidget*>{cbo, cboBatch, dtpFloat, txtfloat, cboFloatRateInc}) w->hide();

    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save [F5]");
    cmdSave->setObjectName("cmdSave");
    cmdcancel = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), "Delete [F7]");
    cmdcancel->setObjectName("cmdcancel");
    cmdREfresh = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), "Refresh [F8]");
    cmdREfresh->setObjectName("cmdREfresh");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");

    m_ctl = new ui::GridEditController(msg);
    m_ctl->setExpiryProposal(workingDate().addMonths(12));
    dtpVchDate->setDate(workingDate());
}

StockVoucherWindow::~StockVoucherWindow() { qApp->removeEventFilter(this); }

QHBoxLayout* StockVoucherWindow::buttonRow(const QList<QPushButton*>& extra)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : QList<QPushButton*>{cmdSave, cmdcancel} + extra + QList<QPushButton*>{cmdREfresh, cmdClose})
        buttons->addWidget(b);
    return buttons;
}

void StockVoucherWindow::finishSetup()
{
    mdlControlManager::SetFormStyle(this);
    mdlControlManager::SetKeyFilter(txtfloat, mdlControlManager::KeyFilter::Numeric);
    connect(m_ctl, &ui::GridEditController::rowRemoved, this, [this] { CalculateAmount(); });
    connect(m_ctl, &ui::GridEditController::pastEnd, this, [this] { cmdSave->setFocus(); });
    connect(cboBatch, &QComboBox::activated, this, [this](int i) {
        if (!m_fillingBatches) onBatchChosen(cboBatch->itemText(i));
    });
    connect(cboBatch, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (m_fillingBatches || !cboBatch->hasFocus()) return;
        const int row = msg->currentRow();
        if (row < 0) return;
        m_ctl->setText(row, m_cols.batch, t);
        if (t.trimmed().isEmpty())
            for (int c : m_cols.clearedWithBatch) m_ctl->setText(row, c, {});
    });
    connect(lstBillNos, &QListWidget::itemClicked, this, [this] { onVoucherListChosen(); });
    connect(cmdcancel, &QPushButton::clicked, this, &StockVoucherWindow::cmdDelete_Click);
    connect(cmdREfresh, &QPushButton::clicked, this, [this] { refreshLists(); });
    qApp->installEventFilter(this);
}

bool StockVoucherWindow::startLoad(const QString& VchType, const QString& defaultKind, bool blnEditMode, bool* isNew)
{
    *isNew = false;
    MVchType = VchType.isEmpty() ? defaultKind : VchType;
    if (!mdlControlManager::CheckPermission(5, defaultKind)) return false;
    mblnEditMode = blnEditMode;
    lblVchNo->setText("Vch &No:");
    refreshLists();
    m_loadFailed = false;
    cmdSave->setEnabled(true);
    cmdcancel->setEnabled(true);
    if (!blnEditMode) {
        newEntry();
        *isNew = true;
    }
    return true;
}

void StockVoucherWindow::showUnreadable(qint64 refID)
{
    newEntry();
    mblnEditMode = true;
    m_loadFailed = true;
    m_vchId = refID;
    cmdSave->setEnabled(false);
    cmdcancel->setEnabled(false);
    ui::warn(QStringLiteral("The %1 could not be read. It is shown empty and cannot be saved or deleted here.")
                 .arg(MVchType));
}

bool StockVoucherWindow::maySave()
{
    if (!cmdSave->isEnabled() || m_loadFailed) return false;
    m_ctl->leaveCell();
    return true;
}

void StockVoucherWindow::saved(const SaveOutcome& out, int row)
{
    if (!out.saved) {
        out.refusal.show();
        if (out.focus == SaveOutcome::VoucherNumber) {
            txtVchNo->setFocus();
        } else if (out.focus == SaveOutcome::GridCell && out.line >= 0) {
            msg->setFocus();
            m_ctl->goTo(row, out.column < 0 ? m_cols.item : out.column);
        }
        return;
    }
    if (mblnEditMode) {
        m_closeAsked = true;
        close();
        return;
    }
    newEntry();
}

void StockVoucherWindow::cmdDelete_Click()
{
    if (!cmdcancel->isEnabled()) return;
    if (!ui::askYesNo("Are you sure to delete this entry")) return;
    if (mblnEditMode && !m_loadFailed && !DeleteEntry(m_vchId)) return;
    m_closeAsked = true;
    close();
}

void StockVoucherWindow::clearGrid()
{
    m_ctl->leaveCell();
    msg->setRowCount(0);
    m_ctl->ensureEntryRow();
}

qint64 StockVoucherWindow::rowItem(int row) const
{
    const auto* it = msg->item(row, 0);
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

void StockVoucherWindow::setRowItem(int row, qint64 itemId)
{
    if (!msg->item(row, 0)) msg->setItem(row, 0, new QTableWidgetItem);
    msg->item(row, 0)->setData(Qt::UserRole, itemId);
}

void StockVoucherWindow::alignFigure(int row, int column)
{
    if (auto* it = msg->item(row, column)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

int StockVoucherWindow::gridRows() const { return msg->rowCount(); }

void StockVoucherWindow::startEntry()
{
    clearGrid();
    txtfloat->hide();
    if (dtpVchDate->isEnabled() && dtpVchDate->isVisible()) dtpVchDate->setFocus();
}

void StockVoucherWindow::toggleVoucherList()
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
        for (const IdText& v : voucherList(companyDb(), MVchType, voucherListFrom())) {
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

void StockVoucherWindow::onVoucherListChosen()
{
    auto* it = lstBillNos->currentItem();
    if (!it) return;
    const qint64 id = it->data(Qt::UserRole).toLongLong();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadVoucher(id);
    QApplication::restoreOverrideCursor();
}

bool StockVoucherWindow::commonKey(QKeyEvent* ke)
{
    switch (ke->key()) {
    case Qt::Key_F5: cmdSave_Click(); return true;
    case Qt::Key_F7: cmdDelete_Click(); return true;
    case Qt::Key_F10: dtpVchDate->setFocus(); return true;
    case Qt::Key_F9:
        if (QApplication::focusWidget() == msg || msg->isAncestorOf(QApplication::focusWidget())) {
            m_ctl->leaveCell();
            txtVchNo->setFocus();
        } else {
            msg->setFocus();
            m_ctl->goTo(0, m_cols.entry);
        }
        return true;
    case Qt::Key_F3:
        if (ke->modifiers() & Qt::ShiftModifier) {
            LoadVoucher(0);
            lstBillNos->hide();
            txtVchNo->setFocus();
        } else {
            toggleVoucherList();
        }
        return true;
    case Qt::Key_Escape:
        // In the item editor Escape hides the picker.
        if (QApplication::focusWidget() == cbo) return false;
        close();
        return true;
    default: return false;
    }
}

bool StockVoucherWindow::itemEditorKey(QKeyEvent* ke)
{
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    const QString t = ke->text();
    if (!t.isEmpty() && t.at(0).isLetterOrNumber() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        masters::frmSubWindow::instance()->startSearch(cbo, "Sales", t);
        return true;
    }
    if (ke->key() == Qt::Key_Escape) {
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hidePicker();
        return true;
    }
    // A new line goes no further than its item until one is chosen.
    return isEnter(ke->key()) && !(mods & Qt::ShiftModifier) && rowItem(msg->currentRow()) == 0;
}

void StockVoucherWindow::onBatchEditorFocus()
{
    const int row = msg->currentRow();
    if (row < 0) return;
    m_fillingBatches = true;
    fillBatchEditor(cboBatch, rowItem(row), m_ctl->text(row, m_cols.batch));
    m_fillingBatches = false;
}

void StockVoucherWindow::onBatchChosen(const QString& batch)
{
    const int row = msg->currentRow();
    if (row < 0) return;
    if (m_ctl->text(row, m_cols.batch).trimmed().isEmpty()) m_ctl->setText(row, m_cols.batch, batch);
    if (batch.trimmed().isEmpty()) return;
    m_ctl->setText(row, m_cols.batch, batch);
    try {
        if (const auto b = batchRow(companyDb(), rowItem(row), batch)) fillFromBatch(row, *b);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, gLogin().gTitle);
    }
}

bool StockVoucherWindow::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (windowKey(ke)) return true;
        if (o == lstBillNos && isEnter(ke->key())) {
            onVoucherListChosen();
            lstBillNos->hide();
            return true;
        }
        if (o == cbo && itemEditorKey(ke)) return true;
        if (o == cboBatch && isEnter(ke->key()) && !(ke->modifiers() & Qt::ShiftModifier)) {
            const QString b = cboBatch->currentText();
            if (cboBatch->findText(b, Qt::MatchFixedString) >= 0 &&
                m_ctl->text(msg->currentRow(), m_cols.chooseBatchWhenEmpty).isEmpty())
                onBatchChosen(b);
        }
        return otherKey(o, ke);
    }
    if (e->type() == QEvent::FocusIn && o == cbo) onItemEditorFocus();
    else if (e->type() == QEvent::FocusIn && o == cboBatch) onBatchEditorFocus();
    else otherEvent(o, e);
    return false;
}

void StockVoucherWindow::closeEvent(QCloseEvent* e)
{
    const QString question = closeQuestion();
    if (!m_closeAsked && !question.isEmpty() && m_ctl->lineCount() > 0 &&
        ui::msgBox(question, ui::YesNo, ui::Icon::Question, gLogin().gTitle) != ui::Yes) {
        e->ignore();
        return;
    }
    m_ctl->leaveCell();
    e->accept();
}

} // namespace stock
