/*
 * Builds the program's main window and runs it from menus to exit: a menu table becomes actions,
 * and each action either hands a key to the explorer's dispatcher or runs a named command here.
 * Document windows come from a factory through openWindow, which reuses, replaces or adds them in
 * the MDI area, fits them inside it and places the focus. The explorer panel is created on first
 * use and kept behind the documents, coming forward when it is asked for or nothing else is open.
 * Leaving goes through exitQuestion, which closes the child windows first, then leaveProgram,
 * which writes the log-out line, may start a backup, closes the database and ends the event loop.
 * The current main window, the exiting flag, the end handler and the end state are process-wide
 * and shared through small accessor functions.
 */
#include "core/shell/MainWindow.h"
#include "core/AppPaths.h"
#include "core/backup/Backup.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/shell/ChildMnemonics.h"
#include "core/shell/ShellServices.h"
#include "core/db/OneStatement.h"
#include "core/shell/VersionMemory.h"
#include "core/shell/frmExplorer.h"
#include "core/shell/frmLogin.h"
#include "core/shell/frmSplash.h"
#include "core/shell/mdlConnection.h"
#include "core/ui/AboutWindows.h"
#include "core/ui/Calculator.h"
#include "core/ui/Desktop.h"
#include "core/ui/Icons.h"
#include "core/ui/Wallpaper.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QPointer>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <QWindow>
#include <memory>

using namespace shell;

namespace {

// A function-local static, so it exists from its first use whatever the start-up order. The
// constructor sets it and the destructor clears it; in between, mainWindow() and showInFront read
// it, and outside that time they get null.
frmMDIMain*& theMain()
{
    static frmMDIMain* m = nullptr;
    return m;
}

// While this is true, closeEveryChild really closes windows named frmSubWindow instead of hiding
// them, and isExiting() reports it to other code. exitQuestion raises it just for the closing
// round; leaveProgram and the restore leave it raised.
bool& exitingFlag()
{
    static bool b = false;
    return b;
}

// When set, it is called by endProgram in place of QCoreApplication::exit, so a caller can see the
// end of the program without leaving the event loop.
std::function<void(int)>& endHandler()
{
    static std::function<void(int)> h;
    return h;
}

// What endProgram was last asked for. It is recorded before the end handler runs, so
// endRequested() and endCode() are already right inside the handler, and a new main window resets
// it.
struct EndState {
    bool requested = false;
    int code = 0;
};
EndState& endState()
{
    static EndState e;
    return e;
}

// How long the way out waits for the server's answer to its log-out line
// (a server that answers at all answers a one-row insert in milliseconds; the
// rest of the second is left for closing on a busy machine).
constexpr int kLeavingWaitMs = 500;
const char* kNotice = "Varnok: billing, stock and accounts for chemists and medicine wholesalers";
const char* kDownloadPage = "https://www.varnok.in/downloads";

// One menu entry: a dispatcher key, or a handler of the main window.
struct Item {
    const char* name;      // object name
    const char* text;      // caption
    const char* key;       // dispatcher key ("" for a handler)
    const char* shortcut;  // "" for none
    // The flags are filled by position in menuTable, so an entry that needs `message` or `sub`
    // must spell out the ones before it, as mnuMIS does with false, false.
    bool hourglass = false;
    bool message = false;  // show the error text of a failure
    // When this is not empty, buildMenus makes a submenu and ignores the entry's key, shortcut and
    // flags.
    std::vector<Item> sub = {};  // a submenu's items (name and text are the submenu's)
};

struct Menu {
    const char* name;
    const char* text;
    std::vector<Item> items;  // an item with null name is a separator
};

// A separator is known by its null name alone. Its other pointers are null too, so buildMenus has
// to test the name before it reads them.
const Item kSep{nullptr, nullptr, nullptr, nullptr};

// The object names are more than labels: an entry with an empty key is carried out by
// runMenuCommand, which compares the name, and settings such as mnuGSTReturns are shown or hidden
// by it. Renaming one here means renaming it there. A doubled && in a caption shows one plain
// ampersand.
std::vector<Menu> menuTable()
{
    return {
        {"mnuSettings", "Setti&ngs",
         {{"mnuCreateCompany", "C&reate Company", "CreateCompany", ""},
          {"mnuDeleteCompany", "&Delete Company", "DeleteCompany", ""},
          kSep,
          {"mnuCompanySettings", "C&ompany Settings...", "CompanySettings", ""},
          {"mnuApplicationSettings", "Application &Settings...", "ApplicationSettings", ""},
          kSep,
          {"mnuExit", "E&xit", "Exit", ""}}},
        {"mnuMasters", "&Masters",
         {{"mnuCategory", "&Category...", "Category", ""},
          {"mnuManufacturer", "&Manufacturer...", "Manufacturer", ""},
          {"mnuItem", "&Item...", "", ""},
          kSep,
          {"mnuCustomers", "C&ustomer...", "Customer", ""},
          // The edit window's New button for suppliers calls mnuCustomer_Click.
          {"mnuCustomer", "&Supplier...", "Supplier", ""},
          {"mnuEmployee", "&Employee...", "Employee", "", true, true},
          {"mnuLedgerMaster", "&Ledger...", "Ledger", ""},
          kSep,
          {"mnuPriceListUpdater", "&Price List Updater", "", ""},
          {"mnuPriceList", "P&rice List...", "", ""},
          {"mnuAccountGroup", "&Account Group...", "AccountGroup", ""}}},
        {"mnuTransaction", "&Transaction",
         {{"mnuSales", "Sales &Bill...", "Sales", "Ctrl+S", true},
          {"mnuPettySales", "Pett&ySales...", "PettySales", "Ctrl+T", true},
          {"mnuSalesCash", "&Sales Cash...", "SalesCash", "", true},
          {"mnuSalesCredit", "Sales Cr&edit...", "SalesCredit", "", true},
          {"mnuEstimate", "Esti&mate...", "Estimate", "", true},
          {"mnuSalesOrder", "Sa&les Order...", "SalesOrder", "", true},
          {"mnuSalesReturn", "Sales Re&turn...", "SalesReturn", "", true},
          kSep,
          {"mnuPurchase", "Purc&hase ...", "Purchase", "Ctrl+P", true, true},
          {"mnuPurchaseOrder", "P&urchase Order...", "PurchaseOrder", "", true},
          {"mnuPurchaseReturn", "Purch&ase Return...", "PurchaseReturn", "", true},
          {"mnuPhysicalStock", "Physical Stoc&k...", "PhysicalStock", "", true},
          kSep,
          {"mnuReceipts", "&Receipts...", "Receipt", "", true},
          {"mnuPayments", "&Payments...", "Payment", "", true},
          {"mnuJournal", "&Journal", "Journal", ""},
          {"mnuContra", "&Contra", "Contra", ""},
          {"mnuDebitNote", "&Debit Note...", "DebitNote", ""},
          {"mnuCreditNote", "Credit &Note...", "CreditNote", ""},
          kSep,
          {"mnuOpeningStock", "&Opening Stock", "OpeningStock", ""},
          {"mnuReceiptNote", "Rece&ipt Note...", "ReceiptNote", ""},
          {"mnuDeliveryNote", "Deli&very Note...", "DeliveryNote", ""}}},
        {"mnuAnalysis", "Ana&lysis",
         {{"mnuStockHistory", "&Stock History...", "StockHistory", "Ctrl+H", true},
          {"mnuChequeRegister", "Cheque &Register", "", ""},
          kSep,
          {"mnuItemView", "I&temView...", "ItemView", "Ctrl+I"},
          {"mnuCustomerView", "&CustomerView...", "CustomerView", "Ctrl+J"},
          {"mnuNokSearch", "&Nok Search...", "NokSearch", ""},
          {"mnuSupplierView", "S&upplierView...", "SupplierView", "Ctrl+K"},
          {"mnuAssetRegister", "&Asset Register...", "Asset Register", ""},
          {"mnuItemSearch", "&Item Search...", "", "Ctrl+U"},
          kSep,
          {"mnuExpiredStock", "&Expired Stock...", "ExpiredStock", ""}}},
        {"mnuAccounts", "&Accounts",
         {{"mnuTrialBalance", "&Trial Balance", "TrialBalance", "", true, true},
          {"mnuReceiptsPayments", "&Receipts && Payments A/C...", "Receipts&PaymentsA/C", ""},
          {"mnuProfitLoss", "&Profit and Loss Account...", "Profit & Loss A/C", "", true, true},
          {"mnuBalanceSheet", "&Balance Sheet...", "BalanceSheet", ""},
          kSep,
          {"mnuDayBook", "&Day Book...", "DayBook", "", true, true},
          kSep,
          {"mnuEndofYear", "&End of Year", "EndofYear", ""},
          {"mnuMIS", "&MIS", "", "", false, false,
           {{"mnuNegativeLedger", "&Negative Ledger...", "NegativeLedger", ""},
            {"mnuBankReconciliation", "&Bank Reconciliation...", "BankReconciliation", ""},
            {"mnuRatioAnalysis", "&Ratio Analysis...", "RatioAnalysis", ""},
            {"mnuCashFlow", "&Cash Flow..", "CashFlow", ""},
            {"mnuFundFlow", "&Fund Flow..", "FundFlow", ""}}}}},
        {"mnuReports", "&Reports",
         {{"mnuStockReport", "S&tock Report", "StockReports", ""},
          {"mnuPurchaseReports", "&Purchase Reports", "PurchaseReports", ""},
          {"mnuOrderReports", "&Order Reports...", "Order Reports", ""},
          {"mnuSalesReports", "&Sales Reports", "SalesReports", ""},
          {"mnuStockMovementReports", "Stock &Movement Reports...", "StockMovementReports", ""},
          {"mnuAccountsReports", "&Accounts Reports", "AccountsReports", ""},
          kSep,
          {"mnuReportDesigner", "Report &Designer...", "Report Designer", "", true},
          kSep,
          {"mnuGSTReturns", "&GST Returns", "", ""},
          {"mnuGSTR2Returns", "GST&R2 Returns", "", ""},
          {"mnuVATForm10", "&VAT Form 10...", "", ""}}},
        {"mnuUserAdmin", "&User Admin",
         {{"mnuUserGroups", "User &Groups...", "", ""},
          {"mnuNewUser", "New &User...", "", ""},
          {"mnuChangePassword", "Change &Password...", "", ""},
          {"mnuActivityMonitor", "Activity &Monitor...", "", ""},
          kSep,
          {"mnulogout", "&Logout", "", "Shift+F9"}}},
        {"mnuTools", "T&ools",
         {{"mnuBatchPriceUpdater", "Batch &Price Updater...", "BatchPriceUpdater", ""},
          {"mnuPurchaseImport", "P&urchaseImport", "PurchaseImport", ""},
          {"mnuAddPrinter", "&Add Printer", "", ""},
          kSep,
          {"mnuSaferecovery", "&Safe Recovery...", "", ""},
          {"mnuAdminConsole", "A&dminConsole", "", ""},
          {"mnuClearAllData", "&Clear all Data", "", ""},
          {"mnuTransparent", "&Transparent...", "", ""},
          kSep,
          {"mnurunbackupZ", "&Backup Database...", "", ""},
          {"mnucompactZ", "&Restore Database", "", ""},
          kSep,
          {"mnuCommandWindow", "Command &Window...", "", ""},
          {"mnuCalculator", "Ca&lculator...", "", "Ctrl+Z"}}},
        {"mnuWindow", "&Window",
         {{"mnuMinimizeAll", "&Minimize all windows", "", ""},
          {"mnuCloseallZ", "Close &All Windows", "", ""},
          kSep,
          {"mnuCascade", "&Cascade", "", ""},
          {"mnuTileHorizontally", "Tile &Horizontally", "", ""},
          {"mnuTileVertically", "&Tile Vertically", "", ""},
          {"mnuArrangeIcons", "Arrange &Icons", "", ""}}},
        {"mnuHelp", "&Help",
         {{"mnuMyApp", "&My App", "", ""},
          {"mnuQuickReference", "&Quick Reference...", "", ""},
          {"mnuDownloadUpdates", "&Download Updates", "", ""},
          kSep,
          {"mnuAbout", "&About Varnok...", "", ""}}},
    };
}

} // namespace

