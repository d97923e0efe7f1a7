/*
 * Lets the user find one item in a list and hands it to the window that asked. startSearch notes
 * the calling control and shows the picker; typed text is first matched against the codes already
 * in the model, and when none fits a timer starts a database search that replaces the rows.
 * cmdOK_Click copies the selected row into gItemSelection, hides the picker, returns the focus and
 * then emits itemChosen. The picker is one shared object that is hidden rather than destroyed
 * between uses, so its rows, position and search column live on from one caller to the next.
 * m_settingText, m_busy, m_restoringWidths and the enabled state of the refresh button keep
 * signals from starting work in the middle of other work.
 */
#include "masters/items/frmSubWindow.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/Dates.h"
#include "core/provision/frmInitialize.h"
#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/items/ItemSelection.h"

#include <algorithm>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace masters {

using namespace itemsearch;

namespace {

// The QPointer turns null by itself when the picker is destroyed, for instance by a parent, so
// instance() and exists() do not see a dangling pointer.
QPointer<frmSubWindow>& thePicker()
{
    static QPointer<frmSubWindow> p;
    return p;
}

// Widths in twips per model column, after a reload and when the window first loads.
const double kWidthsLoaded[ItemListModel::kKeyColumn + 1] = {
    2500, 3000, 0, 0, 0, 0, 0, 0, 0, 1000, 800, 0, 0, 1000, 0, 400, 0, 0, 0, 0};
// Both tables are indexed by model column, not by display position, and need an entry for each
// column up to kKeyColumn; an entry left out would count as 0.
const double kWidthsFirst[ItemListModel::kKeyColumn + 1] = {
    3000, 0, 100, 100, 0, 800, 0, 0, 0, 1800, 1700, 0, 0, 1000, 0, 400, 0, 0, 0, 0};
// Display order of the model columns.
const int kVisualOrder[] = {0, 1, 3, 15, 10, 2, 4, 5, 6, 17, 7, 8, 16, 9, 11, 12, 13, 14, 18, 19};

void warnError(const std::exception& e)
{
    ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
}

// A DbError supplies its message through text(). The pointer form of dynamic_cast gives null for
// other exceptions, which then fall back to what().
QString errorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

} // namespace

// Creates the picker on first use, and again if the former one has been destroyed. It starts
// without a parent; ensureHosted moves it into the main window when it is first shown.
frmSubWindow* frmSubWindow::instance()
{
    if (!thePicker())
        thePicker() = new frmSubWindow;
    return thePicker();
}

bool frmSubWindow::exists() { return !thePicker().isNull(); }

frmSubWindow::frmSubWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmSubWindow");
    setWindowTitle("Item View");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The model must exist before buildForm attaches it to the list, and the list before
    // applyColumnLayout sizes its columns. No tag is set yet, so this first layout uses the
    // built-in widths.
    m_model = new ItemListModel(this);
    buildForm();
    applyColumnLayout();
    // The deferred database search; it also fires once, ten seconds after loading.
    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &frmSubWindow::onTimer);
    m_timer->start();
}

frmSubWindow::~frmSubWindow()
{
    // Cleared at the start of destruction, so that code running during the rest of it does not get
    // this half-destroyed object from instance(). The test leaves the pointer alone when it refers
    // to another picker.
    if (thePicker() == this)
        thePicker() = nullptr;
}

