// Expired stock: the batches expiring in a period, the supplier's makers, the
// balance and purchase history, and the lines of the purchase return.
#include "StockFixture.h"

#include "stock/ExpiredStock.h"

using namespace stock;

// Seeds a small stock and checks what the expired-stock functions read from it. The batches differ
// in one respect each (expiry, quantity, item status or maker), so a wrong row in a result points
// to the rule that let it in. The tests share one period, 15 February to 15 March 2025, and the
// return lines are built from the rows the listing gives, so both depend on the listing order.
// Supplier makers, balance and purchase history are read straight from their tables.
class ExpiredStockTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the inserts
        // below would run with no database ready.
        if (IsSkipped()) return;
        gLogin().gAppDate = QDate(2025, 3, 15);
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (4, 'FOUR', 'M4'), (17, 'SEVENTEEN', "
                "'M17'), (5, 'FIVE', 'M5')");
        addItem(1, "PA1", 4);
        addItem(2, "PB2", 17);
        addItem(3, "PC3", 5);
        addItem(4, "PD4", 4);
        // PD4 has stock of 9 and an expiry inside the period, so its status is the one thing that
        // can keep batch OFF out of the list.
        db.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = 4");
        // For the period 15 February to 15 March, FEB is inside, JAN ends too early and MAR too
        // late, while ZERO is inside but has no stock.
        batch(1, 1, "FEB", QDate(2025, 2, 28), 6);
        batch(2, 1, "JAN", QDate(2025, 1, 31), 6);
        batch(3, 1, "MAR", QDate(2025, 3, 31), 6);
        batch(4, 2, "FEB2", QDate(2025, 2, 28), 3);
        batch(5, 3, "FEB3", QDate(2025, 2, 28), 2);
        batch(6, 3, "ZERO", QDate(2025, 2, 28), 0);
        batch(7, 4, "OFF", QDate(2025, 2, 28), 9);
        addParty(300, "SUPPLIER A", "SUPPLIER");
    }
    // The expiry is written by a second statement because addBatch is not given one here; the id
    // must be the batch's StockId for the update to find it.
    void batch(qint64 id, qint64 item, const QString& b, const QDate& expiry, double qty)
    {
        addBatch(id, item, b, qty);
        db.exec("UPDATE tblStock SET Expiry = ? WHERE StockId = ?", {expiry, id});
    }
    // An empty list of makers means no restriction, not an empty result.
    QStringList listed(const QVector<qint64>& makers = {})
    {
        QStringList out;
        for (const ExpiredRow& r : expiredBatches(db, QDate(2025, 2, 15), QDate(2025, 3, 15), makers))
            out << r.itemCode + "|" + r.batch;
        return out;
    }
};
VARNOK_DB_TEST(ExpiredStockTest);

TEST_P(ExpiredStockTest, ListsBatchesWithStockExpiringInThePeriod)
{
    EXPECT_EQ(listed(), QStringList({"PA1|FEB", "PB2|FEB2", "PC3|FEB3"}));
    EXPECT_EQ(listed({4, 17}), QStringList({"PA1|FEB", "PB2|FEB2"}));
    // each entry is one batch row, known by its own id
    const auto rows = expiredBatches(db, QDate(2025, 2, 15), QDate(2025, 3, 15));
    // Stops the test here on a wrong count, since the lines below index into the rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].stockId, 1);
    EXPECT_DOUBLE_EQ(rows[0].qoh, 6);
    EXPECT_EQ(rows[0].expiry, QDate(2025, 2, 28));
}

// The quantity on hand is the batch stock VwStockQty gives everywhere else:
// saleable rows only, the batch in any letter case, a row with a missing
// quantity left out, sales taking stock away, free goods apart.
TEST_P(ExpiredStockTest, QuantityOnHandIsTheBatchStockOfTheView)
{
    struct Row { qint64 id; qint64 stockId; QString batch; QVariant in, out; double freeIn; int nonSaleable; };
    // Batch 1 ends at 6 - 2 = 4, as the non-saleable 5 is ignored. Batch 4 stays at 3. Batch 5
    // ends at 2 - 2 = 0 and leaves the list, because its 7 free units do not count.
    const std::vector<Row> rows = {
        {101, 1, "feb", 0.0, 2.0, 0, 0},                          // sold, other letter case
        {102, 1, "FEB", 5.0, 0.0, 0, 1},                          // non-saleable: not counted
        {103, 4, "FEB2", 4.0, QVariant(QMetaType(QMetaType::Double)), 0, 0},   // quantity missing
        {104, 5, "FEB3", 0.0, 0.0, 7, 0},                         // free goods only
        {105, 5, "FEB3", 0.0, 2.0, 0, 0},                         // sold out
    };
    for (const Row& r : rows)
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "FreeQtyIn, FreeQtyOut, blnNonSaleable) SELECT ?, ?, 'Sales', ?, ItemID, ?, ?, ?, ?, 0, ? FROM "
                "tblStock WHERE StockId = ?",
                {r.id, QDate(2025, 2, 1), r.id, r.batch, r.in, r.out, r.freeIn, r.nonSaleable, r.stockId});
    QStringList got, view;
    for (const ExpiredRow& e : expiredBatches(db, QDate(2025, 2, 15), QDate(2025, 3, 15)))
        got << QString::number(e.stockId) + "=" + QString::number(e.qoh);
    // The same filter and order as the listing, asked of the view directly. The fixed figures
    // checked afterwards catch the case where both sides are wrong alike.
    for (const db::Row& r : db.rows("SELECT v.StockId, v.QOH FROM VwStockQty v JOIN tblItemMaster i ON i.ItemID = "
                                    "v.ItemID WHERE i.ActiveStatus = 1 AND v.Expiry BETWEEN ? AND ? AND v.QOH > 0 "
                                    "ORDER BY i.ItemCode, v.Expiry, v.Batch, v.StockId",
                                    {QDate(2025, 2, 15), QDate(2025, 3, 15)}))
        view << QString::number(db::toInt(r[0])) + "=" + QString::number(db::toDouble(r[1]));
    EXPECT_EQ(got, view);
    EXPECT_EQ(got, QStringList({"1=4", "4=3"}));
}

