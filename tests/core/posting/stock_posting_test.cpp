// Stock posting: batch rows, stock-ledger rows, item rates, the record reset,
// bad input and the document transaction around the posting.

#include "support/DbDatesTest.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/mdlStock.h"
#include "support/DbTest.h"

using mdlStock::StockLine;
using mdlStock::UpdateStock;

namespace {

// Each test drives UpdateStock with a StockLine and then reads tblStock, tblStockHistory and
// tblItemMaster back through plain SQL. The helpers seed the masters and batches, build a standard
// line and wrap the call in a transaction. A successful posting changes the record it was given,
// so tests that post again refill it first or rely on that reset deliberately.
class StockPostingTest : public DbTest {
protected:
    // SRate takes the same value as MRP. The defaults of 1 and 2 differ from the 5 and 10 on
    // purchaseLine, so a test can tell whether a posting touched the item master.
    void addItem(qint64 id, double prate = 1, double mrp = 2) {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate, MRP, SRate) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {id, QString("IT%1").arg(id), QString("Item %1").arg(id), prate, mrp, mrp});
    }
    // A batch row as the masters or an earlier purchase left it.
    void addBatch(qint64 stockId, qint64 itemId, const QString& batch, double qty) {
        // The fixed rates 4, 6, 9 and 5.5, the inclusive flag 1 and supplier 7 'ACME' all differ
        // from what purchaseLine carries or leaves unset. Every column therefore shows whether a
        // posting replaced it or kept it.
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, "
                "blnBanned, MfgDate, RateInclusive, SupplierID, SupplierName, PurchInvNo, PurchDate, "
                "LastPurchaseQty) VALUES (?, ?, ?, ?, ?, 4, 6, 9, 5.5, 0, ?, 1, 7, 'ACME', 'P-1', "
                "'01-Jan-2024', 3)",
                {stockId, itemId, batch, QDate(2026, 6, 30), qty, QDate(2023, 12, 1)});
    }
    // With 10 paid and 2 free, quantities that include free goods come to 12 and those that do not
    // come to 10, so the two cannot be confused in a check. The expiry lies in mid-month on
    // purpose, because posting moves it to the month end. Supplier, invoice number, RateInclusive
    // and SRateWOTax stay at their defaults.
    StockLine purchaseLine(qint64 itemId, const QString& batch) {
        StockLine l;
        l.ItemID = qint32(itemId);
        l.Batch = batch;
        l.Qty = 10;
        l.Free = 2;
        l.PRate = 5;
        l.SRate = 7;
        l.MRP = 10;
        l.PTR = 6;
        l.Expiry = QDate(2024, 2, 15);
        l.MfgDate = QDate(2023, 3, 1);
        return l;
    }
    db::Row one(const QString& sql, const db::Params& p = {}) {
        // EXPECT_EQ does not stop the test, so an empty result still reaches the return. The
        // fallback to an empty Row keeps front() from being called on an empty set.
        const auto rs = db.rows(sql, p);
        EXPECT_EQ(rs.size(), 1u) << sql.toStdString();
        return rs.empty() ? db::Row{} : rs.front();
    }
    qint64 count(const QString& table) {
        // A table name cannot be a bound parameter, so it is joined into the text. Pass table
        // names written in the test.
        return db::toInt(db.scalar("SELECT COUNT(*) FROM " + table));
    }
    // Plays the caller's part: UpdateStock works inside a transaction it does not own, and the
    // commit happens here only when it returns true. On false the transaction goes out of scope
    // uncommitted, which undoes whatever was written. The voucher date is fixed at 10 January 2024
    // and the additional reference is empty.
    bool post(const QString& kind, int mode, qint64 ref, StockLine& l, bool cleared = true) {
        db::Transaction t(db);
        const bool ok = UpdateStock(kind, mode, ref, {}, l, QDate(2024, 1, 10), cleared);
        if (ok) t.commit();
        return ok;
    }
};

