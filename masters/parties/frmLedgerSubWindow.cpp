/*
 * Runs a party picker: a borderless window with a customer list and a supplier list, one visible
 * at a time, and a search box that marks a row as letters are typed. A caller opens it through
 * popup(), which notes the control to return to and seeds the search. Keys from the lists and the
 * box pass through the event filter into one key handler, which chooses, closes, swaps lists or
 * opens the master windows. Choosing copies the marked row into the program-wide selection before
 * the picker hides, focus goes back and a signal is sent. Closing leaves that selection as it was.
 * The balance label follows the marked row, so code that changes the row with signals blocked must
 * refresh the label itself.
 */
#include "masters/parties/frmLedgerSubWindow.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/posting/mdlAccounts.h"
#include "core/provision/frmInitialize.h"
#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/parties/PartyData.h"
#include "masters/parties/PartyWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// One selection shared by the whole program, created on the first call. Each OK with a marked row
// clears and refills it, so a caller must read what it needs before the picker is used again.
LedgerSelection& gLedgerSelection()
{
    static LedgerSelection s;
    return s;
}

namespace masters {
namespace {

// A QPointer turns null by itself when the picker is destroyed, so instance() then builds a new
// one instead of returning a dangling pointer.
QPointer<frmLedgerSubWindow>& thePicker()
{
    static QPointer<frmLedgerSubWindow> p;
    return p;
}

// Ledger 42 gets the key "42Key". idFromKey() is the reverse, and the two must change together.
QString rowKey(qint64 id) { return QString::number(id) + QStringLiteral("Key"); }

// "42Key" loses its last three letters and gives 42. A key without the suffix is parsed as it
// stands, and text that is not a number gives 0, the value selectedLedgerId() also returns when no
// row is marked.
qint64 idFromKey(const QString& key)
{
    QString k = key;
    if (k.endsWith(QLatin1String("Key"), Qt::CaseInsensitive))
        k.chop(3);
    return k.toLongLong();
}

// The key sits in column 0 under Qt::UserRole, where the lookups and the balance read it; the
// visible texts play no part in identifying a party. The row belongs to no list until the caller
// adds it.
QTreeWidgetItem* makeRow(qint64 id, const QStringList& texts)
{
    auto* it = new QTreeWidgetItem(texts);
    it->setData(0, Qt::UserRole, rowKey(id));
    return it;
}

// Headings and widths (twips) of the two lists.
struct Heading { const char* text; int twips; };
// Both heading tables need exactly six entries: setHeadings() loops to 6 without checking their
// size, and makeList() creates six columns to match.
const Heading kSupplierHeads[] = {{"Supplier", 2000}, {"Name", 0}, {"Address", 2400},
                                  {"Phone", 1400}, {"Tax", 1400}, {"DlNos", 1400}};
const Heading kCustomerHeads[] = {{"CustCode", 2000}, {"CustName", 2000}, {"Address", 2400},
                                  {"Phone", 1400}, {"Tax", 1400}, {"DlNos", 1400}};

QToolButton* captionButton(const QString& text, QStyle::StandardPixmap icon, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // A click on a caption button must not take the focus from the list or search box, since those
    // are the widgets whose keys are filtered.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Built on first use without a parent; frameWidget() later places it inside the main window if
// there is one.
frmLedgerSubWindow* frmLedgerSubWindow::instance()
{
    if (!thePicker())
        thePicker() = new frmLedgerSubWindow;
    return thePicker();
}

// Lets a caller ask whether the picker is there without creating it, which instance() would do.
bool frmLedgerSubWindow::exists() { return !thePicker().isNull(); }

frmLedgerSubWindow::frmLedgerSubWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName("frmLedgerSubWindow");
    setWindowTitle("Select the Party");
    m_caption = new QLabel("Select the Party ", this);
    m_caption->setObjectName("lblParty");
    QFont bold = m_caption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_caption->setFont(bold);

    m_help = new QLabel("CTRL + N = New, CTRL+E = Edit, F12 swap Supplier and Customer, F6  Ledger", this);
    m_help->setObjectName("lblHelp");
    // On a narrow list the keys go on to a second line rather than off its edge.
    m_help->setWordWrap(true);

    m_search = new QLineEdit(this);
    m_search->setObjectName("txtItem");

    m_customers = makeList("lvwSuppliers");
    m_suppliers = makeList("lvwCustomers");
    setHeadings();

    m_balance = new QLabel(this);
    m_balance->setObjectName("lblBalance");
    m_balance->setFont(bold);
    m_balance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_balance->setMinimumWidth(160);

    // Hidden buttons the keys and caption buttons act through.
    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("cmdOK");
    m_close = new QPushButton("Close", this);
    m_close->setObjectName("cmdClose");
    m_refresh = new QPushButton("Refresh", this);
    m_refresh->setObjectName("cmdrefresh");
    for (QPushButton* b : {m_ok, m_close, m_refresh})
        b->hide();
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_close, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { cmdREfresh_Click(); });

