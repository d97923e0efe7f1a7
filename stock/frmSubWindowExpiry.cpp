/*
 * Shows batches of expired stock for a date range and turns the ticked ones into lines of a
 * purchase return. A search, run at once by cmdSearch_Click or beside the form by searchBeside,
 * hands its rows to fillList, which puts them into ExpiredListModel and lays out the columns. The
 * supplier field keeps m_ledgerId and m_makers up to date, and the next search reads m_makers.
 * Clicks, ticks and the item code box meet in itemClicked, which shows the item's balance and
 * purchase history. Rows are numbered in two ways, as shown and as read, and the model's source()
 * leads from the first to the second. Keys arrive through an event filter on the whole
 * application, so eventFilter first decides whether a key belongs to this window.
 */
#include "stock/frmSubWindowExpiry.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/ReadBeside.h"
#include "core/mdlControlManager.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/FormStyle.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/items/OpenWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "stock/StockVoucherWindow.h"
#include "stock/frmStockJournal.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace stock {

namespace {
// The column order is shared with cell(), kWidths, kColumns and the column numbers in data(); a
// column added or moved here has to change in all of them.
const char* const kHeadings[] = {"ItemCode", "ItemName", "Category", "Unit", "PRate", "PTR", "SRate", "MRP",
                                 "QOH", "Batch", "Expiry", "Rack", "Mnf", "Inc", " "};
// Widths in twips, by column number. fillList hides a column of width 0, so the last two stay in
// the model without being seen.
const int kWidths[] = {3500, 3500, 1500, 1200, 1200, 1200, 1200, 1200, 1000, 1000, 1000, 1000, 800, 0, 0};
constexpr int kColumns = 15;
constexpr int kQohColumn = 8, kBatchColumn = 9, kExpiryColumn = 10;
} // namespace

