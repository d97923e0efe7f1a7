/*
 * Lets the user pick a kind of record, lists its entries for a range of dates and runs commands on
 * the chosen row. The kind box, LoadVoucherData() and the refreshes lead to DisplayEditData(),
 * which keeps the kind in m_kind and refills m_model. Toolbar, keys and double click meet in
 * tbToolBar_ButtonClick(), which hands the row's id to BrowserCommands; that id is taken from a
 * key stored in column 0 under Qt::UserRole. Dragging one row onto another merges the two records.
 * After a record window was opened, m_refreshOnReturn makes the browser reload when it next
 * becomes the active subwindow.
 */
#include "vouchers/BrowserModel.h"
#include "vouchers/frmEditWindow.h"

#include "core/Globals.h"
#include "core/ui/FormStyle.h"
#include "core/shell/ChildMnemonics.h"
#include "core/shell/ExplorerLists.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/Icons.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "vouchers/BrowserCommands.h"
#include "vouchers/BrowserLists.h"
#include "vouchers/MergeRecords.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace vouchers {

namespace {

const char* const kSeparator = "================";

db::Database companyDb() { return gLogin().gAdoConnection; }

} // namespace

frmEditWindow::frmEditWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmEditWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Selnok Edit Window");
    // Close, Expand and Collapse by the keys their tips give.
    setProperty(shell::kOwnAltLetters, QStringLiteral("CEP"));
    buildForm();
    fillKinds();
    // Both dates start on the working day, or on today's date without a valid one, so the range
    // first spans a single day.
    const QDate today = gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate();
    dtpFrom->setDate(today);
    dtpTo->setDate(today);
}

void frmEditWindow::buildForm()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QHBoxLayout;
    cboVchType = ui::named(new QComboBox, "cboVchType");
    cboVchType->setEditable(false);
    cboVchType->setMinimumWidth(220);
    QFont bold = cboVchType->font();
    bold.setBold(true);
    cboVchType->setFont(bold);
    cboVchType->setStyleSheet("QComboBox { color: blue; background: #C4C19E; }");
    bar->addWidget(cboVchType);

    tbToolBar = ui::named(new QToolBar, "tbToolBar");
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The key is the action's object name, by which keyPressEvent() finds Expand and Collapse, and
    // also the word tbToolBar_ButtonClick() compares. A changed key has to be changed there too.
    struct Btn { const char* key; const char* text; const char* tip; const char* icon; };
    static const Btn buttons[] = {
        {"New", "New", "New [Ctrl+N]", "document-new"},
        {"Edit", "Edit", "Edit [F2]", "accessories-text-editor"},
        {"Delete", "Delete", "Delete [Del]", "edit-delete"},
        {"Refresh", "Refresh", "Refresh [F5]", "view-refresh"},
        {"Expand", "Expand", "Expand [Alt+E]", "go-next"},
        {"Collapse", "Collapse", "Collapse [Alt+P]", "go-previous"},
        {"ExportToExcel", "Excel", "Export To Excel", "x-office-spreadsheet"},
        {"Close", "Close", "Close [Alt+C]", "window-close"},
    };
    for (const Btn& b : buttons) {
        QAction* a = tbToolBar->addAction(ui::icon(QString::fromLatin1(b.icon)), QString::fromLatin1(b.text));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromLatin1(b.tip));
        const QString key = QString::fromLatin1(b.key);
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }
    bar->addWidget(tbToolBar, 1);

    picboxDateHolder = ui::named(new QWidget, "picboxDateHolder");
    auto* dates = new QHBoxLayout(picboxDateHolder);
    dates->setContentsMargins(0, 0, 0, 0);
    dtpFrom = ui::named(new QDateEdit, "dtpFrom");
    dtpTo = ui::named(new QDateEdit, "dtpTo");
    for (QDateEdit* d : {dtpFrom, dtpTo}) {
        d->setDisplayFormat("dd/MMM/yy");
        d->setCalendarPopup(true);
    }
    dates->addWidget(ui::caption("&From:", dtpFrom));
    dates->addWidget(dtpFrom);
    dates->addWidget(ui::caption("&To:", dtpTo));
    dates->addWidget(dtpTo);
    bar->addWidget(picboxDateHolder);
    top->addLayout(bar);

    lsvMain = ui::named(new QTableView, "lsvMain");
    m_model = new BrowserModel(this);
    lsvMain->setModel(m_model);
    lsvMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at a time suits the commands, which work from the current index alone.
    lsvMain->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvMain->verticalHeader()->hide();
    lsvMain->verticalHeader()->setDefaultSectionSize(lsvMain->fontMetrics().height() + 6);
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so 2000 twips give 133.3, cut to 133.
    lsvMain->horizontalHeader()->setDefaultSectionSize(133);   // 2000 twips
    lsvMain->horizontalHeader()->setSectionsClickable(true);
    lsvMain->setAlternatingRowColors(true);
    // Tab and Shift+Tab leave the rows (Left and Right move along a row): the
    // kind list and the dates are reached from them by keys.
    lsvMain->setTabKeyNavigation(false);
    connect(lsvMain->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sortBy(c); });
    connect(lsvMain, &QTableView::doubleClicked, this, [this] { editSelected(); });
    top->addWidget(lsvMain, 1);

    // The Esc button, out of sight.
    cmdClose = ui::named(new QPushButton("&Close", this), "cmdClose");
    cmdClose->setGeometry(-200, -200, 10, 10);
    cmdClose->setFocusPolicy(Qt::NoFocus);
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    // activated is sent for the user's choice only. Filling the box or setting its index in code
    // therefore loads no list.
    connect(cboVchType, &QComboBox::activated, this, [this] { onKindChosen(); });
    mdlControlManager::SetFormStyle(this);
    // The kind list opens by F4 or Alt+Down only: it stays shut when the
    // browser comes back to the front after a record window.
    mdlControlManager::KeepListShut(cboVchType);
    // The rows straight after the kind box.
    setTabOrder(cboVchType, lsvMain);
    setTabOrder(lsvMain, dtpFrom);
    // Two filters are needed: keys are delivered to the view itself, mouse events to its viewport.
    lsvMain->installEventFilter(this);
    lsvMain->viewport()->installEventFilter(this);
    // No size of its own: the browser takes the main window's working area when shown.
}

