/*
 * Runs one window in two modes: the stock movements of an item with their totals, or the cheques
 * of the vouchers. mblnChequeRegister selects the mode and must be set before SetWindow, which
 * relabels the shared controls and fills their lists. cmdShow_Click then checks the dates, a
 * filter is built from the boxes, and addLines shows the lines that come back. Each row carries
 * its key and, in stock mode, two hidden columns, from which openSelectedLine rebuilds the line to
 * find its document. The item's id lives in the Tag property of txtItem, beside the visible name.
 */
#include "reports/history/frmStockHistory.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/shell/MainWindow.h"
#include "core/ui/FormStyle.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/OpenWindow.h"
#include "masters/items/frmSubWindow.h"
#include "reportwindow/DateOrder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports::history {

namespace {

// Both texts stand as entry 0 of their boxes. The filters read entry 0 as "no filter", so nothing
// may be placed before them.
constexpr const char* kAllKinds = "<All Vouchers>";
constexpr const char* kAllBatches = "<ALL>";
// The line's text plus its thirteen sub-items.
constexpr int kStockColumns = 14;   // twelve shown, then RefID and AdnlRefID

QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }

// Qt keeps override cursors on a stack, so each one set needs exactly one restore. The destructor
// sees to that on an early return or an exception too.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QDateEdit* datePicker(const char* name)
{
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setDisplayFormat("dd-MMM-yyyy");
    d->setCalendarPopup(true);
    return d;
}

// Signals are blocked so that clearing and filling do not look like a choice by the user. The box
// ends on its first entry, the one that means all.
void refill(QComboBox* box, const QString& first, const QStringList& entries)
{
    const QSignalBlocker b(box);
    box->clear();
    box->addItem(first);
    box->addItems(entries);
    box->setCurrentIndex(0);
}

} // namespace

frmStockHistory::frmStockHistory(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmStockHistory");
    // Closing destroys the window, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Stock History");
    // Comes first because the rest of the constructor works on the controls made here.
    buildForm();
    mdlControlManager::SetFormStyle(this);
    // The window's own key handling comes after the shared one, so it sees keys first.
    txtItem->installEventFilter(this);
    lvwHistory->installEventFilter(this);
    cboVchType->clear();
    dtpFrom->setDate(workingDate());
    dtpTo->setDate(workingDate());
    setHistoryColumns();
    // registerWindows sets the mode only after construction, so this caption is provisional until
    // SetWindow runs.
    lblSerialNo->setText(mblnChequeRegister ? "Status:" : "Batch:");
    // An empty result supplies the zero totals, so they have the same wording and number format as
    // real ones.
    const HistoryResult none;
    lblQtyIN->setText(none.qtyInText());
    lblQtyOut->setText(none.qtyOutText());
    lblQtyBalance->setText(none.balanceText());
    connect(cmdShow, &QPushButton::clicked, this, &frmStockHistory::cmdShow_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmStockHistory::cmdExport_Click);
    connect(lvwHistory, &QTreeWidget::itemDoubleClicked, this, [this] { openSelectedLine(); });
    // Esc and F9 reach the window whichever control has the focus.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    // Limits the key to this window and its children, so it does not act while the focus is in
    // another open window.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    // qOverload picks the setFocus without arguments; the name alone would be ambiguous.
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this, lvwHistory, qOverload<>(&QWidget::setFocus));
    f9->setContext(Qt::WidgetWithChildrenShortcut);
    resize(1100, 600);
}

frmStockHistory::~frmStockHistory() = default;

