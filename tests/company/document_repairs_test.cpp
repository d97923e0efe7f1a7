// The console's re-save of every sales and every purchase bill: stock and
// ledger postings written afresh by the bills' own save classes, other kinds
// and cancelled bills left alone, a refused bill listed and kept, and a
// failure part-way through leaving every bill as it was.
#include "company/DocumentRepairs.h"
#include "company/frmCommandWindow.h"
#include "core/posting/YearSeam.h"
#include "purchase/PurchaseFixture.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesSaveFixture.h"

#include <QPushButton>
#include <QRegularExpression>

using namespace company;

namespace {

const char* const kPassword = "quort";

void logInAsAdministrator()
{
    gLogin().gBlnAdmin = true;
    gLogin().gUserName = "ADMIN";
}

// The rows a bill's save writes, without the ids a re-save numbers afresh.
QStringList postedRows(const db::Database& db, const QString& kind)
{
    QStringList out;
    const auto add = [&](const QString& sql) {
        for (const db::Row& r : db.rows(sql, {kind})) {
            QStringList f;
            for (int i = 0; i < r.count(); ++i)
                f << db::toText(r[i]);
            out << f.join('|');
        }
    };
    add("SELECT 'H', RefId, VchDate, ItemID, Batch, QtyIN, QtyOut, FreeQtyIn, FreeQtyOut, PvalueIN, PvalueOut, "
        "SvalueOut, MRPValueOut FROM tblStockHistory WHERE VchType = ?");
    add("SELECT 'V', RefNo, TrDate, DrLID, CrLID, AmountD, AmountC, VchNo FROM tblVoucher WHERE TrType = ?");
    out.sort();
    return out;
}

} // namespace

class FixSalesTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped())
            return;
        logInAsAdministrator();
        addItem(1, "A");
        addItem(2, "B");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
        addBatch(2, 2, "B1", QDate(2027, 6, 30), 100);
        addBatch(3, 2, "B2", QDate(2027, 6, 30), 100);
        first = saveNew("Sales", 1, 200, {{.qty = 2, .cgst = 6, .sgst = 6}, {.itemId = 2, .code = "B", .qty = 1}});
        cash = saveNew("SalesCash", 0, 100, {{.qty = 1}});
        cancelled = saveNew("Sales", 1, 200, {{.qty = 4}});
        second = saveNew("Sales", 1, 200, {{.itemId = 2, .code = "B", .batch = "B2", .qty = 3, .free = 1}});
        ASSERT_TRUE(first && cash && cancelled && second) << prompts->last().toStdString();
        ASSERT_TRUE(sales::DeleteEntry(db, cancelled, true));
        sales = postedRows(db, "Sales");
        salesCash = postedRows(db, "SalesCash");
        // Postings lost or changed behind the bills' backs.
        db.exec("DELETE FROM tblVoucher WHERE RefNo = ? AND TrType = 'Sales'", {first});
        db.exec("UPDATE tblStockHistory SET QtyOut = 9 WHERE RefId = ? AND VchType = 'Sales'", {second});
        db.exec("DELETE FROM tblVoucher WHERE TrType = 'SalesCash'");
        prompts->clear();
    }
    qint64 first = 0, cash = 0, cancelled = 0, second = 0;
    QStringList sales, salesCash;
};

TEST_P(FixSalesTest, EverySalesBillIsSavedAgainFromTheWindow)
{
    auto* w = new frmCommandWindow;
    // No, then a wrong password: nothing is touched.
    const QStringList damaged = postedRows(db, "Sales");
    const QStringList cashDamaged = postedRows(db, "SalesCash");
    ASSERT_NE(cashDamaged, salesCash);
    prompts->expect("Fix Sales Entries", ui::No);
    EXPECT_FALSE(w->cmdFixSales_Click());
    prompts->expect("Fix Sales Entries", ui::Yes);
    prompts->expectInput("saved again", "wrong");
    EXPECT_FALSE(w->cmdFixSales_Click());
    EXPECT_EQ(postedRows(db, "Sales"), damaged);

    prompts->expect("Fix Sales Entries", ui::Yes);
    prompts->expectInput("saved again", kPassword);
    EXPECT_TRUE(w->cmdFixSales_Click());
    EXPECT_EQ(prompts->last(), "Done: 2 bills saved again.");
    EXPECT_EQ(prompts->texts().filter("seems to be").size(), 0);
    EXPECT_TRUE(w->findChild<QPushButton*>("cmdFixSales")->isEnabled());
    prompts->verifyAllShown();
    // The live Sales bills have their postings back as their save writes them;
    // the cancelled one and the other kind are not saved again.
    EXPECT_EQ(postedRows(db, "Sales"), sales);
    EXPECT_EQ(postedRows(db, "SalesCash"), cashDamaged);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE InvId = ? AND Cancelled = 1", {cancelled}), 1);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tbluserLogs WHERE Action LIKE 'Existing Sales%'"), 2);
    delete w;
}