// Null before the first main window is built and after the current one is destroyed.
frmMDIMain* shell::mainWindow() { return theMain(); }

// Brings a window up in front of the main window, wholly on the screen. A window without a parent
// becomes a child of the main window, which keeps it above; one that has a parent keeps it. A
// window already on the screen keeps its place unless part of it lies outside.
void shell::showInFront(QWidget* w, bool modal)
{
    frmMDIMain* main = theMain();
    // Read before setParent, which hides the widget; afterwards a window that was already showing
    // could not be told from a new one and would be centred again.
    const bool placed = w->isVisible();
    // The old window type bits are cleared before Dialog or Window is set, while the other flags,
    // such as the title bar buttons, are kept.
    if (main && w != main && !w->parentWidget())
        w->setParent(main, (w->windowFlags() & ~Qt::WindowType_Mask) | (modal ? Qt::Dialog : Qt::Window));
    // Set before show(), since Qt does not apply a change of modality to a window that is already
    // visible.
    if (modal) w->setWindowModality(Qt::ApplicationModal);
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The whole window and its frame on the screen, however small.
        const QRect room = screen->availableGeometry();
        // A window not yet shown has no measured frame, so 8 by 32 pixels are assumed for it. On a
        // free area of 1366 by 768, a window of 1400 by 900 is then cut to 1358 by 736.
        const QSize frame = placed ? w->frameGeometry().size() - w->size() : QSize(8, 32);
        const QSize fits = w->size().boundedTo(room.size() - frame);
        if (fits != w->size()) w->resize(fits);
        QRect g(w->pos(), w->size() + frame);
        if (!placed) g.moveCenter(main && main->isVisible() ? main->geometry().center() : room.center());
        // QRect::right() is left + width - 1, hence the + 1. The max keeps the upper bound from
        // falling below the lower one when the window is wider than the screen, a case std::clamp
        // does not allow; the left edge then wins.
        g.moveLeft(std::clamp(g.left(), room.left(), std::max(room.left(), room.right() + 1 - g.width())));
        g.moveTop(std::clamp(g.top(), room.top(), std::max(room.top(), room.bottom() + 1 - g.height())));
        w->move(g.topLeft());
    }
    w->show();
    w->raise();
    w->activateWindow();
}

