// The command dispatcher: keys, rights checks, instances and going back.
#include "ShellFixture.h"

#include "core/shell/Dispatcher.h"
#include "core/shell/ExplorerLists.h"
#include "core/shell/ShellServices.h"
#include "core/shell/frmExplorer.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMdiArea>

using namespace shell;
using shelltest::opened;
using shelltest::registerFake;

TEST(DispatcherTable, EveryExplorerItemAndMenuKeyIsAKey)
{
    // All four switches are on, so the lists hold the optional items too and none escapes the
    // check.
    const ExplorerLists all = ExplorerLists::build({true, true, true, true});
    for (int cat = 0; cat <= 7; ++cat) {
        for (const QString& text : all.forCategory(cat)) {
            // Turns the text shown to the user into a key, for example "Receipt Note" into
            // "ReceiptNote".
            const QString key = toDispatcherKey(text);
            // Exit is not looked up in the table here; the last test runs it through the explorer.
            if (key == "Exit")
                continue;
            const DispatchRow* row = findKey(key);
            // Must be an ASSERT, since the next line uses the row and a null pointer would end the
            // whole run.
            ASSERT_NE(row, nullptr) << text.toStdString();
            EXPECT_EQ(row->category, cat) << text.toStdString();
        }
        EXPECT_NE(findKey(groupKey(cat)), nullptr);
    }
    // Keys that only the menus and icons give.
    for (const char* k : {"EndofYear", "SalesMan", "PurchaseImport", "Transaparent", "RestoreDatabase",
                          "SelnokApplicationSafeRecovery", "NokSearch", "BackupDatabase", "Asset Register",
                          "Order Reports", "Report Designer", "Profit & Loss A/C", "Receipts&PaymentsA/C"})
        EXPECT_NE(findKey(toDispatcherKey(k)), nullptr) << k;
    // Keys compare exactly.
    EXPECT_EQ(findKey("receiptnote"), nullptr);
    // Two keys that differ in one letter's case lead to different categories, so a comparison that
    // ignored case would send one of them to the wrong place.
    EXPECT_NE(findKey("EndofYear"), findKey("EndOfYear"));
    EXPECT_EQ(findKey("EndofYear")->category, CatSettings);
    EXPECT_EQ(findKey("EndOfYear")->category, CatAccounts);
}

TEST(DispatcherTable, RightsCaptionsAndModes)
{
    struct Case {
        const char* key;
        int mode;
        const char* caption;
        bool adminOnly;
    };
    // Several keys may share a caption, as PriceList and PriceUpdator do. The caption can also
    // differ from the key: CustomerView carries "Supplier View", and that is the name under which
    // rights are denied. Payment and Logout have mode 0 and no caption.
    const Case cases[] = {
        {"ReceiptNote", 1, "Receipt Note", false},   {"DeliveryNote", 1, "Delivery Note", false},
        {"PriceList", 1, "PriceList", false},        {"PriceUpdator", 1, "PriceList", false},
        {"SalesOrder", 5, "Sales Order", false},     {"CustomerView", 5, "Supplier View", false},
        {"Profit&LossA/C", 5, "Profit and Loss Account", false},
        {"StockMovementReports", 5, "StockMovement Reports", false},
        {"Payment", 0, "", false},                   {"Logout", 0, "", false},
        // Checks the original left out.
        {"DeleteCompany", 5, "Delete Company", true}, {"ClearallData", 5, "Clear all Data", true},
        {"AdminConsole", 5, "AdminConsole", true},   {"SelnokApplicationSafeRecovery", 5, "Safe Recovery", true},
        // The administration: the rights check and the ADMIN group.
        {"ApplicationSettings", 5, "Application Settings", true},
        {"CompanySettings", 5, "Company Settings", true}, {"EndofYear", 5, "End of Year", true},
        {"EndOfYear", 5, "End of Year", true},        {"CreateCompany", 5, "Create Company", true},
        {"UserGroup", 5, "User Group", true},         {"User", 5, "User", true},
        {"ChangePassword", 5, "Change Password", false},
        {"BatchPriceUpdater", 5, "Batch Price Updater", false},
    };
    for (const Case& c : cases) {
        const DispatchRow* r = findKey(c.key);
        ASSERT_NE(r, nullptr) << c.key;
        EXPECT_EQ(r->mode, c.mode) << c.key;
        EXPECT_EQ(r->caption, QString(c.caption)) << c.key;
        EXPECT_EQ(r->adminOnly, c.adminOnly) << c.key;
    }
}

class DispatcherTest : public ShellUiTest {};