void frmSubWindow::buildForm()
{
    auto* title = new QLabel("Item View");
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() + 2);
    title->setFont(tf);
    auto* lblX = new QPushButton("X");
    lblX->setObjectName("lblX");
    lblX->setFlat(true);
    lblX->setFixedWidth(28);
    lblX->setFocusPolicy(Qt::NoFocus);
    connect(lblX, &QPushButton::clicked, this, &frmSubWindow::hidePicker);

    auto* hint = new QLabel("Press [CTRL] , [ ALT] Keys to Search");
    m_txtItem = new QLineEdit;
    m_txtItem->setObjectName("txtItem");
    m_txtItem->setAlignment(Qt::AlignCenter);
    QFont bf = m_txtItem->font();
    bf.setBold(true);
    m_txtItem->setFont(bf);
    m_txtItem->setToolTip("ItemCode");
    connect(m_txtItem, &QLineEdit::textChanged, this, &frmSubWindow::onTextChanged);

    m_list = new QTreeView;
    m_list->setObjectName("lsvGlobalList");
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setToolTip("New [F3]  , Edit [F4], Refresh [F8]");
    m_list->setModel(m_model);
    m_list->header()->setSectionsClickable(true);
    // The last column shown takes the room left, so that the composition is
    // not cut short beside an empty stretch of the list.
    m_list->header()->setStretchLastSection(true);
    // Without a minimum of 0 the header would hold narrow columns open at its style's minimum, and
    // the zero widths of the tables could not take effect.
    m_list->header()->setMinimumSectionSize(0);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &frmSubWindow::lsvGlobalList_ColumnClick);
    // Widths are stored as soon as a section is resized, except while applyColumnLayout is doing
    // the resizing.
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_restoringWidths) saveColumnWidths();
    });
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier it would listen to the wrong object.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { onRowSelected(cur.isValid() ? cur.row() : -1); });
    connect(m_list, &QTreeView::doubleClicked, this, [this] { cmdOK_Click(); });

    m_lblQty = new QLabel("00");
    m_lblQty->setObjectName("lblQty");
    QFont qf = m_lblQty->font();
    qf.setBold(true);
    m_lblQty->setFont(qf);
    m_lblInfo = new QLabel;
    m_lblInfo->setObjectName("lblIteminfo");

    // Given a parent but put in no layout, so the frame can float over the list; ShowBatchStock
    // sets its place each time it is shown.
    m_fraStock = new QGroupBox("Batch Wise Stock", this);
    m_fraStock->setObjectName("fraGodownStock");
    m_msgStock = new QTableWidget(m_fraStock);
    m_msgStock->setObjectName("msgStockView");
    m_msgStock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_msgStock->verticalHeader()->hide();
    auto* fl = new QVBoxLayout(m_fraStock);
    fl->addWidget(m_msgStock);
    m_fraStock->hide();

    auto* keysHelp = new QLabel("F3-New, F4-Edit, F12-P.PriceList;  F11 Stock Position");
    m_cmdOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK");
    m_cmdOK->setObjectName("cmdOK");
    m_cmdRefresh = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), "Refresh");
    m_cmdRefresh->setObjectName("cmdrefresh");
    auto* cmdSettings = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), "Settings");
    cmdSettings->setObjectName("lblSettings");
    m_cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "Close");
    m_cmdClose->setObjectName("cmdClose");
    // The buttons take no focus, so after a click the keyboard stays in the search box or list,
    // where the event filter handles the function keys.
    for (QPushButton* b : {m_cmdOK, m_cmdRefresh, cmdSettings, m_cmdClose})
        b->setFocusPolicy(Qt::NoFocus);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmSubWindow::cmdOK_Click);
    connect(m_cmdRefresh, &QPushButton::clicked, this, &frmSubWindow::cmdREfresh_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmSubWindow::hidePicker);

    auto* top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(lblX);
    auto* qty = new QHBoxLayout;
    qty->addWidget(new QLabel("Stock:"));
    qty->addWidget(m_lblQty);
    qty->addStretch();
    qty->addWidget(m_lblInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(keysHelp);
    buttons->addStretch();
    for (QPushButton* b : {m_cmdOK, m_cmdRefresh, cmdSettings, m_cmdClose})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(hint);
    v->addWidget(m_txtItem);
    v->addWidget(m_list, 1);
    v->addLayout(qty);
    v->addLayout(buttons);
    resize(760, 440);

    mdlControlManager::SetFormStyle(this, false);
    // Key presses in these three widgets reach handleKey through eventFilter before the widgets
    // themselves see them.
    m_txtItem->installEventFilter(this);
    m_list->installEventFilter(this);
    m_msgStock->installEventFilter(this);
}

