// The console's purchase details of batches: the latest purchase of each item
// and batch, the previous company's first and this company's after it, and
// the view CombinedSales of both years' sales lines.
#include "CompanyFixture.h"

#include "company/BatchPurchaseDetails.h"
#include "company/frmCommandWindow.h"
#include "core/provision/Provision.h"
#include "core/schema/Schema.h"
#include "core/shell/mdlConnection.h"

using namespace company;

namespace {

// Writes a purchase as one header and one line, joined by inv. InvNo is made from inv, so P/2 in a
// result tells which purchase a batch took its details from. The two databases number on their
// own: inv 1 is used in prev and again in db.
void addPurchase(const db::Database& on, qint64 inv, const QDate& date, qint64 ledger, const QString& party,
                 qint64 item, const QString& batch, double qty, double free)
{
    on.exec("INSERT INTO tblPurchase (InvId, InvNo, AutoNumber, InvDate, VchType, MOP, LedgerId, Party) "
            "VALUES (?, ?, ?, ?, 'Purchase', 'Credit', ?, ?)",
            {inv, QString("P/%1").arg(inv), inv, date, ledger, party});
    on.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, Prate) VALUES (1, ?, ?, ?, ?, ?, 5)",
            {inv, item, qty, free, batch});
}

// One sale of quantity 1 without tax or discount, so Amount, Rate and iTaxableAmt all get the same
// figure. The number is S plus inv, which gives both years an S1.
void addSale(const db::Database& on, qint64 inv, const QDate& date, qint64 item, double amount, int cancelled = 0)
{
    on.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Cancelled) "
            "VALUES (?, ?, ?, ?, 'Sales', 100, ?)",
            {inv, QString("S%1").arg(inv), inv, date, cancelled});
    on.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Batch, Amount, Rate, TaxAmount, iTaxableAmt, "
            "Discount) VALUES (1, ?, ?, 1, 'B1', ?, ?, 0, ?, 0)",
            {inv, item, amount, amount, amount});
}

} // namespace