namespace {

// Windows of their own (previews, designers, report windows) come up in front
// of the main window and active, and stay above it: each is made a transient
// of the main window when it is first shown.
class FrontKeeper : public QObject {
public:
    // Owned by the main window, so it goes with it, and Qt drops a destroyed object from the
    // application's event filters.
    explicit FrontKeeper(QWidget* main) : QObject(main), m_main(main) {}

protected:
    // Watches every event of the application but returns false in each case, so no event is held
    // back. It acts on the Show event of parentless Window and Dialog types; menus, tooltips and
    // other popups have different types and pass untouched.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || w == m_main || w->parentWidget()) return false;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) return false;
        // The native window handle may not exist yet, on either side, and a transient parent set
        // by other code is kept.
        if (QWindow* h = w->windowHandle(); h && !h->transientParent() && m_main->windowHandle())
            h->setTransientParent(m_main->windowHandle());
        // Raised once the Show event is over. The window can be hidden or deleted by then, hence
        // the guarded pointer and the second check of its visibility.
        QPointer<QWidget> p(w);
        QTimer::singleShot(0, w, [p] {
            if (!p || !p->isVisible()) return;
            p->raise();
            p->activateWindow();
        });
        return false;
    }

private:
    QWidget* m_main;
};

} // namespace

frmMDIMain::frmMDIMain(QWidget* parent, const QDate& today) : QMainWindow(parent)
{
    // The process-wide state starts afresh with each main window, so an exit or end request left
    // by an earlier one in the same process does not carry over.
    theMain() = this;
    exitingFlag() = false;
    endState() = {};
    setObjectName("frmMDIMain");
    setWindowTitle(QStringLiteral("Varnok ") + shell::runningVersion().text());

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName("mdiArea");
    // Lets eventFilter repaint the background when the area is resized and offer the wallpaper
    // choice on a double click.
    m_mdi->viewport()->installEventFilter(this);
    setCentralWidget(m_mdi);
    qApp->installEventFilter(new FrontKeeper(this));
    qApp->installEventFilter(new shell::ChildMnemonics(m_mdi));
    // The explorer stays behind the document windows: when a child window or
    // a picker closes and the area hands the front to the explorer on its own,
    // the document window used last comes back instead. A click on the
    // explorer or showExplorer() bring it forward as asked.
    {
        // The document windows in order of use, the latest last. Both lambdas share the list, so
        // it lives as long as the connection, and the guarded pointers turn null when a window is
        // deleted.
        auto history = std::make_shared<QList<QPointer<QMdiSubWindow>>>();
        connect(m_mdi, &QMdiArea::subWindowActivated, this, [this, history](QMdiSubWindow* sw) {
            // Qt sends null when no sub-window is active any more; that says nothing about the
            // order of use.
            if (!sw) return;
            if (sw != m_explorerSub) {
                // Removed before it is appended, so a window stands in the list once: after A, B,
                // A the list is B, A. Entries of deleted windows are dropped on the way.
                history->removeAll(sw);
                history->removeAll(nullptr);
                history->append(sw);
                return;
            }
            // explorerWanted is set by showExplorer around its own activation, and a pressed mouse
            // button means the user clicked the panel. In both cases the explorer may stay in
            // front.
            if (m_mdi->property("explorerWanted").toBool() || QApplication::mouseButtons() != Qt::NoButton)
                return;
            // Looked up once the event that activated the explorer is over: the
            // window that was closing is hidden or gone by then.
            // The explorer goes back behind every window, not only behind the
            // one coming forward.
            QTimer::singleShot(0, this, [this, history] {
                // Another window may have taken the front in the meantime. Then that one stays,
                // and the explorer just goes behind it.
                if (m_mdi->activeSubWindow() != m_explorerSub) {
                    if (m_mdi->activeSubWindow()) m_explorerSub->lower();
                    return;
                }
                // Goes from the latest window back to the first one that can still be shown. When
                // none is left, the loop ends without a change and the explorer stays in front.
                for (auto it = history->crbegin(); it != history->crend(); ++it) {
                    QPointer<QMdiSubWindow> doc = *it;
                    if (!doc || !doc->isVisible() || doc->isMinimized() || doc == m_explorerSub) continue;
                    m_mdi->setActiveSubWindow(doc);
                    m_explorerSub->lower();
                    return;
                }
            });
        });
    }

    buildMenus();
    buildStatusBar();
    loadWallpaper();
    refreshBackground();

    // Load.
    try {
        setStatusPanel(4, QString::fromLatin1(kNotice));
        LoginState& g = gLogin();
        g.gApp = AppPaths::programName();
        g.gFocusColor = ui::Registry::get(g.gApp, "Settings", "BKC", "12640511");
        g.gFormColor = ui::Registry::get(g.gApp, "Settings", "WBKC", "12640511");
        // m_hooked remembers that the application-wide filter was installed: eventFilter handles
        // Esc only then, and the destructor removes the filter only then.
        if (AppPaths::programName().toUpper() != "VARNOK7.2") {
            qApp->installEventFilter(this);
            m_hooked = true;
        }
        // The caller may pass a date to fix the day; an invalid one means the computer's date. The
        // support window is due on the 10th, 20th and 30th, so February has two such days.
        const QDate d = today.isValid() ? today : QDate::currentDate();
        // The support window is shown once the main window is up, above it.
        m_supportDue = d.day() == 10 || d.day() == 20 || d.day() == 30;
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
    }
}

frmMDIMain::~frmMDIMain()
{
    // Taken off first, so that events raised while the rest is torn down no longer reach this
    // window through the application.
    if (m_hooked)
        qApp->removeEventFilter(this);
    // The override cursor belongs to the application, not to this window, and would stay an
    // hourglass after it.
    if (m_busy)
        QApplication::restoreOverrideCursor();
    if (m_login)
        delete m_login.data();
    // Cleared only if it still names this window; a newer main window that has registered itself
    // keeps its entry.
    if (theMain() == this)
        theMain() = nullptr;
}

// ------------------------------------------------------------------ building