// Posts 10 + 2 free into a batch that already holds 3, then checks the four effects in turn: the
// ledger row, the batch row, the item's rates and the reset of the record.
TEST_P(StockPostingTest, PurchaseRaisesBatchWritesLedgerRowAndSetsItemRates) {
    addItem(1);
    addBatch(5, 1, "B1", 3);
    StockLine l = purchaseLine(1, "B1");
    l.SupplierName = "NEW SUPPLIER";
    ASSERT_TRUE(post("Purchase", mdlStock::StockIn, 77, l));
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();

    const db::Row h = one("SELECT StockHisId, VchDate, VchType, RefId, AdnlRefID, ItemID, Batch, Expiry, "
                          "QtyIN, QtyOut, FreeQtyIn, FreeQtyOut, PvalueIN, PvalueOut, SValueIN, "
                          "SValueOut, MrpValueIN, MrpValueOut, blnNonSaleable, SrateWOTax "
                          "FROM tblStockHistory");
    EXPECT_EQ(db::toInt(h["StockHisId"]), 1);
    EXPECT_EQ(db::toDate(h["VchDate"]), QDate(2024, 1, 10));
    EXPECT_EQ(db::toText(h["VchType"]), "Purchase");
    EXPECT_EQ(db::toInt(h["RefId"]), 77);
    EXPECT_EQ(db::toText(h["AdnlRefID"]), "");
    EXPECT_EQ(db::toInt(h["ItemID"]), 1);
    EXPECT_EQ(db::toText(h["Batch"]), "B1");
    EXPECT_EQ(db::toDate(h["Expiry"]), QDate(2024, 2, 29));
    // Free goods are inside QtyIN, 10 + 2 = 12, and are also reported separately in FreeQtyIn.
    // Adding the two columns would count them twice.
    EXPECT_DOUBLE_EQ(db::toDouble(h["QtyIN"]), 12);
    EXPECT_DOUBLE_EQ(db::toDouble(h["FreeQtyIn"]), 2);
    // The values use different quantities: purchase value is 12 x 5 = 60 and MRP value 12 x 10 =
    // 120, both with free goods, while sales value is 10 x 7 = 70 without them.
    EXPECT_DOUBLE_EQ(db::toDouble(h["PvalueIN"]), 60);
    EXPECT_DOUBLE_EQ(db::toDouble(h["SValueIN"]), 70);
    EXPECT_DOUBLE_EQ(db::toDouble(h["MrpValueIN"]), 120);
    for (const char* out : {"QtyOut", "FreeQtyOut", "PvalueOut", "SValueOut", "MrpValueOut"})
        EXPECT_DOUBLE_EQ(db::toDouble(h[out]), 0) << out;
    EXPECT_EQ(db::toInt(h["blnNonSaleable"]), 0);
    // The line gave no rate without tax, so its sales rate of 7 is stored instead.
    EXPECT_DOUBLE_EQ(db::toDouble(h["SrateWOTax"]), 7);

    const db::Row b = one("SELECT StockId, Qty, LastPurchaseQty, Prate, SRate, Mrp, PTR, Expiry, "
                          "MfgDate, RateInclusive, SupplierID, SupplierName, PurchInvNo FROM tblStock");
    // Still id 5: the existing row for this item and batch was updated, and one() has shown that
    // no second row was added.
    EXPECT_EQ(db::toInt(b["StockId"]), 5);
    EXPECT_DOUBLE_EQ(db::toDouble(b["Qty"]), 15);   // 3 + 10 + 2 free: the stock ledger's figure
    EXPECT_DOUBLE_EQ(db::toDouble(b["LastPurchaseQty"]), 12);
    EXPECT_DOUBLE_EQ(db::toDouble(b["Prate"]), 5);
    EXPECT_DOUBLE_EQ(db::toDouble(b["SRate"]), 7);
    EXPECT_DOUBLE_EQ(db::toDouble(b["Mrp"]), 10);
    EXPECT_DOUBLE_EQ(db::toDouble(b["PTR"]), 6);
    EXPECT_EQ(db::toDate(b["Expiry"]), QDate(2024, 2, 29));
    EXPECT_EQ(db::toDate(b["MfgDate"]), QDate(2023, 3, 1));
    // The batch had 1 here. Unlike the supplier id and invoice number, the flag is taken from the
    // line even when it is 0.
    EXPECT_EQ(db::toInt(b["RateInclusive"]), 0);
    EXPECT_EQ(db::toInt(b["SupplierID"]), 7);           // not given: kept
    EXPECT_EQ(db::toText(b["SupplierName"]), "NEW SUPPLIER");
    EXPECT_EQ(db::toText(b["PurchInvNo"]), "P-1");      // empty on the line: kept

    // A purchase also moves the item's own rates, here from 1 to 5 and from 2 to 10.
    const db::Row item = one("SELECT PRate, MRP FROM tblItemMaster WHERE ItemID = 1");
    EXPECT_DOUBLE_EQ(db::toDouble(item["PRate"]), 5);
    EXPECT_DOUBLE_EQ(db::toDouble(item["MRP"]), 10);

    // The record is reset for the next line; dates, PTR, flag and supplier name stay.
    EXPECT_EQ(l.ItemID, 0);
    EXPECT_EQ(l.Qty, 0);
    EXPECT_EQ(l.Free, 0);
    EXPECT_EQ(l.PRate, 0);
    EXPECT_EQ(l.SRate, 0);
    EXPECT_EQ(l.MRP, 0);
    EXPECT_TRUE(l.Batch.isEmpty());
    // Spare goes back to the text "0", not to an empty string.
    EXPECT_EQ(l.Spare, "0");
    EXPECT_EQ(l.PTR, 6);
    // The caller's record keeps the month end that was stored, not the 15th it was filled with.
    EXPECT_EQ(l.Expiry, QDate(2024, 2, 29));
    EXPECT_EQ(l.MfgDate, QDate(2023, 3, 1));
    EXPECT_EQ(l.SupplierName, "NEW SUPPLIER");
}

