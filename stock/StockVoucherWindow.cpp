/*
 * Common ground of the stock voucher windows: free helpers for keys, dates and the voucher list,
 * and a window class that builds the header fields, the grid and its floating editors. startLoad
 * sets the window up, and grid edits then run through the grid controller. An event filter on the
 * application routes keys and focus changes, first to the window's shortcuts, then to the item,
 * expiry and batch editors. maySave and saveAsking frame a save. m_loadFailed blocks saving a
 * voucher that could not be read, and m_closeAsked lets a finished save or delete close without
 * the unsaved question.
 */
#include "stock/StockVoucherWindow.h"

#include "core/ExpiryDate.h"
#include "core/Globals.h"
#include "core/NumberChecks.h"
#include "core/mdlControlManager.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "masters/items/frmSubWindow.h"
#include "stock/BatchEditor.h"

#include <algorithm>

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
    // An empty setting falls back to two decimals, so callers get a usable format even before one
    // is configured.
    return gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat;
}
// The login's date counts as today; the computer's date stands in only when the login has no valid
// one.
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }

// True means refused: the message was shown and the text is selected for retyping. Blank text is
// accepted, so a line may go without an expiry.
bool refuseUnreadableExpiry(QLineEdit* editor)
{
    const QString t = editor->text().trimmed();
    if (t.isEmpty() || Dates::readExpiry(t).isValid()) return false;
    ui::msgBox(QStringLiteral("Enter the expiry as MM/YY (03/27 or Mar/27)"), ui::Ok, ui::Icon::Information);
    editor->setFocus();
    editor->selectAll();
    return true;
}

QString unsavedVoucherQuestion()
{
    return QStringLiteral("You are in the middle of a transaction. are you sure to close it now");
}

// Acts as a switch: a visible list is hidden and the focus goes back to the number box; otherwise
// the list is filled afresh, so vouchers saved meanwhile appear.
void toggleVoucherList(QListWidget* list, QLineEdit* number, const QString& kind, const QDate& from)
{
    if (list->isVisible()) {
        list->hide();
        number->setFocus();
        return;
    }
    list->clear();
    auto* n = new QListWidgetItem("<New>", list);
    // Id 0 stands for a new voucher, which keeps it apart from the -1 chosenVoucher gives when no
    // row is current.
    n->setData(Qt::UserRole, 0);
    try {
        for (const IdText& v : voucherList(companyDb(), kind, from)) {
            auto* it = new QListWidgetItem(v.text, list);
            it->setData(Qt::UserRole, v.id);
        }
    } catch (const db::DbError& e) {
        // A failed read still opens the list, with <New> as its way on.
        ui::warn(e.text());
    }
    // The list is placed in its parent's coordinates, right under the number box: a box at (60,
    // 10) that is 22 high puts it at (60, 32). mapTo needs that parent to be an ancestor of the
    // box.
    if (QWidget* window = list->parentWidget()) list->move(number->mapTo(window, QPoint(0, number->height())));
    list->show();
    list->raise();
    list->setFocus();
    list->setCurrentRow(0);
}

qint64 chosenVoucher(const QListWidget* list)
{
    const QListWidgetItem* it = list->currentItem();
    return it ? it->data(Qt::UserRole).toLongLong() : -1;
}

void refuseUnreadable(const QString& kind, QPushButton* save, QPushButton* erase)
{
    save->setEnabled(false);
    erase->setEnabled(false);
    ui::warn(QStringLiteral("The %1 could not be read. It is shown empty and cannot be saved or deleted here.").arg(kind));
}

// True when the date is not past the working date or the user agrees to it. On No the date is
// already changed when this returns false, so the caller must stop and not go on with the date it
// read before.
bool dateMayBeAhead(QDateEdit* date)
{
    if (date->date() <= workingDate()) return true;
    ui::PromptRequest q;
    q.text = "Voucher date is Greater than the Current date. Are you sure to Proceed with this date.";
    q.buttons = ui::YesNo;
    q.icon = ui::Icon::Question;
    q.defaultButton = ui::No;
    if (ui::prompter().ask(q) == ui::Yes) return true;
    // The earliest date the box allows wins over the working date: working date the 10th and
    // minimum the 12th gives the 12th.
    date->setDate(std::max(workingDate(), date->minimumDate()));
    // Queued, so the focus moves only after the event now being handled is done and a focus change
    // still under way cannot undo it.
    QMetaObject::invokeMethod(date, [date] { date->setFocus(); }, Qt::QueuedConnection);
    return false;
}