    auto* okBtn = captionButton("OK", QStyle::SP_DialogOkButton, this);
    okBtn->setObjectName("lblOK");
    auto* refreshBtn = captionButton("Refresh", QStyle::SP_BrowserReload, this);
    refreshBtn->setObjectName("lblRefresh");
    auto* settingsBtn = captionButton("Settings", QStyle::SP_FileDialogDetailedView, this);
    settingsBtn->setObjectName("lblSettings");
    auto* closeBtn = captionButton("Close", QStyle::SP_DialogCloseButton, this);
    closeBtn->setObjectName("lblClose");
    connect(okBtn, &QToolButton::clicked, this, [this] { cmdOK_Click(); });
    connect(refreshBtn, &QToolButton::clicked, this, [this] { cmdREfresh_Click(); });
    connect(closeBtn, &QToolButton::clicked, this, [this] { cmdClose_Click(); });

    auto* top = new QHBoxLayout;
    top->addWidget(m_caption, 1);
    top->addWidget(m_balance);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(okBtn);
    bottom->addWidget(refreshBtn);
    bottom->addWidget(settingsBtn);
    bottom->addStretch(1);
    bottom->addWidget(closeBtn);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 6, 8, 6);
    lay->addLayout(top);
    lay->addWidget(m_help);
    lay->addWidget(m_search);
    lay->addWidget(m_customers, 1);
    lay->addWidget(m_suppliers, 1);
    lay->addLayout(bottom);
    resize(ui::pxFromTwips(10200), ui::pxFromTwips(6000));
    setAutoFillBackground(true);

    mdlControlManager::SetFormStyle(this, false);

    // The flag tells text set by the code from text typed by the user. Without it, moving to the
    // second of two rows with equal first columns would start a search that jumps back to the
    // first.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_arrowMove)
            searchTyped(t);
    });
    // Key presses go to the widget that has the focus, not to this window. The filter sees them
    // before the list or the box does, so Enter, Escape and the function keys work from all three.
    for (QWidget* w : {static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_customers),
                       static_cast<QWidget*>(m_suppliers)})
        w->installEventFilter(this);
    // Both lists share the same layout slot in effect: the hidden one takes no room, so the
    // visible one fills the window.
    m_suppliers->hide();
}

QTreeWidget* frmLedgerSubWindow::makeList(const char* objectName)
{
    auto* l = new QTreeWidget(this);
    l->setObjectName(objectName);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSortingEnabled(false);
    l->setAllColumnsShowFocus(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setColumnCount(6);
    // A change of row in the hidden list is ignored, otherwise it would replace the balance of the
    // party on screen.
    connect(l, &QTreeWidget::currentItemChanged, this, [this, l](QTreeWidgetItem* cur) {
        if (cur && l == shownList())
            showBalance();
    });
    connect(l, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOK_Click(); });
    return l;
}

void frmLedgerSubWindow::setHeadings()
{
    auto apply = [](QTreeWidget* l, const Heading* h) {
        QStringList labels;
        for (int i = 0; i < 6; ++i)
            labels << QString::fromLatin1(h[i].text);
        l->setHeaderLabels(labels);
        for (int i = 0; i < 6; ++i)
            ui::setColumnTwips(l, i, h[i].twips);
    };
    apply(m_suppliers, kSupplierHeads);
    apply(m_customers, kCustomerHeads);
}