// Works with three databases: prev is last year's company, db is the open one from the base class,
// and startup holds the company list that names both. SetUp fills them so that each row of
// tblStock stands for one case, and batches() and combined() turn the results into text lines that
// can be compared as a whole.
class BatchDetailsTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this return the
        // lines below would still run and use the server.
        if (IsSkipped())
            return;
        startupName = testsupport::uniqueDbName("vks");
        server->create(startupName);
        startup = server->open(startupName);
        schema::buildStartupSchema(startup);
        prevName = testsupport::uniqueDbName("vkp");
        prev = testsupport::freshCompanyDb(*server, prevName);
        int id = 10;
        // The loop body is one comma expression: the insert runs first, then id goes up. prevName
        // therefore gets 10 and "Shop 10", dbName 11 and "Shop 11".
        for (const QString& code : {prevName, dbName})
            startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, "
                         "ACTIVE) VALUES (?, ?, ?, 'Varnok36', 6, '1')",
                         {id, code, QString("Shop %1").arg(id)}), ++id;
        // These names and the login are global, not part of the fixture, so they must point at
        // this test's startup database before a window is used. TearDown puts the names back.
        mdlConnection::databaseNames().startup = startupName;
        gLogin().gServerName = server->config().description();

        // Last year: item 1's B1 twice (the later one counts), item 2's B1 once,
        // item 3's X9 (bought again this year); one sale.
        addPurchase(prev, 1, QDate(2024, 5, 1), 101, "Old Supplier", 1, "B1", 10, 0);
        // The later date wins over purchase 1, and the free quantity counts too: 20 + 2 gives the
        // 22 expected below. The apostrophe in the name would end a string literal early in any
        // statement that pasted the party in as text.
        addPurchase(prev, 2, QDate(2024, 9, 1), 102, "O'Brien Pharma", 1, "B1", 20, 2);
        addPurchase(prev, 3, QDate(2024, 6, 1), 103, "Third", 2, "B1", 7, 0);
        addPurchase(prev, 4, QDate(2024, 6, 1), 103, "Third", 3, "X9", 1, 0);
        // Has the same InvId and InvNo as this year's first sale, so the view can only tell the
        // two apart by the sign it gives the ids.
        addSale(prev, 1, QDate(2025, 3, 2), 1, 40);
        // This year: item 3's X9; two sales, one cancelled.
        addPurchase(db, 1, QDate(2025, 4, 5), 104, "New Supplier", 3, "X9", 6, 1);
        addSale(db, 1, QDate(2025, 4, 6), 1, 25);
        addSale(db, 2, QDate(2025, 4, 7), 1, 99, 1);
        // Every batch starts with the supplier 'Kept' and quantity 0 and has no purchase number or
        // date, so a row that was not updated is easy to recognise.
        const auto batch = [&](qint64 id, qint64 item, const char* b) {
            db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Prate, SupplierName, LastPurchaseQty) "
                    "VALUES (?, ?, ?, 5, 'Kept', 0)",
                    {id, item, QString::fromLatin1(b)});
        };
        batch(1, 1, "B1");
        batch(2, 2, "b1");   // the batch text in another case
        batch(3, 3, "X9");
        batch(4, 4, "B1");   // an item never purchased, with a batch text others have
    }
    void TearDown() override
    {
        // After a skip, startup and prev were never opened and there is nothing to drop. Otherwise
        // both are closed first, as PostgreSQL refuses to drop a database that still has
        // connections.
        if (!IsSkipped()) {
            startup.close();
            prev.close();
            for (const QString& n : {startupName, prevName})
                try {
                    // Each name has its own try, so a drop that fails does not keep the other
                    // database or the resets below from their turn.
                    server->drop(n);
                } catch (...) {
                }
            mdlConnection::databaseNames() = provision::DatabaseNames{};
        }
        // The base goes last because the drops above still use its server.
        CompanyTest::TearDown();
    }
    QStringList batches()
    {
        QStringList out;
        // The three texts go into one arg call, which fills their places together, so a "%5"
        // inside a supplier name would not be taken for a place to fill. An unset number or date
        // leaves just its separating space, as in the expected row of batch 4.
        for (const db::Row& r : db.rows("SELECT StockId, LastPurchaseQty, SupplierID, SupplierName, PurchInvNo, "
                                        "PurchDate FROM tblStock ORDER BY StockId"))
            out << QString("%1 %2 %3 %4 %5 %6")
                       .arg(db::toInt(r[0]))
                       .arg(db::toDouble(r[1]))
                       .arg(db::toInt(r[2]))
                       .arg(db::toText(r[3]), db::toText(r[4]), db::toText(r[5]));
        return out;
    }
    QStringList combined()
    {
        QStringList out;
        // Last year's lines have negative ids, so this order puts them before this year's.
        for (const db::Row& r : db.rows("SELECT SalesInvID, SalesItemInvID, InvNo, ItemId, amount, Cancelled "
                                        "FROM CombinedSales ORDER BY SalesInvID"))
            out << QString("%1 %2 %3 %4 %5 %6")
                       .arg(db::toInt(r[0]))
                       .arg(db::toInt(r[1]))
                       .arg(db::toText(r[2]))
                       .arg(db::toInt(r[3]))
                       .arg(db::toDouble(r[4]))
                       .arg(db::toInt(r[5]));
        return out;
    }
    QString startupName, prevName;
    db::Database startup, prev;
};