// Covers a leap February, a 30-day month, a common February and a date already at its month end,
// which must not roll into the next month.
TEST_P(StockPostingTest, ExpiryMovesToMonthEnd) {
    addItem(1);
    const struct { QDate in, stored; } cases[] = {
        {QDate(2024, 2, 15), QDate(2024, 2, 29)},
        {QDate(2025, 4, 3), QDate(2025, 4, 30)},
        {QDate(2023, 2, 1), QDate(2023, 2, 28)},
        {QDate(2024, 12, 31), QDate(2024, 12, 31)},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case its own batch and its own reference, so the two lookups
        // below find one row each.
        StockLine l = purchaseLine(1, QString("E%1").arg(++n));
        l.Expiry = c.in;
        ASSERT_TRUE(post("Purchase", mdlStock::StockIn, n, l));
        EXPECT_EQ(l.Expiry, c.stored);
        EXPECT_EQ(db::toDate(db.scalar("SELECT Expiry FROM tblStock WHERE Batch = ?", {QString("E%1").arg(n)})),
                  c.stored);
        EXPECT_EQ(db::toDate(db.scalar("SELECT Expiry FROM tblStockHistory WHERE RefId = ?", {n})),
                  c.stored);
    }
    EXPECT_EQ(mdlStock::DaysInMonth(QDate(2024, 1, 31)), 31);
    EXPECT_EQ(mdlStock::DaysInMonth(QDate(2024, 2, 1)), 29);
    // 2100 is divisible by 100 but not by 400, so it is no leap year and February has 28 days. The
    // invalid date in the next check gives 0, so callers must not take the result as a day number
    // unchecked.
    EXPECT_EQ(mdlStock::DaysInMonth(QDate(2100, 2, 10)), 28);
    EXPECT_EQ(mdlStock::DaysInMonth(QDate()), 0);
}

// An invalid expiry does not refuse the posting. The ledger row stores null, an existing batch
// keeps the date it had, and a new batch, having none to keep, gets null.
TEST_P(StockPostingTest, UnreadableExpiryIsStoredEmptyAndKeepsTheBatchExpiry) {
    addItem(1);
    addBatch(1, 1, "B1", 0);
    StockLine l = purchaseLine(1, "B1");
    l.Expiry = QDate();
    ASSERT_TRUE(post("Purchase", mdlStock::StockIn, 1, l));
    EXPECT_FALSE(l.Expiry.isValid());
    EXPECT_TRUE(db.scalar("SELECT Expiry FROM tblStockHistory").isNull());
    EXPECT_EQ(db::toDate(db.scalar("SELECT Expiry FROM tblStock")), QDate(2026, 6, 30));

    // The successful posting above cleared item, batch, quantities and rates, so the record has to
    // be built again before it can be posted.
    l = purchaseLine(1, "NEW");
    l.Expiry = QDate();
    ASSERT_TRUE(post("Purchase", mdlStock::StockIn, 2, l));
    EXPECT_TRUE(db.scalar("SELECT Expiry FROM tblStock WHERE Batch = 'NEW'").isNull());
}

