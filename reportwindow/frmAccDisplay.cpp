#include "reportwindow/frmAccDisplay.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/shell/MainWindow.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Icons.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/items/OpenWindow.h"
#include "printing/report/GridReport.h"
#include "printing/GridPrintEngine.h"
#include "printing/ModelGrid.h"
#include "printing/P001.h"
#include "reportwindow/DateOrder.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/PlainGrid.h"
#include "reportwindow/Statements.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QMdiArea>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace reportwindow {

namespace {
// A rule drawn with underscores, equals or minus signs is cut at the cell's
// edge, never shortened with an ellipsis; figures keep the ellipsis, so a cut
// amount is never shown.
class RuleCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString t = option->text.trimmed();
        if (t.size() > 1 && (t[0] == '_' || t[0] == '=' || t[0] == '-') && t.count(t[0]) == t.size())
            option->textElideMode = Qt::ElideNone;
    }
};
} // namespace

QKeySequence toolbarKey(const QString& key)
{
    static const QHash<QString, QKeySequence> keys = {
        {"DayBook", QKeySequence(Qt::Key_F5)},       {"Print", QKeySequence(Qt::Key_F6)},
        {"Detail", QKeySequence(Qt::Key_F7)},        {"Refresh", QKeySequence(Qt::Key_F8)},
        {"PrintPlain", QKeySequence(Qt::SHIFT | Qt::Key_F6)}, {"Excel", QKeySequence(Qt::CTRL | Qt::Key_E)}};
    return keys.value(key);
}

namespace {

QLineEdit* toolbarLabel(const QString& name, const QString& text)
{
    auto* l = new QLineEdit(text);
    l->setObjectName(name);
    l->setReadOnly(true);
    l->setFrame(false);
    l->setFocusPolicy(Qt::NoFocus);
    l->setMaximumWidth(40);
    l->setStyleSheet("background: transparent;");
    return l;
}

QDateEdit* picker(const QString& name)
{
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MMM/yyyy");
    return d;
}

} // namespace