// ------------------------------------------------------------------ public interface

QString frmLedgerSubWindow::callerTag() const { return m_suppliers->property("Tag").toString(); }
// The tag is kept as a dynamic property of the supplier list, whichever list is visible. The value
// "Unload" has a meaning of its own: closeEvent() then lets the window really close.
void frmLedgerSubWindow::setCallerTag(const QString& tag) { m_suppliers->setProperty("Tag", tag); }

bool frmLedgerSubWindow::isCustomerListShown() const { return m_customersShown; }
QTreeWidget* frmLedgerSubWindow::shownList() const { return m_customersShown ? m_customers : m_suppliers; }
QString frmLedgerSubWindow::balanceText() const { return m_balance->text(); }
QString frmLedgerSubWindow::partyCaption() const { return m_caption->text(); }

// Works on the visible list; 0 means that no row is marked.
qint64 frmLedgerSubWindow::selectedLedgerId() const
{
    QTreeWidgetItem* it = shownList()->currentItem();
    return it ? idFromKey(it->data(0, Qt::UserRole).toString()) : 0;
}

// Scans the chosen list from the top and compares keys, so the cost grows with the number of
// parties. Gives null when the ledger is not in that list.
QTreeWidgetItem* frmLedgerSubWindow::rowFor(bool customers, qint64 ledgerId) const
{
    QTreeWidget* l = customers ? m_customers : m_suppliers;
    const QString key = rowKey(ledgerId);
    for (int i = 0, n = l->topLevelItemCount(); i < n; ++i) {
        QTreeWidgetItem* it = l->topLevelItem(i);
        if (it->data(0, Qt::UserRole).toString().compare(key, Qt::CaseInsensitive) == 0)
            return it;
    }
    return nullptr;
}

// The flag must be set first because shownList() depends on it. Swapping lists changes no current
// row and so sends no signal, which is why the balance is refreshed by hand at the end.
void frmLedgerSubWindow::showList(bool customers, const QString& caption)
{
    m_customersShown = customers;
    m_customers->setVisible(customers);
    m_suppliers->setVisible(!customers);
    m_caption->setText(caption);
    shownList()->setFocus();
    showBalance();
}