void frmStockHistory::buildForm()
{
    auto* top = new QVBoxLayout(this);
    auto* crit = new QGridLayout;
    lblitem = new QLabel("&Item");
    lblitem->setObjectName("lblitem");
    txtItem = new QLineEdit;
    txtItem->setObjectName("txtItem");
    txtItem->setMinimumWidth(280);
    // With a buddy, the letter after the ampersand moves the focus to the box. The later captions
    // "Cheque &Number" and "&Item" keep this working through setText.
    lblitem->setBuddy(txtItem);
    lblSerialNo = new QLabel("Batch:");
    lblSerialNo->setObjectName("lblSerialNo");
    cboSerialNo = new QComboBox;
    cboSerialNo->setObjectName("cboSerialNo");
    // Editable so that a batch missing from the list can be typed; showHistory takes the text as
    // it stands.
    cboSerialNo->setEditable(true);
    cboSerialNo->setInsertPolicy(QComboBox::NoInsert);
    cboSerialNo->setMinimumWidth(150);
    lblSerialNo->setBuddy(cboSerialNo);
    lblVchType = new QLabel("&VoucherType:");
    lblVchType->setObjectName("lblVchType");
    cboVchType = new QComboBox;
    cboVchType->setObjectName("cboVchType");
    cboVchType->setMinimumWidth(160);
    lblVchType->setBuddy(cboVchType);
    auto* lblFrom = new QLabel("&From:");
    dtpFrom = datePicker("dtpFrom");
    lblFrom->setBuddy(dtpFrom);
    auto* lblTo = new QLabel("&To:");
    dtpTo = datePicker("dtpTo");
    lblTo->setBuddy(dtpTo);
    cmdShow = new QPushButton("&Show");
    cmdShow->setObjectName("cmdShow");
    cmdExport = new QPushButton("&Export");
    cmdExport->setObjectName("cmdExport");
    // Enter on a button presses it (the keyboard path ends on Show).
    cmdShow->setAutoDefault(true);
    cmdExport->setAutoDefault(true);

    crit->addWidget(lblitem, 0, 0);
    crit->addWidget(txtItem, 0, 1, 1, 3);
    crit->addWidget(lblSerialNo, 0, 4);
    crit->addWidget(cboSerialNo, 0, 5);
    crit->addWidget(lblVchType, 1, 0);
    crit->addWidget(cboVchType, 1, 1);
    crit->addWidget(lblFrom, 1, 2);
    crit->addWidget(dtpFrom, 1, 3);
    crit->addWidget(lblTo, 1, 4);
    crit->addWidget(dtpTo, 1, 5);
    crit->addWidget(cmdShow, 0, 6);
    crit->addWidget(cmdExport, 1, 6);
    // The empty column 7 takes the spare width, so the criteria stay together on the left.
    crit->setColumnStretch(7, 1);
    top->addLayout(crit);

    lvwHistory = new QTreeWidget;
    lvwHistory->setObjectName("lvwHistory");
    lvwHistory->setRootIsDecorated(false);
    // All rows hold a single line of text, so the view may measure one and reuse its height, which
    // helps with long lists.
    lvwHistory->setUniformRowHeights(true);
    lvwHistory->setAlternatingRowColors(true);
    lvwHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(lvwHistory, 1);

    Shape1 = new QFrame;
    Shape1->setObjectName("Shape1");
    // Without this the palette colour set below would not be painted behind a child widget.
    Shape1->setAutoFillBackground(true);
    QPalette band = Shape1->palette();
    band.setColor(QPalette::Window, mdlControlManager::ColorFromNumber("15332853"));
    Shape1->setPalette(band);
    auto* foot = new QHBoxLayout(Shape1);
    const QColor labelColour = mdlControlManager::ColorFromNumber("12632256");
    // The lambda also adds the label to the footer, so the order of the calls below is the order
    // on screen.
    auto totalLabel = [&](const char* name) {
        auto* l = new QLabel;
        l->setObjectName(name);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, labelColour);
        l->setPalette(p);
        l->setMinimumWidth(200);
        l->setContentsMargins(6, 2, 6, 2);
        foot->addWidget(l);
        return l;
    };
    lblQtyIN = totalLabel("lblQtyIN");
    lblQtyOut = totalLabel("lblQtyOut");
    lblQtyBalance = totalLabel("lblQtyBalance");
    foot->addStretch(1);
    top->addWidget(Shape1);

    // Each call starts where the one before ended, giving one chain from the item box through the
    // criteria and buttons to the list.
    setTabOrder(txtItem, cboSerialNo);
    setTabOrder(cboSerialNo, cboVchType);
    setTabOrder(cboVchType, dtpFrom);
    setTabOrder(dtpFrom, dtpTo);
    setTabOrder(dtpTo, cmdShow);
    setTabOrder(cmdShow, cmdExport);
    setTabOrder(cmdExport, lvwHistory);
}