frmAccDisplay::frmAccDisplay(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmAccDisplay");
    setWindowTitle("Accounts Display");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    tlbMain = new QToolBar;
    tlbMain->setObjectName("tlbMain");
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbMain->setIconSize(QSize(16, 16));
    const auto button = [&](const QString& key, const QString& caption) {
        static const QHash<QString, QString> pictures = {
            {"DayBook", "accessories-text-editor"}, {"Refresh", "view-refresh"}, {"Detail", "edit-find"},
            {"Print", "document-print"}, {"Excel", "x-office-spreadsheet"}, {"PrintPlain", "document-print"}};
        QIcon picture = ui::icon(pictures.value(key));
        if (picture.isNull()) picture = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
        QAction* a = tlbMain->addAction(picture, caption);
        a->setObjectName(key);
        // Keys the main window's menus leave free (they hold the Alt letters
        // and Ctrl+P, S, T ...); Print and Refresh keep the keys the program's
        // other windows give them.
        const QKeySequence keySeq = toolbarKey(key);
        a->setShortcut(keySeq);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        a->setToolTip(caption.trimmed() + " [" + keySeq.toString(QKeySequence::NativeText) + "]");
        connect(a, &QAction::triggered, this, [this, key] { toolbarClick(key); });
        return a;
    };
    m_dayBook = button("DayBook", "DayBook");
    m_refresh = button("Refresh", "Refresh");
    m_detail = button("Detail", "Detail");
    m_detail->setCheckable(true);
    m_print = button("Print", "Print");
    m_excel = button("Excel", "Excel   ");
    m_printPlain = button("PrintPlain", "PrintPlain");
    tlbMain->addSeparator();
    Text1 = toolbarLabel("Text1", "From:");
    Text2 = toolbarLabel("Text2", "To:");
    dtpFrom = picker("dtpFrom");
    DtpTo = picker("DtpTo");
    m_pickerActions[0] = tlbMain->addWidget(Text1);
    m_pickerActions[1] = tlbMain->addWidget(dtpFrom);
    m_pickerActions[2] = tlbMain->addWidget(Text2);
    m_pickerActions[3] = tlbMain->addWidget(DtpTo);
    lay->addWidget(tlbMain);
    // The buttons take the focus by Tab like the pickers; Enter or Space
    // presses the one in focus.
    for (QAction* a : {m_dayBook, m_refresh, m_detail, m_print, m_excel, m_printPlain})
        if (QWidget* b = tlbMain->widgetForAction(a)) {
            b->setFocusPolicy(Qt::TabFocus);
            b->installEventFilter(this);
        }

    msgDetails = new QTableView;
    msgDetails->setObjectName("msgDetails");
    msgDetails->setModel(&m_state.grid);
    msgDetails->setItemDelegate(new RuleCells(msgDetails));
    msgDetails->verticalHeader()->hide();
    msgDetails->verticalHeader()->setDefaultSectionSize(msgDetails->fontMetrics().height() + 6);
    msgDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    msgDetails->setSelectionMode(QAbstractItemView::SingleSelection);
    msgDetails->setContextMenuPolicy(Qt::NoContextMenu);
    // Tab leaves the grid for the toolbar; the arrows move in the report.
    msgDetails->setTabKeyNavigation(false);
    msgDetails->horizontalHeader()->setStretchLastSection(false);
    // Narrow columns keep their width (the two-sided books' divider is 30 twips).
    msgDetails->horizontalHeader()->setMinimumSectionSize(0);
    lay->addWidget(msgDetails, 1);
    connect(msgDetails, &QTableView::doubleClicked, this, [this] { drillDown(); });
    connect(msgDetails->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int px) {
        if (!m_applying) m_state.grid.setColWidth(col, ui::twipsFromPx(px));
    });
    connect(&m_state.grid, &ReportGrid::layoutApplied, this, [this] { applyState(); });

    // The window's focus is the report: arrows move in it, Enter opens a row.
    setFocusProxy(msgDetails);
    msgDetails->setFocus(Qt::OtherFocusReason);
    m_state.from = m_state.to = gLogin().gAppDate;
    dtpFrom->setDate(m_state.from);
    DtpTo->setDate(m_state.to);
    m_state.showWindow = [this] { if (!isVisible() && parentWidget() == nullptr) show(); };
    mdlControlManager::SetFormStyle(this);
    // After the shared form keys, so that this window sees Enter on the grid first.
    msgDetails->installEventFilter(this);
    msgDetails->viewport()->installEventFilter(this);
    // The report takes the main window's area (a subwindow's frame less), so
    // that the widths a statement gives as shares of the grid fit the screen.
    QSize room(1100, 650);
    if (frmMDIMain* m = shell::mainWindow(); m && m->mdiArea() && m->mdiArea()->viewport()->width() > 0)
        room = m->mdiArea()->viewport()->size() - QSize(16, 40);
    resize(room.boundedTo(QSize(1100, 4000)).expandedTo(QSize(600, 300)));
}

bool frmAccDisplay::LoadWindow(const shell::WindowRequest& req)
{
    // Shares of the grid's width are taken from the grid as it will be shown:
    // before the window is first shown its layout has not placed the grid yet.
    if (!isVisible() && layout()) layout()->activate();
    const int shown = qMax(msgDetails->viewport()->width(), msgDetails->width() - 2 * msgDetails->frameWidth());
    m_state.grid.setWidth(ui::twipsFromPx(qMax(600, shown)));
    if (req.statement == "FillLedger") {
        QString alias = req.caption;
        FillLedger(m_state, req.refId, req.fromDate, req.toDate, alias, req.flag, {});
    } else {
        RunStatement(m_state, req.statement, req.fromDate, req.toDate);
    }
    m_state.grid.refreshViews();   // the views take the new rows, then the layout
    return true;
}