void frmMDIMain::buildMenus()
{
    // The table returned by menuTable lives until this loop ends, so the Item pointers collected
    // below stay valid throughout. The actions copy what they need from it.
    for (const Menu& m : menuTable()) {
        QMenu* top = menuBar()->addMenu(QString::fromUtf8(m.text));
        // The name goes on the menu and not on its action, so menuAction, which looks for actions,
        // finds the entries but not the top menus.
        top->setObjectName(m.name);
        // A work list that grows while it is walked: a submenu puts its own entries at the end,
        // each paired with the menu it belongs to. For mnuMIS the five entries are handled after
        // the rest of Accounts and still land in the submenu.
        std::vector<std::pair<QMenu*, const Item*>> entries;
        for (const Item& it : m.items)
            entries.emplace_back(top, &it);
        // Walked by index because emplace_back may move the vector's storage, which would break an
        // iterator. `it` refers to the Item in the table, not to the pair, so it survives the
        // growth.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QMenu* menu = entries[i].first;
            const Item& it = *entries[i].second;
            if (!it.name) {
                menu->addSeparator();
                continue;
            }
            if (!it.sub.empty()) {
                QMenu* sub = menu->addMenu(QString::fromUtf8(it.text));
                sub->setObjectName(it.name);
                // The submenu's action gets the suffix, so hiding it through setMenuVisible needs
                // "mnuMISMenu" and not "mnuMIS".
                sub->menuAction()->setObjectName(QString::fromLatin1(it.name) + "Menu");
                for (const Item& s : it.sub)
                    entries.emplace_back(sub, &s);
                continue;
            }
            auto* a = new QAction(QString::fromUtf8(it.text), this);
            a->setObjectName(it.name);
            if (*it.shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
            const QString key = QString::fromUtf8(it.key);
            const QString name = QString::fromLatin1(it.name);
            // Kept on the action so that runMenuCommand can dispatch the same entry by name. The
            // message flag is not kept there and reaches dispatch only through the click handler
            // below.
            a->setProperty("dispatcherKey", key);
            a->setProperty("hourglass", it.hourglass);
            const bool hourglass = it.hourglass, message = it.message;
            connect(a, &QAction::triggered, this, [this, key, name, hourglass, message] {
                if (!key.isEmpty())
                    dispatch(key, hourglass, message);
                else
                    runMenuCommand(name);
            });
            menu->addAction(a);
        }
        QMenu* menu = top;
        if (QString(m.name) == "mnuWindow") {
            // The open child windows.
            menu->addSeparator();
            // The list is rebuilt each time the menu opens. The entries of the last opening are
            // known by their childWindow property, so the fixed commands stay; actions() returns a
            // copy, so removing during the loop is allowed.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                for (QAction* a : menu->actions())
                    if (a->property("childWindow").toBool())
                        menu->removeAction(a), a->deleteLater();
                int n = 0;
                for (QMdiSubWindow* sw : m_mdi->subWindowList()) {
                    if (!sw->isVisible())
                        continue;
                    // Numbered over the visible windows only, so hidden ones leave no gap: the
                    // second visible window shows as "&2" and its title.
                    auto* a = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sw->windowTitle()));
                    a->setProperty("childWindow", true);
                    a->setCheckable(true);
                    a->setChecked(sw == m_mdi->activeSubWindow());
                    connect(a, &QAction::triggered, this, [this, sw] { m_mdi->setActiveSubWindow(sw); });
                }
            });
        }
    }
}

// Makes the six panels that setStatusPanel addresses as 1 to 6. The first, "User:", stays hidden;
// the last is named InstType instead of stbPanel6.
void frmMDIMain::buildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName("stbMain");
    static const char* texts[6] = {"User:", "", "", "", "Login Date", ""};
    for (int i = 0; i < 6; ++i) {
        m_panel[i] = new QLabel(QString::fromLatin1(texts[i]), sb);
        m_panel[i]->setObjectName(i == 5 ? QStringLiteral("InstType") : QStringLiteral("stbPanel%1").arg(i + 1));
        m_panel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sb->addWidget(m_panel[i]);
    }
    m_panel[0]->hide();
}

void frmMDIMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    const int w = width();
    // Shares in percent for panels 2 to 6. They add up to 97, so at a width of 1000 the panels
    // take 100, 140, 500, 130 and 100 pixels and 30 remain for the gaps and the size grip.
    static const int pct[5] = {10, 14, 50, 13, 10};
    m_panel[0]->hide();
    for (int i = 0; i < 5; ++i)
        m_panel[i + 1]->setFixedWidth(qMax(20, w * pct[i] / 100));
}

void frmMDIMain::setStatusPanel(int panel, const QString& text)
{
    // Panels count from 1 while the array counts from 0, so panel 4, the notice, is m_panel[3]. A
    // number outside 1 to 6 is ignored here and reads as an empty text in statusPanel.
    if (panel >= 1 && panel <= 6)
        m_panel[panel - 1]->setText(text);
}

QString frmMDIMain::statusPanel(int panel) const
{
    return panel >= 1 && panel <= 6 ? m_panel[panel - 1]->text() : QString();
}

// Searches all descendants by object name and gives null for an unknown name; setMenuVisible then
// does nothing and isMenuVisible answers false.
QAction* frmMDIMain::menuAction(const QString& name) const { return findChild<QAction*>(name); }

void frmMDIMain::setMenuVisible(const QString& name, bool visible)
{
    if (QAction* a = menuAction(name))
        a->setVisible(visible);
}

bool frmMDIMain::isMenuVisible(const QString& name) const
{
    QAction* a = menuAction(name);
    return a && a->isVisible();
}

// Reads the setting at the moment of the call, so it has to be called again after gBlnTaxEnabled
// changes.
void frmMDIMain::applySettingsToMenus() { setMenuVisible("mnuGSTReturns", gSettings().gBlnTaxEnabled); }

// ------------------------------------------------------------------ wallpaper

static QString wallpaperPath()
{
    // Used until chooseWallpaper has stored a picture of the user's own choice.
    const QString def = QDir(AppPaths::programFolder()).filePath("Graphics/Ambernok.jpg");
    return ui::Registry::get("VARNOK", "Settings", "MDiWallpaper", def);
}

void frmMDIMain::loadWallpaper()
{
    // A missing or unreadable picture leaves m_wallpaper as it was, and nothing is reported.
    const QString path = wallpaperPath();
    if (!QFileInfo::exists(path))
        return;
    QPixmap pm(path);
    if (!pm.isNull())
        m_wallpaper = pm;
}

void frmMDIMain::refreshBackground()
{
    // The viewport can still be empty before the first layout; at least one pixel each way is
    // asked for. The picture is drawn for exactly this size, so it has to be drawn again after a
    // resize and after the company or the working date changes.
    const QSize size = m_mdi->viewport()->size().expandedTo(QSize(1, 1));
    const LoginState& g = gLogin();
    QStringList lines;
    if (!g.gCompanyName.trimmed().isEmpty())
        lines << g.gCompanyName.trimmed();
    if (g.gAppDate.isValid())
        lines << QLocale(QLocale::English).toString(g.gAppDate, "dddd, d MMMM yyyy");
    m_mdi->setBackground(QBrush(ui::desktopBackground(size, m_wallpaper, lines)));
}

void frmMDIMain::chooseWallpaper()
{
    const QString folder = QDir(AppPaths::programFolder()).filePath("Graphics");
    // Opens in the Graphics folder with the name of the current picture filled in, even when that
    // picture came from another folder.
    const QString file = QFileDialog::getOpenFileName(
        this, "Choose Amber Nok Background", QDir(folder).filePath(QFileInfo(wallpaperPath()).fileName()),
        "JPEG Files Format (*.jpg *.jpeg);;Bitmap Files (*.bmp);;Graphics Interchange Format (*.gif)");
    if (file.isEmpty())
        return;
    QPixmap pm(file);
    // A file that cannot be read as a picture ends the choice here, so the stored setting keeps
    // naming the earlier one.
    if (pm.isNull())
        return;
    m_wallpaper = pm;
    refreshBackground();
    ui::Registry::set("VARNOK", "Settings", "MDiWallpaper", file);
}

// ------------------------------------------------------------------ children

QMdiSubWindow* frmMDIMain::addChildWindow(QWidget* w)
{
    // A widget that already has its frame in this area gets the same frame back, so openWindow can
    // call this for a reused window without wrapping it twice.
    if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sw && m_mdi->subWindowList().contains(sw))
        return sw;
    // A window's captions keep their letters (they come before the menus'
    // while the window is active); two captions sharing one are told apart.
    shell::ChildMnemonics::settleLetters(w);
    QMdiSubWindow* sw = m_mdi->addSubWindow(w);
    // Closing the frame deletes it together with the window inside, so a closed document is no
    // longer found by findChildWindow. A frame that is only hidden stays in the list.
    sw->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself (Esc, its Close button) takes its frame with
    // it; queued, so nothing runs when the frame itself is being deleted.
    connect(w, &QObject::destroyed, m_mdi, [sw] { QMetaObject::invokeMethod(sw, "close", Qt::QueuedConnection); });
    return sw;
}