void frmEditWindow::fillKinds()
{
    QStringList kinds;
    // Trims each entry and drops the empty ones. With usersOnly an entry must also contain "User",
    // capital U included: "User List" would stay, "Backup" would go.
    const auto add = [&](const QStringList& l, bool usersOnly) {
        for (const QString& s : l) {
            const QString t = s.trimmed();
            if (t.isEmpty() || (usersOnly && !t.contains("User"))) continue;
            kinds << t;
        }
    };
    add(shell::gExplorerMasters(), false);
    kinds << kSeparator;
    add(shell::gExplorerTransactions(), false);
    kinds << kSeparator;
    add(shell::gExplorerUserAdmin(), true);
    cboVchType->clear();
    cboVchType->addItems(kinds);
}

// Shows the first kind without loading it: the rows and m_kind stay as they were until the user
// chooses.
void frmEditWindow::focusKindBox()
{
    if (cboVchType->count() > 0) cboVchType->setCurrentIndex(0);
    cboVchType->setFocus();
}

void frmEditWindow::onKindChosen()
{
    // A message box inside DisplayEditData() runs its own event loop; the lock turns away a second
    // choice that arrives before the first is finished.
    if (m_locked) return;
    m_locked = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DisplayEditData(cboVchType->currentText());
    QApplication::restoreOverrideCursor();
    m_locked = false;
}

void frmEditWindow::LoadVoucherData(const QString& strVoucher)
{
    try {
        DisplayEditData(strVoucher);
    } catch (...) {
    }
    // The keys go to the rows: Down moves to the next entry, Enter opens it.
    if (lsvMain->isVisibleTo(this) && lsvMain->isEnabled()) lsvMain->setFocus();
}

void frmEditWindow::refreshKeepingRow()
{
    // The row is remembered by its key, because its position may change: an entry at row 7 can be
    // at row 8 after the reload. When the key is gone, the selection stays on row 0, where
    // DisplayEditData() put it.
    const QString key = keyOf(lsvMain->currentIndex().isValid() ? lsvMain->currentIndex().row() : -1);
    const bool hadFocus = lsvMain->hasFocus();
    DisplayEditData(m_kind);
    for (int r = 0; !key.isEmpty() && r < m_model->rowCount(); ++r) {
        if (keyOf(r) != key) continue;
        lsvMain->selectRow(r);
        break;
    }
    if (hadFocus) focusList();
}