void openItemWindow(qint64 itemId)
{
    if (itemId <= 0) return;
    shell::WindowRequest req;
    req.key = "Items";
    req.editMode = true;
    req.refId = itemId;
    // Does nothing when no factory is registered under this name.
    if (const auto* f = shell::windowFactory("frmNewItem")) (*f)(req, nullptr);
}

// Returns true only when an action ran. A key whose action is left empty gives false and stays
// free for other handling, so a window offers just the shortcuts it sets.
bool voucherKey(const QKeyEvent* ke, const VoucherKeys& keys)
{
    auto run = [](const std::function<void()>& action) {
        if (!action) return false;
        action();
        return true;
    };
    switch (ke->key()) {
    case Qt::Key_F5: return run(keys.save);
    case Qt::Key_F6: return run(keys.print);
    case Qt::Key_F7: return run(keys.erase);
    case Qt::Key_F9: return run(keys.gridOrNumber);
    case Qt::Key_F10: return run(keys.date);
    case Qt::Key_F12: return run(keys.charges);
    case Qt::Key_F3: return run(ke->modifiers() & Qt::ShiftModifier ? keys.fresh : keys.list);
    case Qt::Key_Escape:
        // Escape in the item editor must not close the window; itemEditorKey uses it there to hide
        // the item picker.
        if (keys.itemEditor && QApplication::focusWidget() == keys.itemEditor) return false;
        return run(keys.close);
    default: return false;
    }
}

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
    lstBillNos->resize(160, 240);

    // The floating editors are children of the viewport, not of the table, so their positions
    // share the coordinates of the cells they cover.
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
    // The proposed expiry lies a year ahead: a working date of 15 March proposes 15 March of the
    // next year.
    m_ctl->setExpiryProposal(workingDate().addMonths(12));
    dtpVchDate->setDate(workingDate());
}

// The application outlives the window, so the filter comes off before the members and child
// widgets it uses are destroyed.
StockVoucherWindow::~StockVoucherWindow() { qApp->removeEventFilter(this); }

// Extra buttons go between Delete and Refresh, and the stretch pushes the row to the right. The
// layout has no parent yet; the caller must add it to the window's own layout, which also gives
// the buttons their parent.
QHBoxLayout* StockVoucherWindow::buttonRow(const QList<QPushButton*>& extra)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : QList<QPushButton*>{cmdSave, cmdcancel} + extra + QList<QPushButton*>{cmdREfresh, cmdClose})
        buttons->addWidget(b);
    return buttons;
}

// The constructor connects nothing, so without this call the grid's signals, the batch box and the
// shortcuts stay dead. The event filter goes on last, once all of these connections exist.
void StockVoucherWindow::finishSetup()
{
    mdlControlManager::SetFormStyle(this);
    mdlControlManager::SetKeyFilter(txtfloat, mdlControlManager::KeyFilter::Numeric);
    connect(m_ctl, &ui::GridEditController::rowRemoved, this, [this] { CalculateAmount(); });
    connect(m_ctl, &ui::GridEditController::pastEnd, this, [this] { cmdSave->setFocus(); });
    connect(cboBatch, &QComboBox::activated, this, [this](int i) {
        // fillBatchEditor changes the same box, so m_fillingBatches keeps that from being taken as
        // the user's choice.
        if (!m_fillingBatches) onBatchChosen(cboBatch->itemText(i));
    });
    connect(cboBatch, &QComboBox::editTextChanged, this, [this](const QString& t) {
        // Only text changed while the box has the focus counts as typing; changes made by code
        // elsewhere must not reach the current row.
        if (m_fillingBatches || !cboBatch->hasFocus()) return;
        const int row = msg->currentRow();
        if (row < 0) return;
        m_ctl->setText(row, m_cols.batch, t);
        // The columns in clearedWithBatch belong to the batch, so emptying the batch empties them
        // too and no figures of the former batch remain.
        if (t.trimmed().isEmpty())
            for (int c : m_cols.clearedWithBatch) m_ctl->setText(row, c, {});
    });
    connect(lstBillNos, &QListWidget::itemClicked, this, [this] { onVoucherListChosen(); });
    connect(cmdcancel, &QPushButton::clicked, this, &StockVoucherWindow::cmdDelete_Click);
    connect(cmdREfresh, &QPushButton::clicked, this, [this] { refreshLists(); });
    qApp->installEventFilter(this);
}