void frmAccDisplay::applyState()
{
    ReportGrid& g = m_state.grid;
    // A statement draws cell by cell without telling the view: a grid that
    // changed its rows or columns is taken in first (which applies the state
    // again), so that the report shows its rows as soon as it is shown.
    if (!m_applying && !m_takingRows && (msgDetails->verticalHeader()->count() != g.rowCount()
                                         || msgDetails->horizontalHeader()->count() != g.columnCount())) {
        m_takingRows = true;
        g.refreshViews();
        m_takingRows = false;
        return;
    }
    m_applying = true;
    if (!m_state.caption.isEmpty()) setWindowTitle(m_state.caption);
    m_dayBook->setVisible(m_state.showDayBook);
    m_refresh->setVisible(m_state.showRefresh);
    m_detail->setVisible(m_state.showDetail);
    m_detail->setText(m_detail->isChecked() ? "Condensed" : "Detail");
    for (QAction* a : m_pickerActions) a->setVisible(m_state.showPickers);
    if (m_state.from.isValid()) dtpFrom->setDate(m_state.from);
    if (m_state.to.isValid()) DtpTo->setDate(m_state.to);
    MemGridListColPos(gLogin().gApp, g, m_state.displayType, false);
    for (int c = 0; c < g.cols(); ++c) {
        const double w = g.colWidth(c);
        if (w < 0) {
            msgDetails->setColumnHidden(c, false);
            msgDetails->setColumnWidth(c, ui::pxFromTwips(1000));
        } else {
            ui::setColumnTwips(msgDetails, c, w);
        }
    }
    widenForFigures();
    // A statement whose headings are rows of its own (the bill-wise
    // outstanding: a heading row per party) shows no empty heading row.
    bool headings = false;
    for (int c = 0; c < g.cols() && !headings; ++c) headings = !g.text(0, c).trimmed().isEmpty();
    msgDetails->horizontalHeader()->setVisible(headings);
    // With its updates on, the row header places every row again for each
    // row hidden (a summarised day book of a month hides thousands of its
    // tens of thousands of rows); off, it places them once afterwards.
    QHeaderView* rowHeader = msgDetails->verticalHeader();
    const bool headerUpdates = rowHeader->updatesEnabled();
    rowHeader->setUpdatesEnabled(false);
    for (int r = 1; r < g.rows(); ++r) msgDetails->setRowHidden(r - 1, g.isRowHidden(r));
    rowHeader->setUpdatesEnabled(headerUpdates);
    msgDetails->setWordWrap(g.wordWrap);
    msgDetails->clearSpans();
    if (g.mergeColumn0) {
        // Runs of equal texts in column 0 (data rows; the view's row is one less).
        int start = 1;
        for (int r = 2; r <= g.rows(); ++r) {
            if (r < g.rows() && !g.text(r, 0).isEmpty() && g.text(r, 0) == g.text(start, 0)) continue;
            if (r - start > 1) msgDetails->setSpan(start - 1, 0, r - start, 1);
            start = r;
        }
    }
    msgDetails->setShowGrid(!g.gridLineColor.isValid());
    m_applying = false;
    // The balance sheet is drawn as on a date: it opens with the focus on
    // that date (F8 draws it again), not in its two-sided grid.
    if (!m_focusPlaced && m_state.displayType == QLatin1String("BalanceSheet") && m_state.showPickers) {
        // The picker is still hidden in the toolbar until the window shows:
        // the grid's first focus passes it on (below).
        m_focusPlaced = true;
        m_dateFirst = true;
        setFocusProxy(DtpTo);
        if (DtpTo->isVisible()) {
            m_dateFirst = false;
            DtpTo->setFocus(Qt::OtherFocusReason);
        }
    }
}

void frmAccDisplay::widenForFigures()
{
    // A figure or a date is never shown cut ("02-Dec-2..."): its column
    // widens to the widest one. Texts keep their widths and their ellipsis.
    const ReportGrid& g = m_state.grid;
    QFont bold = msgDetails->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int pad = 2 * msgDetails->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, msgDetails) + 8;
    const int last = qMin(g.rows(), 2001);
    for (int c = 0; c < g.cols(); ++c) {
        if (msgDetails->isColumnHidden(c) || msgDetails->columnWidth(c) <= 0) continue;
        int need = 0;
        for (int r = 1; r < last; ++r) {
            const QString t = g.text(r, c).trimmed();
            if (t.isEmpty() || !printing::GridPrintEngine::isFigure(t)) continue;
            need = qMax(need, fm.horizontalAdvance(t) + pad);
        }
        if (need > msgDetails->columnWidth(c)) msgDetails->setColumnWidth(c, need);
    }
}

void frmAccDisplay::showTopRow()
{
    const ReportGrid& g = m_state.grid;
    if (g.topRow < 1 || g.topRow >= g.rows()) return;
    msgDetails->scrollTo(g.index(g.topRow - 1, 0), QAbstractItemView::PositionAtTop);
}

