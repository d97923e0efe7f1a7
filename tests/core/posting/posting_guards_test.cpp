// Postings refused outside a transaction or without a readable date, batch
// texts trimmed, balances read after rounding, and the stock repair matching
// bill lines by item, batch and line.

#include "core/db/Database.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/mdlStock.h"
#include "support/DbTest.h"

#include <QStringList>

using mdlStock::StockLine;

namespace {

// Checks the conditions under which stock and ledger postings are refused, then how batch texts
// and balances are stored and read. Each test calls UpdateStock or PostVoucher and compares both
// the messages shown and the rows left in the tables. StockRebuildTest builds on the same items
// and line() helper: it writes bills together with their stock, then runs RebuildStockFromBills
// and looks at the result. There purchases must come before sales, because a sale looks up the
// batch row that a purchase made.
class PostingGuardTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // insert would still run for a skipped test.
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName) VALUES (1, 'A', 'A'), (2, 'B', 'B')");
    }
    // Rates, price and expiry are fixed, so postings differ only in item, batch and quantities.
    StockLine line(qint32 item, const QString& batch, double qty, double free = 0) {
        StockLine l;
        l.ItemID = item;
        l.Batch = batch;
        l.Qty = qty;
        l.Free = free;
        l.PRate = 5;
        l.SRate = 7;
        l.MRP = 10;
        l.Expiry = QDate(2027, 3, 1);
        return l;
    }
    // A table name cannot be a bound parameter, so it is joined into the SQL; pass literals only.
    qint64 count(const QString& table) { return db::toInt(db.scalar("SELECT COUNT(*) FROM " + table)); }
    double value(const QString& sql, const db::Params& p = {}) { return db::toDouble(db.scalar(sql, p)); }
};

TEST_P(PostingGuardTest, PostingsOutsideATransactionAreRefused) {
    const QString message = "Stock and ledger postings must be made inside the document's transaction.";
    // No transaction is open here, so each mode number must be refused with exactly one message.
    for (int mode = 1; mode <= 5; ++mode) {
        prompts->clear();
        StockLine l = line(1, "B1", 2);
        EXPECT_FALSE(mdlStock::UpdateStock("Sales", mode, 1, {}, l, QDate(2024, 4, 1), true)) << mode;
        EXPECT_EQ(prompts->texts(), QStringList{message}) << mode;
        // A refused call must leave the caller's line as it was.
        EXPECT_EQ(l.Qty, 2);
    }
    prompts->clear();
    // The two interfaces refuse differently: UpdateStock returns false, while PostVoucher throws.
    // Both show the same message.
    EXPECT_THROW(mdlAccounts::PostVoucher("Sales", QDate(2024, 4, 1), 10, 1, "1", 100, 1, 1, "1", "", 0),
                 mdlAccounts::PostingError);
    EXPECT_EQ(prompts->texts(), QStringList{message});
    EXPECT_EQ(count("tblStock"), 0);
    EXPECT_EQ(count("tblStockHistory"), 0);
    EXPECT_EQ(count("tblVoucher"), 0);
}

TEST_P(PostingGuardTest, PostingsWithoutAReadableDateAreRefused) {
    // One date is null and the other does not exist, as February 2024 ends on the 29th; Qt treats
    // both as invalid.
    const QDate dates[] = {QDate(), QDate(2024, 2, 30)};
    for (const QDate& d : dates) {
        for (int mode : {mdlStock::StockIn, mdlStock::StockOut}) {
            prompts->clear();
            // Opened so that the refusal comes from the date and not from the missing transaction.
            // It ends uncommitted with each round, before the next one begins.
            db::Transaction t(db);
            StockLine l = line(1, "B1", 2);
            EXPECT_FALSE(mdlStock::UpdateStock("Sales", mode, 1, {}, l, d, true)) << mode;
            EXPECT_EQ(prompts->texts(), QStringList{"The stock date is missing or cannot be read."});
        }
        prompts->clear();
        db::Transaction t(db);
        EXPECT_THROW(mdlAccounts::PostVoucher("Sales", d, 10, 1, "1", 100, 1, 1, "1", "", 0),
                     mdlAccounts::PostingError);
        EXPECT_EQ(prompts->texts(), QStringList{"The posting date is missing or cannot be read."});
    }
    // The batch-only modes write no dated row, and removal needs no date.
    db::Transaction t(db);
    StockLine l = line(1, "B1", 2);
    EXPECT_TRUE(mdlStock::UpdateStock("Purchase", mdlStock::BatchIn, 1, {}, l, QDate(), true));
    // Removal is given a line with nothing filled in, so the document's kind and number have to be
    // enough for it.
    StockLine empty;
    EXPECT_TRUE(mdlStock::UpdateStock("Purchase", mdlStock::RemoveDocument, 1, {}, empty, QDate(), true));
    t.commit();
    EXPECT_EQ(count("tblStockHistory"), 0);
    EXPECT_EQ(count("tblVoucher"), 0);
}

