// The day's first login shows the expired-stock window at once and fills its
// list when the rows come, read beside while the user may already work; the
// window closed or the user logged out before then is safe; a second login
// that day does not show it.
#include "core/shell/ShellFixture.h"

#include "core/shell/frmLogin.h"
#include "core/ui/Registry.h"
#include "stock/Register.h"
#include "stock/frmSubWindowExpiry.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using stock::frmSubWindowExpiry;

namespace {

class ExpiredAtLoginTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        ShellDbTest::SetUp();
        if (IsSkipped()) return;
        storeCompanyRecord();
        // A batch with stock that expired within the month before the working date.
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (1, 'PA1', 'Item PA1', 1)");
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR) "
                "VALUES (1, 1, 'AUG', ?, 6, 40, 50, 112, 45)",
                {QDate(2024, 8, 31)});
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (1, ?, 'Purchase', 1, 1, 'AUG', 6, 0, 0, 0, 0)",
                {QDate(2024, 4, 2)});
        // The login opens its own company connection.
        gLogin().gAdoConnection = db::Database();
        stock::registerWindows();
    }
    bool logIn()
    {
        frmLogin* l = main().showLogin();
        l->txtUserName()->setEditText("ADMIN");
        l->txtPassword()->setText("quort");
        l->dtpAppDate()->setDate(kWorkingDate);
        return l->cmdOK_Click();
    }
    frmSubWindowExpiry* expiredWindow()
    {
        return qobject_cast<frmSubWindowExpiry*>(main().findChildWindow("frmSubWindowExpiry"));
    }
    const QDate kWorkingDate{2024, 9, 10};
};

TEST_P(ExpiredAtLoginTest, ShownAtOnceFilledWhenTheRowsComeAndNotAgainThatDay)
{
    ASSERT_TRUE(logIn());
    QPointer<frmSubWindowExpiry> w = expiredWindow();
    ASSERT_TRUE(w);
    // Shown and in front before its list is read; the main window goes on.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(main().activeChildWindow(), w.data());
    EXPECT_TRUE(w->loading());
    EXPECT_TRUE(w->lblLoading->isVisible());
    EXPECT_FALSE(w->cmdSearch->isEnabled());
    EXPECT_EQ(ui::Registry::get(dbName, "Settings", "ShowDate"), "10-Sep-2024");
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_SOON(!w->loading());
    EXPECT_TRUE(ticked);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->lsvGlobalList->isVisible());
    EXPECT_TRUE(w->cmdSearch->isEnabled());
    ASSERT_EQ(w->lsvGlobalList->model()->rowCount(), 1);
    EXPECT_EQ(w->lsvGlobalList->model()->index(0, 0).data().toString(), "PA1");
    EXPECT_EQ(w->lsvGlobalList->model()->index(0, 8).data().toString(), "6");
    EXPECT_EQ(w->lsvGlobalList->model()->index(0, 9).data().toString(), "AUG");
    // The quantity, the batch and its expiry are in view without scrolling,
    // beside the item's code and name.
    const QHeaderView* head = w->lsvGlobalList->horizontalHeader();
    for (const int c : {8, 9, 10}) {
        EXPECT_GE(head->sectionViewportPosition(c), 0) << c;
        EXPECT_LE(head->sectionViewportPosition(c) + head->sectionSize(c), w->lsvGlobalList->viewport()->width())
            << c;
    }

    // Logged out and in again the same day: not shown again.
    main().runMenuCommand("mnulogout");
    EXPECT_SOON(w.isNull());
    ASSERT_TRUE(logIn());
    EXPECT_EQ(expiredWindow(), nullptr);
}

// The window closed, the user logged out, or the window deleted (the
// program's end) before its rows come: nothing is filled, nothing is left
// running, and the next day's login shows it again.
TEST_P(ExpiredAtLoginTest, ClosedOrLoggedOutBeforeTheRowsCome)
{
    ASSERT_TRUE(logIn());
    QPointer<frmSubWindowExpiry> w = expiredWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->loading());
    main().closeChildWindow(w);
    EXPECT_SOON(w.isNull());
    QTest::qWait(50);
    EXPECT_EQ(expiredWindow(), nullptr);

    ui::Registry::set(dbName, "Settings", "ShowDate", "09-Sep-2024");
    main().runMenuCommand("mnulogout");
    ASSERT_TRUE(logIn());
    w = expiredWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->loading());
    main().runMenuCommand("mnulogout");
    EXPECT_SOON(w.isNull());
    QTest::qWait(50);
    EXPECT_EQ(expiredWindow(), nullptr);

    // Deleted outright, as the program's end deletes its windows.
    ui::Registry::set(dbName, "Settings", "ShowDate", "09-Sep-2024");
    ASSERT_TRUE(logIn());
    w = expiredWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->loading());
    delete w.data();
    QTest::qWait(50);
    EXPECT_EQ(expiredWindow(), nullptr);
    if (isPg())
        EXPECT_SOON_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                           "current_database() AND pid <> pg_backend_pid() AND state = 'active'")),
                       0);
}

} // namespace

VARNOK_DB_TEST(ExpiredAtLoginTest);