void frmEditWindow::activatedAgain()
{
    // Without a New or an opened record since the last reload there is nothing to fetch, so merely
    // switching between windows runs no query.
    if (!m_refreshOnReturn) return;
    // While the record window stays open its next save shows at the next return.
    m_refreshOnReturn = !m_opened.isNull();
    refreshKeepingRow();
    // Back from a record, the keys go to the rows again.
    focusList();
}

void frmEditWindow::DisplayEditData(const QString& strMenuText)
{
    // The text is a menu caption or, on a refresh, the kind that browserKind() gave earlier, so
    // browserKind() has to map its own results to themselves.
    m_kind = browserKind(strMenuText);
    {
        // The blocker keeps the box's change signals in while it follows the list shown, and ends
        // with this scope. A text that is not in the box leaves its selection alone.
        const QSignalBlocker b(cboVchType);
        const int at = cboVchType->findText(strMenuText);
        if (at >= 0) cboVchType->setCurrentIndex(at);
    }
    setWindowTitle("Varn Nok Edit Window [" + m_kind + "]");
    ui::Registry::set(gLogin().gApp, "Setings", "ExpDef", strMenuText);
    // The kind shown before may have switched a date off. Both are enabled again first, and the
    // new list then decides.
    dtpFrom->setEnabled(true);
    dtpTo->setEnabled(true);
    try {
        const db::Database db = companyDb();
        const auto list = browserList(db, m_kind, dtpFrom->date(), dtpTo->date());
        if (!list) return;   // no list for this kind: the last one stays
        dtpFrom->setEnabled(!list->disableFrom);
        dtpTo->setEnabled(!list->disableTo);
        // Two ways to end without a query: a kind that hides the list leaves only the dates set,
        // and one with an empty statement shows the list with the rows it already had.
        if (list->hideList) {
            lsvMain->hide();
            return;
        }
        lsvMain->show();
        if (list->sql.isEmpty()) return;
        lsvMain->setUpdatesEnabled(false);
        const int n = fillBrowserModel(db, *list, m_model);
        lsvMain->setUpdatesEnabled(true);
        if (m_kind == "Items" || m_kind == "Labour") {
            if (n > 0) {
                lsvMain->setColumnWidth(0, 167);
                lsvMain->setColumnWidth(1, 200);
            } else if (list->hideWhenEmpty) {
                lsvMain->hide();
            }
        }
        // Gives the commands and the arrow keys a current row from the start.
        if (m_model->rowCount() > 0) lsvMain->selectRow(0);
    } catch (const db::DbError& e) {
        // The error may have come out of the fill while painting was switched off; without this
        // line the list would stay frozen.
        lsvMain->setUpdatesEnabled(true);
        ui::msgBox(e.text(), ui::AbortRetryIgnore, ui::Icon::Warning);
    }
}

// With no current row the first one stands in, and -1 means an empty list.
int frmEditWindow::selectedRow() const
{
    const QModelIndex i = lsvMain->currentIndex();
    if (i.isValid()) return i.row();
    return m_model->rowCount() > 0 ? 0 : -1;
}

QString frmEditWindow::keyOf(int row) const
{
    // An invalid row gives an empty key; refreshKeepingRow() relies on this when it passes -1 for
    // no current row.
    if (row < 0 || row >= m_model->rowCount()) return {};
    return m_model->index(row, 0).data(Qt::UserRole).toString();
}

void frmEditWindow::focusList()
{
    if (lsvMain->isVisible() && lsvMain->isEnabled()) lsvMain->setFocus();
}

void frmEditWindow::colourRow(int row, const QColor& c)
{
    m_model->setRowForeground(row, c);
}

