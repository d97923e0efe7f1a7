// Faults of the main window found in use: the menu table, the explorer panel's
// size and state, the calculator, the support window, missing helpers, and the
// server window's Cancel.
#include "ShellFixture.h"

#include "core/AppPaths.h"
#include "core/mdlSalesPrint.h"
#include "core/shell/Startup.h"
#include "core/shell/frmExplorer.h"
#include "core/shell/frmLogin.h"
#include "core/shell/frmServerName.h"
#include "core/ui/AboutWindows.h"
#include "core/ui/Calculator.h"
#include "core/ui/Desktop.h"
#include "ui/UiHelpers.h"

#include <QAction>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

class ShellFaultsTest : public ShellUiTest {};

// Captions of a menu's entries in order (separators left out; a submenu as
// "MIS>" followed by its entries).
QStringList captions(const QMenu* menu)
{
    QStringList l;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->property("childWindow").toBool())
            continue;
        if (a->menu()) {
            l << a->text() + ">";
            l += captions(a->menu());
            l << "<";
            continue;
        }
        l << a->text();
    }
    return l;
}

TEST_F(ShellFaultsTest, MenuTableIsComplete)
{
    struct MenuCase { const char* name; const char* caption; QStringList items; };
    const MenuCase menus[] = {
        {"mnuSettings", "Setti&ngs",
         {"C&reate Company", "&Delete Company", "C&ompany Settings...", "Application &Settings...", "E&xit"}},
        {"mnuMasters", "&Masters",
         {"&Category...", "&Manufacturer...", "&Item...", "C&ustomer...", "&Supplier...", "&Employee...", "&Ledger...",
          "&Price List Updater", "P&rice List...", "&Account Group..."}},
        {"mnuTransaction", "&Transaction",
         {"Sales &Bill...", "Pett&ySales...", "&Sales Cash...", "Sales Cr&edit...", "Esti&mate...", "Sa&les Order...",
          "Sales Re&turn...", "Purc&hase ...", "P&urchase Order...", "Purch&ase Return...", "Physical Stoc&k...",
          "&Receipts...", "&Payments...", "&Journal", "&Contra", "&Debit Note...", "Credit &Note...", "&Opening Stock",
          "Rece&ipt Note...", "Deli&very Note..."}},
        {"mnuAnalysis", "Ana&lysis",
         {"&Stock History...", "Cheque &Register", "I&temView...", "&CustomerView...", "&Nok Search...",
          "S&upplierView...", "&Asset Register...", "&Item Search...", "&Expired Stock..."}},
        {"mnuAccounts", "&Accounts",
         {"&Trial Balance", "&Receipts && Payments A/C...", "&Profit and Loss Account...", "&Balance Sheet...",
          "&Day Book...", "&End of Year", "&MIS>", "&Negative Ledger...", "&Bank Reconciliation...",
          "&Ratio Analysis...", "&Cash Flow..", "&Fund Flow..", "<"}},
        {"mnuReports", "&Reports",
         {"S&tock Report", "&Purchase Reports", "&Order Reports...", "&Sales Reports", "Stock &Movement Reports...",
          "&Accounts Reports", "Report &Designer...", "&GST Returns", "GST&R2 Returns", "&VAT Form 10..."}},
        {"mnuUserAdmin", "&User Admin",
         {"User &Groups...", "New &User...", "Change &Password...", "Activity &Monitor...", "&Logout"}},
        {"mnuTools", "T&ools",
         {"Batch &Price Updater...", "P&urchaseImport", "&Add Printer", "&Safe Recovery...",
          "A&dminConsole", "&Clear all Data", "&Transparent...", "&Backup Database...", "&Restore Database",
          "Command &Window...", "Ca&lculator..."}},
        {"mnuWindow", "&Window",
         {"&Minimize all windows", "Close &All Windows", "&Cascade", "Tile &Horizontally", "&Tile Vertically",
          "Arrange &Icons"}},
        {"mnuHelp", "&Help", {"&My App", "&Quick Reference...", "&Download Updates", "&About Varnok..."}},
    };
    const QList<QAction*> bar = main().menuBar()->actions();
    ASSERT_EQ(bar.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const MenuCase& c = menus[i];
        QMenu* m = bar[i]->menu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->objectName(), c.name);
        EXPECT_EQ(m->title(), c.caption);
        EXPECT_EQ(captions(m), c.items) << c.name;
    }
    struct KeyCase { const char* action; const char* key; const char* shortcut; };
    const KeyCase keys[] = {
        {"mnuNegativeLedger", "NegativeLedger", ""}, {"mnuBankReconciliation", "BankReconciliation", ""},
        {"mnuRatioAnalysis", "RatioAnalysis", ""},   {"mnuCashFlow", "CashFlow", ""},
        {"mnuFundFlow", "FundFlow", ""},             {"mnuSales", "Sales", "Ctrl+S"},
        {"mnuPettySales", "PettySales", "Ctrl+T"},   {"mnuPurchase", "Purchase", "Ctrl+P"},
        {"mnuStockHistory", "StockHistory", "Ctrl+H"}, {"mnuItemView", "ItemView", "Ctrl+I"},
        {"mnuCustomerView", "CustomerView", "Ctrl+J"}, {"mnuSupplierView", "SupplierView", "Ctrl+K"},
        {"mnuItemSearch", "", "Ctrl+U"},             {"mnulogout", "", "Shift+F9"},
        {"mnuCalculator", "", "Ctrl+Z"},             {"mnuEndofYear", "EndofYear", ""},
    };
    for (const KeyCase& k : keys) {
        QAction* a = main().menuAction(k.action);
        ASSERT_NE(a, nullptr) << k.action;
        EXPECT_EQ(a->property("dispatcherKey").toString(), k.key) << k.action;
        EXPECT_EQ(a->shortcut().toString(), k.shortcut) << k.action;
    }
    // An MIS entry reaches its statement through the dispatcher.
    shelltest::registerFake("frmAccDisplay");
    main().menuAction("mnuRatioAnalysis")->trigger();
    ASSERT_FALSE(shelltest::opened().empty());
    EXPECT_EQ(shelltest::opened().back().req.key, "RatioAnalysis");
}

