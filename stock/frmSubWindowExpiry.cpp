#include "stock/frmSubWindowExpiry.h"

#include "core/Globals.h"
#include "core/Numbers.h"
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

#include <QApplication>
#include <QComboBox>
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
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace stock {

namespace {
const char* const kHeadings[] = {"ItemCode", "ItemName", "Category", "Unit", "PRate", "PTR", "SRate", "MRP",
                                 "QOH", "Batch", "Expiry", "Rack", "Mnf", "Inc", " "};
const int kWidths[] = {3500, 3500, 1500, 1200, 1200, 1200, 1200, 1200, 1000, 1000, 1000, 1000, 800, 0, 0};
constexpr int kColumns = 15;
} // namespace

frmSubWindowExpiry::frmSubWindowExpiry(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmSubWindowExpiry");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Expired Stock");
    buildForm();
    mdlControlManager::SetFormStyle(this);
    dtpExpToDate->setDate(workingDate());
    dtpExpFromDate->setDate(workingDate().addMonths(-1));
    setInitialHeadings();
    connect(cmdSearch, &QPushButton::clicked, this, &frmSubWindowExpiry::cmdSearch_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmSubWindowExpiry::cmdExport_Click);
    connect(cmdExportToReturn, &QPushButton::clicked, this, [this] { cmdExportToReturn_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(txtParty, &QLineEdit::textChanged, this, [this] { onPartyChanged(); });
    connect(txtItem, &QLineEdit::textChanged, this, [this](const QString& t) { KeypressSearchItem(t); });
    connect(lsvGlobalList, &QTableWidget::cellClicked, this, [this](int row) { itemClicked(row); });
    connect(lsvGlobalList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->column() == 0 && lsvGlobalList->signalsBlocked() == false) {
            selectRow(it->row());
            itemClicked(it->row());
        }
    });
    connect(lsvGlobalList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        lsvGlobalList->sortItems(column, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
        m_sortDescending = !m_sortDescending;
        m_marked = -1;
    });
    lsvGlobalList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lsvGlobalList, &QWidget::customContextMenuRequested, this, [this] {
        const QSignalBlocker b(lsvGlobalList);
        for (int r = 0; r < lsvGlobalList->rowCount(); ++r)
            if (auto* it = lsvGlobalList->item(r, 0))
                it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    qApp->installEventFilter(this);
    resize(1000, 560);
}

frmSubWindowExpiry::~frmSubWindowExpiry() { qApp->removeEventFilter(this); }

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

    lsvGlobalList = new QTableWidget(0, kColumns);
    lsvGlobalList->setObjectName("lsvGlobalList");
    lsvGlobalList->setToolTip("New [F3]  , Edit [F4], Refresh [F8]");
    lsvGlobalList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvGlobalList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvGlobalList->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvGlobalList->verticalHeader()->hide();
    top->addWidget(lsvGlobalList, 3);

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

void frmSubWindowExpiry::setInitialHeadings()
{
    const QStringList heads = {"ItemCode", "ItemName", "Manufacturer", "Category", "Unit", "SRate", "PTR", "MRP",
                               "CST%", "KGST%", "", "", "", "", "Composition", "Pack", "Discount", "PRate"};
    lsvGlobalList->clear();
    lsvGlobalList->setRowCount(0);
    lsvGlobalList->setColumnCount(int(heads.size()));
    lsvGlobalList->setHorizontalHeaderLabels(heads);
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
    m_ledgerId = ledgerId;
    txtParty->setText(name);
    onPartyChanged();
}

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

void frmSubWindowExpiry::onPartyFocusIn()
{
    LedgerSelection& sel = gLedgerSelection();
    if (sel.isEmpty()) return;
    const qint64 id = sel.ledgerId();
    const QString name = sel["LedgerName"].isEmpty() ? sel["AliasName"] : sel["LedgerName"];
    sel.clear();
    const QSignalBlocker b(txtParty);
    m_ledgerId = id;
    txtParty->setText(name);
    onPartyChanged();
}

void frmSubWindowExpiry::cmdSearch_Click()
{
    std::vector<ExpiredRow> rows;
    try {
        rows = expiredBatches(companyDb(), dtpExpFromDate->date(), dtpExpToDate->date(), m_makers);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;   // the list stays as it was
    }
    QProgressDialog progress(QStringLiteral("Loading %1 Items. Please wait....").arg(rows.size()), QString(), 0,
                             int(rows.size()), this);
    progress.setObjectName("frmInitialize");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    const QSignalBlocker b(lsvGlobalList);
    lsvGlobalList->setSortingEnabled(false);
    lsvGlobalList->clear();
    lsvGlobalList->setColumnCount(kColumns);
    QStringList heads;
    for (const char* h : kHeadings) heads << QString::fromLatin1(h);
    lsvGlobalList->setHorizontalHeaderLabels(heads);
    for (int c = 0; c < kColumns; ++c) {
        ui::setColumnTwips(lsvGlobalList, c, kWidths[c]);
        lsvGlobalList->setColumnHidden(c, kWidths[c] == 0);
    }
    m_rows = std::move(rows);
    lsvGlobalList->setRowCount(int(m_rows.size()));
    const QString f = stockAmtFormat();
    // The cells go in without a word to the view each (thousands of batches
    // expire in a wholesaler's month); it is told once at the end.
    QAbstractItemModel* model = lsvGlobalList->model();
    std::optional<QSignalBlocker> quiet(std::in_place, model);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const ExpiredRow& r = m_rows[i];
        const QStringList cells = {r.itemCode, r.itemName, r.category, r.unit, Numbers::Format(r.prate, f),
                                   Numbers::Format(r.ptr, f), Numbers::Format(r.srate, f), Numbers::Format(r.mrp, f),
                                   plainNumber(r.qoh), r.batch, r.expiry.toString("MMM/yyyy"), r.rack, r.mnfCode,
                                   r.rateInclusive ? "Yes" : "No", plainNumber(r.conversion)};
        for (int c = 0; c < kColumns; ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            if (c == 0) {
                it->setData(Qt::UserRole, qint64(i));
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                it->setCheckState(Qt::Unchecked);
            }
            if (c >= 4 && c <= 8) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lsvGlobalList->setItem(int(i), c, it);
        }
        if (i % 500 == 0) progress.setValue(int(i));
    }
    quiet.reset();
    if (!m_rows.empty())
        emit model->dataChanged(model->index(0, 0), model->index(int(m_rows.size()) - 1, kColumns - 1));
    progress.setValue(int(m_rows.size()));
    m_marked = -1;
    m_lastItem = 0;
    cmdSearch->setEnabled(true);
}