// False means the user lacks the right and the window must not go on. True with *isNew set means
// an empty voucher is ready; true without it leaves the caller to read the stored one.
bool StockVoucherWindow::startLoad(const QString& VchType, const QString& defaultKind, bool blnEditMode, bool* isNew)
{
    *isNew = false;
    MVchType = VchType.isEmpty() ? defaultKind : VchType;
    if (!mdlControlManager::CheckPermission(5, defaultKind)) return false;
    mblnEditMode = blnEditMode;
    lblVchNo->setText("Vch &No:");
    refreshLists();
    // A window locked earlier by showUnreadable becomes usable again here, before the next voucher
    // is read.
    m_loadFailed = false;
    cmdSave->setEnabled(true);
    cmdcancel->setEnabled(true);
    if (!blnEditMode) {
        newEntry();
        *isNew = true;
    }
    return true;
}

// Keeps the id and edit mode of the voucher that failed to load, but shows it empty and locked.
// The flags are set after newEntry so that they hold whatever state it leaves.
void StockVoucherWindow::showUnreadable(qint64 refID)
{
    newEntry();
    mblnEditMode = true;
    m_loadFailed = true;
    m_vchId = refID;
    refuseUnreadable(MVchType, cmdSave, cmdcancel);
}

// To be asked before the grid is read for a save: leaving the cell finishes the edit still open in
// it. The button's state is checked because F5 reaches the save without a click.
bool StockVoucherWindow::maySave()
{
    if (!cmdSave->isEnabled() || m_loadFailed) return false;
    m_ctl->leaveCell();
    return true;
}

// Runs the save with the user's answers and puts the focus where a refusal points. After success a
// stored voucher's window closes, while a new one is cleared for the next entry.
SaveOutcome StockVoucherWindow::saveAsking(const std::function<SaveOutcome(const document::Answers&)>& run,
                                           const std::function<int(int)>& rowOf)
{
    const SaveOutcome out = document::askThrough(run, [&](const document::Refusal& r) {
        if (r.focus == StockFocus::VoucherNumber) {
            txtVchNo->setFocus();
        } else if (r.focus == StockFocus::GridCell && r.line >= 0) {
            msg->setFocus();
            m_ctl->goTo(rowOf(r.line), r.column < 0 ? m_cols.item : r.column);
        }
    });
    if (!out.saved) return out;
    if (mblnEditMode) {
        m_closeAsked = true;
        close();
        return out;
    }
    newEntry();
    return out;
}

void StockVoucherWindow::cmdDelete_Click()
{
    if (!cmdcancel->isEnabled()) return;
    if (!ui::askYesNo("Are you sure to delete this entry")) return;
    // Only a stored voucher is deleted in the database; a new one is simply dropped by closing. A
    // failed delete keeps the window open.
    if (mblnEditMode && !m_loadFailed && !DeleteEntry(m_vchId)) return;
    m_closeAsked = true;
    close();
}

void StockVoucherWindow::clearGrid()
{
    // The open editor must leave its cell while the row still exists.
    m_ctl->leaveCell();
    msg->setRowCount(0);
    m_ctl->ensureEntryRow();
}

// The item's id is kept in the user data of column 0, not in its text. 0 means no item, also for a
// row without that cell or a row of -1.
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
    // While the window is not yet shown the date is not visible, and the focus is left alone.
    if (dtpVchDate->isEnabled() && dtpVchDate->isVisible()) dtpVchDate->setFocus();
}

void StockVoucherWindow::onVoucherListChosen()
{
    const qint64 id = chosenVoucher(lstBillNos);
    // Only -1, no current row, stops here; 0 from <New> goes on to LoadVoucher, just as Shift+F3
    // does.
    if (id < 0) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadVoucher(id);
    QApplication::restoreOverrideCursor();
}