// The list's entries: the rows as read, shown in the order of the last sort
// (by a column's text), with their ticks and the one entry marked. A cell's
// text is made when it is asked for, so that thousands of rows go in at once.
class ExpiredListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The headings before the first search, without entries.
    void setHeadings(const QStringList& heads)
    {
        beginResetModel();
        m_heads = heads;
        m_rows.clear();
        m_order.clear();
        m_ticked.clear();
        // The mark is a read row number, so one kept over a reset would colour an unrelated entry
        // of the next list.
        m_marked = -1;
        endResetModel();
    }
    // Takes over a search's rows in the order read, without ticks or mark; an earlier sort is
    // dropped. The opening headings give way to kHeadings, so the column count can change here and
    // the view's widths have to be set afterwards.
    void setRows(std::vector<ExpiredRow> rows, const QString& amtFormat)
    {
        beginResetModel();
        m_heads.clear();
        for (const char* h : kHeadings) m_heads << QString::fromLatin1(h);
        m_rows = std::move(rows);
        m_order.resize(m_rows.size());
        // Shown row 3 is read row 3 until sortByText reorders m_order. The rows themselves never
        // move in a sort, which is why ticks and mark, both kept by read row, stay with their
        // entries.
        std::iota(m_order.begin(), m_order.end(), 0);
        m_ticked.assign(m_rows.size(), 0);
        m_marked = -1;
        m_format = amtFormat;
        endResetModel();
    }
    const std::vector<ExpiredRow>& rows() const { return m_rows; }
    // The read row shown at `row`; -1 when none.
    int source(int row) const { return row >= 0 && row < int(m_order.size()) ? m_order[size_t(row)] : -1; }
    // The pointer leads into m_rows and holds only until the next setRows or setHeadings; null for
    // a row outside the list, such as the -1 of a view without a current row.
    const ExpiredRow* entry(int row) const
    {
        const int i = source(row);
        return i < 0 ? nullptr : &m_rows[size_t(i)];
    }
    bool ticked(int row) const
    {
        const int i = source(row);
        return i >= 0 && m_ticked[size_t(i)];
    }
    void reverseTicks()
    {
        for (char& t : m_ticked) t = !t;
        // An empty list has no last row to name in the signal, hence the check.
        if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
    // The entry shown marked (blue, bold); the one marked before returns to normal.
    void mark(int row, const QFont& bold)
    {
        // The mark is kept as a read row, while the signals need shown rows, so both the old and
        // the new one are looked up in m_order. A row outside the list just removes the mark.
        const int before = m_marked;
        m_marked = source(row);
        m_bold = bold;
        for (const int i : {before, m_marked}) {
            if (i < 0) continue;
            const int at = int(std::find(m_order.begin(), m_order.end(), i) - m_order.begin());
            emit dataChanged(index(at, 0), index(at, columnCount() - 1), {Qt::FontRole, Qt::ForegroundRole});
        }
    }
    // By the column's text, the entries of equal text keeping their order.
    void sortByText(int column, bool descending)
    {
        // Also keeps out the opening headings, which number more than kColumns but come without
        // rows.
        if (m_rows.empty() || column < 0 || column >= kColumns) return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The view's current row and selection hang on persistent indexes; they are noted here and
        // moved below, so that the selection follows its entry instead of staying at its old row
        // number.
        const QModelIndexList before = persistentIndexList();
        std::vector<QString> texts(m_rows.size());
        // Each text is made once per row, not again at each comparison. Being text, "10" comes
        // before "9", and expiry sorts by the month's name before the year.
        for (size_t i = 0; i < m_rows.size(); ++i) texts[i] = cell(m_rows[i], column);
        std::vector<int> was = m_order;
        // Descending swaps the operands rather than negating the result: equal texts must compare
        // false both ways, or the sort's ordering rule is broken and equal entries lose their
        // order.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            return descending ? texts[size_t(b)] < texts[size_t(a)] : texts[size_t(a)] < texts[size_t(b)];
        });
        // The inverse of m_order, from read row to new shown row. With texts c, a, b the order 0,
        // 1, 2 becomes 1, 2, 0 and this becomes 2, 0, 1; an index on shown row 0 was read row 0
        // and so moves to row 2.
        std::vector<int> at(m_rows.size());
        for (size_t r = 0; r < m_order.size(); ++r) at[size_t(m_order[r])] = int(r);
        QModelIndexList after;
        for (const QModelIndex& i : before) after << index(at[size_t(was[size_t(i.row())])], i.column());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // The callback of a tick or untick made on one entry (by the user).
    std::function<void(int row)> onTick;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Qt asks this for cells as parents too; a flat table has to answer 0 there, and
        // columnCount likewise.
        return parent.isValid() ? 0 : int(m_order.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_heads.size());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_heads.size())
            return m_heads[section];
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // The tick box works although the view has no edit triggers, because Qt's delegate toggles
        // it through setData without opening an editor.
        if (i.column() == 0) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        const int s = source(i.row());
        if (s < 0 || i.column() >= kColumns) return {};
        switch (role) {
        case Qt::DisplayRole: return cell(m_rows[size_t(s)], i.column());
        case Qt::UserRole:
            // The read row, not the item's id; it stays the same for an entry through a sort.
            if (i.column() == 0) return qint64(s);
            break;
        case Qt::CheckStateRole:
            if (i.column() == 0) return m_ticked[size_t(s)] ? Qt::Checked : Qt::Unchecked;
            break;
        case Qt::TextAlignmentRole:
            // Columns 4 to 8 are the four rates and the quantity.
            if (i.column() >= 4 && i.column() <= 8) return int(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case Qt::FontRole:
            if (s == m_marked) return m_bold;
            break;
        case Qt::ForegroundRole:
            if (s == m_marked) return QColor(Qt::blue);
            break;
        default: break;
        }
        return {};
    }
    // Accepts only ticks in the first column. The tick is stored and announced before onTick runs,
    // so the callback already finds the new state; it receives the shown row.
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        const int s = source(i.row());
        if (role != Qt::CheckStateRole || i.column() != 0 || s < 0) return false;
        m_ticked[size_t(s)] = Qt::CheckState(v.toInt()) == Qt::Checked;
        emit dataChanged(i, i, {Qt::CheckStateRole});
        if (onTick) onTick(i.row());
        return true;
    }