TEST_P(BatchDetailsTest, BatchesTakeTheLatestPurchaseOfTheirItemAndBatch)
{
    auto* w = new frmCommandWindow;
    const QStringList untouched = batches();
    // Checked before anything is made: a wrong password, an unknown company,
    // the open company itself.
    prompts->expectInput("purchase details", "wrong");
    EXPECT_FALSE(w->cmdSetPurchaseDetailsOfBatch_Click());
    // dbName is in the company list, yet gets the same answer as a name that is not: being listed
    // is not enough, it must be another company.
    for (const QString& name : {QString("NOSUCH"), dbName}) {
        prompts->expectInput("purchase details", kPassword);
        prompts->expectInput("previous companiesName", name);
        EXPECT_FALSE(w->cmdSetPurchaseDetailsOfBatch_Click());
        EXPECT_EQ(prompts->last(), "There is no other company " + name + " in the company list.");
    }
    prompts->verifyAllShown();
    EXPECT_EQ(batches(), untouched);
    EXPECT_FALSE(db.dialect().viewExists(db, "CombinedSales"));

    prompts->expectInput("purchase details", kPassword);
    prompts->expectInput("previous companiesName", prevName);
    EXPECT_TRUE(w->cmdSetPurchaseDetailsOfBatch_Click());
    prompts->verifyAllShown();
    EXPECT_TRUE(prompts->wasShown("Second First done"));
    EXPECT_EQ(prompts->last(), "Done Second Stage");
    // Row 1 is 20 + 2 from P/2. Row 2 shows that "b1" finds the purchase of "B1". Row 3 is this
    // year's 6 + 1, which replaces last year's 1 from Third. Row 4 has no purchase of its own item
    // and keeps what it had.
    const QStringList expected = {
        "1 22 102 O'Brien Pharma P/2 01-Sep-2024",
        "2 7 103 Third P/3 01-Jun-2024",
        "3 7 104 New Supplier P/1 05-Apr-2025",
        "4 0 0 Kept  ",
    };
    EXPECT_EQ(batches(), expected);
    // Both id columns of last year's line are negated, so its S1 (-1) stays apart from this year's
    // S1 (1). The cancelled sale of 99 is in the view too, with its flag.
    const QStringList both = {"-1 -1 S1 1 40 0", "1 1 S1 1 25 0", "2 2 S2 1 99 1"};
    EXPECT_EQ(combined(), both);

    // Run again (the copy replaced, not added to), then a failure after the
    // first stage: the view, the copy and the batches stay as they were.
    db.exec("UPDATE tblStock SET SupplierName = 'Changed' WHERE StockId = 3");
    // Taken after batch 3 was set to 'Changed', so the comparison below would show anything the
    // first stage left behind: that stage would have put a supplier there.
    const QStringList before = batches();
    // The callback runs between the two stages. Its error reaches the caller, and the work already
    // done is undone.
    EXPECT_THROW(batchdetails::setPurchaseDetails(db, prev, [] { throw db::DbError("disk full"); }), db::DbError);
    EXPECT_EQ(batches(), before);
    EXPECT_EQ(combined(), both);
    const auto r = batchdetails::setPurchaseDetails(db, prev);
    EXPECT_EQ(r.previousSalesLines, 1);
    // Batches 1, 2 and 3 are filled from last year. Batch 3 is then filled again from this year,
    // so it counts in both figures.
    EXPECT_EQ(r.fromPrevious, 3);
    EXPECT_EQ(r.fromThis, 1);
    EXPECT_EQ(batches(), expected);
    EXPECT_EQ(combined(), both);

    // No previous company: this year's purchases only, the view left alone.
    prompts->expectInput("purchase details", kPassword);
    prompts->expectInput("previous companiesName", "");
    db.exec("UPDATE tblStock SET SupplierName = 'Changed'");
    EXPECT_TRUE(w->cmdSetPurchaseDetailsOfBatch_Click());
    // Only X9 was bought this year, so only batch 3 gets its supplier back. Batch 1 has purchases
    // in last year's company alone and stays 'Changed'.
    EXPECT_EQ(batches()[2], expected[2]);
    EXPECT_TRUE(batches()[0].contains("Changed"));
    EXPECT_EQ(combined(), both);
    delete w;
}

VARNOK_DB_TEST(BatchDetailsTest);