void frmSubWindow::applyColumnLayout()
{
    // Setting the default widths raises sectionResized. Without this flag those defaults would be
    // saved under m_tag before RestoreColumnWidths reads it, and the user's own widths would be
    // lost.
    m_restoringWidths = true;
    QHeaderView* h = m_list->header();
    // The caption of column 5 decides which width table applies. A change to that heading in the
    // model would silently switch the list to kWidthsFirst.
    const bool loaded = m_model->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString() == "PTR";
    for (int c = 0; c <= ItemListModel::kKeyColumn; ++c)
        ui::setColumnTwips(m_list, c, loaded ? kWidthsLoaded[c] : kWidthsFirst[c]);
    // Places are filled from left to right, and a column still to be placed lies at v or further
    // right, so a move does not disturb those already set. At v = 2 column 3 moves from place 3 to
    // 2 and pushes column 2 to place 3.
    for (int v = 0; v < int(std::size(kVisualOrder)); ++v)
        h->moveSection(h->visualIndex(kVisualOrder[v]), v);
    const bool restored = !m_tag.isEmpty() && ControlHelper::RestoreColumnWidths(m_list, gLogin().gApp, m_tag);
    // Until the user has set widths of his own, every shown column is at least
    // as wide as its caption.
    if (!restored)
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c) && h->sectionSize(c) > 0)
                h->resizeSection(c, std::max(h->sectionSize(c), h->sectionSizeHint(c)));
    m_restoringWidths = false;
}

// Widths are kept per application and per calling window. With either name empty nothing is
// stored.
void frmSubWindow::saveColumnWidths()
{
    if (!m_tag.isEmpty() && !gLogin().gApp.isEmpty())
        ControlHelper::SaveColumnWidths(m_list, gLogin().gApp, m_tag);
}

// Setting the tag does not resize anything; widths stored under it are read by the next
// applyColumnLayout, which follows a refresh.
void frmSubWindow::setListTag(const QString& tag)
{
    m_tag = tag;
    m_list->setProperty("Tag", tag);
}

// ------------------------------------------------------------------ showing

QWidget* frmSubWindow::frame() const
{
    // Inside the MDI area the sub-window around the picker is what has to be moved, shown and
    // hidden; standing alone, the picker is its own frame.
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sw;
    return const_cast<frmSubWindow*>(this);
}

void frmSubWindow::ensureHosted()
{
    frmMDIMain* main = shell::mainWindow();
    // addSubWindow gives the picker a parent, so later calls stop here and it is hosted once.
    // Without a main window it stays a top-level window.
    if (!main || parentWidget())
        return;
    QMdiSubWindow* sw = main->mdiArea()->addSubWindow(this, Qt::FramelessWindowHint);
    sw->resize(size());
}

void frmSubWindow::showPicker(bool activate)
{
    ensureHosted();
    QWidget* f = frame();
    // Placed on the first showing alone, so a position the user has dragged it to is kept. In an
    // area 1200 wide a frame of 760 starts at (1200 - 760) / 2 = 220; qMax keeps the top left
    // corner visible when the area is smaller than the frame.
    if (!m_placed) {
        // Centred horizontally, 1000 twips below the middle.
        QSize area;
        if (auto* sw = qobject_cast<QMdiSubWindow*>(f); sw && sw->mdiArea())
            area = sw->mdiArea()->viewport()->size();
        else if (QScreen* s = QApplication::primaryScreen())
            area = s->availableSize();
        if (area.isValid())
            f->move(qMax(0, (area.width() - f->width()) / 2),
                    qMax(0, (area.height() - f->height()) / 2 + ui::pxFromTwips(1000)));
        m_placed = true;
    }
    // Both calls are needed: hidePicker and cmdOK_Click hide the frame and the picker separately,
    // and a child hidden explicitly stays hidden when its parent is shown.
    f->show();
    show();
    f->raise();
    if (activate) {
        if (auto* sw = qobject_cast<QMdiSubWindow*>(f); sw && sw->mdiArea())
            sw->mdiArea()->setActiveSubWindow(sw);
        activateWindow();
    }
}

void frmSubWindow::ShowMe(long topval)
{
    Q_UNUSED(topval);
    showPicker(true);
}

// Leaves without a choice: itemChosen is not emitted and gItemSelection keeps what it held before.
void frmSubWindow::hidePicker()
{
    if (m_fraStock->isVisible())
        m_fraStock->hide();
    frame()->hide();
    hide();
    giveFocusBack();
}

// The calling window becomes the active one again (its MDI sub-window, or its
// own top-level window) and the control that asked gets the keyboard focus.
void frmSubWindow::giveFocusBack()
{
    QWidget* f = FocusControl;
    if (!f)
        return;
    f->show();
    // Climbs from the control to the nearest MDI sub-window around it and activates that one. A
    // control in a top-level window finds none, and the activation further down serves it.
    for (QWidget* w = f->parentWidget(); w; w = w->parentWidget()) {
        if (auto* sw = qobject_cast<QMdiSubWindow*>(w)) {
            if (sw->mdiArea())
                sw->mdiArea()->setActiveSubWindow(sw);
            break;
        }
    }
    // Made active at once: the window system's own activation arrives later
    // and, with the picker just hidden, may name no window at all.
    if (QApplication::activeWindow() != f->window())
        QApplication::setActiveWindow(f->window());
    f->window()->activateWindow();
    f->setFocus(Qt::OtherFocusReason);
}