void frmAccDisplay::toolbarClick(const QString& key)
{
    if (key == "DayBook" || key == "Refresh" || key == "Detail") {
        const QDate from = dtpFrom->date(), to = DtpTo->date();
        if (m_state.showPickers && !datesInOrder(from, to)) {
            m_detail->setChecked(m_state.detailPressed);
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_state.detailPressed = m_detail->isChecked();
        static const QStringList refreshable = {"FillDayBook", "TrialBalance", "PandLAccount", "BalanceSheet",
                                                "FillLedger", "ReceiptandPayment", "CashFlow", "FundFlow",
                                                "NegativeLedger", "BankReconciliation", "RatioAnalysis"};
        if (refreshable.contains(m_state.displayType)) {
            takeViewWidths();
            RunStatement(m_state, m_state.displayType, from, to);
            m_state.grid.refreshViews();
        }
        m_detail->setText(m_detail->isChecked() ? "Condensed" : "Detail");
        QApplication::restoreOverrideCursor();
        return;
    }
    if (key == "Print") {
        if (!m_state.widthReset) saveWidths();
        printGrid();
        return;
    }
    if (key == "Excel") {
        takeViewWidths();
        mdlControlManager::ExportGridToExcel(msgDetails, gLogin().gCompanyName, windowTitle());
        return;
    }
    if (key == "PrintPlain") printPlain();
}

void frmAccDisplay::openDocument(const QString& kind, qint64 id)
{
    shell::WindowRequest req;
    req.vchType = kind;
    req.editMode = true;
    req.refId = id;
    QString target;
    if (kind == "Sales" || kind == "PettySales" || kind == "SalesCash" || kind == "SalesCredit") {
        target = "frmOlvoSales";
        req.fifth = false;
    } else if (kind == "Purchase") {
        target = "frmPurchase";
        req.fifth = 0;
    } else if (kind == "Receipt" || kind == "Payment" || kind == "Contra" || kind == "Journal") {
        target = "frmReceipt";
        req.fifth = false;
    } else if (kind == "CreditNote" || kind == "DebitNote") {
        target = "frmCreditNote";
        req.fifth = false;
    } else if (kind == "Sales Return" || kind == "Purchase Return") {
        target = "frmStockJournal";
        req.winMode = kind == "Sales Return" ? 5 : 6;
        req.caption = kind;
        req.fifth = false;
    } else {
        return;
    }
    req.key = target;
    masters::openRegisteredWindow(target, req);
}

void frmAccDisplay::drillDown()
{
    const QModelIndex cur = msgDetails->currentIndex();
    if (!cur.isValid()) return;
    ReportGrid& g = m_state.grid;
    const int row = cur.row() + 1;
    const auto cell = [&](int c) { return g.text(row, c); };
    const QString& type = m_state.displayType;
    const QDate from = dtpFrom->date(), to = DtpTo->date();
    if (type == "FillDayBook" || type == "FillLedger") {
        openDocument(cell(2), qint64(val(cell(5))));
    } else if (type == "OUTSTANDINGBILL") {
        openDocument(cell(2), qint64(val(cell(4))));
    } else if (type == "ProductLedger" || type == "frmStockReport_Product Ledger") {
        openDocument(cell(2), g.rowData(row));
    } else if (type == "TrialBalance") {
        takeViewWidths();
        if (cell(4) == "GROUP") ShowLedgersOnGroup(m_state, qint64(val(cell(3))), from, to);
        else {
            QString alias = cell(0).trimmed();
            FillLedger(m_state, qint64(val(cell(3))), from, to, alias, false, {});
        }
        m_state.grid.refreshViews();
        activateWindow();
    } else if (type == "OUTSTANDING") {
        takeViewWidths();
        QString alias = cell(1).trimmed();
        FillLedger(m_state, qint64(val(cell(4))), gLogin().gFyStartDate, to, alias, false, {});
        m_state.grid.refreshViews();
        activateWindow();
    } else if (type == "PurchaseDayBookDetailSupplier") {
        const qint32 key = g.rowData(row);
        for (int r = row + 1; r < g.rows(); ++r) {
            if (g.rowData(r) != key) break;
            g.setRowHeight(r, g.rowHeight(r) == 0 ? -1 : 0);
        }
        applyState();
    }
}

void frmAccDisplay::askWidthReset()
{
    if (ui::msgBox("Are you sure to restore Column width to Default", ui::YesNo, ui::Icon::Question) != ui::Yes) return;
    m_state.widthReset = true;
    ResetControlLayout(m_state);
    ui::msgBox("Please reopen the report to set column width to default.", ui::Ok, ui::Icon::Information);
}

frmAccDisplay::PrintJob frmAccDisplay::printJob() const
{
    PrintJob job;
    job.model = &m_state.grid;
    job.caption = windowTitle().remove(QChar(10)).trimmed();
    for (int c = 0; c < m_state.grid.cols(); ++c) {
        const double w = msgDetails->isColumnHidden(c) ? 0 : ui::columnTwips(msgDetails, c);
        job.columnTwips << w;
        if (w <= 0) job.hiddenColumns << c;
    }
    for (int r = 1; r < m_state.grid.rows(); ++r)
        if (m_state.grid.isRowHidden(r)) job.hiddenRows << r - 1;
    return job;
}

namespace {
// The report's rows as shown: rows folded away in the window stay off the paper.
// A statement that sets its column captions in a row of its own (model row
// `headings`) prints them as the headings of every page.
class ShownRows : public QSortFilterProxyModel {
public:
    ShownRows(const QAbstractItemModel* source, const QList<int>& hidden, int headings = -1)
        : m_hidden(hidden.begin(), hidden.end()), m_headings(headings) {
        setSourceModel(const_cast<QAbstractItemModel*>(source));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (m_headings >= 0 && o == Qt::Horizontal && role == Qt::DisplayRole)
            return sourceModel()->index(m_headings, section).data(Qt::DisplayRole);
        return QSortFilterProxyModel::headerData(section, o, role);
    }
protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        return !m_hidden.contains(row) && row != m_headings;
    }
private:
    QSet<int> m_hidden;
    int m_headings = -1;
};

// The model row of a statement's own caption row when the grid's heading row
// is blank (the model has no heading row); -1 when none.
int captionModelRow(const ReportGrid& g)
{
    return printing::captionRow(PlainGrid(g)) - 1;
}
} // namespace