private:
    QString cell(const ExpiredRow& r, int column) const
    {
        switch (column) {
        case 0: return r.itemCode;
        case 1: return r.itemName;
        case 2: return r.category;
        case 3: return r.unit;
        case 4: return Numbers::Format(r.prate, m_format);
        case 5: return Numbers::Format(r.ptr, m_format);
        case 6: return Numbers::Format(r.srate, m_format);
        case 7: return Numbers::Format(r.mrp, m_format);
        case 8: return plainNumber(r.qoh);
        case 9: return r.batch;
        // Only month and year are shown, so two batches that expire on different days of one month
        // have equal text and keep their order in a sort by this column.
        case 10: return r.expiry.toString(QStringLiteral("MMM/yyyy"));
        case 11: return r.rack;
        case 12: return r.mnfCode;
        case 13: return r.rateInclusive ? QStringLiteral("Yes") : QStringLiteral("No");
        case 14: return plainNumber(r.conversion);
        default: return {};
        }
    }

    QStringList m_heads;
    std::vector<ExpiredRow> m_rows;   // as read
    std::vector<int> m_order;         // shown row -> read row
    // Holds 0 or 1 as char: the loop by reference in reverseTicks would not compile over a
    // vector<bool>.
    std::vector<char> m_ticked;       // by read row
    int m_marked = -1;                // read row
    QFont m_bold;
    QString m_format;
};