TEST_P(ExpiredStockTest, SupplierMakersFromTheStoredList)
{
    struct Case { QVariant mnfIds; SupplierMakers::Status status; QVector<qint64> ids; };
    // The entry -1 is dropped, so a list holding nothing else counts as empty. One entry that is
    // not a number makes the whole list invalid: "3,x" does not yield 3.
    const std::vector<Case> cases = {
        {"4,17,-1", SupplierMakers::Listed, {4, 17}},
        {"", SupplierMakers::Empty, {}},
        {QVariant(QMetaType(QMetaType::QString)), SupplierMakers::Empty, {}},
        {"-1", SupplierMakers::Empty, {}},
        {"3,x", SupplierMakers::Invalid, {}},
        {"3);DELETE FROM tblStock;--", SupplierMakers::Invalid, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(db::toText(c.mnfIds).toStdString());
        db.exec("UPDATE tblLedger SET MnfIds = ? WHERE LID = 300", {c.mnfIds});
        const SupplierMakers m = supplierMakers(db, 300);
        EXPECT_EQ(m.status, c.status);
        EXPECT_EQ(m.ids, c.ids);
    }
    // Id 0 stands for no supplier chosen, while 999 is an id with no ledger row; the two get
    // different statuses.
    EXPECT_EQ(supplierMakers(db, 0).status, SupplierMakers::NoSupplier);
    EXPECT_EQ(supplierMakers(db, 999).status, SupplierMakers::NotFound);
}

TEST_P(ExpiredStockTest, BalanceAndPurchaseHistory)
{
    // All three batches of item 1 count whatever their expiry: 6 + 6 + 6 = 18.
    EXPECT_DOUBLE_EQ(itemBalance(db, 1), 18);
    db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, LedgerId) VALUES (1, 'P-1', ?, 300), (2, 'P-2', ?, 300)",
            {QDate(2024, 5, 1), QDate(2024, 9, 1)});
    db.exec("INSERT INTO tblPurchaseItem (InvId, ItemID, Batch, Expiry, Prate, MRP) VALUES "
            "(1, 1, 'FEB', ?, 30, 100), (2, 1, 'MAR', ?, 31, 50)",
            {QDate(2025, 2, 28), QDate(2025, 3, 31)});
    const auto h = itemPurchaseHistory(db, 1);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].invNo, "P-2");   // newest first
    EXPECT_EQ(h[0].supplier, "SUPPLIER A");
    // The expected rates are 1.04 times the MRP of each purchase: 50 gives 52 and 100 gives 104.
    EXPECT_DOUBLE_EQ(h[0].srate, 52);
    EXPECT_DOUBLE_EQ(h[1].srate, 104);
}

TEST_P(ExpiredStockTest, ReturnLinesTakeAllTheBatchStock)
{
    const auto rows = expiredBatches(db, QDate(2025, 2, 15), QDate(2025, 3, 15));
    // Picks the first and third rows, leaving out PB2, to show that lines follow the rows passed
    // in and not the whole listing.
    const auto lines = expiredReturnLines(db, {rows[0], rows[2]}, "#0.00");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].itemId, 1);
    EXPECT_EQ(lines[0].at(ColBatch), "FEB");
    // The whole 6 on hand goes out and nothing comes in; the format passed in shows in the rate,
    // not in the quantity.
    EXPECT_EQ(lines[0].at(ColQtyOut), "6");
    EXPECT_EQ(lines[0].at(ColQtyIn), "0");
    EXPECT_EQ(lines[0].at(ColPtr), "45.00");
    EXPECT_EQ(lines[0].expiry, QDate(2025, 2, 28));
    EXPECT_EQ(lines[1].at(ColBatch), "FEB3");
    EXPECT_EQ(lines[1].at(ColQtyOut), "2");
    EXPECT_TRUE(expiredReturnLines(db, {}, "#0.00").empty());
}