TEST_F(DispatcherTest, KeyWithOrWithoutBlanksReachesTheSameWindow)
{
    registerFake("frmStockJournal");
    frmExplorer* ex = main().explorer();
    QString key = "Receipt Note";
    // The key is passed as a variable here and as a temporary further down, because only a
    // variable can show that the text is changed for the caller.
    ex->FillListBox(true, true, key);
    EXPECT_EQ(key, "ReceiptNote");   // the caller's variable receives the key
    ex->FillListBox(true, true, QString("ReceiptNote"));
    ASSERT_EQ(opened().size(), 2u);
    for (const auto& o : opened()) {
        EXPECT_EQ(o.className, "frmStockJournal");
        EXPECT_EQ(o.req.vchType, "Receipt Note");
        EXPECT_EQ(o.req.winMode, 3);
        EXPECT_EQ(o.req.caption, "Receipt Note");
    }
    // The second request got no existing window although the first had opened one, and only one is
    // left afterwards: the old window is closed and a new one made.
    EXPECT_FALSE(opened()[1].reused);   // fresh: the first one was closed
    EXPECT_EQ(main().childWindows("frmStockJournal").size(), 1);

    // An unknown key is passed over in silence, with neither a request nor a prompt.
    ex->FillListBox(true, true, QString("receiptnote"));
    EXPECT_EQ(opened().size(), 2u);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(DispatcherTest, InstancesNewFreshAndShared)
{
    registerFake("frmOlvoSales");
    registerFake("frmCategory");
    registerFake("frmManufacturer");
    frmExplorer* ex = main().explorer();
    ex->FillListBox(true, true, QString("Sales"));
    ex->FillListBox(true, true, QString("Sales"));
    // Each call for Sales opens a further window, so two vouchers can be worked on side by side.
    EXPECT_EQ(main().childWindows("frmOlvoSales").size(), 2);
    EXPECT_EQ(opened()[0].req.vchType, "Sales");
    EXPECT_EQ(opened()[0].req.fifth, QVariant(false));

    ex->FillListBox(true, true, QString("Category"));
    ex->FillListBox(true, true, QString("Category"));
    EXPECT_EQ(main().childWindows("frmCategory").size(), 1);

    ex->FillListBox(true, true, QString("Manufacturer"));
    ex->FillListBox(true, true, QString("Manufacturer"));
    EXPECT_EQ(main().childWindows("frmManufacturer").size(), 1);
    // Manufacturer also ends with one window, but here the existing one was handed to the fake
    // again instead of being replaced.
    EXPECT_TRUE(opened().back().reused);
}

TEST_F(DispatcherTest, DeniedSupplierViewOpensNeitherView)
{
    registerFake("frmLedgerSubWindow");
    // The access level lists what is denied, each caption set between two "Ü" marks. Both keys
    // below carry this caption, so one entry must stop both.
    gLogin().gAccessLevel = QString::fromUtf8("ÜSupplier ViewÜ");
    frmExplorer* ex = main().explorer();
    ex->FillListBox(true, true, QString("Supplier View"));
    ex->FillListBox(true, true, QString("CustomerView"));
    EXPECT_TRUE(opened().empty());
    // Counts exact matches, so each of the two attempts must have shown this message once.
    EXPECT_EQ(prompts->texts().count("User Permission denied for all Activities."), 2);
}

TEST_F(DispatcherTest, ABatchPriceUpdaterDeniedToTheGroupDoesNotOpen)
{
    registerFake("frmBatchPriceUpdater");
    gLogin().gAccessLevel = QString::fromUtf8("ÜBatch Price UpdaterÜ");
    // The explorer and the menu are separate ways to the same window, and the denial must hold on
    // both.
    main().explorer()->FillListBox(true, true, QString("BatchPriceUpdater"));
    main().runMenuCommand("mnuBatchPriceUpdater");
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(prompts->texts().count("User Permission denied for all Activities."), 2);

    // With the list empty nothing is denied, so the menu command now opens the window; this shows
    // that the earlier refusal came from the rights and not from a wrong command name.
    gLogin().gAccessLevel.clear();
    main().runMenuCommand("mnuBatchPriceUpdater");
    EXPECT_EQ(opened().size(), 1u);
}

TEST_F(DispatcherTest, WindowOfALaterSubsystemIsNotAvailableYet)
{
    // No fake is registered in this test, so the class behind Sales is unknown to the registry and
    // the user gets a message instead of a window.
    main().explorer()->FillListBox(true, true, QString("Sales"));
    EXPECT_EQ(prompts->last(), "This window is not available in this version.");
}

TEST_F(DispatcherTest, RefusedLoadWindowLeavesNoWindow)
{
    // The fake returns no widget. The request must still arrive, but no empty child window may
    // stay in the main window.
    registerFake("frmReceipt", false);
    main().explorer()->FillListBox(true, true, QString("Payment"));
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].req.vchType, "Payment");
    EXPECT_TRUE(main().childWindows("frmReceipt").isEmpty());
}