TEST_P(PostingGuardTest, BatchTextsAreTrimmedWherePostedAndLookedUp) {
    db::Transaction t(db);
    // A trailing space, lower case and leading spaces must all lead to one batch row, AB12, with
    // quantity 1 + 1 + 1 = 3. The three history rows carry that same spelling, so a lookup by the
    // exact text finds them all.
    const QString batches[] = {"AB12 ", "ab12", "  AB12"};
    for (const QString& b : batches) {
        StockLine l = line(1, b, 1);
        ASSERT_TRUE(mdlStock::UpdateStock("Purchase", mdlStock::StockIn, 1, {}, l, QDate(2024, 4, 1), true));
    }
    t.commit();
    const auto rs = db.rows("SELECT Batch, Qty FROM tblStock");
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(db::toText(rs[0][0]), "AB12");
    EXPECT_DOUBLE_EQ(db::toDouble(rs[0][1]), 3);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE Batch = 'AB12'")), 3);
}

TEST_P(PostingGuardTest, SettledLedgerReadsZeroCreditWhateverTheFloatNoise) {
    for (qint64 lid : {5001, 5002}) {
        db.exec("DELETE FROM tblLedger WHERE LID = ?", {lid});
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName) VALUES (?, ?, ?, 'Customer')",
                {lid, QString("L%1").arg(lid), QString("L%1").arg(lid)});
    }
    // As doubles, 0.10 + 0.20 - 0.30 leaves about 0.00000000000000006 instead of zero. Choosing
    // the side before rounding could make ledger 5001 read as debit, while 5002 sees the same
    // remainder with the opposite sign.
    const struct { double amount; qint64 dr, cr; } postings[] = {
        {0.10, 5001, 5002}, {0.20, 5001, 5002}, {0.30, 5002, 5001}};
    db::Transaction t(db);
    // Each posting gets its own reference number, so the three count as separate documents.
    int ref = 0;
    for (const auto& p : postings)
        mdlAccounts::PostVoucher("Journal", QDate(2024, 4, 1), p.dr, p.cr, "", p.amount, ++ref, 0, "", "", 0);
    t.commit();
    EXPECT_EQ(mdlAccounts::GetLedgerBalanceText(5001, QDate(2024, 4, 1), {}, 0), "0.00  Cr");
    EXPECT_EQ(mdlAccounts::GetLedgerBalanceText(5002, QDate(2024, 4, 1), {}, 0), "0.00  Cr");
}

VARNOK_DB_TEST(PostingGuardTest);

// The stock repair on bills whose stock was posted as the documents post it.
class StockRebuildTest : public PostingGuardTest {
protected:
    // The bill number inv is also the reference under which the stock is posted. Free quantity
    // moves stock just as qty does.
    struct BillLine { qint64 inv; qint32 item; QString batch; double qty, free; };
    // Read by sale(); a test sets it before saving bills to choose whether the lines name their
    // batch row.
    bool stockDet = true;
    // Stores each bill line and posts its stock in one transaction, so the bills and the stock
    // ledger agree from the start. The line number runs on through the whole call, even where the
    // lines belong to different bills.
    void purchase(const std::vector<BillLine>& lines) {
        db::Transaction t(db);
        int slno = 0;
        for (const auto& b : lines) {
            db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Batch, Qty, Free) VALUES (?, ?, ?, ?, ?, ?)",
                    {++slno, b.inv, b.item, b.batch, b.qty, b.free});
            StockLine l = line(b.item, b.batch, b.qty, b.free);
            // A failed assertion leaves only this helper. The transaction is then never committed,
            // and the calling test carries on with the failure recorded.
            ASSERT_TRUE(mdlStock::UpdateStock("Purchase", mdlStock::StockIn, b.inv, {}, l, QDate(2024, 4, 1), true));
        }
        t.commit();
    }
    // A sales bill: its lines name the batch row they took from (or, as the
    // sales bill window saves them, only their batch); kind "Estimate" or a
    // cancelled bill posts no stock.
    void sale(qint64 inv, const QString& kind, int cancelled, const std::vector<BillLine>& lines) {
        db::Transaction t(db);
        db.exec("INSERT INTO tblSales (InvId, VchType, Cancelled) VALUES (?, ?, ?)", {inv, kind, cancelled});
        int slno = 0;
        for (const auto& b : lines) {
            // The batch row must already exist, so purchase() has to run for this batch first.
            const qint64 stockId = db::toInt(db.scalar("SELECT StockId FROM tblStock WHERE ItemID = ? AND Batch = ?",
                                                       {b.item, b.batch}));
            // StockDet is written as row id, bar, quantity and slash: 5 pieces from row 2 give
            // 2|5/. The free quantity is not part of it.
            db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Batch, Qty, FREE, StockDet) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {++slno, inv, b.item, b.batch, b.qty, b.free,
                     stockDet ? QString("%1|%2/").arg(stockId).arg(b.qty) : QString()});
            // The bill and its lines stay in the tables without any stock movement, so the repair
            // has to recognise such bills and pass over them.
            if (kind == "Estimate" || cancelled) continue;
            StockLine l = line(b.item, b.batch, b.qty, b.free);
            ASSERT_TRUE(mdlStock::UpdateStock(kind, mdlStock::StockOut, inv, {}, l, QDate(2024, 5, 1), true));
        }
        t.commit();
    }
    // Row ids are part of the text, so a repair that deleted rows and wrote them again under new
    // ids would show up too. Sorting by id makes two snapshots comparable line by line.
    QStringList snapshot() {
        QStringList out;
        for (const auto& r : db.rows("SELECT StockId, Qty FROM tblStock ORDER BY StockId"))
            out << QString("stock %1: %2").arg(db::toInt(r[0])).arg(db::toDouble(r[1]));
        for (const auto& r : db.rows("SELECT StockHisId, QtyIN, QtyOut FROM tblStockHistory ORDER BY StockHisId"))
            out << QString("row %1: %2 / %3").arg(db::toInt(r[0])).arg(db::toDouble(r[1])).arg(db::toDouble(r[2]));
        return out;
    }
};