// `className` is compared with the object name, which openWindow sets when the factory left it
// empty. An empty argument returns all child windows, the explorer's panel and hidden windows
// included.
QList<QWidget*> frmMDIMain::childWindows(const QString& className) const
{
    QList<QWidget*> l;
    for (QMdiSubWindow* sw : m_mdi->subWindowList())
        if (QWidget* w = sw->widget(); w && (className.isEmpty() || w->objectName() == className))
            l << w;
    return l;
}

// With several windows of one name, the first in the area's list is taken, which by default is the
// one created earliest.
QWidget* frmMDIMain::findChildWindow(const QString& className) const
{
    const auto l = childWindows(className);
    return l.isEmpty() ? nullptr : l.first();
}

QWidget* frmMDIMain::activeChildWindow() const
{
    // currentSubWindow still names the window while the program itself is not the active
    // application, where activeSubWindow would give null.
    QMdiSubWindow* sw = m_mdi->currentSubWindow();
    return sw && sw->isVisible() ? sw->widget() : nullptr;
}

// Closes through the frame where there is one, so that the frame does not stay behind empty. The
// window may refuse; callers that care have to look again, as openWindow does.
void frmMDIMain::closeChildWindow(QWidget* w)
{
    if (!w)
        return;
    if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sw->close();
    else
        w->close();
}

// Finds or makes the window for `className`, shows it in front and returns it, or null when there
// is no factory or the factory gives nothing. New ignores a window already open, Fresh closes it
// first, and Shared passes it to the factory for reuse. Modal windows leave early through
// showInFront, without cascading or `focusControl`.
QWidget* frmMDIMain::openWindow(const QString& className, const WindowRequest& req, Instance instance,
                                const QString& focusControl)
{
    const WindowFactory* f = windowFactory(className);
    if (!f) {
        showNotAvailable();
        return nullptr;
    }
    QWidget* existing = instance == Instance::New ? nullptr : findChildWindow(className);
    if (instance == Instance::Fresh && existing) {
        closeChildWindow(existing);
        existing = findChildWindow(className);  // still there when it refused to close
    }
    // The factory receives the open window, or null, and may hand the same one back; the code
    // below therefore cannot assume that `w` is new.
    QWidget* w = (*f)(req, existing);
    if (!w)
        return nullptr;
    if (w->objectName().isEmpty())
        w->setObjectName(className);
    if (isModalWindow(className)) {
        shell::showInFront(w, true);
        return w;
    }
    // A window that chose its own size keeps it (its frame added).
    const QSize chosen = w->testAttribute(Qt::WA_Resized) ? w->size() : QSize();
    const bool added = !qobject_cast<QMdiSubWindow*>(w->parentWidget());
    // The box the window chose for itself takes the keys once the window is
    // in front (below), as a shortcut gives them: a list box is not dropped
    // open by the activation of its window.
    QPointer<QWidget> chosenBox = w->focusWidget();
    // Forgets a focus widget that is the window itself or lies outside it; neither is a box to
    // type in.
    if (chosenBox == w || (chosenBox && !w->isAncestorOf(chosenBox))) chosenBox = nullptr;
    if (added && chosenBox && !chosenBox->hasFocus()) chosenBox->clearFocus();
    // Its lists stay closed while it comes to the front, however its first
    // box gets the focus (the main area passes it on as Tab does).
    QList<QPointer<QComboBox>> held;
    for (QComboBox* c : w->findChildren<QComboBox*>()) {
        // A mark for the lists to stay shut. It must be set before the window is shown, and is
        // cleared by the queued step at the end of this method.
        c->setProperty("vkHoldList", true);
        held << c;
    }
    QMdiSubWindow* sw = addChildWindow(w);
    sw->show();
    w->show();
    // The frame may have given the window another size, so the frame grows by the difference.
    // Wanted 600 by 400, with the window now 580 by 380 in a frame of 590 by 410: the frame
    // becomes 610 by 430.
    if (chosen.isValid() && !sw->isMaximized() && w->size() != chosen)
        sw->resize(chosen + (sw->size() - w->size()));
    // The whole window inside the main area, however small the screen.
    const QSize area = m_mdi->viewport()->size();
    if (added && area.isValid() && !sw->isMaximized()) {
        // A new window opens below and to the right of the ones already open
        // (cascaded), each title bar showing; back to the corner when the
        // next step would leave the area.
        int open = 0;
        for (QMdiSubWindow* o : m_mdi->subWindowList())
            if (o != sw && o != m_explorerSub && o->isVisible() && !o->isMinimized()) ++open;
        // About the height of the title bar and borders, at least 16 pixels, so that each title
        // stays readable.
        const int step = std::max(16, sw->height() - sw->widget()->height());
        // The number of cascade places that fit, never below 1, so the modulo cannot divide by
        // zero. In an area of 1000 by 700, a window of 640 by 460 with a step of 30 has min(12, 8)
        // + 1 = 9 places: with 3 windows open it goes to 90, 90, with 9 open back to 0, 0.
        const int room = std::max(1, std::min((area.width() - sw->width()) / step, (area.height() - sw->height()) / step) + 1);
        const int at = step * (open % room);
        sw->move(at, at);
    }
    if (area.isValid() && !sw->isMaximized()) {
        QRect g = sw->geometry();
        // Cut down to the area first, then raised to the window's minimum size, itself limited to
        // the area, so the result does not exceed the area.
        g.setSize(g.size().boundedTo(area).expandedTo(sw->minimumSizeHint().boundedTo(area)));
        g.moveLeft(std::clamp(g.left(), 0, std::max(0, area.width() - g.width())));
        g.moveTop(std::clamp(g.top(), 0, std::max(0, area.height() - g.height())));
        if (g != sw->geometry()) sw->setGeometry(g);
    }
    m_mdi->setActiveSubWindow(sw);
    // The first keys go where typing starts: the named control, else the box
    // the window chose itself, else its first box in the tab order.
    QWidget* target = focusControl.isEmpty() ? nullptr : w->findChild<QWidget*>(focusControl);
    // A named control that is missing, hidden or disabled cannot take the keys, so the window's
    // own choice is tried next.
    if (!target || !target->isVisible() || !target->isEnabled()) {
        target = nullptr;
        QWidget* own = chosenBox ? chosenBox.data() : w->focusWidget();
        if (own && own != w && w->isAncestorOf(own) && own->isVisible() && own->isEnabled())
            target = own;
    }
    if (!target) {
        // The focus chain is a ring that can lead through widgets outside this window, hence the
        // ancestor test; coming back to `w` ends it. If nothing fits, the window itself gets the
        // focus.
        for (QWidget* c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain()) {
            if (w->isAncestorOf(c) && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus)) {
                target = c;
                break;
            }
        }
    }
    (target ? target : w)->setFocus(Qt::ShortcutFocusReason);
    // Its letters as its loading left its captions and controls (a window
    // open already was loaded anew).
    shell::ChildMnemonics::settleLetters(w);
    // Released after the lists' own queued opening was passed over.
    QTimer::singleShot(0, this, [held] {
        // A window may have been closed and its lists deleted before this runs, so each pointer is
        // tested.
        for (const QPointer<QComboBox>& c : held)
            if (c) c->setProperty("vkHoldList", QVariant());
    });
    return w;
}

// ------------------------------------------------------------------ explorer and login

