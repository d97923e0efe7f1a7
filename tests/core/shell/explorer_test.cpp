// The explorer panel: its lists, the menu entries it hides, its buttons and keys.
#include "ShellFixture.h"

#include "core/mdlMain.h"
#include "core/shell/ExplorerLists.h"
#include "core/shell/frmExplorer.h"

#include <QListWidget>
#include <QTest>

using namespace shell;

// Checks what the explorer offers and how it reacts to keys and icons. The lists are first built
// from explicit switches, then through the global login and the stored settings, which InitForm
// turns into lists and menu visibility. The remaining tests drive the panel and read the outcome
// from the shown items, the recorded prompts and the windows opened through fakes. Login rights
// and settings are therefore put in place before the call that applies them.
TEST(ExplorerLists, TransactionsFollowGroupAndSettings)
{
    const ExplorerLists clerk = ExplorerLists::build({false, false, false, false});
    const ExplorerLists admin = ExplorerLists::build({true, true, true, true});
    // The gap between the two sizes, 20 - 14 = 6, matches the six names in the loop below.
    EXPECT_EQ(clerk.transactions.size(), 14);
    EXPECT_EQ(admin.transactions.size(), 20);
    for (const char* s : {"Estimate", "Sales Order", "Purchase Order", "Physical Stock", "ReceiptNote", "DeliveryNote"}) {
        EXPECT_FALSE(clerk.transactions.contains(s)) << s;
        EXPECT_TRUE(admin.transactions.contains(s)) << s;
    }
    EXPECT_FALSE(clerk.tools.contains("Clear all Data"));
    EXPECT_TRUE(admin.tools.contains("Backup Database"));
    // The list holds this entry twice on purpose of the check, so removing duplicates while
    // building it would fail here.
    EXPECT_EQ(clerk.analysis.count("Stock History"), 2);
}

class ExplorerDbTest : public ShellDbTest {};

TEST_P(ExplorerDbTest, ListsAndMenusFollowTheUserAndTheSettings)
{
    frmExplorer* ex = main().explorer();
    gLogin().gBlnAdmin = false;
    ex->InitForm();
    // Kept as a number because the second InitForm changes the global list before the count is
    // compared.
    const int clerkCount = int(gExplorerTransactions().size());
    EXPECT_FALSE(main().isMenuVisible("mnuPhysicalStock"));
    EXPECT_FALSE(main().isMenuVisible("mnuClearAllData"));
    EXPECT_FALSE(main().isMenuVisible("mnuReceiptNote"));

    // These three settings and the admin right together raise the transactions from 14 to 20.
    for (const char* k : {"Estimate", "Order", "BLNRECEIPTNOTES"})
        mdlMain::AppSetting(k, true, "1");
    gLogin().gBlnAdmin = true;
    ex->InitForm();
    EXPECT_EQ(clerkCount, 14);
    EXPECT_EQ(gExplorerTransactions().size(), 20);
    for (const char* m : {"mnuPhysicalStock", "mnuClearAllData", "mnurunbackupZ", "mnucompactZ",
                          "mnuReceiptNote", "mnuDeliveryNote"})
        EXPECT_TRUE(main().isMenuVisible(m)) << m;
    // The estimate and order menu entries stay visible either way.
    EXPECT_TRUE(main().isMenuVisible("mnuEstimate"));
}
VARNOK_DB_TEST(ExplorerDbTest);

class ExplorerTest : public ShellUiTest {};

TEST_F(ExplorerTest, ButtonsAndKeys)
{
    frmExplorer* ex = main().explorer();
    main().showExplorer();
    QListWidget* list = ex->list();
    EXPECT_EQ(ex->shownItems().first(), "Settings");
    EXPECT_FALSE(ex->newEnabled());
    EXPECT_FALSE(ex->editEnabled());

    // Enter opens the selected category even with New disabled.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(ex->shownItems().first(), "Category");
    EXPECT_TRUE(ex->newEnabled());
    EXPECT_TRUE(ex->editEnabled());

    // Esc goes back with Masters selected; Shift+Esc does nothing.
    QTest::keyClick(list, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(ex->shownItems().first(), "Category");
    QTest::keyClick(list, Qt::Key_Escape);
    // The categories must be showing again here, as the next row number counts in that list.
    EXPECT_EQ(ex->selectedText(), "Masters");

    // Accounts reached from the categories: Edit stays disabled, F2 does nothing.
    list->setCurrentRow(4);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(ex->shownItems().first(), "Trial Balance");
    EXPECT_FALSE(ex->editEnabled());
    QTest::keyClick(list, Qt::Key_F2);
    EXPECT_TRUE(prompts->texts().isEmpty());

    // Esc on the category "Exit" does nothing.
    ex->ShowList(explorerLists().categories, 8);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(ex->selectedText(), "Exit");
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(ExplorerTest, QuickLaunchIconsUseTheDispatcher)
{
    shelltest::registerFake("frmOlvoSales");
    shelltest::registerFake("frmEditWindow");
    frmExplorer* ex = main().explorer();
    ex->clickIcon(1);
    // Stops the test if nothing opened, since the next line reads element 0.
    ASSERT_EQ(shelltest::opened().size(), 1u);
    EXPECT_EQ(shelltest::opened()[0].req.vchType, "Sales");
    // The denied window's name stands between Ü marks.
    gLogin().gAccessLevel = QString::fromUtf8("ÜEdit WindowÜ");
    ex->clickIcon(5);
    // Still 1 although a fake for the edit window is registered, so the refusal comes from the
    // access level and not from an unavailable window.
    EXPECT_EQ(shelltest::opened().size(), 1u);
    EXPECT_EQ(prompts->last(), "User Permission denied for all Activities.");
}