// The caller's name and control are noted before the picker appears, since giveFocusBack depends
// on the control. The typed text is inserted after the clearing, so it runs through onTextChanged
// like a keystroke and the cursor ends up behind it for the next letter.
void frmSubWindow::startSearch(QWidget* focusControl, const QString& callerName, const QString& typed)
{
    setListTag(callerName);
    FocusControl = focusControl;
    ShowMe(0);
    m_txtItem->clear();
    m_txtItem->setFocus();
    if (!typed.isEmpty())
        m_txtItem->insert(typed);
}

QString frmSubWindow::selectNext()
{
    if (!isVisible())
        showPicker(false);
    const int r = selectedRow();
    // With nothing selected r is -1, so the first row is taken; on the last of 5 rows qMin(5, 4)
    // stays at 4. An empty list returns an empty code.
    if (m_model->rowCount() > 0)
        selectRow(qMin(r + 1, m_model->rowCount() - 1), false);
    return selectedRow() >= 0 ? m_model->row(selectedRow()).col[ItemCode] : QString();
}

QString frmSubWindow::selectPrevious()
{
    // Unlike selectNext, this does not open a hidden picker. On the first row the selection stays
    // and its code is returned.
    if (!isVisible())
        return {};
    const int r = selectedRow();
    if (r > 0)
        selectRow(r - 1, false);
    return selectedRow() >= 0 ? m_model->row(selectedRow()).col[ItemCode] : QString();
}

void frmSubWindow::closeEvent(QCloseEvent* e)
{
    // The picker stays loaded: closing only hides it, until the program leaves.
    if (frmMDIMain::isExiting()) {
        e->accept();
        return;
    }
    e->ignore();
    hidePicker();
}

void frmSubWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    m_txtItem->setFocus();
    m_txtItem->setCursorPosition(m_txtItem->text().size());
}

void frmSubWindow::mousePressEvent(QMouseEvent* e)
{
    // Keeps the distance between mouse and frame corner. Pressed at (500, 300) with the frame at
    // (400, 250) it is (100, 50), and a move to (520, 310) puts the frame at (420, 260). In the
    // MDI area pos() has another origin than the mouse, but the constant difference cancels out.
    if (e->button() == Qt::LeftButton)
        m_dragFrom = e->globalPosition().toPoint() - frame()->pos();
    QWidget::mousePressEvent(e);
}

void frmSubWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        frame()->move(e->globalPosition().toPoint() - m_dragFrom);
    QWidget::mouseMoveEvent(e);
}

// ------------------------------------------------------------------ loading

void frmSubWindow::ReloadData()
{
    // cmdREfresh_Click turns back while the button is disabled, so it is enabled first to let this
    // call through.
    m_cmdRefresh->setEnabled(true);
    cmdREfresh_Click();
}

void frmSubWindow::cmdREfresh_Click()
{
    if (!m_cmdRefresh->isEnabled())
        return;   // a reload is running
    std::unique_ptr<frmInitialize> progress;
    try {
        // The rows are read before the list is cleared, so a failed query leaves the old list in
        // place. The argument is 0 with gBlnLoadOnStartup, where SearchItems does no queries, and
        // 10 otherwise, where searches replace the rows later.
        std::vector<PickerRow> rows =
            loadItems(companyDb(), gSettings().gBlnLoadOnStartup ? 0 : 10);
        m_model->clear();
        // Forgetting the shown item makes the next selection read its stock again, even if it is
        // the same item as before.
        m_shownItem = -1;
        progress = std::make_unique<frmInitialize>();
        progress->setCaption(QString("Loading %1 Items. Please wait....").arg(rows.size()));
        progress->setMaximum(qMax<int>(1, int(rows.size())));
        progress->setValue(0);
        progress->show();
        m_list->hide();
        m_cmdClose->hide();
        // Disabled before events are processed: the progress window can then paint, user input is
        // held back, and a search timer that fires meanwhile is turned away by SearchItems.
        m_cmdRefresh->setEnabled(false);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The count is taken before the rows are moved into the model, because the vector's
        // content cannot be relied on afterwards.
        const int n = int(rows.size());
        m_model->setRows(std::move(rows));
        progress->setValue(n);
        m_model->setHeadings(true);
        // Follows setHeadings because the layout reads a heading to choose its widths.
        applyColumnLayout();
        m_list->show();
        m_cmdClose->show();
        progress.reset();
        m_cmdRefresh->setEnabled(true);
        if (m_model->rowCount() > 0)
            selectRow(0, false);
    } catch (const std::exception& e) {
        // Undoes the hiding and disabling whichever step failed, and removes the progress window
        // before the message appears.
        progress.reset();
        m_list->show();
        m_cmdClose->show();
        m_cmdRefresh->setEnabled(true);
        ui::msgBox(errorText(e), ui::Ok, ui::Icon::Warning);
    }
}