// Selling from a batch that does not exist is allowed: the row is created and its quantity goes
// below zero. The first id in an empty table is 1.
TEST_P(StockPostingTest, SaleOnEmptyTableCreatesBatchWithNegativeQty) {
    addItem(3);
    StockLine l = purchaseLine(3, "S1");
    l.Qty = 4;
    l.Free = 1;
    ASSERT_TRUE(post("Sales", mdlStock::StockOut, 9, l));
    const db::Row b = one("SELECT StockId, Qty, Prate, SRate, Mrp, PTR, blnBanned, Expiry, "
                          "LastPurchaseQty FROM tblStock");
    EXPECT_EQ(db::toInt(b["StockId"]), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(b["Qty"]), -5);   // the free goods went out too
    EXPECT_DOUBLE_EQ(db::toDouble(b["SRate"]), 7);   // a new batch takes the sale's rates
    EXPECT_DOUBLE_EQ(db::toDouble(b["Mrp"]), 10);
    EXPECT_EQ(db::toInt(b["blnBanned"]), 0);
    EXPECT_EQ(db::toDate(b["Expiry"]), QDate(2024, 2, 29));
    const db::Row h = one("SELECT QtyIN, QtyOut, FreeQtyOut, PvalueOut, SValueOut, MrpValueOut "
                          "FROM tblStockHistory");
    EXPECT_DOUBLE_EQ(db::toDouble(h["QtyIN"]), 0);
    EXPECT_DOUBLE_EQ(db::toDouble(h["QtyOut"]), 5);
    EXPECT_DOUBLE_EQ(db::toDouble(h["FreeQtyOut"]), 1);
    // As on the way in, purchase and MRP values include the free unit, 5 x 5 = 25 and 5 x 10 = 50,
    // while the sales value leaves it out, 4 x 7 = 28.
    EXPECT_DOUBLE_EQ(db::toDouble(h["PvalueOut"]), 25);
    EXPECT_DOUBLE_EQ(db::toDouble(h["SValueOut"]), 28);
    EXPECT_DOUBLE_EQ(db::toDouble(h["MrpValueOut"]), 50);
    // A sale leaves the item master alone.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PRate FROM tblItemMaster WHERE ItemID = 3")), 1);
}