frmSubWindowExpiry::frmSubWindowExpiry(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmSubWindowExpiry");
    // Closing deletes the window, so a pointer to it must not be kept past close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Expired Stock");
    // Comes first, since the dates, the headings and the connections below all need the widgets
    // and m_list it makes.
    buildForm();
    mdlControlManager::SetFormStyle(this);
    dtpExpToDate->setDate(workingDate());
    // addMonths keeps to the end of a shorter month: a working date of 31 March gives 28 or 29
    // February as the start.
    dtpExpFromDate->setDate(workingDate().addMonths(-1));
    setInitialHeadings();
    connect(cmdSearch, &QPushButton::clicked, this, &frmSubWindowExpiry::cmdSearch_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmSubWindowExpiry::cmdExport_Click);
    connect(cmdExportToReturn, &QPushButton::clicked, this, [this] { cmdExportToReturn_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(txtParty, &QLineEdit::textChanged, this, [this] { onPartyChanged(); });
    connect(txtItem, &QLineEdit::textChanged, this, [this](const QString& t) { KeypressSearchItem(t); });
    connect(lsvGlobalList, &QTableView::clicked, this, [this](const QModelIndex& i) { itemClicked(i.row()); });
    // A tick acts like a click on the row: the entry becomes current and its balance and purchases
    // are shown.
    m_list->onTick = [this](int row) {
        selectRow(row);
        itemClicked(row);
    };
    // One direction serves all columns and turns with each heading clicked, so a click on a second
    // column sorts the opposite way to the click before it.
    connect(lsvGlobalList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_list->sortByText(column, m_sortDescending);
        m_sortDescending = !m_sortDescending;
    });
    lsvGlobalList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right button opens no menu; it turns every tick around, so on an unticked list it ticks
    // everything.
    connect(lsvGlobalList, &QWidget::customContextMenuRequested, this, [this] { m_list->reverseTicks(); });
    // Set on the application because a key goes to whichever child has the focus, and
    // escapeFromNowhere also needs keys sent to widgets outside this window.
    qApp->installEventFilter(this);
    resize(1000, 560);
}

frmSubWindowExpiry::~frmSubWindowExpiry()
{
    // The search's callbacks capture this, so it is dropped first. The child widgets that
    // setLoading touches still exist here; Qt deletes them after this body.
    stopSearchBeside();
    qApp->removeEventFilter(this);
}

const std::vector<ExpiredRow>& frmSubWindowExpiry::rows() const { return m_list->rows(); }

void frmSubWindowExpiry::buildForm()
{
    auto* top = new QVBoxLayout(this);
    auto* crit = new QGridLayout;
    auto* lblFrom = new QLabel("&Expired from:");
    dtpExpFromDate = new QDateEdit;
    dtpExpFromDate->setObjectName("dtpExpFromDate");
    dtpExpFromDate->setDisplayFormat("dd/MMM/yyyy");
    dtpExpFromDate->setCalendarPopup(true);
    lblFrom->setBuddy(dtpExpFromDate);
    auto* lblTo = new QLabel("&Expired To:");
    dtpExpToDate = new QDateEdit;
    dtpExpToDate->setObjectName("dtpExpToDate");
    dtpExpToDate->setDisplayFormat("dd/MMM/yyyy");
    dtpExpToDate->setCalendarPopup(true);
    lblTo->setBuddy(dtpExpToDate);
    cboExpiry = new QComboBox;
    cboExpiry->setObjectName("cboExpiry");
    cboExpiry->addItems({"<CUSTOM>", "One Month", "Two Months"});
    cboExpiry->setEnabled(false);
    txtParty = new QLineEdit;
    txtParty->setObjectName("txtParty");
    cmdSearch = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), "&Search");
    cmdSearch->setObjectName("cmdSearch");
    cmdExport = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), "&Excel");
    cmdExport->setObjectName("cmdExport");
    crit->addWidget(lblFrom, 0, 0);
    crit->addWidget(dtpExpFromDate, 0, 1);
    crit->addWidget(lblTo, 0, 2);
    crit->addWidget(dtpExpToDate, 0, 3);
    crit->addWidget(new QLabel("Period:"), 0, 4);
    crit->addWidget(cboExpiry, 0, 5);
    crit->addWidget(new QLabel("Supplier:"), 1, 0);
    crit->addWidget(txtParty, 1, 1, 1, 3);
    crit->addWidget(cmdSearch, 1, 4);
    crit->addWidget(cmdExport, 1, 5);
    crit->setColumnStretch(6, 1);
    top->addLayout(crit);

    auto* find = new QHBoxLayout;
    txtItem = new QLineEdit;
    txtItem->setObjectName("txtItem");
    txtItem->setPlaceholderText("Item code");
    lblQty = new QLabel("00");
    lblQty->setObjectName("lblQty");
    // The balance shows once an item is chosen: before, there is no figure.
    auto* balance = new QLabel("Balance:");
    balance->setObjectName("lblBalanceCaption");
    balance->hide();
    lblQty->hide();
    find->addWidget(txtItem, 1);
    find->addWidget(balance);
    find->addWidget(lblQty);
    top->addLayout(find);

    lsvGlobalList = new QTableView;
    lsvGlobalList->setObjectName("lsvGlobalList");
    m_list = new ExpiredListModel(this);
    lsvGlobalList->setModel(m_list);
    lsvGlobalList->horizontalHeader()->setSectionsClickable(true);
    lsvGlobalList->setToolTip("New [F3]  , Edit [F4], Refresh [F8]");
    lsvGlobalList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvGlobalList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvGlobalList->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvGlobalList->verticalHeader()->hide();
    top->addWidget(lsvGlobalList, 3);
    // In the list's place while the search runs beside.
    lblLoading = new QLabel("Loading Items. Please wait....");
    lblLoading->setObjectName("lblLoading");
    lblLoading->setAlignment(Qt::AlignCenter);
    lblLoading->hide();
    // Given the same stretch as the list, so that the layout keeps its proportions when setLoading
    // swaps the two.
    top->addWidget(lblLoading, 3);

    msgMargin = new QTableWidget(0, 8);
    msgMargin->setObjectName("msgMargin");
    msgMargin->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgMargin->verticalHeader()->hide();
    msgMargin->setHorizontalHeaderLabels({"Supplier", "InvNo", "InvDate", "Batch", "Expiry", "PRate", "SRate", "MRP"});
    msgMargin->hide();
    top->addWidget(msgMargin, 1);

    auto* buttons = new QHBoxLayout;
    cmdExportToReturn = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), "&Return");
    cmdExportToReturn->setObjectName("cmdExportToReturn");
    cmdOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "&OK");
    cmdOK->setObjectName("cmdOK");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");
    buttons->addStretch(1);
    for (QPushButton* b : {cmdExportToReturn, cmdOK, cmdClose}) buttons->addWidget(b);
    top->addLayout(buttons);
}