TEST_F(ShellFaultsTest, ExplorerComesBackAfterMinimizeAll)
{
    main().showExplorer();
    QMdiSubWindow* sub = main().explorerSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(main().mdiArea()->currentSubWindow(), sub);
    main().runMenuCommand("mnuMinimizeAll");
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_TRUE(sub->isVisible());

    // However it got minimised, Close All, a new login and the event loop bring it back.
    sub->showMinimized();
    main().runMenuCommand("mnuCloseallZ");
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_TRUE(sub->isVisible());
    sub->showMinimized();
    main().showExplorer();   // what a good login does
    EXPECT_FALSE(sub->isMinimized());
    sub->showMinimized();
    QTest::qWait(20);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// Every text of the panel fits its control.
void expectNoClippedText(frmExplorer* ex)
{
    for (QPushButton* b : ex->findChildren<QPushButton*>())
        if (b->isVisible()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    for (QToolButton* b : ex->findChildren<QToolButton*>())
        if (b->isVisible()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    auto* caption = ex->findChild<QLabel*>("lblCaption");
    EXPECT_GE(caption->width(), caption->sizeHint().width());
    QListWidget* list = ex->list();
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        EXPECT_TRUE(list->viewport()->rect().contains(r)) << list->item(i)->text().toStdString();
        EXPECT_GE(r.width(), list->fontMetrics().horizontalAdvance(list->item(i)->text()));
    }
}

TEST_F(ShellFaultsTest, ExplorerIsSizedToItsListsAndSidePanels)
{
    frmExplorer* ex = main().explorer();
    ex->InitForm(shell::ExplorerOptions{true, true, true, true});   // the longest lists
    main().showExplorer();
    QApplication::processEvents();
    QMdiSubWindow* sub = main().explorerSubWindow();
    expectNoClippedText(ex);
    ex->FillListBox(true, true, "Transactions");
    ASSERT_EQ(ex->list()->count(), 20);
    QApplication::processEvents();
    expectNoClippedText(ex);

    // Both side panels open: the panel grows, nothing is cut.
    const QSize closed = sub->size();
    for (const char* name : {"CmdRightOpen", "CmdLeftOpen"})
        QTest::mouseClick(ex->findChild<QLabel*>(name), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(ex->findChild<QWidget*>("ImgRight")->isVisible());
    EXPECT_GT(sub->width(), closed.width());
    expectNoClippedText(ex);
    for (QToolButton* b : ex->findChildren<QToolButton*>())
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
    for (QPushButton* b : ex->findChildren<QPushButton*>())
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();

    // Tiling and cascading leave its size alone.
    const QSize open = sub->size();
    for (const char* cmd : {"mnuTileHorizontally", "mnuTileVertically", "mnuCascade"}) {
        main().runMenuCommand(cmd);
        EXPECT_EQ(sub->size(), open) << cmd;
    }
}

TEST_F(ShellFaultsTest, CalculatorMenuOpensAStandaloneCalculatorWithTheFocus)
{
    ASSERT_TRUE(uitest::activate(&main()));
    main().showExplorer();
    main().runMenuCommand("mnuCalculator");
    auto* calc = main().findChild<frmCalculator*>();
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == calc; }, 2000));
    EXPECT_TRUE(calc->isStandalone());
    // The keys go to the calculator's "=", not to the window under it.
    QWidget* focus = calc->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), "Operator4");
    if (QApplication::activeWindow() == calc) {
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
    QTest::keyClicks(focus, "250+50=");
    EXPECT_EQ(calc->readout(), "300.");
    EXPECT_TRUE(calc->isVisible());
}