void frmSubWindow::clearList()
{
    m_model->clear();
    m_shownItem = -1;
    m_lblInfo->clear();
}

// ------------------------------------------------------------------ searching

void frmSubWindow::onTextChanged(const QString& text)
{
    // Set while the program itself changes the text, as the arrow keys do; a search then would
    // move the selection just made.
    if (m_settingText)
        return;
    // A code found among the loaded rows needs no database search. Otherwise start() restarts the
    // 350 ms wait with each further letter, so the query waits for a pause in typing.
    if (KeypressSearchItem(text).isEmpty()) {
        m_timer->setInterval(350);
        m_timer->start();
    }
}

void frmSubWindow::onTimer()
{
    // The timer repeats by nature; stopping it here gives one search per wait.
    m_timer->stop();
    SearchItems(Match::BeginsWith, 25);
}

QString frmSubWindow::KeypressSearchItem(const QString& SrchStr)
{
    try {
        // Returns the code of the row found, or an empty text that tells onTextChanged to start
        // the timer. The hit is scrolled to the top so the codes after it can be seen below.
        const int r = SrchStr.isEmpty() ? -1 : m_model->findCodePrefix(SrchStr);
        if (r >= 0) {
            selectRow(r, true);
            return m_model->row(r).col[ItemCode];
        }
        if (SrchStr.trimmed().isEmpty() && m_model->rowCount() > 0)
            selectRow(0, false);
    } catch (const std::exception& e) {
        ui::msgBox(errorText(e));
    }
    return {};
}

void frmSubWindow::SearchItems(Match match, int limit)
{
    // No query when the list is loaded in full at startup, during a refresh, or while another
    // search is still exchanging the rows.
    if (gSettings().gBlnLoadOnStartup || !m_cmdRefresh->isEnabled() || m_busy == "LOADING")
        return;
    try {
        std::vector<PickerRow> rows =
            searchItems(companyDb(), SearchColumn(m_searchColumn), match, m_txtItem->text(), limit);
        if (rows.empty())
            return;   // the list keeps its rows
        m_busy = "LOADING";
        m_model->setRows(std::move(rows));
        m_model->setHeadings(true);
        m_shownItem = -1;
        m_busy.clear();
        m_cmdRefresh->setEnabled(true);
        selectRow(0, false);
    } catch (const std::exception& e) {
        // Were the mark left set after an error, later searches would be refused.
        m_busy.clear();
        m_list->show();
        m_cmdRefresh->setEnabled(true);
        ui::msgBox(errorText(e), ui::Ok, ui::Icon::Warning);
    }
}

// ------------------------------------------------------------------ selection