// Empties the list and gives it back its fourteen columns. showHistory calls this before reading,
// so lines of an earlier item do not remain if the read fails.
void frmStockHistory::setHistoryColumns()
{
    lvwHistory->clear();
    lvwHistory->setColumnCount(kStockColumns);
    QStringList headings = historyHeadings();
    // Blank headings for RefID and AdnlRefID bring the twelve names up to the fourteen columns.
    headings << QString() << QString();
    lvwHistory->setHeaderLabels(headings);
    const QVector<int> widths = historyWidths();
    // Each column as wide as its width in twips, and never narrower than its heading.
    const QFontMetrics fm = lvwHistory->header()->fontMetrics();
    for (int c = 0; c < widths.size(); ++c) {
        ui::setColumnTwips(lvwHistory, c, widths[c]);
        // The 18 extra pixels leave room around the text: a heading 90 pixels wide gets a column
        // of at least 108.
        lvwHistory->setColumnWidth(c, std::max(lvwHistory->columnWidth(c), fm.horizontalAdvance(headings[c]) + 18));
        // Quantities and values begin at column 4; addLines aligns its cells from the same column.
        if (c >= 4) lvwHistory->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Hidden columns keep their text, and openSelectedLine needs it to find the document.
    lvwHistory->setColumnHidden(12, true);
    lvwHistory->setColumnHidden(13, true);
}

// Each branch sets captions, visibility and lists in full, so the method can be called again on a
// window that was in the other mode.
void frmStockHistory::SetWindow()
{
    const db::Database& db = companyDb();
    try {
        if (mblnChequeRegister) {
            lblitem->setText("Cheque &Number");
            setWindowTitle("Cheque Register");
            lblSerialNo->setText("Status:");
            lblQtyIN->hide();
            lblQtyOut->hide();
            lblQtyBalance->hide();
            Shape1->hide();
            // The query runs before refill is entered, so when it throws the box still has its
            // former content, which the handler below relies on.
            refill(cboVchType, kAllKinds, voucherKinds(db));
            refill(cboSerialNo, kAllBatches, chequeStatuses(db));
            lvwHistory->clear();
            // No columns means nothing has been listed yet; cmdExport_Click uses this to do
            // nothing.
            lvwHistory->setColumnCount(0);
        } else {
            setWindowTitle("Stock History");
            lblitem->setText("&Item");
            lblSerialNo->setText("Batch:");
            lblQtyIN->show();
            lblQtyOut->show();
            lblQtyBalance->show();
            Shape1->show();
            refill(cboVchType, kAllKinds, historyKinds(db));
            // Batches belong to an item, so only the "all" entry stands here until
            // takeOverSelection has one.
            refill(cboSerialNo, kAllBatches, {});
        }
    } catch (const db::DbError&) {
        // A list that cannot be read stays with its "all" entry.
        if (cboVchType->count() == 0) refill(cboVchType, kAllKinds, {});
        // Fills only an empty box: a list that was read before the failure is kept.
        if (cboSerialNo->count() == 0) refill(cboSerialNo, kAllBatches, {});
    }
}

// The text is checked first because emptying the box leaves the old id in Tag.
qint64 frmStockHistory::itemId() const
{
    return txtItem->text().trimmed().isEmpty() ? 0 : txtItem->property("Tag").toLongLong();
}

// Copies the item chosen in the shared selection into the box, with its id and batches. It runs
// when txtItem gets the focus, and does nothing in cheque mode, where the box holds a cheque
// number.
void frmStockHistory::takeOverSelection()
{
    if (mblnChequeRegister) return;
    masters::ItemSelection& s = masters::gItemSelection();
    if (s.isEmpty()) return;
    const qint64 id = s.value("ItemID").toLongLong();
    // Coming back to the box with the same item keeps the chosen batch.
    if (id == txtItem->property("Tag").toLongLong() && txtItem->text() == s.value("ItemName")) return;
    // Name and id have to change together: the name is what the user sees, the id is what the
    // query uses.
    txtItem->setText(s.value("ItemName"));
    txtItem->setProperty("Tag", id);
    // Stays empty if the read fails, so the refill below still removes the batches of the previous
    // item.
    QStringList batches;
    try {
        batches = itemBatches(companyDb(), id, workingDate());
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    refill(cboSerialNo, kAllBatches, batches);
}

void frmStockHistory::startItemSearch(const QString& typed)
{
    auto* p = masters::frmSubWindow::instance();
    // Without an item window there is nothing to search in, and the call quietly ends.
    if (!p) return;
    // The items are loaded only when the model is empty, so later searches start without another
    // read.
    if (p->model()->rowCount() == 0) p->ReloadData();
    p->startSearch(txtItem, QString(), typed);
}

void frmStockHistory::cmdShow_Click()
{
    // Checked for both modes before anything in the list changes.
    if (!reportwindow::datesInOrder(dtpFrom->date(), dtpTo->date())) return;
    if (mblnChequeRegister)
        FillChequeRegister();
    else
        showHistory();
}

void frmStockHistory::showHistory()
{
    if (!mdlControlManager::CheckPermission(1, "Stock History")) return;
    if (txtItem->text().trimmed().isEmpty()) {
        ui::msgBox("Please select an item to show details", ui::Ok, ui::Icon::Information);
        txtItem->setFocus();
        startItemSearch("S");
        return;
    }
    // The placeholder becomes entry 0, which the filter below reads as every kind.
    if (cboVchType->count() == 0) cboVchType->addItem("<None>");
    if (cboVchType->currentIndex() < 0) cboVchType->setCurrentIndex(0);

    HistoryFilter f;
    f.itemId = itemId();
    f.kind = cboVchType->currentIndex() > 0 ? cboVchType->currentText() : QString();
    // The batch as it reads in the box: "<ALL>" chosen means every batch, any
    // other text (chosen or typed, also one the list lacks) that batch.
    f.allBatches = cboSerialNo->count() > 0 && cboSerialNo->currentText() == cboSerialNo->itemText(0);
    // Copied in either case; the query looks at it only when allBatches is false.
    f.batch = cboSerialNo->currentText();
    f.from = dtpFrom->date();
    f.to = dtpTo->date();

    setHistoryColumns();
    WaitCursor wait;
    HistoryResult r;
    try {
        r = StockHistory(companyDb(), f);
    } catch (const db::DbError& e) {
        // The message should appear under the normal cursor, so the wait cursor is taken off for
        // as long as it is open.
        QApplication::restoreOverrideCursor();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        // Put back because the destructor of wait will restore once more on return. Without this
        // line that restore could remove a cursor set by someone else.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    addLines(r.lines);
    lblQtyIN->setText(r.qtyInText());
    lblQtyOut->setText(r.qtyOutText());
    lblQtyBalance->setText(r.balanceText());
}

void frmStockHistory::FillChequeRegister()
{
    ChequeFilter f;
    // A box holding only spaces counts as no number; any other text is passed on untrimmed.
    f.number = txtItem->text().trimmed().isEmpty() ? QString() : txtItem->text();
    f.kind = cboVchType->currentIndex() > 0 ? cboVchType->currentText() : QString();
    f.status = cboSerialNo->currentIndex() > 0 ? cboSerialNo->itemText(cboSerialNo->currentIndex()) : QString();
    f.from = dtpFrom->date();
    f.to = dtpTo->date();
    ChequeResult r;
    try {
        // Declared inside the try block, so it is gone before the handler runs and the message
        // needs no cursor handling as in showHistory.
        WaitCursor wait;
        r = ChequeRegister(companyDb(), f);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    // The list is cleared only after a successful read, so after a failure the earlier cheques
    // stay visible.
    lvwHistory->clear();
    // Nine columns, or none when no cheque was found.
    lvwHistory->setColumnCount(r.headings.size());
    if (!r.headings.isEmpty()) {
        lvwHistory->setHeaderLabels(r.headings);
        for (int c = 0; c < r.headings.size(); ++c) {
            lvwHistory->setColumnHidden(c, false);
            ui::setColumnTwips(lvwHistory, c, 2000);
        }
    }
    addLines(r.lines);
    setWindowTitle("Cheque Register");
}

// Builds the rows outside the tree and adds them in one call, which spares the view an update per
// row. The tree then owns them. The first row becomes current, so Enter works on the list at once.
void frmStockHistory::addLines(const QVector<ListLine>& lines)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(lines.size());
    // In cheque mode the start equals the column count, so the loop below does not run and the
    // cells keep their default alignment. In stock mode it covers columns 4 to 11.
    const int rightFrom = mblnChequeRegister ? lvwHistory->columnCount() : 4;
    for (const ListLine& l : lines) {
        auto* it = new QTreeWidgetItem(QStringList{l.text} + l.subItems);
        // The key is kept as data of column 0 and is not displayed.
        it->setData(0, Qt::UserRole, l.key);
        for (int c = rightFrom; c < 12 && c < lvwHistory->columnCount(); ++c)
            it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        items << it;
    }
    lvwHistory->addTopLevelItems(items);
    if (items.isEmpty()) return;
    lvwHistory->setCurrentItem(items.front());
    // Dates, batches and amounts are shown whole: a column only grows.
    for (int c = 0; c < lvwHistory->columnCount(); ++c)
        if (!lvwHistory->isColumnHidden(c)) {
            const int before = lvwHistory->columnWidth(c);
            lvwHistory->resizeColumnToContents(c);
            // Undoes a shrink: a column of 120 pixels whose contents need 80 goes back to 120,
            // while one that needs 150 stays at 150.
            if (lvwHistory->columnWidth(c) < before) lvwHistory->setColumnWidth(c, before);
        }
}

void frmStockHistory::openSelectedLine()
{
    if (lvwHistory->topLevelItemCount() == 0) return;
    QTreeWidgetItem* it = lvwHistory->currentItem();
    if (!it) return;
    ListLine line;
    line.key = it->data(0, Qt::UserRole).toString();
    line.text = it->text(0);
    // Column 0 is the line's text, so column c becomes sub-item c - 1. RefID in hidden column 12
    // thus lands at index 11, where documentOf looks for it.
    for (int c = 1; c < it->columnCount(); ++c) line.subItems << it->text(c);
    const std::optional<DocumentTarget> t = mblnChequeRegister ? voucherOf(line) : documentOf(line, itemId());
    if (t) openTarget(*t);
}

// Opens the window through the shell when there is a main window, otherwise through the registry
// directly. The target decides whether an open instance is replaced.
void frmStockHistory::openTarget(const DocumentTarget& t)
{
    // Keeps a second double-click or Enter from opening the document again while the first is
    // loading.
    if (t.listOff) lvwHistory->setEnabled(false);
    QWidget* w = nullptr;
    try {
        if (frmMDIMain* main = shell::mainWindow())
            w = main->openWindow(t.window, t.request, t.freshInstance ? shell::Instance::Fresh : shell::Instance::New);
        else
            w = masters::openRegisteredWindow(t.window, t.request);
    } catch (const std::exception& e) {
        // The failure path returns early, so it must enable the list itself or the list would stay
        // dead.
        lvwHistory->setEnabled(true);
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
        return;
    }
    lvwHistory->setEnabled(true);
    // Only the voucher window gets its date box focused. The box is found by object name, and a
    // missing one is passed over.
    if (w && t.window == QLatin1String("frmReceipt"))
        if (auto* date = w->findChild<QDateEdit*>("dtpVchDate")) date->setFocus();
}

void frmStockHistory::cmdExport_Click()
{
    if (lvwHistory->columnCount() == 0) return;
    if (!ui::askYesNo("Do you want to export the displayed data to 'Excel'.")) return;
    mdlControlManager::ExportListViewToExcel(lvwHistory, windowTitle(), dtpFrom->date(), dtpTo->date());
}

// Returning true swallows the key. Keys not handled here go on to the base class and then to the
// control.
bool frmStockHistory::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtItem && e->type() == QEvent::KeyPress && !mblnChequeRegister) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString typed = k->text().toUpper();
        // The text is compared in upper case, so "a" and "A" both start a search. Arrows, Tab and
        // Backspace fail the test and keep their usual effect in the box.
        const bool character = typed.size() == 1 && ((typed[0] >= 'A' && typed[0] <= 'Z') || typed[0].isDigit());
        // Keys with Ctrl or Alt are left alone, so copying and the Alt letters of the labels still
        // work.
        if (character && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Passes the character in the case it was typed. It does not reach the box, whose text
            // changes only when an item is taken over.
            startItemSearch(k->text());
            return true;
        }
    } else if (o == txtItem && e->type() == QEvent::FocusIn) {
        // Does not return true, so the box still receives the focus event and shows its cursor.
        takeOverSelection();
    } else if (o == lvwHistory && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Qt reports the main key as Return and the one on the number pad as Enter.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            openSelectedLine();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}


} // namespace reports::history
