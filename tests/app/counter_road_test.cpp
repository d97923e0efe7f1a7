// A new shop's first day by keys alone: a category with its tax, an item under
// it, a purchase, a cash bill and a credit bill, the credit bill reopened,
// corrected and cancelled. Every stored line must carry the category's tax and
// the stock must follow each step.

#include "core/Globals.h"
#include "core/mdlMain.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmCategory.h"
#include "masters/items/frmNewItem.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "purchase/frmPurchase.h"
#include "sales/SalesColumns.h"
#include "sales/frmOlvoSales.h"
#include "support/WaitFor.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

// Sends each keystroke to whichever widget holds the focus, as a user's keyboard would, so a
// changed tab order fails the test just as a wrong amount does. The windows follow one another in
// the order the data needs: the item takes its tax from the category, the purchase brings the
// stock, and the bills draw on it. After each save the test reads the tables directly and compares
// them with figures worked out by hand. The windows are held in the fixture, so TearDown can
// delete them even when a failed ASSERT leaves the test halfway.
class CounterRoadTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so the rest of this one has to
        // be left out here.
        if (IsSkipped()) return;
        gLogin().gAppDate = QDate(2025, 4, 10);
        gLogin().gAccessLevel.clear();
        // The same state as both ledgers below, so the 12 percent GST is expected as CGST 6 and
        // SGST 6, with no IGST on the sales lines.
        gSettings().gStateCode = 32;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        gSettings().gBlnLoadOnStartup = true;
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        mdlMain::AppSetting("SALESPREFIX", true, "S/");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'CIPLA LTD', 'CIP')");
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
                "VALUES (5001, 'Supplier SUPA', 'SUPA', 'SUPPLIER', 11, '32AAACR5055K1ZG', 32)");
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Address, StateID) "
                "VALUES (200, 'Customer C001', 'C001', 'CUSTOMER', 10, 'MG Road', 32)");
    }
    void TearDown() override
    {
        // Windows a test never reached are still null, and deleting null does nothing. They go
        // before DbTest::TearDown, while the fixture's database is still set up.
        for (QWidget* w : {static_cast<QWidget*>(item), static_cast<QWidget*>(category),
                           static_cast<QWidget*>(buy), static_cast<QWidget*>(bill)})
            delete w;
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        if (masters::frmLedgerSubWindow::exists()) {
            // The ledger list stays alive between tests, so it must not keep a control belonging
            // to one of the windows just deleted.
            masters::frmLedgerSubWindow::instance()->FocusControl = nullptr;
            masters::frmLedgerSubWindow::instance()->hide();
        }
        masters::gItemSelection().clear();
        gLedgerSelection().clear();
        DbTest::TearDown();
    }
    static QWidget* focus()
    {
        // Showing or activating a window queues events that may post others; three rounds let the
        // focus settle before it is read.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        return QApplication::focusWidget();
    }
    static std::string focusName()
    {
        QWidget* f = focus();
        // With no focus the name is "none", so a failed comparison prints that instead of
        // dereferencing null.
        return f ? f->objectName().toStdString() : "none";
    }
    static void type(const QString& text)
    {
        // The focus is asked for again before each character, because one character can open a
        // list that must receive the next.
        for (QChar c : text) QTest::keyClicks(focus(), QString(c));
    }
    static void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focus(), Qt::Key(k), m); }
    double scalar(const QString& sql, const db::Params& p = {}) { return db::toDouble(db.scalar(sql, p)); }

    masters::frmCategory* category = nullptr;
    masters::frmNewItem* item = nullptr;
    purchase::frmPurchase* buy = nullptr;
    sales::frmOlvoSales* bill = nullptr;
};

} // namespace