void frmSubWindowExpiry::ShowMe(int)
{
    show();
    if (lsvGlobalList->rowCount() == 0) cmdSearch_Click();
}

void frmSubWindowExpiry::selectRow(int row)
{
    lsvGlobalList->setCurrentCell(row, 0);
    lsvGlobalList->scrollToItem(lsvGlobalList->item(row, 0));
}

QString frmSubWindowExpiry::KeypressSearchItem(const QString& SrchStr)
{
    const int n = lsvGlobalList->rowCount();
    for (int r = 0; r < n; ++r) {
        const auto* it = lsvGlobalList->item(r, 0);
        if (!it || !it->text().startsWith(SrchStr, Qt::CaseInsensitive)) continue;
        selectRow(n > 1 ? n - 2 : n - 1);
        selectRow(r);
        itemClicked(r);
        return it->text();
    }
    if (SrchStr.trimmed().isEmpty() && n > 0) selectRow(0);
    return {};
}

void frmSubWindowExpiry::markRow(int row)
{
    auto paint = [this](int r, bool on) {
        if (r < 0 || r >= lsvGlobalList->rowCount()) return;
        for (int c = 0; c < lsvGlobalList->columnCount(); ++c)
            if (auto* it = lsvGlobalList->item(r, c)) {
                QFont f = it->font();
                f.setBold(on);
                it->setFont(f);
                it->setForeground(on ? QColor(Qt::blue) : QColor(Qt::black));
            }
    };
    const QSignalBlocker b(lsvGlobalList);
    paint(m_marked, false);
    paint(row, true);
    m_marked = row;
}