void frmAccDisplay::printGrid()
{
    const PrintJob job = printJob();
    if (!job.model) return;
    ShownRows rows(job.model, job.hiddenRows, captionModelRow(m_state.grid));
    printing::ModelGrid grid(&rows);
    grid.setColumnWidths(QList<double>(job.columnTwips.begin(), job.columnTwips.end()));
    grid.setHiddenColumns(QSet<int>(job.hiddenColumns.begin(), job.hiddenColumns.end()));
    grid.setFont(msgDetails->font());
    // The first column names the row on every sheet of a grid split across;
    // a two-sided statement has a name column on each side and prints whole
    // on one sheet across.
    const QString& kind = m_state.displayType;
    if (kind == QLatin1String("PandLAccount") || kind == QLatin1String("BalanceSheet")) grid.setTwoSided(true);
    else if (grid.cols() > 1) grid.setFixedColumns(1);
    printing::printReportGrid(this, grid, job.caption, gLogin().gCompanyName);
}


void frmAccDisplay::printPlain()
{
    takeViewWidths();
    printing::report::PrintGridViaDataReport(PlainGrid(m_state.grid), QString(), windowTitle());
}

void frmAccDisplay::takeViewWidths()
{
    for (int c = 0; c < m_state.grid.cols(); ++c)
        if (m_state.grid.colWidth(c) >= 0)
            m_state.grid.setColWidth(c, msgDetails->isColumnHidden(c) ? 0 : ui::columnTwips(msgDetails, c));
}

void frmAccDisplay::saveWidths()
{
    takeViewWidths();
    MemGridListColPos(gLogin().gApp, m_state.grid, m_state.displayType, true);
}

void frmAccDisplay::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmAccDisplay::eventFilter(QObject* o, QEvent* e)
{
    if (o == msgDetails && e->type() == QEvent::FocusIn && m_dateFirst) {
        m_dateFirst = false;
        QMetaObject::invokeMethod(
            this, [this] { if (DtpTo->isVisible()) DtpTo->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    if (e->type() == QEvent::KeyPress && qobject_cast<QToolButton*>(o)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            static_cast<QToolButton*>(o)->click();
            return true;
        }
    }
    if (o == msgDetails && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            drillDown();
            return true;
        }
    }
    if (o == msgDetails->viewport() && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        askWidthReset();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void frmAccDisplay::closeEvent(QCloseEvent* e)
{
    if (!m_state.widthReset && !m_state.displayType.isEmpty()) saveWidths();
    QWidget::closeEvent(e);
}

} // namespace reportwindow