TEST_F(ShellFaultsTest, MissingHelpersSaySo)
{
    // No Quick Reference file in the program folder.
    main().runMenuCommand("mnuQuickReference");
    EXPECT_TRUE(prompts->wasShown("Quick Reference is not installed"));
    // No browser.
    ui::setOpenHandler([](const QUrl&) { return false; });
    main().runMenuCommand("mnuDownloadUpdates");
    EXPECT_TRUE(prompts->wasShown("No web browser could be started"));
    ui::setOpenHandler({});
    // The printer set-up program, when this machine lacks it.
    if (QStandardPaths::findExecutable("system-config-printer").isEmpty()) {
        main().runMenuCommand("mnuAddPrinter");
        EXPECT_TRUE(prompts->wasShown("printer set-up program"));
    }
}

TEST_F(ShellFaultsTest, SupportWindowComesAboveTheMainWindowOnceItIsUp)
{
    frmMDIMain m(nullptr, QDate(2024, 1, 30));
    EXPECT_EQ(m.findChild<frmSupport*>(), nullptr);   // not before the main window shows
    m.resize(800, 600);
    m.show();
    QPointer<frmSupport> s;
    for (int i = 0; i < 50 && !s; ++i) {
        QTest::qWait(5);
        s = m.findChild<frmSupport*>();
    }
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->isWindow());
    EXPECT_EQ(s->parentWidget(), &m);   // a window of the main window stays above it
    EXPECT_TRUE(s->findChild<QTimer*>("Timer1")->isActive());
    s->close();
}

TEST_F(ShellFaultsTest, ServerWindowAsksForTheHostAndEnterPressesOk)
{
    gLogin().gServerName = "local";
    frmServerName dlg;
    dlg.findChild<QRadioButton*>("optDbType_2")->setChecked(true);
    dlg.findChild<QLineEdit*>("txtServer")->clear();
    EXPECT_FALSE(dlg.cmdOK_Click());
    EXPECT_TRUE(prompts->wasShown("Please enter the name or address of the PostgreSQL server"));
    EXPECT_EQ(gLogin().gServerName, "local");   // not changed to the embedded database
    EXPECT_EQ(dlg.result(), 0);

    // Enter in a box presses OK: the embedded database answers and is written.
    dlg.findChild<QRadioButton*>("optDbType_1")->setChecked(true);
    ASSERT_TRUE(uitest::activate(&dlg));
    auto* folder = dlg.findChild<QLineEdit*>("txtFolder");
    folder->setFocus();
    QTest::keyClick(folder, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(gLogin().gServerName, dlg.serverSetting());
}

TEST_F(ShellFaultsTest, StatusBarShowsTheServerWithoutItsSetting)
{
    EXPECT_EQ(main().statusPanel(5), "Login Date");   // the design text until a login
    // No display name of the program: the desktop would add it to every caption.
    EXPECT_EQ(QApplication::applicationDisplayName(), QApplication::applicationName());
}

// The server window's Cancel before the event loop runs: the program ends by the
// real end path, without a login window over an empty company list.
class ServerCancelTest : public UiTest {};

TEST_F(ServerCancelTest, CancelEndsTheProgramBeforeTheEventLoop)
{
    frmMDIMain::setEndProgramHandler({});
    mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("Network.ini"), false, "SERVER");
    mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("ServerName.ini"), false, "");
    auto* m = new frmMDIMain(nullptr, QDate(2024, 1, 21));
    m->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<frmMDIMain> guard(m);
    bool sawServerWindow = false;
    uitest::onNextModal<frmServerName>([&sawServerWindow](frmServerName* d) {
        sawServerWindow = true;
        QTest::mouseClick(d->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    // A safety net: should the event loop run after all, it ends with 99.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safety.start(3000);
    const int code = mdlMain::RunMainWindow(m);
    EXPECT_TRUE(sawServerWindow);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(frmMDIMain::endRequested());
    EXPECT_TRUE(guard.isNull());   // the main window is gone, no login left behind
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmLogin*>(w) && w->isVisible());
    // Let the next tests run their own event loops.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

} // namespace