TEST_P(FixSalesTest, ABillRefusedIsListedAndKeptAndAFailureChangesNothing)
{
    // The second bill's line lost its batch: its save asks whether to drop
    // the line, answered No, and refuses.
    db.exec("UPDATE tblSalesItem SET Batch = '' WHERE InvID = ?", {second});
    const QStringList before = postedRows(db, "Sales");
    // A failure after the first bill: the first bill's re-save goes too.
    prompts->expect("seems to be invalid", ui::No);
    int bills = 0;
    EXPECT_THROW(docrepairs::resaveSales(db, [&](qint64) {
                     if (++bills == 2)
                         throw db::DbError("disk full");
                 }),
                 db::DbError);
    EXPECT_EQ(postedRows(db, "Sales"), before);

    prompts->expect("seems to be invalid", ui::No);
    const docrepairs::ResaveResult r = docrepairs::resaveSales(db);
    EXPECT_EQ(r.resaved, 1);
    const QString secondNo = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {second}));
    EXPECT_EQ(r.refused, QStringList{secondNo});
    EXPECT_EQ(docrepairs::resaveText(r),
              "Done: 1 bills saved again.\nThese bills were left as they were: " + secondNo);
    prompts->verifyAllShown();
    EXPECT_EQ(db::toDouble(db.scalar("SELECT QtyOut FROM tblStockHistory WHERE RefId = ? AND VchType = 'Sales'",
                                     {second})),
              9);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher WHERE RefNo = ? AND TrType = 'Sales'", {first}),
              int(sales.filter(QRegularExpression(QString("^V\\|%1\\|").arg(first))).size()));
}

// In a year already rolled over the re-saves are told once the whole run is
// stored: never while its transaction still holds the books, and not for a
// run that was rolled back.
TEST_P(FixSalesTest, ARolledOverYearIsToldOnceTheRunIsStored)
{
    posting::markRolledOver(db, "SHOP NEXT", dbName + "n");
    const auto told = [&] { return prompts->texts().filter("has been closed").size(); };
    int bills = 0;
    EXPECT_THROW(docrepairs::resaveSales(db, [&](qint64) {
                     EXPECT_EQ(told(), 0);
                     if (++bills == 2)
                         throw db::DbError("disk full");
                 }),
                 db::DbError);
    EXPECT_EQ(told(), 0);
    const docrepairs::ResaveResult r = docrepairs::resaveSales(db, [&](qint64) { EXPECT_EQ(told(), 0); });
    EXPECT_EQ(r.resaved, 2);
    EXPECT_EQ(told(), 1);
}

VARNOK_DB_TEST(FixSalesTest);

class FixPurchaseTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (IsSkipped())
            return;
        logInAsAdministrator();
        addItem(1, "PARA");
        addItem(2, "CROC");
        addSupplier(5001, "SUPA", "32ABCDE1234F1Z5", 32);
        for (const auto& b : {bill({line(1, "B1", 10, 2, 5, 6, 6)}), bill({line(2, "C1", 4, 0, 3)}, "Cash")}) {
            purchase::PurchaseBill x = b;
            ASSERT_TRUE(store().save(x).saved) << prompts->last().toStdString();
            ids << x.invId;
        }
        fresh = postedRows(db, "Purchase");
        db.exec("DELETE FROM tblVoucher WHERE TrType = 'Purchase' AND RefNo = ?", {ids[0]});
        db.exec("DELETE FROM tblStockHistory WHERE VchType = 'Purchase' AND RefId = ?", {ids[1]});
        prompts->clear();
    }
    QList<qint64> ids;
    QStringList fresh;
};

TEST_P(FixPurchaseTest, EveryPurchaseBillIsSavedAgainInOneTransaction)
{
    const QStringList damaged = postedRows(db, "Purchase");
    int bills = 0;
    EXPECT_THROW(docrepairs::resavePurchases(db, [&](qint64) {
                     if (++bills == 2)
                         throw db::DbError("disk full");
                 }),
                 db::DbError);
    EXPECT_EQ(postedRows(db, "Purchase"), damaged);

    auto* w = new frmCommandWindow;
    prompts->expect("Fix Purchase Entries", ui::Yes);
    prompts->expectInput("saved again", kPassword);
    EXPECT_TRUE(w->cmdFixPurchase_Click());
    EXPECT_EQ(prompts->last(), "Done: 2 bills saved again.");
    EXPECT_EQ(prompts->texts().filter("seems to be").size(), 0);
    prompts->verifyAllShown();
    EXPECT_EQ(postedRows(db, "Purchase"), fresh);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher")), 0);
    delete w;
}

VARNOK_DB_TEST(FixPurchaseTest);