TEST_P(CounterRoadTest, FirstDayByKeysAlone)
{
    // The category with its HSN code and GST.
    category = new masters::frmCategory;
    // Closing must not delete the window: the fixture keeps the pointer and TearDown deletes it.
    category->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(category->LoadWindow(false, 0));
    category->show();
    ASSERT_TRUE(uitest::activate(category));
    ASSERT_EQ(focusName(), "txtCategory");
    type("DROPS");
    key(Qt::Key_Return);
    ASSERT_EQ(focusName(), "txtRemarks");
    type("3004");
    key(Qt::Key_Return);
    ASSERT_EQ(focusName(), "txtIGST");
    type("12");
    key(Qt::Key_F5);
    // The last prompt is added to the failure text, so a save that stored nothing shows what the
    // program said.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM tblCategories WHERE Category = 'DROPS'"), 1) << prompts->last().toStdString();
    category->hide();

    // The item under it: code, name, category and maker typed; F5.
    item = new masters::frmNewItem;
    item->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(item->LoadWindow(true, 0));
    item->show();
    ASSERT_TRUE(uitest::activate(item));
    ASSERT_EQ(focusName(), "txtitemcode");
    type("EYED");
    key(Qt::Key_Return);
    ASSERT_EQ(focusName(), "txtItemName");
    type("EYE DROPS 10ML");
    key(Qt::Key_Return);
    // The category list opens as the box is entered; typing finds the entry.
    ASSERT_STREQ(focus()->metaObject()->className(), "QComboBoxListView");
    type("DROPS");
    key(Qt::Key_Return);
    uitest::activate(item);   // offscreen, a closed list hands the focus to no window
    EXPECT_EQ(item->findChild<QComboBox*>("cbocategory")->currentText(), "DROPS");
    ASSERT_EQ(focusName(), "chkMore");
    key(Qt::Key_Return);
    ASSERT_EQ(focusName(), "cboManufacturer");
    // The start of the seeded name CIPLA LTD, whose id 1 is checked in the stored item. The
    // Returns that follow are repeated until txtMRP has the focus, so the boxes between need not
    // be counted here.
    type("CIPLA");
    while (focusName() != "txtMRP") key(Qt::Key_Return);
    type("100");
    // Sold at prices that include the tax.
    while (focusName() != "chkRateInclusiveOfTax") key(Qt::Key_Return);
    auto* inclusive = item->findChild<QCheckBox*>("chkRateInclusiveOfTax");
    // Space toggles the box, so it is pressed only when the box is not yet ticked.
    if (!inclusive->isChecked()) key(Qt::Key_Space);
    EXPECT_TRUE(inclusive->isChecked());
    key(Qt::Key_F5);
    const auto it = db.rows("SELECT ItemID, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, HSNCODE, mnfID, MRP FROM tblItemMaster "
                            "WHERE ItemCode = 'EYED'");
    ASSERT_EQ(it.size(), 1u) << prompts->last().toStdString();
    // The 12 typed as IGST in the category reaches the item as halves of 6 and 6 beside the whole
    // 12.
    EXPECT_DOUBLE_EQ(db::toDouble(it[0][1]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(it[0][2]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(it[0][3]), 12);
    EXPECT_EQ(db::toText(it[0][4]), "3004");
    EXPECT_EQ(db::toInt(it[0][5]), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(it[0][6]), 100);
    const qint64 itemId = db::toInt(it[0][0]);
    item->hide();
    // The shared lists may have been filled before the item and the ledgers were stored, so both
    // are read again before anything is looked up in them.
    masters::frmSubWindow::instance()->ReloadData();
    masters::frmLedgerSubWindow::instance()->cmdREfresh_Click();

    // The purchase: invoice number, dates, supplier from the list, the item
    // from the picker, batch, quantity, free goods and the purchase rate.
    buy = new purchase::frmPurchase;
    buy->setAttribute(Qt::WA_DeleteOnClose, false);
    buy->resize(1280, 800);
    ASSERT_TRUE(buy->LoadWindow("Purchase", false, 0));
    ASSERT_TRUE(uitest::activate(buy));
    buy->txtVchNo->setFocus();
    // Selecting the text makes INV-1 replace whatever number the box already shows.
    buy->txtVchNo->selectAll();
    type("INV-1");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), buy->dtpVchDate);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), buy->dtpStockDate);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), buy->cboParty);
    // The first letter opens the ledger list; the rest of the alias SUPA is typed there once the
    // list is active.
    type("S");
    auto* parties = masters::frmLedgerSubWindow::instance();
    ASSERT_TRUE(parties->isVisible());
    uitest::activate(parties);
    type("UPA");
    // The selection may follow the typing with a delay, so it is waited for before Return takes
    // it.
    EXPECT_SOON_EQ(parties->selectedLedgerId(), 5001);
    key(Qt::Key_Return);
    uitest::activate(buy);
    ASSERT_EQ(buy->supplierId(), 5001);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), buy->cbo) << focusName();
    type("E");
    auto* picker = masters::frmSubWindow::instance();
    ASSERT_TRUE(picker->isVisible());
    uitest::activate(picker);
    type("YED");
    key(Qt::Key_Return);
    uitest::activate(buy);
    ASSERT_EQ(focus(), buy->cboSubFloat) << focusName();
    type("E1");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), buy->dtpFloat);
    key(Qt::Key_Return);
    type("10");   // quantity
    key(Qt::Key_Return);
    type("2");    // free
    key(Qt::Key_Return);
    key(Qt::Key_Return);   // MRP as the item has it
    // The cells since the batch date were passed without a check, so this confirms that the
    // Returns ended on the rate before 50 is typed.
    ASSERT_EQ(buy->msg->currentColumn(), purchase::ColPrate);
    type("50");
    key(Qt::Key_Return);
    key(Qt::Key_F5);
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM tblPurchase"), 1) << prompts->last().toStdString();
    const auto pl = db.rows("SELECT Qty, Free, CGSTTaxPer, SGSTTaxPer, CGSTTaxAmt, SGSTTaxAmt, itaxableamt "
                            "FROM tblPurchaseItem");
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_DOUBLE_EQ(db::toDouble(pl[0][0]), 10);
    EXPECT_DOUBLE_EQ(db::toDouble(pl[0][1]), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(pl[0][2]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(pl[0][3]), 6);
    // 10 pieces at 50 make 500 taxable; the 2 free ones add nothing. 6 percent of 500 is 30 for
    // each half of the tax.
    EXPECT_DOUBLE_EQ(db::toDouble(pl[0][6]), 500);
    EXPECT_DOUBLE_EQ(db::toDouble(pl[0][4]), 30);
    EXPECT_DOUBLE_EQ(db::toDouble(pl[0][5]), 30);
    // Reads the view anew at each call and sums over the item's batches. The free goods count too:
    // 10 + 2 = 12.
    auto stock = [&] { return scalar("SELECT SUM(QOH) FROM VwStockQty WHERE ItemID = ?", {itemId}); };
    EXPECT_DOUBLE_EQ(stock(), 12);
    buy->hide();

    // Each stored sales line carries the category's tax, its amounts to the paisa.
    auto expectLineTax = [&](qint64 invId) {
        const auto sl = db.rows("SELECT CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CGSTTaxAmt, SGSTTaxAmt, iTaxableAmt "
                                "FROM tblSalesItem WHERE InvID = ?",
                                {invId});
        ASSERT_EQ(sl.size(), 1u);
        EXPECT_DOUBLE_EQ(db::toDouble(sl[0][0]), 6);
        EXPECT_DOUBLE_EQ(db::toDouble(sl[0][1]), 6);
        EXPECT_DOUBLE_EQ(db::toDouble(sl[0][2]), 0);
        const double taxable = db::toDouble(sl[0][5]);
        EXPECT_GT(taxable, 0);
        // Multiplying by 6 gives the tax in paise: a taxable 178.57 gives 1071.42, rounded to
        // 1071, so 10.71. The tolerance is just over half a paisa, so 10.70 or 10.72 would fail.
        EXPECT_NEAR(db::toDouble(sl[0][3]), std::round(taxable * 6) / 100, 0.0051);
        EXPECT_DOUBLE_EQ(db::toDouble(sl[0][3]), db::toDouble(sl[0][4]));
    };
    // Adds one line by picking EYED, accepting batch E1, which the box must already offer, and
    // typing the quantity. F9 leads to the item box from a fresh bill as well as from the payment
    // box. A failed ASSERT in here leaves only the lambda, not the test.
    auto sellLine = [&](const QString& qty) {
        key(Qt::Key_F9);
        ASSERT_EQ(focus(), bill->cbo) << focusName();
        type("E");
        ASSERT_TRUE(picker->isVisible());
        type("YED");
        key(Qt::Key_Return);
        uitest::activate(bill);
        ASSERT_EQ(focus(), bill->cboSubFloat) << focusName();
        EXPECT_EQ(bill->cboSubFloat->currentText(), "E1");
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), bill->txtfloat);
        type(qty);
        key(Qt::Key_Return);
    };
    auto openBill = [&](bool edit, qint64 id) {
        // Each bill gets a new form, so nothing typed into the previous one can carry over; the
        // first call deletes null.
        delete bill;
        bill = new sales::frmOlvoSales;
        bill->setAttribute(Qt::WA_DeleteOnClose, false);
        bill->resize(1280, 800);
        EXPECT_TRUE(bill->LoadWindow("Sales", edit, id, "", false));
        // The print options are switched off after loading, so that F5 is followed directly by the
        // checks on what was stored.
        bill->chkAutoPrint->setChecked(false);
        bill->chkPrintPriview->setChecked(false);
        bill->chkPRintConfirmation->setChecked(false);
        EXPECT_TRUE(uitest::activate(bill));
    };

    // A cash bill of 2.
    openBill(false, 0);
    sellLine("2");
    key(Qt::Key_F5);
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM tblSales"), 1) << prompts->last().toStdString();
    const qint64 cashBill = db::toInt(db.scalar("SELECT InvId FROM tblSales"));
    expectLineTax(cashBill);
    EXPECT_DOUBLE_EQ(stock(), 10);

    // A credit bill of 3 to the customer from the list.
    openBill(false, 0);
    ASSERT_EQ(focus(), bill->dtpVchDate);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), bill->txtParty);
    key(Qt::Key_F12);   // Enter on the empty box would go on to the lines
    ASSERT_TRUE(parties->isVisible());
    type("C001");
    EXPECT_SOON_EQ(parties->selectedLedgerId(), 200);
    key(Qt::Key_Return);
    uitest::activate(bill);
    EXPECT_EQ(bill->partyId(), 200);
    key(Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(focus(), bill->cboMOP) << focusName();
    // One step down from the mode a new bill starts with must reach Credit.
    key(Qt::Key_Down);
    EXPECT_EQ(bill->cboMOP->currentText(), "Credit");
    sellLine("3");
    key(Qt::Key_F5);
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM tblSales"), 2) << prompts->last().toStdString();
    const qint64 creditBill = db::toInt(db.scalar("SELECT MAX(InvId) FROM tblSales"));
    EXPECT_EQ(db::toText(db.scalar("SELECT MOP FROM tblSales WHERE InvId = ?", {creditBill})), "Credit");
    expectLineTax(creditBill);
    EXPECT_DOUBLE_EQ(stock(), 7);

    // Reopened, the quantity corrected to 4 by keys, saved again.
    openBill(true, creditBill);
    key(Qt::Key_F9);
    ASSERT_EQ(focus(), bill->cbo) << focusName();
    // Return on the filled item and batch boxes keeps both, so only the quantity changes.
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), bill->cboSubFloat) << focusName();
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), bill->txtfloat) << focusName();
    // The 4 must replace the stored 3, not be joined to it.
    type("4");
    key(Qt::Key_Return);
    key(Qt::Key_F5);
    EXPECT_DOUBLE_EQ(scalar("SELECT Qty FROM tblSalesItem WHERE InvID = ?", {creditBill}), 4)
        << prompts->last().toStdString();
    expectLineTax(creditBill);
    // The old 3 are returned before the 4 are taken: 7 + 3 - 4 = 6. Posting the new quantity on
    // top of the old would leave 3.
    EXPECT_DOUBLE_EQ(stock(), 6);

    // Cancelled: the goods come back, the bill stays marked.
    openBill(true, creditBill);
    // Registered before F7, because the question is answered while the key is being handled.
    prompts->expect("Are you sure to Cancel this entry", ui::Yes);
    key(Qt::Key_F7);
    EXPECT_EQ(scalar("SELECT Cancelled FROM tblSales WHERE InvId = ?", {creditBill}), 1);
    // The 4 come back, 6 + 4 = 10; the 2 of the cash bill stay sold.
    EXPECT_DOUBLE_EQ(stock(), 10);
    prompts->verifyAllShown();
}

// A TEST_P runs only once its suite is instantiated.
VARNOK_DB_TEST(CounterRoadTest);