frmExplorer* frmMDIMain::explorer()
{
    // Built on first use and kept. The admin flag is handed over at that moment, and a later call
    // returns the same panel without running InitForm again.
    if (!m_explorer) {
        m_explorer = new frmExplorer(this);
        // A frameless panel without minimise or maximise: it only shows and hides.
        m_explorerSub = m_mdi->addSubWindow(m_explorer, Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
        m_explorerSub->setOption(QMdiSubWindow::RubberBandResize, false);
        // Lets eventFilter bring the panel back when something minimises it.
        m_explorerSub->installEventFilter(this);
        m_explorer->InitForm(ExplorerOptions{gLogin().gBlnAdmin, false, false, false});
        connect(m_explorer, &frmExplorer::contentsResized, this, [this] { fitExplorer(); });
        fitExplorer();
    }
    return m_explorer;
}

void frmMDIMain::fitExplorer()
{
    if (!m_explorerSub || !m_explorer)
        return;
    // The panel takes the size its lists and buttons ask for, never more nor less.
    const QPoint centre = m_explorerSub->geometry().center();
    const QSize want = m_explorer->sizeHint()
                           .expandedTo(m_explorer->minimumSizeHint())
                           .grownBy(m_explorerSub->contentsMargins())
                           .expandedTo(m_explorerSub->minimumSizeHint());
    m_explorerSub->setFixedSize(want);
    if (m_explorerSub->isVisible())
        m_explorerSub->move(qMax(0, centre.x() - want.width() / 2), m_explorerSub->y());
}

void frmMDIMain::centreExplorer()
{
    if (!m_explorerSub)
        return;
    const QSize area = m_mdi->viewport()->size();
    const QSize sz = m_explorerSub->size();
    m_explorerSub->move(qMax(0, (area.width() - sz.width()) / 2), qMax(0, (area.height() - sz.height()) / 2));
}

void frmMDIMain::showExplorer()
{
    // Calling explorer() first creates the panel if needed, so m_explorerSub is set from here on.
    frmExplorer* ex = explorer();
    if (m_explorerSub) {
        // Back from any state a window manager or the Window menu left it in.
        if (m_explorerSub->isMinimized() || m_explorerSub->isMaximized())
            m_explorerSub->showNormal();
        m_explorerSub->show();
        // Sized before it is centred, because centreExplorer works from the panel's current size.
        fitExplorer();
        centreExplorer();
        // Tells the handler of subWindowActivated, while the activation runs, that the explorer
        // was asked for; without it, the handler would bring the last document back in front.
        m_mdi->setProperty("explorerWanted", true);
        m_mdi->setActiveSubWindow(m_explorerSub);
        m_mdi->setProperty("explorerWanted", false);
    }
    ex->show();
    ex->list()->setFocus();
}

frmLogin* frmMDIMain::loginWindow() const { return m_login.data(); }

frmLogin* frmMDIMain::showLogin()
{
    // An earlier login window is hidden at once but deleted later, so one of its own handlers that
    // is still running can finish.
    if (m_login) {
        m_login->hide();
        m_login->deleteLater();
    }
    m_login = new frmLogin(this);
    m_login->setWindowModality(Qt::ApplicationModal);
    m_login->startLogin();
    return m_login;
}

// ------------------------------------------------------------------ commands

void frmMDIMain::setBusy(bool busy)
{
    // Qt stacks override cursors, so each one set needs exactly one restore; this test keeps the
    // two paired. The calls are not counted: the first setBusy(false) ends the hourglass, however
    // many asked for it.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Carries out a key through the explorer's FillListBox. A std::exception is caught here, shown
// only when `showErrors` is set, so the hourglass is taken away after a failure too.
void frmMDIMain::dispatch(const QString& key, bool hourglass, bool showErrors)
{
    if (hourglass)
        setBusy(true);
    try {
        explorer()->FillListBox(true, true, key);
    } catch (const std::exception& e) {
        if (showErrors)
            ui::msgBox(QString::fromUtf8(e.what()));
    }
    if (hourglass)
        setBusy(false);
}

void frmMDIMain::openDirect(const QString& className, const QString& focus)
{
    // Shared, so choosing the menu entry again brings the open window forward instead of making a
    // second one.
    WindowRequest req;
    req.key = className;
    openWindow(className, req, Instance::Shared, focus);
}

// Carries out an entry by its object name, for clicks on entries without a dispatcher key and for
// callers in code. A name with no branch of its own goes to runCommand.
void frmMDIMain::runMenuCommand(const QString& name)
{
    try {
        // A menu item that hands its key to the dispatcher.
        if (QAction* a = menuAction(name); a && !a->property("dispatcherKey").toString().isEmpty()) {
            // The click handler sends entries with a key straight to dispatch, so this path serves
            // callers that give only the name.
            dispatch(a->property("dispatcherKey").toString(), a->property("hourglass").toBool());
            return;
        }
        if (name == "mnuCloseallZ")
            mnuCloseallZ_Click();
        else if (name == "mnulogout")
            mnulogout_Click();
        else if (name == "mnuLedger")
            dispatch("Ledger");
        else if (name == "mnuItem")
            openDirect("frmNewItem");
        else if (name == "mnuPriceListUpdater")
            openDirect("frmPriceListColumnar");
        else if (name == "mnuPriceList")
            openDirect("frmPriceList");
        else if (name == "mnuItemSearch")
            openDirect("frmProductList");
        else if (name == "mnuChequeRegister")
            chequeRegister();
        else if (name == "mnuGSTReturns") {
            if (checkRights(5, "GST Return"))
                openDirect("frmGSTReturns");
        } else if (name == "mnuGSTR2Returns") {
            if (checkRights(5, "GSTR2 Return"))
                openDirect("frmGSTR2Returns");
        } else if (name == "mnuVATForm10") {
            if (checkRights(5, "VAT Return"))
                openDirect("frmVATForm10");
        } else if (name == "mnuUserGroups")
            userGroups();
        else if (name == "mnuNewUser")
            newUser();
        else if (name == "mnuChangePassword")
            changePassword();
        else if (name == "mnuActivityMonitor")
            activityMonitor();
        else if (name == "mnuAddPrinter")
            addPrinter();
        else if (name == "mnuSaferecovery") {
            if (checkRights(5, "Safe Recovery", true))
                runCommand(name);
        } else if (name == "mnuAdminConsole") {
            if (checkRights(5, "AdminConsole", true))
                runCommand(name);
        } else if (name == "mnuClearAllData") {
            if (checkRights(5, "Clear all Data", true))
                runCommand(name);
        } else if (name == "mnuCommandWindow") {
            if (checkRights(5, "Command Window", true))
                openDirect("frmCommandWindow");
        } else if (name == "mnurunbackupZ") {
            backup::mnurunbackupZ_Click();
        } else if (name == "mnucompactZ") {
            if (backup::mnucompactZ_Click()) {
                // The restore needs the company database free: the program ends.
                m_leaving = true;
                exitingFlag() = true;
                mdlConnection::CloseCompanyDb();
                endProgram(0);
                close();
            }
        } else if (name == "mnuTransparent")
            transparent();
        else if (name == "mnuCalculator")
            calculator();
        else if (name == "mnuMinimizeAll") {
            // The explorer panel is not minimised: nothing would bring it back.
            if (QMdiSubWindow* sw = m_mdi->currentSubWindow(); sw && sw != m_explorerSub)
                sw->showMinimized();
        } else if (name == "mnuCascade") {
            // The arrangement takes in the explorer panel as well, so its own size is put back
            // afterwards.
            m_mdi->cascadeSubWindows();
            fitExplorer();
        }
        else if (name == "mnuTileHorizontally" || name == "mnuTileVertically") {
            // Horizontally: one above the other, full width; vertically: side by side.
            QList<QMdiSubWindow*> shown;
            for (QMdiSubWindow* sw : m_mdi->subWindowList())
                if (sw->isVisible() && !sw->isMinimized() && sw != m_explorerSub)
                    shown << sw;
            const QSize area = m_mdi->viewport()->size();
            const bool horizontal = name == "mnuTileHorizontally";
            for (int i = 0; i < shown.size(); ++i) {
                // A maximised window has to return to its normal state before it can take the
                // geometry set below.
                shown[i]->showNormal();
                if (horizontal) {
                    // Whole pixels only: three windows in a height of 700 get 233 each and one
                    // pixel row stays free. The count cannot be zero inside this loop.
                    const int h = area.height() / int(shown.size());
                    shown[i]->setGeometry(0, i * h, area.width(), h);
                } else {
                    const int w = area.width() / int(shown.size());
                    shown[i]->setGeometry(i * w, 0, w, area.height());
                }
            }
        }
        else if (name == "mnuArrangeIcons") {
            // Lines the minimised windows up along the bottom edge, each starting where the one
            // before it ends.
            int x = 0;
            for (QMdiSubWindow* sw : m_mdi->subWindowList())
                if (sw->isMinimized()) {
                    sw->move(x, m_mdi->viewport()->height() - sw->height());
                    x += sw->width();
                }
        } else if (name == "mnuMyApp")
            myApp();
        else if (name == "mnuQuickReference")
            quickReference();
        else if (name == "mnuAbout") {
            frmAbout about(this);
            about.exec();
        } else if (name == "mnuDownloadUpdates")
            downloadUpdates();
        else
            runCommand(name);
    } catch (const std::exception&) {
        // Errors of the direct items are ignored.
    }
}

void frmMDIMain::chequeRegister()
{
    if (!checkRights(5, "Cheque Register"))
        return;
    setBusy(true);
    // The register is the frmStockHistory window under another key. With Fresh, an open stock
    // history is closed first, because both are found by the same class name.
    WindowRequest req;
    req.key = "ChequeRegister";
    req.flag = true;
    req.statement = "ChequeRegister";
    openWindow("frmStockHistory", req, Instance::Fresh);
    setBusy(false);
}

void frmMDIMain::userGroups()
{
    setBusy(true);
    if (checkRights(5, "User Group", true)) {
        WindowRequest req;
        req.key = "UserGroup";
        openWindow("frmUserGroups", req);
    }
    setBusy(false);
}

void frmMDIMain::newUser()
{
    setBusy(true);
    if (checkRights(5, "User", true)) {
        WindowRequest req;
        req.key = "User";
        openWindow("frmUsers", req);
    }
    setBusy(false);
}

void frmMDIMain::changePassword()
{
    if (checkRights(5, "Change Password"))
        openDirect("frmUserPasswordChange");
}

void frmMDIMain::activityMonitor()
{
    setBusy(true);
    if (checkRights(5, "Activity Monitor"))
        openDirect("frmUserActivityMonitor");
    setBusy(false);
}

void frmMDIMain::transparent()
{
    // Switches between full and 190 of 255, about three quarters opaque. Both 0 and 255 count as
    // full, so the next call from either makes the window see-through.
    m_opacity = (m_opacity != 0 && m_opacity != 255) ? 255 : 190;
    setWindowOpacity(m_opacity / 255.0);
}

void frmMDIMain::calculator()
{
    frmCalculator::OpenStandalone(this);
}

void frmMDIMain::addPrinter()
{
    // Started detached, so the printer program goes on by itself after this one ends; false means
    // that it could not be started.
    if (!QProcess::startDetached("system-config-printer", {}))
        ui::msgBox("The printer set-up program (system-config-printer) is not installed on this computer.\n"
                   "Please add the printer in the desktop's printer settings.",
                   ui::Ok, ui::Icon::Information);
}

void frmMDIMain::quickReference()
{
    const QString file = QDir(AppPaths::programFolder()).filePath("QuickReference.mht");
    if (!QFileInfo::exists(file)) {
        ui::msgBox("The Quick Reference is not installed with this program:\n" + QDir::toNativeSeparators(file),
                   ui::Ok, ui::Icon::Information);
        return;
    }
    if (!ui::openFile(file))
        ui::msgBox("No program on this computer can show the Quick Reference:\n" + QDir::toNativeSeparators(file),
                   ui::Ok, ui::Icon::Information);
}

void frmMDIMain::myApp()
{
    // Shown without waiting for it, so it has to live on the heap and delete itself when closed.
    auto* s = new frmSplash(this, frmSplash::Mode::About);
    s->setAttribute(Qt::WA_DeleteOnClose);
    s->show();
}

void frmMDIMain::downloadUpdates()
{
    // No updater is fetched or started: the maker's download page opens in the browser.
    const QString page = QString::fromLatin1(kDownloadPage);
    if (!ui::openUrl(QUrl(page)))
        ui::msgBox("No web browser could be started on this computer.\nThe new versions are on " + page,
                   ui::Ok, ui::Icon::Information);
}

// ------------------------------------------------------------------ leaving

bool frmMDIMain::closeEveryChild(bool stopOnRefusal)
{
    // Closes the document windows in turn and hides the explorer. With `stopOnRefusal` the first
    // window that stays open ends the round with false, and those closed before it stay closed;
    // without it, such a window is hidden and the result is true.
    for (QMdiSubWindow* sw : m_mdi->subWindowList()) {
        if (sw == m_explorerSub) {
            sw->hide();
            continue;
        }
        QWidget* w = sw->widget();
        if (w && w->objectName() == "frmSubWindow" && !exitingFlag()) {
            sw->hide();  // the item picker stays loaded
            continue;
        }
        // Closing may delete the frame, so it is looked at again only through a guarded pointer.
        // Still there and visible means that the window refused.
        QPointer<QMdiSubWindow> p(sw);
        sw->close();
        if (p && p->isVisible()) {
            if (stopOnRefusal)
                return false;
            p->hide();  // a window that refuses is skipped
        }
    }
    return true;
}

void frmMDIMain::mnuCloseallZ_Click()
{
    closeEveryChild(false);
    showExplorer();
}

void frmMDIMain::mnulogout_Click()
{
    try {
        // Dropped before the windows are closed, since closing them may raise questions and the
        // old login is application-modal. showLogin then makes a new one.
        if (m_login) {
            m_login->hide();
            m_login->deleteLater();
            m_login = nullptr;
        }
        mnuCloseallZ_Click();
        showLogin();
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
    }
}

// Returns the answer that counts, not always the button pressed: when a window stays open after
// Yes or Cancel, the result is No, so closeEvent keeps the program running.
int frmMDIMain::exitQuestion()
{
    // Asked before any window is touched: No leaves every window as it was.
    ui::PromptRequest r;
    r.text = QStringList{"Do you Want to Exit Varnok", " ", "Click [Yes] to exit ", " ",
                         "[Cancel] to change login ", " ", "[No] to stay with the application"}
                 .join("\r\n");
    r.buttons = ui::YesNoCancel;
    r.icon = ui::Icon::Question;
    r.title = gLogin().gTitle;
    // Enter pressed without reading leaves the program open.
    r.defaultButton = ui::No;
    const int answer = ui::prompter().ask(r);
    if (answer == ui::Yes || answer == ui::Cancel) {
        // Each window is asked in turn (one with unsaved work asks its own
        // question); one that stays open keeps the program open.
        exitingFlag() = true;   // the pickers let themselves be closed now
        const bool closed = closeEveryChild(true);
        // Lowered again whatever the outcome, since after Cancel or a refusal the program goes on
        // and the item picker must stay loaded once more. leaveProgram raises it for good.
        exitingFlag() = false;
        if (!closed) {
            // The explorer stays behind the window that would not close.
            if (m_explorerSub)
                m_explorerSub->show();
            return ui::No;
        }
    }
    if (answer == ui::Yes) {
        // Has to come before close(): it sets m_leaving, by which closeEvent accepts without
        // asking the question a second time.
        leaveProgram();
        close();
    } else if (answer == ui::Cancel) {
        frmLogin* login = showLogin();
        if (login) login->setChangingLogin(true);
    } else if (!hasOpenWindow()) {
        showExplorer();
    }
    return answer;
}

bool frmMDIMain::hasOpenWindow() const
{
    // The explorer does not count, so a screen with nothing but the panel is taken as empty.
    for (QMdiSubWindow* sw : m_mdi->subWindowList())
        if (sw != m_explorerSub && sw->isVisible())
            return true;
    return false;
}

void frmMDIMain::leaveProgram()
{
    m_leaving = true;
    exitingFlag() = true;
    // Nothing at the way out asks or tells: when the log-out line cannot be
    // written (a connection the server ended meanwhile) the program ends all
    // the same. A server that does not answer keeps nobody waiting: the line
    // waits for it a moment at most, and nothing more is asked of it then.
    bool answering = true;
    // Each step has its own try, so a failed log-out line does not stop the backup, and neither
    // stops the database from being closed and the program from ending.
    try {
        const db::Database& c = gLogin().gAdoConnection;
        if (c.isOpen()) {
            // The time is stored as a date-time on 1 January 1900, cut to whole seconds:
            // 14:05:09.730 becomes 1900-01-01 14:05:09.
            const QTime now = QTime::currentTime();
            QString ignored;
            bool unanswered = false;
            db::writeWithin(
                c, "insert into tbluserLogs (LoginName, DateOf, Timeof, Action) values (?, ?, ?, ?)",
                {gLogin().gUserName, QDate::currentDate(),
                 QDateTime(QDate(1900, 1, 1), QTime(now.hour(), now.minute(), now.second())),
                 QStringLiteral("User Logged out")},
                kLeavingWaitMs, &ignored, &unanswered);
            // Stays true when there was no open connection or the insert threw. Only a wait that
            // ran out skips the setting and the backup.
            answering = !unanswered;
        }
    } catch (...) {
    }
    try {
        if (answering && Numbers::Val(appSetting("BLNAUTOBACKUP", "0")) != 0)
            backup::StartBackupAtExit();
    } catch (...) {
    }
    // Closed after the backup has been started and before the event loop is told to end.
    mdlConnection::CloseCompanyDb();
    endProgram(0);
}

void frmMDIMain::closeEvent(QCloseEvent* e)
{
    // True once leaveProgram or the restore has done its work; the close they ask for must not
    // raise the question again.
    if (m_leaving) {
        e->accept();
        return;
    }
    // On Yes the whole way out has already run inside exitQuestion, so accepting is all that
    // remains.
    const int answer = exitQuestion();
    if (answer == ui::Yes)
        e->accept();
    else
        e->ignore();
}

bool frmMDIMain::isExiting() { return exitingFlag(); }

void frmMDIMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_supportDue)
        return;
    // Cleared before the window is made, so later show events, such as after hiding the main
    // window, do not bring it up again.
    m_supportDue = false;
    // After the main window is drawn, so that the support window comes above it.
    QTimer::singleShot(0, this, [this] {
        try {
            // Application-modal but shown without a loop of its own, so it is made on the heap and
            // deletes itself on closing.
            auto* support = new frmSupport(this);
            support->setAttribute(Qt::WA_DeleteOnClose);
            support->setWindowModality(Qt::ApplicationModal);
            support->show();
            support->raise();
            support->activateWindow();
        } catch (const std::exception& ex) {
            ui::msgBox(QString::fromUtf8(ex.what()), ui::Ok, ui::Icon::Warning);
        }
    });
}