void frmEditWindow::tbToolBar_ButtonClick(const QString& key)
{
    // Kept beyond this call: ExportListToExcel() prefers it to m_kind.
    m_commandKind = m_kind;
    const int row = selectedRow();
    // With an empty list the id is 0. New goes ahead with that, while Edit and Delete stop at the
    // message below.
    const qint64 id = row >= 0 ? idOfKey(keyOf(row)) : 0;
    if ((key == "Edit" || key == "Delete") && row < 0) {
        ui::msgBox(selectEntryText(m_commandKind, key), ui::Ok, ui::Icon::Information, gLogin().gTitle);
        return;
    }
    BrowserCommands cmd(companyDb());
    if (key == "Refresh") {
        DisplayEditData(m_commandKind);
    } else if (key == "Close") {
        close();
    } else if (key == "ExportToExcel") {
        if (ui::msgBox("Do you want to export the displayed data to 'Excel'.", ui::YesNo, ui::Icon::Question,
                       gLogin().gTitle) == ui::Yes)
            ExportListToExcel();
    } else if (key == "New") {
        cmd.newRecord(m_commandKind, id);
        m_refreshOnReturn = true;
    } else if (key == "Edit") {
        m_opened = cmd.editRecord(m_commandKind, id);
        // When no record window was opened there is no return to wait for, so the keys go back to
        // the rows at once.
        if (!m_opened) focusList();
        else m_refreshOnReturn = true;
    } else if (key == "Delete") {
        const QString text = m_model->index(row, 0).data().toString();
        const DeleteOutcome out = cmd.deleteRecord(m_commandKind, id, text);
        // The list is corrected in place instead of being read again: a deleted entry loses its
        // row, a deactivated one stays in dark green. The row number was taken before the command,
        // so nothing may sort or refill the model in between.
        if (out == DeleteOutcome::Deleted) m_model->removeRow(row);
        else if (out == DeleteOutcome::Deactivated) colourRow(row, QColor(Qt::darkGreen));
        focusList();
    }
}

void frmEditWindow::editSelected()
{
    // While the edit command runs the browser takes no input, so a second Enter or double click
    // cannot start another one.
    setEnabled(false);
    tbToolBar_ButtonClick("Edit");
    setEnabled(true);
}

void frmEditWindow::sortBy(int column)
{
    // One flag serves all columns: if a click on column 0 sorted upwards, the next click sorts
    // downwards, even on column 3.
    m_sortAscending = !m_sortAscending;
    const Qt::SortOrder order = m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    m_model->sort(column, order);
    lsvMain->horizontalHeader()->setSortIndicatorShown(true);
    lsvMain->horizontalHeader()->setSortIndicator(column, order);
}

void frmEditWindow::showStock()
{
    // The kind is recognised by the title, which DisplayEditData() ends with the kind in brackets.
    if (!windowTitle().contains("Items", Qt::CaseInsensitive)) return;
    const int row = selectedRow();
    const qint64 id = row >= 0 ? idOfKey(keyOf(row)) : 0;
    double qty = 0;
    try {
        // COALESCE counts a missing quantity as 0: 10 in with no value out adds 10. Without it the
        // difference would be NULL and SUM would pass over that row.
        qty = db::toDouble(companyDb().scalar(
            "SELECT SUM(COALESCE(QtyIN, 0) - COALESCE(QtyOut, 0)) FROM tblStockHistory WHERE ItemID = ?", {id}));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    ui::msgBox("Current Stock Qty is : " + QString::number(qty), ui::Ok, ui::Icon::Information);
}

void frmEditWindow::dropEntry(int sourceRow, int targetRow)
{
    // A release outside the rows arrives as -1, and one on the starting row as two equal numbers;
    // neither merges anything.
    if (sourceRow < 0 || targetRow < 0 || sourceRow == targetRow) return;
    const qint64 src = idOfKey(keyOf(sourceRow)), tgt = idOfKey(keyOf(targetRow));
    colourRow(sourceRow, Qt::red);
    colourRow(targetRow, Qt::darkGreen);
    // Two rows may carry the same id, and a record is not merged with itself. The colours mark the
    // pair, source red and target green, while the merge runs.
    if (src != tgt) MergeRecords(companyDb(), m_kind, src, tgt);
    colourRow(sourceRow, palette().color(QPalette::Text));
    colourRow(targetRow, palette().color(QPalette::Text));
}

QString frmEditWindow::ExportListToExcel()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path =
        mdlControlManager::ExportListViewToExcel(lsvMain, m_commandKind.isEmpty() ? m_kind : m_commandKind,
                                                 dtpFrom->date(), dtpTo->date());
    QApplication::restoreOverrideCursor();
    return path;
}