// Gives the empty list its opening look, with columns unlike those of a search. Of the eighteen
// headings only those named in the width choice below are seen; the others get width 0 and are
// hidden.
void frmSubWindowExpiry::setInitialHeadings()
{
    const QStringList heads = {"ItemCode", "ItemName", "Manufacturer", "Category", "Unit", "SRate", "PTR", "MRP",
                               "CST%", "KGST%", "", "", "", "", "Composition", "Pack", "Discount", "PRate"};
    m_list->setHeadings(heads);
    QHeaderView* head = lsvGlobalList->horizontalHeader();
    // Puts each column back at the place of its own number. Going from left to right, a move does
    // not disturb the places already set.
    for (int c = 0; c < heads.size(); ++c) head->moveSection(head->visualIndex(c), c);
    for (int c = 0; c < heads.size(); ++c) {
        const QString& h = heads[c];
        const int w = h == "ItemCode" ? 3000 : h == "Manufacturer" ? 1700 : h == "SRate" ? 800
                    : h == "Composition" ? 1800 : h == "Pack" ? 800 : 0;
        ui::setColumnTwips(lsvGlobalList, c, w);
        lsvGlobalList->setColumnHidden(c, w == 0);
    }
}

void frmSubWindowExpiry::setSupplier(const QString& name, qint64 ledgerId)
{
    // Set before the text, because setText runs onPartyChanged through textChanged, and that reads
    // the id.
    m_ledgerId = ledgerId;
    txtParty->setText(name);
    // setText sends no signal when the name is unchanged; this call still loads the makers if only
    // the id differs.
    onPartyChanged();
}