int frmSubWindow::selectedRow() const
{
    const QModelIndex cur = m_list->currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

qint64 frmSubWindow::selectedItemId() const
{
    // Returns 0 when no row is selected; callers test for an id above 0.
    const int r = selectedRow();
    return r >= 0 ? m_model->row(r).itemId : 0;
}

void frmSubWindow::selectRow(int row, bool atTop)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex idx = m_model->index(row, 0);
    m_list->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    m_list->scrollTo(idx, atTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
    // The selection model signals a change of current row, not a repeated choice of the same one.
    // When the row was already current but is not the marked one, the stock and the mark are
    // brought up to date here.
    if (row == selectedRow() && m_model->markedRow() != row)
        onRowSelected(row);
}

void frmSubWindow::onRowSelected(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const qint64 id = m_model->row(row).itemId;
    // Sorting or reselecting can bring the same item round again; its stock is then not queried a
    // second time.
    if (id != m_shownItem) {
        m_shownItem = id;
        // Set before the query, so that a failure shows 0 and not the stock of the item selected
        // before.
        m_lblQty->setText("0");
        try {
            m_lblQty->setText(QString::number(stockBalance(companyDb(), id), 'g', 15));
        } catch (const std::exception&) {
            // the stock figure stays 0
        }
        if (m_fraStock->isVisible())
            ShowBatchStock();
    }
    m_lblQty->setVisible(true);
    SelectionInListView(m_list);
}

void frmSubWindow::SelectionInListView(QTreeView* list)
{
    auto* model = qobject_cast<ItemListModel*>(list->model());
    if (!model)
        return;
    const QModelIndex cur = list->currentIndex();
    model->setMarkedRow(cur.isValid() ? cur.row() : -1);
    // Position and total, counted from 1: the third of 25 rows shows 3/25.
    if (cur.isValid())
        m_lblInfo->setText(QString("%1/%2").arg(cur.row() + 1).arg(model->rowCount()));
    list->viewport()->update();
    list->header()->viewport()->update();   // the key column's heading is the marked row's key
}

void frmSubWindow::lsvGlobalList_ColumnClick(int column)
{
    // Ascending when the header already marks this column as descending, otherwise descending.
    // AddupdateGloball relies on this by setting the mark before it calls.
    const Qt::SortOrder order = m_list->header()->sortIndicatorOrder() == Qt::DescendingOrder &&
                                        m_list->header()->sortIndicatorSection() == column
                                    ? Qt::AscendingOrder
                                    : Qt::DescendingOrder;
    // Sorting changes the row numbers, so the selection is remembered by item id and looked up
    // again afterwards.
    const qint64 id = selectedItemId();
    m_model->sortByColumn(column, order);
    m_list->header()->setSortIndicator(column, order);
    if (id > 0)
        selectRow(m_model->rowOfItem(id), false);
}

// Reads one item again and brings its row into line without a full refresh. If the query fails,
// the list and its order stay as they are.
void frmSubWindow::AddupdateGloball(qint64 itemId)
{
    try {
        const std::vector<PickerRow> rows = loadItem(companyDb(), itemId);
        if (rows.empty()) {
            // inactive, or without its category or manufacturer: never listed
            m_model->removeItem(itemId);
            return;
        }
        m_model->upsert(rows.front());
    } catch (const std::exception& e) {
        warnError(e);
        return;
    }
    // Sorted descending first, so that the column click sorts by code ascending.
    m_list->header()->setSortIndicator(0, Qt::DescendingOrder);
    lsvGlobalList_ColumnClick(0);
}

// ------------------------------------------------------------------ choice

void frmSubWindow::cmdOK_Click()
{
    if (!isVisible())
        return;
    // A search still waiting for the typist to pause runs now: Enter right
    // after the last letter takes what the letters find, not the list before.
    if (m_timer->isActive())
        onTimer();
    ItemSelection& s = gItemSelection();
    // Cleared even when no row is selected. itemChosen is still emitted then, so a receiver has to
    // expect an empty selection.
    s.clear();
    const int r = selectedRow();
    if (r >= 0) {
        const PickerRow& row = m_model->row(r);
        auto t = [&](int c) { return row.col[size_t(c)].trimmed(); };
        // The values go in as trimmed text under fixed keys. A key is not in every case the name
        // of its column: Manufacturer carries MnfCode and SratePer carries Composition.
        s.add("ItemID", QString::number(row.itemId));
        s.add("ItemCode", t(ItemCode));
        s.add("ItemName", t(ItemName));
        s.add("Category", t(Category));
        s.add("Unit", t(Unit));
        s.add("PRate", t(PRate));
        s.add("SRate", t(SRate));
        s.add("MRP", t(MRP));
        s.add("CstPer", t(CstPer));
        s.add("GstPer", t(GstPer));
        s.add("PSTPER", t(PstPer));
        s.add("Manufacturer", t(MnfCode));
        s.add("RateInclusive", t(RateInclusive));
        s.add("Conversion", t(Conversion));
        s.add("SratePer", t(Composition));
        s.add("SratePerOnPTR", t(SratePercentage));
        s.add("Rack", t(Rack));
        s.add("Pack", t(Pack));
        s.add("Discount", t(Discount));
        // Taken from the label, so it is the stock read when the row was selected, or 0 if that
        // query failed.
        s.add("QOH", QString::number(Numbers::Val(m_lblQty->text()), 'g', 15));
        s.add("BLNMEDICINE", t(BlnMedicine));
    }
    // The picker is shared, so the next caller starts again with a search by code. hidePicker
    // leaves the search column as it is.
    if (m_searchColumn != 0) {
        m_searchColumn = 0;
        m_txtItem->setToolTip("ItemCode");
        m_txtItem->setStyleSheet({});
    }
    if (m_fraStock->isVisible())
        m_fraStock->hide();
    frame()->hide();
    hide();
    giveFocusBack();
    // Comes last, when the selection is filled, the picker hidden and the focus returned. A
    // directly connected handler can then move the focus on without having it taken back.
    emit itemChosen();
}

// ------------------------------------------------------------------ batch stock

void frmSubWindow::ShowBatchStock()
{
    try {
        const qint64 id = selectedItemId();
        // Without a selected item no query is made, and the empty result leads to the message
        // below.
        const std::vector<BatchQty> rows = id > 0 ? batchStock(companyDb(), id) : std::vector<BatchQty>{};
        m_msgStock->clear();
        m_msgStock->setColumnCount(3);
        m_msgStock->setHorizontalHeaderLabels({"Batch", "Qty", "Expiry"});
        m_msgStock->setRowCount(1);
        ui::setColumnTwips(m_msgStock, 0, 800 * 1.5);
        ui::setColumnTwips(m_msgStock, 1, 800 * 1.5);
        if (rows.empty()) {
            ui::msgBox("No stock available for this item", ui::Ok, ui::Icon::Information);
            m_fraStock->hide();
            return;
        }
        m_msgStock->setRowCount(int(rows.size()) + 1);
        for (int i = 0; i < int(rows.size()); ++i) {
            const BatchQty& b = rows[size_t(i)];
            m_msgStock->setItem(i, 0, new QTableWidgetItem(b.batch));
            // A null quantity stays blank instead of being shown as zero.
            const QString q = b.qty.isNull() ? QString() : Numbers::Format(db::toDouble(b.qty), gSettings().gQtyFormat);
            auto* qi = new QTableWidgetItem(q);
            qi->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_msgStock->setItem(i, 1, qi);
            m_msgStock->setItem(i, 2, new QTableWidgetItem(b.expiry.isValid() ? Dates::format(b.expiry, "MMM/yy") : QString()));
        }
        // The frame lies over the lower part of the list.
        const QRect lr = m_list->geometry();
        // Covers the lower two thirds of the list near its right edge: with a list 300 high the
        // frame starts 100 below its top and is 200 high.
        m_fraStock->setGeometry(lr.right() - 330, lr.top() + lr.height() / 3, 320, lr.height() * 2 / 3);
        m_fraStock->show();
        m_fraStock->raise();
    } catch (const std::exception& e) {
        warnError(e);
    }
}

void frmSubWindow::toggleBatchStock()
{
    if (m_fraStock->isVisible())
        m_fraStock->hide();
    else
        ShowBatchStock();
}

// ------------------------------------------------------------------ keys

void frmSubWindow::nextSearchColumn()
{
    // Emptying the box for the new search column would otherwise start a search and move the
    // selection.
    m_settingText = true;
    m_txtItem->clear();
    m_settingText = false;
    // Runs 0, 1, 2 and back to 0. SearchItems casts this number to SearchColumn, so the order of
    // the tips must match that enum.
    m_searchColumn = (m_searchColumn + 1) % 3;
    static const char* const tips[] = {"ItemCode", "ItemName", "Composition"};
    m_txtItem->setToolTip(tips[m_searchColumn]);
    m_txtItem->setStyleSheet(m_searchColumn == 0 ? QString() : QStringLiteral("QLineEdit { background: cyan; }"));
}

void frmSubWindow::openItemMaster(bool isNew)
{
    const qint64 id = selectedItemId();
    // Editing needs a selected item, while a new one can be started from an empty list.
    if (!isNew && id <= 0)
        return;
    shell::WindowRequest req;
    req.key = "Items";
    req.editMode = !isNew;
    req.refId = isNew ? 0 : id;
    if (frmMDIMain* main = shell::mainWindow()) {
        main->openWindow("frmNewItem", req);
        return;
    }
    // Without a main window the item window is built directly from its registered factory and
    // stands on its own.
    if (const shell::WindowFactory* f = shell::windowFactory("frmNewItem")) {
        if (QWidget* w = (*f)(req, nullptr)) {
            w->show();
            w->setFocus();
        }
    } else {
        shell::showNotAvailable();
    }
}

void frmSubWindow::openPriceList()
{
    const int r = selectedRow();
    if (r < 0)
        return;
    shell::WindowRequest req;
    req.key = "rptPurchasePriceList";
    req.refId = m_model->row(r).itemId;
    req.caption = "Purchase Pricelist of " + m_model->row(r).col[ItemCode];
    // Unlike openItemMaster, this has no way round the main window and reports the list as not
    // available without one.
    if (frmMDIMain* main = shell::mainWindow())
        main->openWindow("rptPurchasePriceList", req, shell::Instance::Fresh);
    else
        shell::showNotAvailable();
}

bool frmSubWindow::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress)
        return handleKey(o, static_cast<QKeyEvent*>(e));
    if (e->type() == QEvent::FocusIn && (o == m_txtItem || o == m_list)) {
        mdlControlManager::FocusTo(static_cast<QWidget*>(o), true);
        // The filter runs before the line edit handles the focus event, which may select the text.
        // Waiting for the event loop puts the cursor at the end after that, so typing adds to the
        // text instead of replacing it.
        if (o == m_txtItem)
            QTimer::singleShot(0, m_txtItem, [t = m_txtItem] { t->setCursorPosition(t->text().size()); });
    } else if (e->type() == QEvent::FocusOut && (o == m_txtItem || o == m_list)) {
        mdlControlManager::FocusTo(static_cast<QWidget*>(o), false);
    }
    return QWidget::eventFilter(o, e);
}

