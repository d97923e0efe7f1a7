// The views of the company layout: quantity on hand per batch, stock movement
// totals and the HSN-wise lines of the GST returns.

#include "support/DbDatesTest.h"
#include "core/schema/Schema.h"
#include "support/DbTest.h"

namespace {

// Runs the schema's read-only views against a database filled row by row and checks the figures
// they derive. The helpers insert one item, one batch or one history row with mostly fixed values,
// so a test spells out just what its view depends on; other tables are filled with inline SQL.
// Each test then selects from a view by column position, so the order of the select list and the
// indexes in the checks must change together. Ids are chosen by hand, and rows refer to each other
// through them.
class SchemaViewsTest : public DbTest {
protected:
    void item(int id, const QString& code, const QString& hsn = "3004") {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, CategoryID, Unit, RateInclusive, "
                "HSNCODE, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, mnfID) "
                "VALUES (?, ?, ?, 1, 'STRIP', 1, ?, 6, 6, 12, 0, 1)",
                {id, code, code + " TAB", hsn});
    }
    // Qty is stored as 0, so any quantity on hand a view reports for the batch has to come from
    // tblStockHistory.
    void batch(int stockId, int itemId, const QString& batch) {
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR) "
                "VALUES (?, ?, ?, ?, 0, 5, 8, 10, 7)",
                {stockId, itemId, batch, QDate(2030, 6, 30)});
    }
    // RefId, the date and FreeQtyOut are fixed, so rows differ just by what is passed in. The
    // non-saleable flag comes before the free quantity: (12, 0, 0, 2) means 12 in, 0 out,
    // saleable, 2 free.
    void history(int id, int itemId, const QString& batch, double in, double out, int nonSaleable,
                 double freeIn = 0, const QString& kind = "Purchase") {
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, 0, ?)",
                {id, QDate(2024, 5, 1), kind, itemId, batch, in, out, freeIn, nonSaleable});
    }
};

TEST_P(SchemaViewsTest, QuantityOnHandCountsSaleableRows) {
    item(1, "PCM");
    batch(1, 1, "B1");
    batch(2, 1, "B2");
    history(1, 1, "B1", 12, 0, 0, 2);
    history(2, 1, "b1", 0, 5, 0);            // the same batch, written in other letters
    history(3, 1, "B1", 3, 0, 1, 0, "Sales Return");   // returned as not saleable

    auto r = db.rows("SELECT QOH, Free, StockId, Batch, RateInclusive, Expr1, HSNCODE, CGSTTaxPer, PTR, Expiry "
                     "FROM VwStockQty WHERE ItemID = 1 ORDER BY StockId");
    ASSERT_EQ(r.size(), 2u);
    // 12 in less 5 out is 7. The 5 counts although its row says "b1", so batches must match
    // regardless of letter case, and the 3 flagged non-saleable are left out; with them the result
    // would be 10.
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][0]), 7);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][1]), 2);
    EXPECT_EQ(db::toText(r[0][6]), "3004");
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][7]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][8]), 7);
    EXPECT_EQ(db::toDate(r[0][9]), QDate(2030, 6, 30));
    EXPECT_EQ(db::toInt(r[0][4]), 1);
    EXPECT_EQ(db::toInt(r[0][5]), 1);
    // NULL, not 0, tells a batch with nothing to count from one whose stock was used up.
    EXPECT_TRUE(r[1][0].isNull());   // a batch without history

    // a batch whose history is all non-saleable has no quantity on hand either
    batch(3, 1, "B3");
    history(4, 1, "B3", 4, 0, 1);
    EXPECT_TRUE(db.scalar("SELECT QOH FROM VwStockQty WHERE StockId = 3").isNull());

    // the designer's Stock view counts every row, 0 when there is none
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName) VALUES (1, 'CIPLA')");
    // 12 - 5 + 3 = 10: the non-saleable return that VwStockQty skips is included here.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT QOH FROM Stock WHERE Batch = 'B1'")), 10);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Value FROM Stock WHERE Batch = 'B2'")), 0);
}