// Turns the supplier into the list of makers used by the next search. An emptied field lifts the
// restriction by clearing both id and makers; text without a ledger id changes nothing. The list
// on show is not searched again.
void frmSubWindowExpiry::onPartyChanged()
{
    if (txtParty->text().isEmpty()) {
        m_ledgerId = 0;
        m_makers.clear();
        return;
    }
    if (m_ledgerId <= 0) return;
    try {
        const SupplierMakers m = supplierMakers(companyDb(), m_ledgerId);
        switch (m.status) {
        case SupplierMakers::Empty:
            ui::msgBox("Please select the manufacturers for this supplier", ui::Ok, ui::Icon::Critical);
            break;
        case SupplierMakers::Invalid:
            ui::msgBox("The manufacturer list of this supplier is not valid", ui::Ok, ui::Icon::Critical);
            break;
        case SupplierMakers::Listed: m_makers = m.ids; break;
        default: break;
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
}

// Picks up a ledger left in the shared selection when the field gets the focus; with nothing
// chosen the field keeps its supplier.
void frmSubWindowExpiry::onPartyFocusIn()
{
    LedgerSelection& sel = gLedgerSelection();
    if (sel.isEmpty()) return;
    const qint64 id = sel.ledgerId();
    const QString name = sel["LedgerName"].isEmpty() ? sel["AliasName"] : sel["LedgerName"];
    // Emptied before onPartyChanged, whose message box gives the focus back to the field when it
    // closes: that second FocusIn must not find the same choice again.
    sel.clear();
    // Without the blocker, setText would run onPartyChanged too, and its message could appear
    // twice.
    const QSignalBlocker b(txtParty);
    m_ledgerId = id;
    txtParty->setText(name);
    onPartyChanged();
}

void frmSubWindowExpiry::cmdSearch_Click()
{
    // A read still running beside would otherwise deliver later and replace the result of this
    // search.
    stopSearchBeside();
    std::vector<ExpiredRow> rows;
    try {
        rows = expiredBatches(companyDb(), dtpExpFromDate->date(), dtpExpToDate->date(), m_makers);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;   // the list stays as it was
    }
    fillList(std::move(rows));
}

// Runs the same search as cmdSearch_Click without holding up the form. With
// closeWhenNothingExpires, an empty result closes the window instead of showing an empty list.
void frmSubWindowExpiry::searchBeside(bool closeWhenNothingExpires)
{
    stopSearchBeside();
    setLoading(true);
    // The read gets copies of the dates and makers, so that it touches no widget and later changes
    // to the form do not reach it.
    const QDate from = dtpExpFromDate->date(), to = dtpExpToDate->date();
    const QVector<qint64> makers = m_makers;
    m_search = db::ReadBeside::start<std::vector<ExpiredRow>>(
        companyDb(), [from, to, makers](const db::Database& conn) { return expiredBatches(conn, from, to, makers); },
        [this, closeWhenNothingExpires](std::vector<ExpiredRow> rows) {
            // Reset first, so that loading() is already false and the close() below finds no
            // search left to stop.
            m_search.reset();
            setLoading(false);
            if (closeWhenNothingExpires && rows.empty()) {
                close();
                return;
            }
            fillList(std::move(rows));
        },
        [this](const db::DbError& e) {
            m_search.reset();
            setLoading(false);
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        });
}

bool frmSubWindowExpiry::loading() const { return m_search != nullptr; }

void frmSubWindowExpiry::stopSearchBeside()
{
    if (!m_search) return;
    m_search.reset();
    setLoading(false);
}

void frmSubWindowExpiry::setLoading(bool on)
{
    lblLoading->setVisible(on);
    lsvGlobalList->setVisible(!on);
    // F8 looks at cmdSearch's enabled state, so disabling the button shuts off that key too. Close
    // stays usable during a read.
    for (QPushButton* b : {cmdSearch, cmdExport, cmdExportToReturn}) b->setEnabled(!on);
}

void frmSubWindowExpiry::closeEvent(QCloseEvent* e)
{
    // Nothing is waited for nor filled once the window goes.
    stopSearchBeside();
    QWidget::closeEvent(e);
}

// Shows a search's rows and sets up the columns for them; both ways of searching end here.
void frmSubWindowExpiry::fillList(std::vector<ExpiredRow> rows)
{
    QElapsedTimer took;
    took.start();
    // Made before setRows, since the rows are moved away there and their number is needed for the
    // text and the maximum. The null button text leaves out the cancel button, and the dialog
    // appears only if filling takes longer than the minimum duration.
    QProgressDialog progress(QStringLiteral("Loading %1 Items. Please wait....").arg(rows.size()), QString(), 0,
                             int(rows.size()), this);
    progress.setObjectName("frmInitialize");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // Has to come before the widths: only after it does the header have the columns of kHeadings.
    m_list->setRows(std::move(rows), stockAmtFormat());
    for (int c = 0; c < kColumns; ++c) {
        ui::setColumnTwips(lsvGlobalList, c, kWidths[c]);
        // Also brings back columns the opening headings had hidden, such as ItemName, column 1.
        lsvGlobalList->setColumnHidden(c, kWidths[c] == 0);
    }
    // What the list is for is seen without scrolling: the batch, its expiry
    // and the quantity on hand come next to the item's code and name (the
    // columns keep their numbers: the sort and the export go by them).
    QHeaderView* head = lsvGlobalList->horizontalHeader();
    // Each move shifts the columns after it, so the present place is asked anew every time. From
    // 0, 1, 2 ... the order becomes 0, 1, 9, 10, 8, 2, 3 and so on; on a later fill the columns
    // are already there and nothing moves.
    const int shown[] = {0, 1, kBatchColumn, kExpiryColumn, kQohColumn};
    for (int at = 0; at < int(std::size(shown)); ++at)
        head->moveSection(head->visualIndex(shown[at]), at);
    progress.setValue(progress.maximum());
    // Forgets the item whose balance is on show, so that the next click reads it again even for
    // the same item.
    m_lastItem = 0;
    cmdSearch->setEnabled(true);
    m_fillMs = double(took.nsecsElapsed()) / 1e6;
}

// Shows the window and searches only if the list has no rows and no read is under way, so a filled
// list is kept as it is.
void frmSubWindowExpiry::ShowMe(int)
{
    show();
    if (m_list->rowCount() == 0 && !loading()) cmdSearch_Click();
}

void frmSubWindowExpiry::selectRow(int row)
{
    const QModelIndex i = m_list->index(row, 0);
    lsvGlobalList->setCurrentIndex(i);
    lsvGlobalList->scrollTo(i);
}

// Goes to the first entry, in the order shown, whose code begins with the text in any case, shows
// its details and returns its code; returns an empty string if there is none.
QString frmSubWindowExpiry::KeypressSearchItem(const QString& SrchStr)
{
    const int n = m_list->rowCount();
    for (int r = 0; r < n; ++r) {
        const ExpiredRow* e = m_list->entry(r);
        if (!e->itemCode.startsWith(SrchStr, Qt::CaseInsensitive)) continue;
        // Going near the bottom first makes the view scroll back up, which leaves an entry from
        // further up at the top edge with those after it in sight. A list of one row has no last
        // but one, so its only row is taken.
        selectRow(n > 1 ? n - 2 : n - 1);
        selectRow(r);
        itemClicked(r);
        return e->itemCode;
    }
    // Blanks that begin no code select the first row without loading its balance.
    if (SrchStr.trimmed().isEmpty() && n > 0) selectRow(0);
    return {};
}

void frmSubWindowExpiry::itemClicked(int row)
{
    const ExpiredRow* e = m_list->entry(row);
    if (!e) return;
    const qint64 item = e->itemId;
    try {
        // Rows are batches, so neighbouring rows can be the same item; its balance is then not
        // read again, while the purchase history below is.
        if (item != m_lastItem) {
            m_lastItem = item;
            // Set before the read, so that a failed read leaves 0 and not the figure of the item
            // before.
            lblQty->setText("0");
            lblQty->setText(plainNumber(itemBalance(companyDb(), item)));
        }
        lblQty->show();
        if (QWidget* caption = findChild<QWidget*>("lblBalanceCaption")) caption->show();
        QFont bold = lsvGlobalList->font();
        bold.setBold(true);
        m_list->mark(row, bold);
        const auto hist = itemPurchaseHistory(companyDb(), item);
        // One row more than the purchases, filled with empty cells: three purchases give four
        // rows, the last one blank. setItem hands each cell to the table, which deletes the one it
        // replaces.
        msgMargin->setRowCount(int(hist.size()) + 1);
        const QString f = stockAmtFormat();
        for (size_t i = 0; i < hist.size(); ++i) {
            const auto& h = hist[i];
            const QStringList cells = {h.supplier, h.invNo, h.invDate.toString("dd/MMM/yyyy"), h.batch,
                                       h.expiry.toString("dd/MMM/yyyy"), Numbers::Format(h.prate, f),
                                       Numbers::Format(h.srate, f), Numbers::Format(h.mrp, f)};
            for (int c = 0; c < 8; ++c) msgMargin->setItem(int(i), c, new QTableWidgetItem(cells[c]));
        }
        for (int c = 0; c < 8; ++c) msgMargin->setItem(int(hist.size()), c, new QTableWidgetItem);
        msgMargin->show();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

void frmSubWindowExpiry::cmdExport_Click()
{
    if (m_list->columnCount() == 0) return;
    if (!ui::askYesNo("Do you want to export the displayed data to 'Excel'.")) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mdlControlManager::ExportListViewToExcel(lsvGlobalList, windowTitle(), dtpExpFromDate->date(),
                                             dtpExpToDate->date());
    QApplication::restoreOverrideCursor();
}

// Opens a purchase return holding the ticked entries, in the order shown. Returns its window, or
// null if the lines could not be made or no stock journal window came back.
frmStockJournal* frmSubWindowExpiry::cmdExportToReturn_Click()
{
    std::vector<ExpiredRow> ticked;
    for (int r = 0; r < m_list->rowCount(); ++r)
        if (m_list->ticked(r)) ticked.push_back(*m_list->entry(r));
    std::vector<JournalLine> lines;
    // The lines are made before any window is touched, so a database error leaves the open
    // journals as they are.
    try {
        lines = expiredReturnLines(companyDb(), ticked, stockAmtFormat());
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return nullptr;
    }
    // A fresh stock journal on a new purchase return.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* j = qobject_cast<frmStockJournal*>(w)) j->close();
    // The registry opens the window by its name; the request carries the voucher type and mode
    // that make it a purchase return.
    shell::WindowRequest req;
    req.key = "PurchaseReturn";
    req.vchType = "Purchase Return";
    req.winMode = PurchaseReturn;
    req.caption = "Purchase Return";
    req.fifth = false;
    auto* j = qobject_cast<frmStockJournal*>(masters::openRegisteredWindow("frmStockJournal", req));
    if (!j) return nullptr;
    j->fillReturnLines(txtParty->text(), m_ledgerId, lines);
    j->show();
    j->activateWindow();
    return j;
}

// Esc while this window is the one in front but the focus is in none of the
// main window's windows (opened at login, behind the password dialog, it
// never got it back): the key is this window's.
bool frmSubWindowExpiry::escapeFromNowhere(const QWidget* receiver) const
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Not placed in an MDI area, or not its active window: then Esc is not taken here.
    if (!frame || !frame->mdiArea() || frame->mdiArea()->activeSubWindow() != frame) return false;
    // Dialogs are top-level windows of their own and keep their Esc; widgets inside this form are
    // left to the normal path in eventFilter.
    if (receiver->window() != window() || isAncestorOf(receiver)) return false;
    // A receiver inside another MDI window belongs to that window, even though this one is active.
    for (const QWidget* p = receiver; p; p = p->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(p)) return false;
    return true;
}

// Sees the events of the whole application. Returning true swallows a key; false lets it go on to
// its widget, as with FocusIn, so that the supplier field still takes the focus.
bool frmSubWindowExpiry::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && o == txtParty) {
        onPartyFocusIn();
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (w && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && escapeFromNowhere(w)) {
        close();
        return true;
    }
    // Qt passes a key its widget ignores on to the parents, each time through this filter. Asking
    // for the focus handles it once, at the widget it was typed in.
    if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    const int key = ke->key();
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key == Qt::Key_F8) {
        if (cmdSearch->isEnabled()) cmdSearch_Click();   // not while the list is still being read
        return true;
    }
    if (key == Qt::Key_F9) {
        // F9 swaps between the code box and the list; from any other field it goes to the code
        // box.
        if (o == txtItem) lsvGlobalList->setFocus();
        else txtItem->setFocus();
        return true;
    }
    if ((key == Qt::Key_F3 || key == Qt::Key_F4)) {
        shell::WindowRequest req;
        req.key = "Items";
        req.editMode = key == Qt::Key_F4;
        // F4 edits the item of the current row; without one the key is swallowed and no window
        // opens. F3 needs no row, as it asks for a new item.
        if (key == Qt::Key_F4) {
            const ExpiredRow* e = m_list->entry(lsvGlobalList->currentIndex().row());
            if (!e) return true;
            req.refId = e->itemId;
        }
        if (const auto* f = shell::windowFactory("frmNewItem")) (*f)(req, nullptr);
        return true;
    }
    if (o == txtParty) {
        const QString t = ke->text();
        // A letter opens the ledger list with that letter as its search text, F12 opens it with
        // none. Alt with a letter also carries a letter as text, so both modifiers are ruled out
        // to keep shortcuts working. Digits and editing keys go on to the field.
        if ((key == Qt::Key_F12 || (!t.isEmpty() && t.at(0).isLetter())) &&
            !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            auto* p = masters::frmLedgerSubWindow::instance();
            if (!p->isLoaded()) p->cmdREfresh_Click();
            p->popup("Purchase", txtParty, false, key != Qt::Key_F12 ? t : QString());
            return true;
        }
    }
    if (o == txtItem) {
        const int n = m_list->rowCount();
        int r = lsvGlobalList->currentIndex().row();
        // -1 stands for no move. Without a current row r is -1, so Down and Up both give 0; in an
        // empty list Down and End give -1, and the n > 0 test below stops Home and Up.
        int to = -1;
        if (key == Qt::Key_Down) to = std::min(n - 1, r + 1);
        else if (key == Qt::Key_Up) to = std::max(0, r - 1);
        else if (key == Qt::Key_Home) to = 0;
        else if (key == Qt::Key_End) to = n - 1;
        else if (key == Qt::Key_Delete) {
            txtItem->clear();
            return true;
        }
        if (to >= 0 && n > 0) {
            selectRow(to);
            // A changed text runs KeypressSearchItem through textChanged, which selects the first
            // shown entry whose code begins with it and loads the balance and purchases.
            txtItem->setText(m_list->entry(to)->itemCode);
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                // With the code selected, the next character typed replaces it and starts a new
                // search.
                txtItem->selectAll();
                return true;
            }
            return true;
        }
    }
    return false;
}

} // namespace stock