TEST_F(DispatcherTest, DestructiveCommandsNeedTheAdminGroup)
{
    int runs = 0;
    // Stands in for the real command and only counts, so no data is touched when the rights check
    // lets it through.
    registerCommand("mnuClearAllData", [&] { ++runs; });
    gLogin().gBlnAdmin = false;
    main().explorer()->FillListBox(true, true, QString("Clear all Data"));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(prompts->last(), adminOnlyText());
    // The menu must apply the same check as the explorer; the counter stays at 0 on both ways.
    main().runMenuCommand("mnuClearAllData");
    EXPECT_EQ(runs, 0);

    gLogin().gBlnAdmin = true;
    main().explorer()->FillListBox(true, true, QString("Clear all Data"));
    EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, GoingBackSelectsTheItemsCategory)
{
    frmExplorer* ex = main().explorer();
    struct Case {
        const char* key;
        const char* category;
    };
    for (const Case& c : {Case{"Estimate", "Transactions"}, Case{"EndofYear", "Settings"},
                          Case{"EndOfYear", "Accounts"}, Case{"Trial Balance", "Accounts"}}) {
        // The first argument false means going back: the explorer shows the list of categories
        // again, which starts with Settings, and selects the one the key belongs to.
        ex->FillListBox(false, true, QString(c.key));
        EXPECT_EQ(ex->shownItems().first(), "Settings") << c.key;
        EXPECT_EQ(ex->selectedText(), c.category) << c.key;
    }
    // A group key going back does nothing; forward fills its list.
    ex->FillListBox(true, true, QString("Masters"));
    EXPECT_EQ(ex->shownItems().first(), "Category");
    // Masters is itself a category, so there is no item to return from and the list filled a
    // moment ago stays.
    ex->FillListBox(false, true, QString("Masters"));
    EXPECT_EQ(ex->shownItems().first(), "Category");
}

TEST_F(DispatcherTest, StatementsRunFromTheFinancialYearToTheWorkingDate)
{
    registerFake("frmAccDisplay");
    gLogin().gFyStartDate = QDate(2024, 4, 1);
    gLogin().gAppDate = QDate(2024, 9, 15);
    frmExplorer* ex = main().explorer();
    ex->FillListBox(true, true, QString("Trial Balance"));
    ex->FillListBox(true, true, QString("Balance Sheet"));
    ex->FillListBox(true, true, QString("Negative Ledger"));
    ex->FillListBox(true, true, QString("Day Book"));
    ASSERT_EQ(opened().size(), 4u);
    EXPECT_EQ(opened()[0].req.statement, "TrialBalance");
    // The trial balance and the negative ledger start on the day before the financial year, 31
    // March for a year from 1 April, while the balance sheet starts on its first day.
    EXPECT_EQ(opened()[0].req.fromDate, QDate(2024, 3, 31));
    EXPECT_EQ(opened()[1].req.fromDate, QDate(2024, 4, 1));
    EXPECT_EQ(opened()[2].req.fromDate, QDate(2024, 3, 31));
    // The day book from the menu covers the working date only.
    EXPECT_EQ(opened()[3].req.statement, "FillDayBook");
    EXPECT_EQ(opened()[3].req.fromDate, QDate(2024, 9, 15));
    for (const auto& o : opened())
        EXPECT_EQ(o.req.toDate, QDate(2024, 9, 15));
    // The four statements share one window class, yet each gets a window of its own.
    EXPECT_EQ(main().childWindows("frmAccDisplay").size(), 4);
}

TEST_F(DispatcherTest, ExitAsksFirstEvenGoingBackAndClosesAllWindowsOnYes)
{
    registerFake("frmOlvoSales");
    main().explorer()->FillListBox(true, true, QString("Sales"));
    // Queues the answer to the question before it is asked; verifyAllShown then fails if the
    // question never came.
    prompts->expect("Do you Want to Exit Varnok", ui::No);
    main().explorer()->FillListBox(false, true, QString("Exit"));
    prompts->verifyAllShown();
    EXPECT_EQ(main().childWindows("frmOlvoSales").size(), 1);   // No keeps the windows
    EXPECT_EQ(shelltest::endCalls(), 0);
    prompts->expect("Do you Want to Exit Varnok", ui::Yes);
    main().explorer()->FillListBox(false, true, QString("Exit"));
    prompts->verifyAllShown();
    // Qt deletes a window closed with deleteLater only when the event loop handles it. No loop
    // runs in the test, so the pending deletions are carried out here; otherwise the list below
    // might still hold the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main().childWindows("frmOlvoSales").isEmpty());
    // One call in all: the No added none and the Yes exactly one.
    EXPECT_EQ(shelltest::endCalls(), 1);
}