void frmSubWindowExpiry::itemClicked(int row)
{
    const auto* it = lsvGlobalList->item(row, 0);
    if (!it || it->data(Qt::UserRole).isNull()) return;
    const size_t index = size_t(it->data(Qt::UserRole).toLongLong());
    if (index >= m_rows.size()) return;
    const qint64 item = m_rows[index].itemId;
    try {
        if (item != m_lastItem) {
            m_lastItem = item;
            lblQty->setText("0");
            lblQty->setText(plainNumber(itemBalance(companyDb(), item)));
        }
        lblQty->show();
        if (QWidget* caption = findChild<QWidget*>("lblBalanceCaption")) caption->show();
        markRow(row);
        const auto hist = itemPurchaseHistory(companyDb(), item);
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
    if (lsvGlobalList->columnCount() == 0) return;
    if (!ui::askYesNo("Do you want to export the displayed data to 'Excel'.")) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mdlControlManager::ExportListViewToExcel(lsvGlobalList, windowTitle(), dtpExpFromDate->date(),
                                             dtpExpToDate->date());
    QApplication::restoreOverrideCursor();
}

frmStockJournal* frmSubWindowExpiry::cmdExportToReturn_Click()
{
    std::vector<ExpiredRow> ticked;
    for (int r = 0; r < lsvGlobalList->rowCount(); ++r) {
        const auto* it = lsvGlobalList->item(r, 0);
        if (!it || it->checkState() != Qt::Checked) continue;
        const size_t index = size_t(it->data(Qt::UserRole).toLongLong());
        if (index < m_rows.size()) ticked.push_back(m_rows[index]);
    }
    std::vector<JournalLine> lines;
    try {
        lines = expiredReturnLines(companyDb(), ticked, stockAmtFormat());
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return nullptr;
    }
    // A fresh stock journal on a new purchase return.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* j = qobject_cast<frmStockJournal*>(w)) j->close();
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
    if (!frame || !frame->mdiArea() || frame->mdiArea()->activeSubWindow() != frame) return false;
    if (receiver->window() != window() || isAncestorOf(receiver)) return false;
    for (const QWidget* p = receiver; p; p = p->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(p)) return false;
    return true;
}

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
    if (!w || !isAncestorOf(w) || !w->hasFocus()) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    const int key = ke->key();
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key == Qt::Key_F8) {
        cmdSearch_Click();
        return true;
    }
    if (key == Qt::Key_F9) {
        if (o == txtItem) lsvGlobalList->setFocus();
        else txtItem->setFocus();
        return true;
    }
    if ((key == Qt::Key_F3 || key == Qt::Key_F4)) {
        shell::WindowRequest req;
        req.key = "Items";
        req.editMode = key == Qt::Key_F4;
        if (key == Qt::Key_F4) {
            const int r = lsvGlobalList->currentRow();
            const auto* it = r >= 0 ? lsvGlobalList->item(r, 0) : nullptr;
            if (!it || it->data(Qt::UserRole).isNull()) return true;
            req.refId = m_rows[size_t(it->data(Qt::UserRole).toLongLong())].itemId;
        }
        if (const auto* f = shell::windowFactory("frmNewItem")) (*f)(req, nullptr);
        return true;
    }
    if (o == txtParty) {
        const QString t = ke->text();
        if ((key == Qt::Key_F12 || (!t.isEmpty() && t.at(0).isLetter())) &&
            !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            auto* p = masters::frmLedgerSubWindow::instance();
            if (!p->isLoaded()) p->cmdREfresh_Click();
            p->popup("Purchase", txtParty, false, key != Qt::Key_F12 ? t : QString());
            return true;
        }
    }
    if (o == txtItem) {
        const int n = lsvGlobalList->rowCount();
        int r = lsvGlobalList->currentRow();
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
            txtItem->setText(lsvGlobalList->item(to, 0)->text());
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                txtItem->selectAll();
                return true;
            }
            return true;
        }
    }
    return false;
}

} // namespace stock