void frmEditWindow::cmdClose_Click()
{
    // This way out asks first; the toolbar's Close command closes without a question.
    if (ui::msgBox("Are you sure to close the window.", ui::YesNo, ui::Icon::Question, gLogin().gTitle) == ui::Yes)
        close();
}

bool frmEditWindow::eventFilter(QObject* o, QEvent* e)
{
    if (o == lsvMain && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            editSelected();
            return true;
        }
        if (k->key() == Qt::Key_F12) {
            showStock();
            return true;
        }
        // These keys are caught before the table can use them itself, and passed to
        // keyPressEvent() so that their meaning is defined in one place.
        const auto mods = k->modifiers();
        if ((k->key() == Qt::Key_N && mods == Qt::ControlModifier) || (k->key() == Qt::Key_C && mods == Qt::AltModifier) ||
            (mods == Qt::NoModifier && (k->key() == Qt::Key_F2 || k->key() == Qt::Key_Delete || k->key() == Qt::Key_F5))) {
            keyPressEvent(k);
            return true;
        }
    }
    if (o == lsvMain->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            m_pressPos = m->position().toPoint();
            // Only notes where a drag could begin, and is -1 beside the rows, which rules a drag
            // out. The press is not consumed, so an ordinary click still selects.
            m_dragRow = lsvMain->indexAt(m_pressPos).row();
            m_dragging = false;
        } else if (e->type() == QEvent::MouseMove && m_dragRow >= 0) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (!(m->buttons() & Qt::LeftButton)) return false;
            // Sideways and downward movement are added up. With a drag distance of 10, a move of 6
            // and 5 pixels makes 11 and starts the drag, while 4 and 5 make 9 and remain a click.
            if (!m_dragging &&
                (m->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                m_dragging = true;
                colourRow(m_dragRow, Qt::red);
            }
            if (m_dragging) {
                const int over = lsvMain->indexAt(m->position().toPoint()).row();
                if (over >= 0) lsvMain->selectRow(over);
                return true;
            }
        } else if (e->type() == QEvent::MouseButtonRelease && m_dragging) {
            auto* m = static_cast<QMouseEvent*>(e);
            const int target = lsvMain->indexAt(m->position().toPoint()).row();
            const int source = m_dragRow;
            // Cleared before dropEntry(), so that mouse events arriving while a merge runs find no
            // drag under way.
            m_dragging = false;
            m_dragRow = -1;
            colourRow(source, palette().color(QPalette::Text));
            dropEntry(source, target);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmEditWindow::keyPressEvent(QKeyEvent* e)
{
    // Modifiers are compared as a whole, not tested singly: Shift+Delete or Ctrl+F5 matches no
    // branch and goes to the base class.
    const auto mods = e->modifiers();
    if (e->key() == Qt::Key_N && mods == Qt::ControlModifier) {
        tbToolBar_ButtonClick("New");
    } else if (e->key() == Qt::Key_F2 && mods == Qt::NoModifier) {
        tbToolBar_ButtonClick("Edit");
    } else if (e->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        tbToolBar_ButtonClick("Delete");
        focusList();
    } else if (e->key() == Qt::Key_F5 && mods == Qt::NoModifier) {
        tbToolBar_ButtonClick("Refresh");
        focusList();
    } else if (e->key() == Qt::Key_C && mods == Qt::AltModifier) {
        tbToolBar_ButtonClick("Close");
    } else if ((e->key() == Qt::Key_E || e->key() == Qt::Key_P) && mods == Qt::AltModifier) {
        // Expand and Collapse by the keys their tips give (letters no menu of
        // the main window uses).
        if (QAction* a = tbToolBar->findChild<QAction*>(e->key() == Qt::Key_E ? "Expand" : "Collapse")) a->trigger();
    } else if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        cmdClose_Click();
    } else {
        QWidget::keyPressEvent(e);
    }
}

void frmEditWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The subwindow is the parent only once the browser has been put into the MDI area, so the
    // connection is made when shown rather than in the constructor. m_watching keeps a later show
    // from connecting a second time.
    if (!m_watching) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea()) {
            m_watching = true;
            connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* now) {
                if (now == sub) activatedAgain();
            });
        }
    }
    // The size is set at the first show only; a size the user gives the window later is kept.
    if (m_sized) return;
    m_sized = true;
    // The browser takes the main window's whole working area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) sub->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
}

} // namespace vouchers