// On an existing batch a sale must not overwrite selling terms, dates or supplier. That differs
// from a sale that creates the batch, which fills these from the line.
TEST_P(StockPostingTest, SaleChangesOnlyPurchaseRateQtyAndLastQtyOfBatch) {
    addItem(1);
    addBatch(5, 1, "B1", 20);
    StockLine l = purchaseLine(1, "B1");
    l.Qty = 3;
    l.Free = 1;
    l.PRate = 4.25;
    // Flag and manufacturing date are set to differ from the batch's 1 and 1 December 2023, so an
    // unwanted overwrite would show below.
    l.RateInclusive = 0;
    l.MfgDate = QDate(2020, 1, 1);
    ASSERT_TRUE(post("Sales", mdlStock::StockOut, 1, l));
    const db::Row b = one("SELECT Qty, LastPurchaseQty, Prate, SRate, Mrp, PTR, Expiry, MfgDate, "
                          "RateInclusive, SupplierID, SupplierName FROM tblStock");
    EXPECT_DOUBLE_EQ(db::toDouble(b["Qty"]), 16);   // 3 sold and 1 given free
    // The last quantity is that of this movement, 3 + 1 = 4, although the movement is a sale.
    EXPECT_DOUBLE_EQ(db::toDouble(b["LastPurchaseQty"]), 4);
    EXPECT_DOUBLE_EQ(db::toDouble(b["Prate"]), 4.25);
    EXPECT_DOUBLE_EQ(db::toDouble(b["SRate"]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(b["Mrp"]), 9);
    EXPECT_DOUBLE_EQ(db::toDouble(b["PTR"]), 5.5);
    EXPECT_EQ(db::toDate(b["Expiry"]), QDate(2026, 6, 30));
    EXPECT_EQ(db::toDate(b["MfgDate"]), QDate(2023, 12, 1));
    EXPECT_EQ(db::toInt(b["RateInclusive"]), 1);
    EXPECT_EQ(db::toInt(b["SupplierID"]), 7);
    EXPECT_EQ(db::toText(b["SupplierName"]), "ACME");
}

TEST_P(StockPostingTest, RemovalDeletesOnlyThatDocumentAndLeavesBatchQty) {
    addItem(1);
    // Sales 1 has two rows to delete. Sales 2 shares its type and Purchase 1 shares its number, so
    // the removal must match on both type and reference to leave exactly those two.
    const struct { const char* kind; int mode; int ref; } docs[] = {
        {"Sales", mdlStock::StockOut, 1}, {"Sales", mdlStock::StockOut, 1},
        {"Sales", mdlStock::StockOut, 2}, {"Purchase", mdlStock::StockIn, 1}};
    for (const auto& d : docs) {
        StockLine l = purchaseLine(1, "B1");
        ASSERT_TRUE(post(d.kind, d.mode, d.ref, l));
    }
    const double qtyBefore = db::toDouble(db.scalar("SELECT Qty FROM tblStock"));
    // Removal needs only the document's type and reference. A record without item or batch is
    // accepted here, while the posting modes refuse one.
    StockLine empty;
    ASSERT_TRUE(post("Sales", mdlStock::RemoveDocument, 1, empty));
    EXPECT_EQ(count("tblStockHistory"), 2);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales' AND RefId = 1")), 0);
    // Removal does not give the quantity back: one purchase of 12 and three sales of 12 leave the
    // batch at -24 before and after. A caller that needs the batch corrected must do it
    // separately.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock")), qtyBefore);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

// Two postings share type and reference 4 and differ only in the additional reference. Removing
// "A" must leave the row of "B". UpdateStock is called directly because post() passes an empty
// additional reference.
TEST_P(StockPostingTest, AdditionalReferenceNarrowsTheRemoval) {
    addItem(1);
    for (const char* adnl : {"A", "B"}) {
        StockLine l = purchaseLine(1, "B1");
        db::Transaction t(db);
        ASSERT_TRUE(UpdateStock("Purchase", mdlStock::StockIn, 4, adnl, l, QDate(2024, 1, 1), true));
        t.commit();
    }
    StockLine empty;
    db::Transaction t(db);
    // The removal works with an invalid voucher date, as it writes no row that would need one.
    ASSERT_TRUE(UpdateStock("Purchase", mdlStock::RemoveDocument, 4, "A", empty, QDate(), false));
    t.commit();
    EXPECT_EQ(db::toText(db.scalar("SELECT AdnlRefID FROM tblStockHistory")), "B");
}

// With cleared passed as false, UpdateStock drops the earlier ledger row of the same type and
// reference before it writes the new one. The result is one row with 30 + 2 = 32, not two rows.
TEST_P(StockPostingTest, HistoryNotClearedIsReplacedByTheNewLine) {
    addItem(1);
    StockLine l = purchaseLine(1, "B1");
    ASSERT_TRUE(post("Opening Stock", mdlStock::StockIn, 1, l, false));
    l = purchaseLine(1, "B1");
    l.Qty = 30;
    ASSERT_TRUE(post("Opening Stock", mdlStock::StockIn, 1, l, false));
    EXPECT_EQ(count("tblStockHistory"), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT QtyIN FROM tblStockHistory")), 32);
}

TEST_P(StockPostingTest, BatchOnlyModesWriteNoLedgerRowAndKeepItemRates) {
    addItem(1, 1, 2);
    StockLine l = purchaseLine(1, "B1");
    ASSERT_TRUE(post("Purchase", mdlStock::BatchIn, 1, l));
    l = purchaseLine(1, "B1");
    l.Qty = 4;
    ASSERT_TRUE(post("Sales", mdlStock::BatchOut, 1, l));
    EXPECT_EQ(count("tblStockHistory"), 0);
    // The batch still moves with free goods counted, 12 in and 4 + 2 out, leaving 6. Only the
    // ledger row and the item's rates are left out in these modes.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock")), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PRate FROM tblItemMaster")), 1);
}

// The record is reused without purchaseLine, so this also covers the reset. Were SRateWOTax not
// back at 0 after the first posting, the 7 filled in for that line would be stored for the second
// one instead of 8.5.
TEST_P(StockPostingTest, SalesRateWithoutTaxFallsBackToEachLinesOwnRate) {
    addItem(1);
    StockLine l;
    const double rates[] = {7, 8.5};
    for (int i = 0; i < 2; ++i) {
        l.ItemID = 1;
        l.Batch = "B1";
        l.Qty = 1;
        l.SRate = rates[i];
        ASSERT_TRUE(post("Sales", mdlStock::StockOut, i + 1, l));
        EXPECT_EQ(l.SRateWOTax, 0);
    }
    l.ItemID = 1;
    l.Batch = "B1";
    l.Qty = 1;
    l.SRate = 10;
    // A rate that is given wins over the fallback: 9 is stored although the sales rate is 10.
    l.SRateWOTax = 9;
    ASSERT_TRUE(post("Sales", mdlStock::StockOut, 3, l));
    const auto rs = db.rows("SELECT SrateWOTax FROM tblStockHistory ORDER BY RefId");
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_DOUBLE_EQ(db::toDouble(rs[0][0]), 7);
    EXPECT_DOUBLE_EQ(db::toDouble(rs[1][0]), 8.5);
    EXPECT_DOUBLE_EQ(db::toDouble(rs[2][0]), 9);
}

// Each bad line is tried in modes 1 to 4, so the check holds for all of them. A batch made of
// blanks counts as missing.
TEST_P(StockPostingTest, MissingItemOrBatchIsRefusedAndWritesNothing) {
    addItem(1);
    const struct { qint32 item; QString batch; QString message; } cases[] = {
        {0, "B1", "Item id missing"},
        {1, "   ", "Batch"},
        {1, "", "Batch"},
    };
    for (const auto& c : cases) {
        for (int mode = 1; mode <= 4; ++mode) {
            // Clears the prompts of the previous round, so that the size check counts those of
            // this call alone.
            prompts->clear();
            StockLine l = purchaseLine(1, c.batch);
            l.ItemID = c.item;
            EXPECT_FALSE(post("Purchase", mode, 1, l));
            ASSERT_EQ(prompts->texts().size(), 1);
            EXPECT_EQ(prompts->last(), c.message);
            EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Warning);
            EXPECT_EQ(l.Qty, 10);   // the record is left as it was
        }
    }
    EXPECT_EQ(count("tblStock"), 0);
    EXPECT_EQ(count("tblStockHistory"), 0);
}

// The same odd batch name is posted twice and must find its own row again the second time, which
// shows that it is stored and compared as plain text.
TEST_P(StockPostingTest, QuotesPercentAndNonAsciiTextsAreStoredAndMatchedUnchanged) {
    addItem(1);
    const QString batch = QString::fromUtf8("O'B%_2\"ñ€");
    for (int i = 0; i < 2; ++i) {
        StockLine l = purchaseLine(1, batch);
        l.SupplierName = QString::fromUtf8("D'Souza & Sons 100%");
        l.PurchInvNo = "INV'7";
        ASSERT_TRUE(post("Purchase", mdlStock::StockIn, i + 1, l));
    }
    // A batch differing only after the % is a batch of its own.
    StockLine other = purchaseLine(1, "O'B%x");
    ASSERT_TRUE(post("Purchase", mdlStock::StockIn, 3, other));
    const db::Row b = one("SELECT Batch, Qty, SupplierName, PurchInvNo FROM tblStock WHERE Batch = ?", {batch});
    EXPECT_EQ(db::toText(b["Batch"]), batch);
    EXPECT_DOUBLE_EQ(db::toDouble(b["Qty"]), 24);   // twice 10 + 2 free
    EXPECT_EQ(db::toText(b["SupplierName"]), QString::fromUtf8("D'Souza & Sons 100%"));
    EXPECT_EQ(db::toText(b["PurchInvNo"]), "INV'7");
    EXPECT_EQ(count("tblStock"), 2);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE Batch = ?", {batch})), 2);
    StockLine empty;
    ASSERT_TRUE(post("Purchase", mdlStock::RemoveDocument, 1, empty));
    // Three ledger rows were written, two for this batch and one for the other. Removing purchase
    // 1 leaves two.
    EXPECT_EQ(count("tblStockHistory"), 2);
}

TEST_P(StockPostingTest, QuantityOnHandCountsSaleableRowsWithFreeGoods) {
    addItem(1);
    StockLine l = purchaseLine(1, "B1");
    ASSERT_TRUE(post("Purchase", mdlStock::StockIn, 1, l));
    l = purchaseLine(1, "B1");
    l.Qty = 3;
    l.Free = 0;
    ASSERT_TRUE(post("Sales", mdlStock::StockOut, 1, l));
    l = purchaseLine(1, "B1");
    l.Qty = 5;
    l.blnNonSaleable = 1;
    ASSERT_TRUE(post("Sales Return", mdlStock::StockIn, 1, l));
    const db::Row v = one("SELECT QOH, Free FROM VwStockQty WHERE ItemID = 1");
    // 12 in less 3 out gives 9. The return of 5 + 2 is marked non-saleable and stays out of both
    // the quantity on hand and the free figure.
    EXPECT_DOUBLE_EQ(db::toDouble(v["QOH"]), 9);
    EXPECT_DOUBLE_EQ(db::toDouble(v["Free"]), 2);
}

// A document is one transaction: when its second line fails, the caller rolls
// back and nothing of the document stays.
TEST_P(StockPostingTest, FailedSecondLineLeavesNothingOfTheDocument) {
    addItem(1);
    addItem(2);
    {
        db::Transaction t(db);
        StockLine l = purchaseLine(1, "B1");
        // This line succeeds and changes batch, ledger and item rate within the open transaction.
        // UpdateStock must not commit by itself, or the failure of the next line could no longer
        // undo it.
        ASSERT_TRUE(UpdateStock("Purchase", mdlStock::StockIn, 1, {}, l, QDate(2024, 1, 1), true));
        l = purchaseLine(0, "B2");
        EXPECT_FALSE(UpdateStock("Purchase", mdlStock::StockIn, 1, {}, l, QDate(2024, 1, 1), true));
        // the caller does not commit
    }
    EXPECT_EQ(count("tblStock"), 0);
    EXPECT_EQ(count("tblStockHistory"), 0);
    // Back at 1, so the rate of 5 set by the first line was undone along with its rows.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PRate FROM tblItemMaster WHERE ItemID = 1")), 1);
}

TEST_P(StockPostingTest, DatabaseErrorIsShownOnceAndTheCallerRollsBack) {
    addItem(1);
    // Renaming the ledger table makes the posting fail in the database, not in the checks on the
    // line. It is done before the transaction opens, so the rollback does not bring the table
    // back.
    db.exec("ALTER TABLE tblStockHistory RENAME TO tblStockHistoryAway");
    {
        db::Transaction t(db);
        StockLine l = purchaseLine(1, "B1");
        EXPECT_FALSE(UpdateStock("Purchase", mdlStock::StockIn, 1, {}, l, QDate(2024, 1, 1), true));
        // The record is reset only on success, so the caller still has the line as it was entered.
        EXPECT_EQ(l.Qty, 10);
    }
    ASSERT_EQ(prompts->texts().size(), 1);
    EXPECT_EQ(prompts->shown().front().icon, ui::Icon::Warning);
    EXPECT_EQ(count("tblStock"), 0);
}

VARNOK_DB_TEST_DATES(StockPostingTest);

// The two repairs: quantities recomputed from the bill lines, and sales rates
// taken from the item where a batch's sales rate equals its purchase rate.
class StockRepairTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp returns from that function only. Without this check the
        // inserts would still run.
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, SRate) VALUES (1, 'A', 15), (2, 'B', 9)");
        // B1 and C1 have a sales rate equal to the purchase rate and so qualify for the rate
        // repair, while B2 at 12 against 10 does not. The quantities 999, 5 and 1 disagree with
        // the bills, so the rebuild has to change each.
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Qty, Prate, SRate) VALUES "
                "(1, 1, 'B1', 999, 10, 10), (2, 1, 'B2', 5, 10, 12), (3, 2, 'C1', 1, 3, 3)");
    }
    // Rows written here belong to item 1 and are saleable. FreeQtyIn and FreeQtyOut are not set.
    void history(qint64 id, const QString& kind, qint64 ref, const QString& batch, double in, double out,
                 double pIn = 0, double sIn = 0) {
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "PvalueIN, SValueIN, blnNonSaleable) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, 0)",
                {id, kind, ref, batch, in, out, pIn, sIn});
    }
    double value(const QString& sql) { return db::toDouble(db.scalar(sql)); }
};