TEST_P(SchemaViewsTest, StockViewTotalsByKindAndDate) {
    item(1, "PCM");
    history(1, 1, "B1", 10, 0, 0, 1);
    history(2, 1, "B1", 5, 0, 0);
    history(3, 1, "B1", 0, 4, 0, 0, "Sales");
    // The three rows share item, batch and date, so they collapse to one row per voucher type.
    // Ordering by VchType puts Purchase at index 0 and Sales at index 1.
    const auto r = db.rows("SELECT VchType, QtyIN, QtyOut, FreeQtyIn, Category FROM tblStockView ORDER BY VchType");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(db::toText(r[0][0]), "Purchase");
    // 10 + 5 from the two purchases; their free quantities add up to 1 + 0 below.
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][1]), 15);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][3]), 1);
    EXPECT_EQ(db::toText(r[0][4]), "<NONE>");
    EXPECT_DOUBLE_EQ(db::toDouble(r[1][2]), 4);
}

// Feeds purchasehsn from three sources, purchase bills, stock vouchers and accounts vouchers, and
// tells them apart afterwards by a different Vchtype for each.
TEST_P(SchemaViewsTest, PurchaseHsnCountsEveryLine) {
    item(1, "PCM", "3004");
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId, StateID) "
            "VALUES (1, 'A-1', ?, 'Purchase', 101, 32)", {QDate(2024, 5, 2)});
    for (int i = 0; i < 2; ++i)   // two identical lines of one bill
        db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Amount, Conversion, CGSTTaxAmt, "
                "SGSTTaxAmt, IGSTTaxAmt, itaxableamt, icessAmt) VALUES (?, 1, 1, 10, 112, 1, 6, 6, 0, 100, 0)",
                {i + 1});
    // a stock voucher line
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, StateID) "
            "VALUES (4, '1', 'Purchase Return', ?, 101, 32)", {QDate(2024, 5, 3)});
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, QtyIN, QtyOut, Amount, CGSTTaxAmt, "
            "SGSTTaxAmt, IGSTTaxAmt, ItaxableAmt, IcessAmt) VALUES (4, 1, 1, 0, 3, 33.6, 1.8, 1.8, 0, 30, 0)");
    // an accounts voucher with GST, written as two lines repeating its totals
    for (int i = 0; i < 2; ++i)
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, partyID, StateID, "
                "HSNID, QTY, CGSTTotal, SGSTTotal, IGSTTotal, BillAmount) "
                "VALUES (9, '3', ?, 23, 101, ?, 'Payment', 101, 32, '9983', 1, 9, 9, 0, 218)",
                {QDate(2024, 5, 4), i == 0 ? 120.0 : 80.0});

    const auto p = db.rows("SELECT COUNT(*), SUM(qty), SUM(TaxableValue), SUM(CGST) FROM purchasehsn WHERE Vchtype = 'Purchase'");
    // The two bill lines are alike but for SlNo, which a view could easily lose. If equal rows
    // were merged, as a plain UNION does, this would be 1 line with quantity 10 and taxable value
    // 100.
    EXPECT_EQ(db::toInt(p[0][0]), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(p[0][1]), 20);
    EXPECT_DOUBLE_EQ(db::toDouble(p[0][2]), 200);
    EXPECT_DOUBLE_EQ(db::toDouble(p[0][3]), 12);

    const auto j = db.rows("SELECT qty, Conversion, HSNCode, itemid, stateid FROM purchasehsn WHERE Vchtype = 'Purchase Return'");
    ASSERT_EQ(j.size(), 1u);
    // The voucher line has its 3 in QtyOut and nothing in QtyIN, yet qty comes out positive. Its
    // insert gives no HSN code; 3004 is the one set on the item.
    EXPECT_DOUBLE_EQ(db::toDouble(j[0][0]), 3);
    EXPECT_DOUBLE_EQ(db::toDouble(j[0][1]), 1);
    EXPECT_EQ(db::toText(j[0][2]), "3004");

    const auto n = db.rows("SELECT itemid, Unit, CessAmount, HSNCode, TaxableValue, CGST, NetAmount, LedgerId, "
                           "invdate, invno, stateid FROM purchasehsn WHERE Vchtype = 'Payment'");
    // Two stored lines become one. Their amounts are added, 120 + 80 = 200, while the repeated
    // totals are taken once: 200 + 9 + 9 = 218. Summing those as well would give a CGST of 18 and
    // a net amount of 436.
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(db::toInt(n[0][0]), 0);
    EXPECT_EQ(db::toText(n[0][1]), "");
    // The voucher has no item, so itemid is 0 and Unit an empty string; NULL is ruled out
    // separately from the text comparison.
    EXPECT_FALSE(n[0][1].isNull());
    EXPECT_DOUBLE_EQ(db::toDouble(n[0][2]), 0);
    EXPECT_EQ(db::toText(n[0][3]), "9983");
    EXPECT_DOUBLE_EQ(db::toDouble(n[0][4]), 200);
    EXPECT_DOUBLE_EQ(db::toDouble(n[0][5]), 9);
    EXPECT_DOUBLE_EQ(db::toDouble(n[0][6]), 218);
    EXPECT_EQ(db::toInt(n[0][7]), 101);
    EXPECT_EQ(db::toDate(n[0][8]), QDate(2024, 5, 4));
    EXPECT_EQ(db::toText(n[0][9]), "3");

    // the returns join the lines to the states and the ledger by number
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM purchasehsn s JOIN tblStates st ON st.StateId = s.stateid "
                        "JOIN tblLedger l ON l.LID = s.LedgerId").toInt(), 4);
}