// Sets no print or charges action, so F6 and F12 come back as not handled.
bool StockVoucherWindow::commonKey(QKeyEvent* ke)
{
    VoucherKeys keys;
    keys.itemEditor = cbo;
    keys.save = [this] { cmdSave_Click(); };
    keys.erase = [this] { cmdDelete_Click(); };
    keys.date = [this] { dtpVchDate->setFocus(); };
    keys.gridOrNumber = [this] {
        // F9 goes both ways: from the grid or one of its editors to the number box, from anywhere
        // else to the first row's entry column.
        if (QApplication::focusWidget() == msg || msg->isAncestorOf(QApplication::focusWidget())) {
            m_ctl->leaveCell();
            txtVchNo->setFocus();
        } else {
            msg->setFocus();
            m_ctl->goTo(0, m_cols.entry);
        }
    };
    keys.list = [this] { toggleVoucherList(lstBillNos, txtVchNo, MVchType, voucherListFrom()); };
    keys.fresh = [this] {
        LoadVoucher(0);
        lstBillNos->hide();
        txtVchNo->setFocus();
    };
    keys.close = [this] { close(); };
    return voucherKey(ke, keys);
}

// True swallows the key. A letter or digit starts the item search with that character already
// typed, and Shift+Enter passes, so the user can still go back from an empty line.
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
    // A blank choice never replaces a batch already in the cell: this line skips a filled cell and
    // the next one returns.
    if (m_ctl->text(row, m_cols.batch).trimmed().isEmpty()) m_ctl->setText(row, m_cols.batch, batch);
    if (batch.trimmed().isEmpty()) return;
    m_ctl->setText(row, m_cols.batch, batch);
    try {
        // A batch that is not found for the row's item leaves the other columns as they are, so a
        // new batch can be typed in.
        if (const auto b = batchRow(companyDb(), rowItem(row), batch)) fillFromBatch(row, *b);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, gLogin().gTitle);
    }
}

bool StockVoucherWindow::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(o);
        // The filter sees the events of the whole application. Keys of other windows are passed
        // over, and the focus test keeps a key from being handled again when Qt hands it on to
        // parent widgets.
        if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (windowKey(ke)) return true;
        if (o == lstBillNos && isEnter(ke->key())) {
            onVoucherListChosen();
            lstBillNos->hide();
            return true;
        }
        if (o == cbo && itemEditorKey(ke)) return true;
        // Enter is held back on an unreadable expiry, while Shift+Enter may still leave the cell.
        if (o == dtpFloat && isEnter(ke->key()) && !(ke->modifiers() & Qt::ShiftModifier) &&
            m_ctl->isExpiryColumn(msg->currentColumn()) && refuseUnreadableExpiry(dtpFloat))
            return true;
        if (o == cboBatch && isEnter(ke->key()) && !(ke->modifiers() & Qt::ShiftModifier)) {
            const QString b = cboBatch->currentText();
            // A batch typed in full counts as chosen when the list has it, whatever its case, but
            // only while the chooseBatchWhenEmpty column is empty, so a line already filled there
            // is not filled again. The key itself still goes on to otherKey.
            if (cboBatch->findText(b, Qt::MatchFixedString) >= 0 &&
                m_ctl->text(msg->currentRow(), m_cols.chooseBatchWhenEmpty).isEmpty())
                onBatchChosen(b);
        }
        return otherKey(o, ke);
    }
    if (e->type() == QEvent::FocusIn && o == cbo) onItemEditorFocus();
    else if (e->type() == QEvent::FocusIn && o == cboBatch) onBatchEditorFocus();
    else otherEvent(o, e);
    // Focus events are only watched; the editors still need them for themselves.
    return false;
}

void StockVoucherWindow::closeEvent(QCloseEvent* e)
{
    const QString question = closeQuestion();
    // The question comes only when closeQuestion gives a text, the grid has lines, and no save or
    // delete has already settled the closing.
    if (!m_closeAsked && !question.isEmpty() && m_ctl->lineCount() > 0 &&
        !ui::askDropUnsaved(question, gLogin().gTitle)) {
        e->ignore();
        return;
    }
    m_ctl->leaveCell();
    e->accept();
}

} // namespace stock