// An empty function puts back the normal end through QCoreApplication::exit.
void frmMDIMain::setEndProgramHandler(std::function<void(int)> handler) { endHandler() = std::move(handler); }

bool frmMDIMain::endRequested() { return endState().requested; }
int frmMDIMain::endCode() { return endState().code; }

// Does not stop the running code: the exit call only tells the event loop to end and then returns,
// so callers go on, for instance to close the window.
void frmMDIMain::endProgram(int code)
{
    endState() = {true, code};
    if (endHandler()) {
        endHandler()(code);
        return;
    }
    QCoreApplication::exit(code);
}

void frmMDIMain::databaseupdation() { mdlConnection::runSchemaUpkeep(); }

// ------------------------------------------------------------------ Esc hook

bool frmMDIMain::handleEscape()
{
    // Not while a message box or dialog waits for an answer.
    if (ui::prompter().isWaiting() || QApplication::activeModalWidget())
        return false;
    // Only windows whose object name begins with "rpt" in any letter case are closed by Esc. For
    // the others false is returned, and the key goes on to the window itself.
    QWidget* child = activeChildWindow();
    if (!child || !child->objectName().left(3).toUpper().startsWith("RPT"))
        return false;
    closeChildWindow(child);
    return true;
}

void frmMDIMain::keyPressEvent(QKeyEvent* e)
{
    // F10 alone opens the first menu that is visible and enabled. The keypad flag is ignored,
    // while F10 with Shift, Ctrl or Alt goes to the base class.
    if (e->key() == Qt::Key_F10 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        for (QAction* a : menuBar()->actions()) {
            if (!a->menu() || !a->isVisible() || !a->isEnabled()) continue;
            menuBar()->setActiveAction(a);
            return;
        }
    }
    QMainWindow::keyPressEvent(e);
}

bool frmMDIMain::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && m_hooked) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Repeats of a held key are passed over, so one long press closes one report and not a row
        // of them. Qt also sends the key to the native window object, which is not a widget and is
        // skipped.
        if (k->key() == Qt::Key_Escape && !k->isAutoRepeat() && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            // Windows in the MDI area count as part of the main window here; separate top-level
            // windows keep their own Esc. True swallows the key.
            if (w->window() == this && handleEscape())
                return true;
        }
    }
    if (o == m_mdi->viewport() && e->type() == QEvent::Resize)
        refreshBackground();
    // Checked now and again in the queued step, because the state may have changed back before it
    // runs.
    if (o == m_explorerSub && e->type() == QEvent::WindowStateChange && m_explorerSub->isMinimized()) {
        // However it was asked for, the explorer panel does not stay minimised.
        QTimer::singleShot(0, this, [this] {
            if (m_explorerSub && m_explorerSub->isMinimized())
                showExplorer();
        });
    }
    if (o == m_mdi->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        try {
            chooseWallpaper();
        } catch (...) {
        }
        // The double click is used up whether a picture was chosen, the dialog was cancelled or an
        // error occurred.
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}