TEST_P(StockRepairTest, RebuildTakesQuantitiesFromTheBillLines) {
    db.exec("INSERT INTO tblPurchaseItem (InvID, ItemId, Batch, Qty, Free) VALUES (10, 1, 'B1', 10, 2), "
            "(11, 1, 'B2', 4, 0)");
    // StockDet ties a sale to its tblStock row by the id before the bar. Sale 21 lists rows 2 and
    // 1, and its whole quantity of 2 is taken from row 2, the one named first; the 5 and 1 after
    // the bars are not what gets deducted.
    db.exec("INSERT INTO tblSalesItem (InvID, ItemId, Qty, FREE, StockDet) VALUES (20, 1, 3, 1, '1|3/'), "
            "(21, 1, 2, 0, '2|5/1|1/')");
    history(1, "Purchase", 10, "B1", 0, 0);
    history(2, "Purchase", 11, "B2", 99, 0);
    history(3, "Purchase", 11, "B2", 99, 0);     // a doubled row: its count is shown
    history(4, "Sales", 20, "B1", 0, 0);
    // SalesCash is corrected from the same sales lines as Sales, so the 7 becomes 2. The Estimate
    // row below has no bill line and ends at 0.
    history(5, "SalesCash", 21, "B2", 0, 7);
    history(6, "Estimate", 22, "B1", 0, 4);

    mdlStock::RebuildStockFromBills();

    // The texts are compared in order. The "2" is the count for purchase 11, which has two ledger
    // rows.
    EXPECT_EQ(prompts->texts(), QStringList({"2", "Incorrectqty"}));
    EXPECT_DOUBLE_EQ(value("SELECT Qty FROM tblStock WHERE StockId = 1"), 8);   // 10 + 2 free in, 3 + 1 free out
    // 4 bought less 2 sold. The next row, C1, has no bill lines at all and drops from 1 to 0.
    EXPECT_DOUBLE_EQ(value("SELECT Qty FROM tblStock WHERE StockId = 2"), 2);
    EXPECT_DOUBLE_EQ(value("SELECT Qty FROM tblStock WHERE StockId = 3"), 0);
    // Stock-ledger quantities count the free goods, as the posting writes them.
    const struct { qint64 id; double in, out; } rows[] = {
        {1, 12, 0}, {2, 4, 0}, {3, 4, 0}, {4, 0, 4}, {5, 0, 2}, {6, 0, 0}};
    for (const auto& r : rows) {
        EXPECT_DOUBLE_EQ(value(QString("SELECT QtyIN FROM tblStockHistory WHERE StockHisId = %1").arg(r.id)), r.in);
        EXPECT_DOUBLE_EQ(value(QString("SELECT QtyOut FROM tblStockHistory WHERE StockHisId = %1").arg(r.id)), r.out);
    }
}