// True shows the customers, false the suppliers.
void frmLedgerSubWindow::SetDisplay(bool blnSupplier)
{
    showList(blnSupplier, blnSupplier ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
}

// The list is chosen before the search runs, because the search works on the visible list.
void frmLedgerSubWindow::popup(const QString& callerName, QWidget* focusControl, bool customers,
                               const QString& typed)
{
    setCallerTag(callerName);
    FocusControl = focusControl;
    SetDisplay(customers);
    // Each use starts afresh: the search box holds only what the caller hands
    // over (the first row is marked when it is empty), and the keys go to the
    // list, or to the search box after the handed text. The control is named
    // before the picker is shown so that its activation gives it the focus.
    m_arrowMove = true;
    // setText() sends no signal when the text is unchanged, so the search cannot rely on it. The
    // signal is muted here and searchTyped() called directly, which gives one search in either
    // case.
    m_search->setText(typed);
    m_arrowMove = false;
    searchTyped(typed);
    QWidget* keys = typed.isEmpty() ? static_cast<QWidget*>(shownList()) : static_cast<QWidget*>(m_search);
    keys->setFocus(Qt::OtherFocusReason);
    placeCentred();
    // When hosted, the frame and the picker are two widgets and hidePicker() hides the outer one,
    // so both are shown here.
    QWidget* f = frameWidget();
    f->show();
    show();
    f->raise();
    if (auto* sw = qobject_cast<QMdiSubWindow*>(f))
        if (sw->mdiArea())
            sw->mdiArea()->setActiveSubWindow(sw);
    f->activateWindow();
    keys->setFocus(Qt::OtherFocusReason);
    if (!typed.isEmpty()) {
        // The box selects its text when it takes the focus, which may come
        // only once the picker's window is active: the letters typed next go
        // after the handed ones instead of over them.
        auto* guard = new QObject(m_search);
        // end(false) drops the selection, which fires this signal again; that second call finds
        // nothing selected and stops.
        connect(m_search, &QLineEdit::selectionChanged, guard, [box = m_search] {
            if (box->hasSelectedText() && box->selectedText() == box->text())
                box->end(false);
        });
        // Deleting the guard also removes the connection. After a second the user can select the
        // whole text again without it being undone.
        QTimer::singleShot(1000, guard, &QObject::deleteLater);
        m_search->end(false);
    }
}

// Shows the picker as it stands: no search, no change of list, no new caller. The top is in twips,
// and a negative value centres the picker vertically.
void frmLedgerSubWindow::ShowMe(int topval)
{
    placeCentred(topval);
    frameWidget()->show();
    show();
    frameWidget()->raise();
}

// Returns the widget to move, show or raise. The first call with a main window has a side effect:
// the picker is put into an MDI sub-window, which becomes its parent, so later calls return at the
// first test.
QWidget* frmLedgerSubWindow::frameWidget()
{
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sw;
    // Inside the main window when there is one: a borderless child window.
    if (frmMDIMain* m = shell::mainWindow(); m && !parentWidget()) {
        QMdiSubWindow* sw = m->mdiArea()->addSubWindow(this, Qt::FramelessWindowHint);
        return sw;
    }
    return this;
}

void frmLedgerSubWindow::placeCentred(int topTwips)
{
    QWidget* f = frameWidget();
    QSize area;
    if (auto* sw = qobject_cast<QMdiSubWindow*>(f); sw && sw->mdiArea())
        area = sw->mdiArea()->viewport()->size();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableSize();
    const QSize sz = f->size();
    const int left = qMax(0, (area.width() - sz.width()) / 2);
    // In an area 1000 pixels wide, a frame of 680 starts at 160. A frame larger than the area
    // would give a negative position, which is held at 0 so that its top left corner stays in
    // view.
    const int top = topTwips >= 0 ? ui::pxFromTwips(topTwips) : qMax(0, (area.height() - sz.height()) / 2);
    f->move(left, top);
}

// Marks the first row whose first column begins with the text, ignoring case, and returns that
// column. An empty text matches the first row. With no match the marked row is left alone and the
// result is empty; searchTyped() decides what happens then.
QString frmLedgerSubWindow::KeypressSearchItem(const QString& SrchStr)
{
    QString found;
    try {
        QTreeWidget* l = shownList();
        for (int i = 0, n = l->topLevelItemCount(); i < n; ++i) {
            QTreeWidgetItem* it = l->topLevelItem(i);
            if (it->text(0).startsWith(SrchStr, Qt::CaseInsensitive)) {
                // Blocked so that the balance is worked out once, at the end, and not also by the
                // row change.
                const QSignalBlocker block(l);
                l->setCurrentItem(it);
                l->scrollToItem(it);
                found = it->text(0);
                break;
            }
        }
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()));
    }
    showBalance();
    return found;
}

// Typing "AB" marks a row coded "AB12". Going on to "ABC" matches no first column: the row stays
// marked if its second column begins with "ABC", otherwise the mark is removed.
void frmLedgerSubWindow::searchTyped(const QString& text)
{
    if (!KeypressSearchItem(text).isEmpty() || text.isEmpty())
        return;
    // No code begins with the text. The marked row stays when its name does
    // (the name typed on after the first letters found its code); otherwise
    // no row is marked, so that Enter chooses nothing rather than the row
    // that happened to be marked before.
    QTreeWidget* l = shownList();
    if (QTreeWidgetItem* it = l->currentItem(); it && it->text(1).trimmed().startsWith(text, Qt::CaseInsensitive))
        return;
    const QSignalBlocker block(l);
    l->setCurrentItem(nullptr);
    l->clearSelection();
    // With signals blocked the label would still show the balance of the row just unmarked; this
    // empties it.
    showBalance();
}