// True swallows the key, false passes it on to the widget. The keys in the switch work in the
// search box, the list and the batch table; those after it belong to the search box.
bool frmSubWindow::handleKey(QObject* o, QKeyEvent* k)
{
    const int key = k->key();
    const auto mods = k->modifiers();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOK_Click();
        return true;
    case Qt::Key_Escape:
        if (m_fraStock->isVisible())
            m_fraStock->hide();
        else
            hidePicker();
        return true;
    case Qt::Key_F2:
        nextSearchColumn();
        return true;
    case Qt::Key_F3:
        openItemMaster(true);
        return true;
    case Qt::Key_F4:
        openItemMaster(false);
        return true;
    case Qt::Key_F8:
        cmdREfresh_Click();
        return true;
    case Qt::Key_F9:
        if (m_txtItem->hasFocus())
            m_list->setFocus();
        else
            m_txtItem->setFocus();
        return true;
    case Qt::Key_F11:
        toggleBatchStock();
        return true;
    case Qt::Key_F12:
        // F12 together with Shift, Ctrl or Alt does not open the price list and goes on to the
        // checks below.
        if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            openPriceList();
            return true;
        }
        break;
    default:
        break;
    }
    if (o != m_txtItem)
        return false;
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const int r = selectedRow();
        // Stops at both ends of the list. In an empty list Down gives qMin(0, -1) = -1 and Up
        // gives 0, and the range check below rejects both.
        const int next = key == Qt::Key_Down ? qMin(r + 1, m_model->rowCount() - 1) : qMax(r - 1, 0);
        if (next >= 0 && next < m_model->rowCount()) {
            selectRow(next, false);
            // The box shows the code of the row reached, without a new search. Selecting the text
            // lets the next letter replace it and begin a fresh search.
            m_settingText = true;
            m_txtItem->setText(m_model->row(next).col[ItemCode]);
            m_settingText = false;
            m_txtItem->selectAll();
        }
        return true;
    }
    if (key == Qt::Key_Delete) {
        m_txtItem->clear();
        return true;
    }
    // Pressing Ctrl searches at once for the text typed so far, without the timer. Just the Ctrl
    // key itself is swallowed, so combinations such as Ctrl+V still reach the box.
    if (mods & Qt::ControlModifier) {
        SearchItems(Match::BeginsWith, 50);
        return key == Qt::Key_Control;
    }
    // Alt works the same way but finds the text anywhere in the value. With Ctrl and Alt both
    // held, the Ctrl search above wins.
    if (mods & Qt::AltModifier) {
        SearchItems(Match::Contains, 50);
        return key == Qt::Key_Alt;
    }
    return false;
}

} // namespace masters