TEST_P(StockRebuildTest, CorrectStockIsLeftAsItIs) {
    // B1 is bought on two lines of one bill, 10 + 2 and 4 + 1 with the free pieces, and later sold
    // on two lines of one bill. Matching by item and batch alone could therefore mix up the lines.
    purchase({{10, 1, "B1", 10, 2}, {10, 1, "B2", 6, 0}, {10, 1, "B1", 4, 1}, {11, 2, "C1", 8, 0}});
    sale(20, "Sales", 0, {{20, 1, "B1", 3, 1}, {20, 1, "B2", 2, 0}, {20, 1, "B1", 5, 0}});
    // Fractional quantities leave B2 at 6 - 2 - 0.2 = 3.8 and C1 at 8 - 1.1 = 6.9.
    sale(21, "SalesCash", 0, {{21, 2, "C1", 1.1, 0}, {21, 1, "B2", 0.2, 0}});
    // This estimate and the cancelled bill after it must not lower the stock; if they counted, B1
    // would drop to 4 and C1 to 4.9.
    sale(22, "Estimate", 0, {{22, 1, "B1", 4, 0}});
    sale(23, "Sales", 1, {{23, 2, "C1", 2, 0}});
    const QStringList before = snapshot();
    EXPECT_DOUBLE_EQ(value("SELECT Qty FROM tblStock WHERE Batch = 'B1'"), 8);   // the ledger's 17 in - 9 out

    mdlStock::RebuildStockFromBills();

    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(snapshot(), before);
}

// A bill with two batches of one item: each line's quantity goes to its own
// batch's stock-ledger row, so quantity on hand stays right, whether the line
// names its batch row or only its batch.
TEST_P(StockRebuildTest, EachSalesLineFindsItsOwnBatchRow) {
    for (bool withStockDet : {true, false}) {
        SCOPED_TRACE(withStockDet ? "StockDet" : "batch only");
        stockDet = withStockDet;
        // Both rounds share one database, so bills and stock of the first are cleared before the
        // second builds the same ones.
        for (const char* table : {"tblPurchaseItem", "tblSalesItem", "tblSales", "tblStockHistory", "tblStock"})
            db.exec(QString("DELETE FROM %1").arg(table));
        purchase({{10, 1, "B1", 10, 0}, {10, 1, "B2", 10, 0}});
        sale(20, "Sales", 0, {{20, 1, "B1", 3, 0}, {20, 1, "B2", 5, 0}});
        // A damaged figure the repair puts right.
        db.exec("UPDATE tblStockHistory SET QtyOut = 9 WHERE VchType = 'Sales' AND Batch = 'B2'");
        // Every batch quantity is wiped as well, so the right figures can only come from the
        // repair.
        db.exec("UPDATE tblStock SET Qty = 0");

        mdlStock::RebuildStockFromBills();

        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
        // B1 is 10 - 3 = 7 and B2 is 10 - 5 = 5. Swapped lines would give 5 and 7, and keeping the
        // damaged 9 would leave B2 at 1.
        const struct { const char* batch; double qty, qoh; } cases[] = {{"B1", 7, 7}, {"B2", 5, 5}};
        for (const auto& c : cases) {
            EXPECT_DOUBLE_EQ(value("SELECT Qty FROM tblStock WHERE Batch = ?", {c.batch}), c.qty) << c.batch;
            EXPECT_DOUBLE_EQ(value("SELECT QOH FROM VwStockQty WHERE Batch = ?", {c.batch}), c.qoh) << c.batch;
        }
    }
}

VARNOK_DB_TEST(StockRebuildTest);

} // namespace