void frmLedgerSubWindow::cmdREfresh_Click()
{
    std::unique_ptr<frmInitialize> progress;
    // Clearing and filling would otherwise report row changes, each of which could ask the
    // database for a balance.
    const QSignalBlocker b1(m_customers), b2(m_suppliers);
    try {
        // Read before the lists are cleared, so a database error at this point leaves the old rows
        // in place.
        const std::vector<PartyRow> rows = loadParties(companyDb());
        m_customers->setUpdatesEnabled(false);
        m_suppliers->setUpdatesEnabled(false);
        m_customers->clear();
        m_suppliers->clear();
        setHeadings();
        const int n = int(rows.size());
        progress = std::make_unique<frmInitialize>();
        // Keeps the maximum at 1 or more when there are no parties.
        progress->setMaximum(qMax(1, n));
        progress->setStep(0, QStringLiteral("Loading %1 Ledgers. Please wait....").arg(n));
        progress->show();
        QList<QTreeWidgetItem*> customers, suppliers;
        customers.reserve(n);
        int step = 0;
        for (const PartyRow& r : rows) {
            QTreeWidgetItem* it = makeRow(r.id, {r.name, r.alias, r.address, r.phone, r.taxNo, r.dlNos});
            (r.isSupplier() ? suppliers : customers).append(it);
            // Reports every 2000 rows to keep the loop quick: 5000 parties give steps at 2000 and
            // 4000, and the end value is set after the lists are filled.
            if (++step % 2000 == 0)
                progress->setValue(step);
        }
        m_customers->addTopLevelItems(customers);
        m_suppliers->addTopLevelItems(suppliers);
        m_customers->setUpdatesEnabled(true);
        m_suppliers->setUpdatesEnabled(true);
        progress->setValue(n);
        progress.reset();
        m_loaded = true;
    } catch (const db::DbError& e) {
        // Painting was perhaps already switched off when the error came; left off, the lists would
        // stay frozen on screen.
        m_customers->setUpdatesEnabled(true);
        m_suppliers->setUpdatesEnabled(true);
        progress.reset();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information, gLogin().gTitle);
    }
}

// Asks for the balance of the marked row at the application date. With no row or no open company
// database the label is emptied, so it does not keep the figure of another party.
void frmLedgerSubWindow::showBalance()
{
    QTreeWidgetItem* it = shownList()->currentItem();
    if (!it) {
        m_balance->clear();
        return;
    }
    const qint64 id = idFromKey(it->data(0, Qt::UserRole).toString());
    if (!companyDb().isOpen()) {
        m_balance->clear();
        return;
    }
    m_balance->setText(mdlAccounts::GetLedgerBalanceText(companyDb(), id, gLogin().gAppDate, QString(), 0));
}

void frmLedgerSubWindow::cmdOK_Click()
{
    // No row marked (the typed text matches no party): nothing is chosen,
    // the picker closes as Close does.
    if (!shownList()->currentItem()) {
        cmdClose_Click();
        return;
    }
    LedgerSelection& sel = gLedgerSelection();
    // Emptied first so that nothing from an earlier choice can mix with this one.
    sel.clear();
    if (QTreeWidgetItem* it = shownList()->currentItem()) {
        sel.set("ledgerID", QString::number(idFromKey(it->data(0, Qt::UserRole).toString())));
        sel.set("LedgerName", it->text(0).trimmed());
        sel.set("AliasName", it->text(1).trimmed());
        sel.set("Address", it->text(2).trimmed());
        sel.set("Phone", it->text(3).trimmed());
        sel.set("TaxNo", it->text(4).trimmed());
        sel.set("DLNos", it->text(5).trimmed());
    }
    // Taken from the label rather than worked out again, so the label must belong to the marked
    // row by now.
    sel.set("Balance", m_balance->text().trimmed());
    mdlAgentry::SetTopMost(frameWidget(), false);
    // The signal comes last: whoever receives it finds the selection complete, the picker hidden
    // and the focus already handed back.
    hidePicker();
    restoreFocus();
    emit partyChosen();
}