// The missing sales table breaks the rebuild. The test opens no transaction, so the repair has to
// undo its own writes, and B1 must still show 999.
TEST_P(StockRepairTest, RebuildFailureRollsEverythingBack) {
    db.exec("INSERT INTO tblPurchaseItem (InvID, ItemId, Batch, Qty, Free) VALUES (10, 1, 'B1', 10, 2)");
    db.exec("ALTER TABLE tblSalesItem RENAME TO tblSalesItemAway");
    mdlStock::RebuildStockFromBills();
    ASSERT_EQ(prompts->texts().size(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Qty FROM tblStock WHERE StockId = 1"), 999);
}

TEST_P(StockRepairTest, SalesRatesComeFromTheItemAfterTheQuestion) {
    // The purchase and sales values are equal for B1, 50 and 50, and differ for B2, 50 and 60.
    // That matches which of the two batches has equal rates.
    history(1, "Purchase", 1, "B1", 5, 0, 50, 50);
    history(2, "Purchase", 1, "B2", 5, 0, 50, 60);
    db.exec("INSERT INTO tblPurchaseItem (InvID, ItemId, Batch, Qty, Prate, Srate) VALUES "
            "(1, 1, 'B1', 5, 10, 10), (1, 1, 'B2', 5, 10, 12), (1, 2, 'C1', 1, 3, 4)");

    // The answer is queued before the call because the question is put during it. Answering No
    // must leave the rate at 10.
    prompts->expect("You chosed to update related tables of Purchase stock history, stock with Changed Rates",
                    ui::No);
    mdlStock::UpdateStockSalesRates();
    EXPECT_DOUBLE_EQ(value("SELECT SRate FROM tblStock WHERE StockId = 1"), 10);

    prompts->expect("You chosed to update related tables", ui::Yes);
    mdlStock::UpdateStockSalesRates();
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->last(), "Updated");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Information);
    // B1 takes 15 and C1 takes 9 from their items, while B2 keeps its own 12.
    EXPECT_DOUBLE_EQ(value("SELECT SRate FROM tblStock WHERE StockId = 1"), 15);
    EXPECT_DOUBLE_EQ(value("SELECT SRate FROM tblStock WHERE StockId = 2"), 12);
    EXPECT_DOUBLE_EQ(value("SELECT SRate FROM tblStock WHERE StockId = 3"), 9);
    // The ledger value follows the new rate, 5 x 15 = 75. The B2 row stays at 5 x 12 = 60.
    EXPECT_DOUBLE_EQ(value("SELECT SValueIN FROM tblStockHistory WHERE StockHisId = 1"), 75);
    EXPECT_DOUBLE_EQ(value("SELECT SValueIN FROM tblStockHistory WHERE StockHisId = 2"), 60);
    EXPECT_DOUBLE_EQ(value("SELECT COUNT(*) FROM tblPurchaseItem WHERE ItemId = 1 AND Srate = 15"), 2);
    EXPECT_DOUBLE_EQ(value("SELECT Srate FROM tblPurchaseItem WHERE ItemId = 2"), 4);
}

VARNOK_DB_TEST(StockRepairTest);

} // namespace