TEST_P(SchemaViewsTest, DesignerViewsOnePerLineAndPosting) {
    item(1, "PCM");
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'CIPLA', 'CIP')");
    db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, LedgerId, Cancelled, CessOnMedTax, CessOnTax) "
            "VALUES (1, 'S1', ?, 'Sales', 100, 1, 1, 2)", {QDate(2024, 5, 2)});
    for (int i = 1; i <= 3; ++i)
        db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Free, Rate, Amount) VALUES (?, 1, 1, 2, 1, 10, 20)", {i});
    // No ORDER BY is needed, since the three lines differ just in slno and any of them may come
    // first. The bill is marked cancelled and its lines are still expected.
    const auto s = db.rows("SELECT Cancelled, TotItemQty, SaleValue, CessOnTaxTot, ledgerName FROM Sales");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(db::toInt(s[0][0]), 1);
    // Qty 2 + Free 1 for a single line, not a total over the bill.
    EXPECT_DOUBLE_EQ(db::toDouble(s[0][1]), 3);
    EXPECT_DOUBLE_EQ(db::toDouble(s[0][2]), 20);
    // CessOnMedTax 1 + CessOnTax 2 from the bill's header.
    EXPECT_DOUBLE_EQ(db::toDouble(s[0][3]), 3);
    EXPECT_EQ(db::toText(s[0][4]), "<GEN CUST>");

    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, AmountD, AmountC) "
            "VALUES (1, 1, 'Payment', ?, 23, 3, '1', 100, 0), (1, 1, 'Payment', ?, 3, 23, '1', 0, 100)",
            {QDate(2024, 5, 2), QDate(2024, 5, 2)});
    // The payment is posted as two mirrored rows, and both must appear. Sorting by AmountD
    // descending puts the 100 debit first, with ledger 23 as debit and 3 as credit; the second row
    // carries the 100 in AmountC.
    const auto a = db.rows("SELECT Debitledger, CreditLedger, AmountD, AmountC FROM Accounts ORDER BY AmountD DESC");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(db::toText(a[0][0]), "OTHER EXPENSES");
    EXPECT_EQ(db::toText(a[0][1]), "CASH");
    EXPECT_DOUBLE_EQ(db::toDouble(a[1][3]), 100);
}

VARNOK_DB_TEST_DATES(SchemaViewsTest);

} // namespace