// Does not touch the shared selection, which may still hold an earlier choice. A caller tells the
// two outcomes apart by the signal, not by the contents.
void frmLedgerSubWindow::cmdClose_Click()
{
    hidePicker();
    restoreFocus();
    emit pickerClosed();
}

void frmLedgerSubWindow::hidePicker()
{
    if (auto* sw = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sw->hide();
    else
        hide();
}

// Does nothing when no control was named. Otherwise it climbs from the control to the nearest MDI
// sub-window, activates that, then the top window, and sets the focus last so that the activation
// does not move it elsewhere.
void frmLedgerSubWindow::restoreFocus()
{
    QWidget* f = FocusControl;
    if (!f)
        return;
    // The caller's MDI sub-window (when hosted) becomes the active one again.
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

// Keeps a loaded list in step with a saved party without a full refresh. The ledger id decides
// between update and insert, so repeating the call adds no second row. The sixth column is not
// among the arguments: an update keeps it and a new row has none.
void frmLedgerSubWindow::addUpdateRow(bool blnCustomer, qint64 ledgerId, const QString& name,
                                      const QString& code, const QString& address,
                                      const QString& phone, const QString& taxNo)
{
    QTreeWidget* l = blnCustomer ? m_customers : m_suppliers;
    const QSignalBlocker block(l);
    if (QTreeWidgetItem* it = rowFor(blnCustomer, ledgerId)) {
        it->setText(0, code);
        if (it->columnCount() > 1) {
            it->setText(1, name);
            it->setText(2, address);
            it->setText(3, phone);
            it->setText(4, taxNo);
        }
    } else {
        l->addTopLevelItem(makeRow(ledgerId, {code, name, address, phone, taxNo}));
    }
    // Sorts once, as automatic sorting is off. Searches take the first match from the top, so this
    // order also decides which of several matches is marked.
    l->sortItems(0, Qt::AscendingOrder);
}

// ------------------------------------------------------------------ keys

void frmLedgerSubWindow::moveSelection(int step)
{
    QTreeWidget* l = shownList();
    const int n = l->topLevelItemCount();
    if (n == 0)
        return;
    // With five rows and the last marked, Down gives 5, which is held at 4. When no row is marked,
    // either arrow key starts at the first row.
    int row = l->currentItem() ? l->indexOfTopLevelItem(l->currentItem()) + step : 0;
    row = qBound(0, row, n - 1);
    QTreeWidgetItem* it = l->topLevelItem(row);
    l->setCurrentItem(it);
    l->scrollToItem(it);
    m_arrowMove = true;
    m_search->setText(it->text(0));
    m_arrowMove = false;
    // Selected so that the next letter typed replaces the row's text and starts a new search.
    m_search->selectAll();
}

// Shared by the event filter and keyPressEvent(). True means the key is used up; false lets it go
// on, so that a plain N or E reaches the search box as a letter.
bool frmLedgerSubWindow::handleKey(int key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods & Qt::ControlModifier;
    const bool plain = !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        cmdOK_Click();
        return true;
    case Qt::Key_Escape:
        cmdClose_Click();
        return true;
    case Qt::Key_F3:
        newParty();
        return true;
    case Qt::Key_N:
        if (!ctrl)
            return false;
        newParty();
        return true;
    case Qt::Key_F4:
        editParty();
        return true;
    case Qt::Key_E:
        if (!ctrl)
            return false;
        editParty();
        return true;
    case Qt::Key_F6:
        if (!plain)
            return false;
        ledgerAccount();
        return true;
    case Qt::Key_F8:
        cmdREfresh_Click();
        return true;
    case Qt::Key_F9:
        if (m_search->hasFocus())
            shownList()->setFocus();
        else
            m_search->setFocus();
        return true;
    // showList() moves the focus to the list it shows, so after a swap the arrow keys move in that
    // list. The search text is not applied again.
    case Qt::Key_F12:
        if (!m_customersShown)
            showList(true, QStringLiteral("Customer [F12]"));
        else
            showList(false, QStringLiteral("Supplier [F12]"));
        return true;
    default:
        return false;
    }
}

bool frmLedgerSubWindow::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Up and Down are taken over only in the search box, where they move the mark while typing
        // goes on. In the lists the widget's own navigation handles them.
        if (o == m_search && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            moveSelection(k->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (handleKey(k->key(), k->modifiers()))
            return true;
    } else if (o == m_search && e->type() == QEvent::FocusIn) {
        // The focus events are watched, not consumed: they go on to the box, which needs them for
        // its cursor.
        mdlControlManager::FocusTo(m_search, true);
    } else if (o == m_search && e->type() == QEvent::FocusOut) {
        mdlControlManager::FocusTo(m_search, false);
    }
    return QWidget::eventFilter(o, e);
}

// Catches keys that reach the window itself, such as when none of the three filtered widgets has
// the focus.
void frmLedgerSubWindow::keyPressEvent(QKeyEvent* e)
{
    if (!handleKey(e->key(), e->modifiers()))
        QWidget::keyPressEvent(e);
}

void frmLedgerSubWindow::closeEvent(QCloseEvent* e)
{
    // Stays loaded until the program ends.
    if (callerTag() == QLatin1String("Unload") || frmMDIMain::isExiting()) {
        e->accept();
        return;
    }
    // Refusing the close keeps the loaded rows for the next use. Unlike cmdClose_Click(), this
    // path neither returns the focus nor sends pickerClosed.
    e->ignore();
    hidePicker();
}

void frmLedgerSubWindow::mousePressEvent(QMouseEvent* e)
{
    // The window has no title bar, so it is dragged by its surface. Grabbed at 130 with the frame
    // at 100 the offset is 30; with the mouse at 180 the frame goes to 150. In an MDI area the
    // frame's position is relative to its parent, but that difference is part of the offset and
    // cancels out.
    if (e->button() == Qt::LeftButton)
        m_dragOffset = e->globalPosition().toPoint() - frameWidget()->pos();
    QWidget::mousePressEvent(e);
}

void frmLedgerSubWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        frameWidget()->move(e->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(e);
}

// ------------------------------------------------------------------ master windows

void frmLedgerSubWindow::newParty()
{
    // The visible list decides the master window: customers have their own, suppliers use the
    // ledger window in its supplier layout.
    if (m_customersShown) {
        shell::WindowRequest req;
        req.key = "frmCustomer";
        req.editMode = false;
        openPartyWindow("frmCustomer", req);
        return;
    }
    shell::WindowRequest req;
    req.key = "frmLedger";
    req.editMode = false;
    req.flag = false;  // the supplier layout
    // The window may not open, in which case there is no group to lock.
    if (QWidget* w = openPartyWindow("frmLedger", req))
        lockSupplierGroup(w);
}

void frmLedgerSubWindow::editParty()
{
    if (shownList()->topLevelItemCount() == 0)
        return;
    const qint64 id = selectedLedgerId();
    shell::WindowRequest req;
    req.editMode = true;
    req.refId = id;
    if (m_customersShown) {
        req.key = "frmCustomer";
        openPartyWindow("frmCustomer", req);
        return;
    }
    req.key = "frmLedger";
    req.flag = false;
    // The group box is found by its object name, so renaming it there would silently leave it
    // enabled. Disabled, it keeps the user from moving a supplier to another account group.
    if (QWidget* w = openPartyWindow("frmLedger", req))
        if (auto* cbo = w->findChild<QComboBox*>("cboAccountGroup"))
            cbo->setEnabled(false);
}

void frmLedgerSubWindow::ledgerAccount()
{
    QTreeWidget* l = shownList();
    if (l->topLevelItemCount() == 0 || !l->currentItem())
        return;
    shell::WindowRequest req;
    req.key = "frmAccDisplay";
    req.statement = "FillLedger";
    req.refId = selectedLedgerId();
    // The period is the month up to the application date. Where the earlier month is shorter, its
    // last day is used: 31 March goes back to 28 or 29 February.
    req.fromDate = gLogin().gAppDate.addMonths(-1);
    req.toDate = gLogin().gAppDate;
    req.caption = l->currentItem()->text(0);
    req.flag = false;
    openPartyWindow("frmAccDisplay", req, true);
}

} // namespace masters
