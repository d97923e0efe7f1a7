// The stock ledger's totals per batch and financial year kept beside it:
// after every kind of write (the stock writer's lines and removals, several
// rows in one statement, direct repairs of quantities, dates, kinds, batches
// and the saleable flag, deletes, merging items, clearing all data) they equal
// a fresh aggregate of tblStockHistory written here on its own, and an older
// database gets them filled at its next connection.

#include "support/DbDatesTest.h"
#include "company/DataRepairs.h"
#include "core/posting/mdlStock.h"
#include "core/schema/Schema.h"
#include "support/DbTest.h"
#include "support/StockTotals.h"

#include <QMap>

namespace {

class StockTotalTest : public DbTest {
protected:
    QMap<QString, QString> totals(bool fresh) { return testsupport::stockTotals(db, fresh); }
    void expectInStep(const char* after) {
        const auto fresh = totals(true);
        EXPECT_EQ(totals(false), fresh) << after;
    }
    void line(const QString& kind, int mode, qint64 ref, qint64 item, const QString& batch, double qty,
              const QDate& date, int nonSaleable = 0) {
        db::Transaction t(db);
        mdlStock::StockLine l;
        l.ItemID = qint32(item);
        l.Batch = batch;
        l.Qty = qty;
        l.PRate = 10;
        l.SRate = 12;
        l.MRP = 15;
        l.Expiry = QDate(2027, 3, 1);
        l.blnNonSaleable = nonSaleable;
        ASSERT_TRUE(mdlStock::UpdateStock(db, kind, mode, ref, {}, l, date, true));
        t.commit();
    }
    void addItem(qint64 item) {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (?, ?, ?, 1)",
                {item, "I" + QString::number(item), "ITEM " + QString::number(item)});
    }
};

TEST_P(StockTotalTest, TotalsFollowEveryWriteOfTheStockLedger) {
    for (qint64 item : {1, 2, 3}) addItem(item);
    const QDate may(2024, 5, 6), march(2025, 3, 31), april(2025, 4, 1);
    // The stock writer: opening stock, purchases, sales, a return, a
    // non-saleable line, a document removed and saved again.
    line("Opening Stock", mdlStock::StockIn, 1, 1, "B1", 20, QDate(2024, 3, 31));
    line("Purchase", mdlStock::StockIn, 1, 1, "B1", 10, may);
    line("Purchase", mdlStock::StockIn, 1, 2, "X", 5, may);
    line("Sales", mdlStock::StockOut, 1, 1, "b1", 3, march);   // the batch in another letter case
    line("Sales", mdlStock::StockOut, 2, 1, "B1", 2, april);   // the next year
    line("Sales Return", mdlStock::StockIn, 1, 1, "B1", 1, april);
    line("Stock Expired", mdlStock::StockOut, 1, 2, "X", 1, may, 1);
    expectInStep("the stock writer");
    line("Sales", mdlStock::RemoveDocument, 1, 0, {}, 0, march);
    line("Sales", mdlStock::StockOut, 1, 1, "B1", 4, march);
    expectInStep("a bill removed and saved again");
    EXPECT_EQ(totals(false).size(), 4);

    // Several rows in one statement, and rows the totals leave out or keep apart.
    struct Row { qint64 id; QVariant date, kind, item, batch; double in, out; QVariant nonSaleable; };
    const Row rows[] = {
        {901, may, "Purchase", 3, "Z", 7, 0, 0},
        {902, may, "OPENING", 3, "z", 2, 0, 0},                    // an opening kind in capitals
        {903, QVariant(), "Purchase", 3, "Z", 4, 0, 0},            // no date
        {904, QDate(2023, 4, 1), QVariant(), 3, "Z", 1, 0, 0},     // no kind, a year earlier
        {905, may, "Purchase", QVariant(), "Z", 9, 0, 0},          // no item
        {906, may, "Purchase", 3, QVariant(), 9, 0, 0},            // no batch
        {907, may, "Purchase", 3, "Z", 9, 0, QVariant()},          // no saleable flag
        {908, may, "Purchase", 3, "Z", 0.1, 0.3, 0},               // both sides, fractions
    };
    QStringList marks;
    db::Params values;
    for (const Row& r : rows) {
        marks << "(?, ?, ?, 1, ?, ?, ?, ?, ?)";
        values << r.id << r.date << r.kind << r.item << r.batch << r.in << r.out << r.nonSaleable;
    }
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
            "blnNonSaleable) VALUES " + marks.join(", "), values);
    expectInStep("one statement of many rows");

    // Repairs written straight into the ledger: each key column and the
    // quantities changed, rows moved into and out of the totals.
    const struct { const char* what; const char* sql; } repairs[] = {
        {"quantity", "UPDATE tblStockHistory SET QtyIN = QtyIN * 3 WHERE StockHisId = 901"},
        {"date across the year's end", "UPDATE tblStockHistory SET VchDate = ? WHERE StockHisId IN (901, 902)"},
        {"date taken away", "UPDATE tblStockHistory SET VchDate = NULL WHERE StockHisId = 908"},
        {"kind made opening", "UPDATE tblStockHistory SET VchType = 'opening stock' WHERE StockHisId = 904"},
        {"batch renamed", "UPDATE tblStockHistory SET Batch = 'Z2' WHERE StockHisId = 902"},
        {"batch given", "UPDATE tblStockHistory SET Batch = 'Z' WHERE StockHisId = 906"},
        {"made non-saleable", "UPDATE tblStockHistory SET blnNonSaleable = 1 WHERE StockHisId = 903"},
        {"made saleable", "UPDATE tblStockHistory SET blnNonSaleable = 0 WHERE StockHisId = 907"},
        {"a column outside the totals", "UPDATE tblStockHistory SET PvalueIN = 99"},
        {"rows deleted", "DELETE FROM tblStockHistory WHERE StockHisId IN (901, 905)"},
        {"every row of a batch deleted", "DELETE FROM tblStockHistory WHERE ItemID = 2"},
    };
    for (const auto& r : repairs) {
        db.exec(r.sql, QString(r.sql).contains('?') ? db::Params{april} : db::Params{});
        expectInStep(r.what);
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockTotal WHERE ItemID = 2")), 0);

    // Merging items moves the source's ledger rows to the target.
    db.exec("UPDATE tblStockHistory SET ItemID = 1 WHERE ItemID = 3");
    expectInStep("an item merged into another");
    EXPECT_FALSE(totals(false).isEmpty());

    // Each total carries its batch's rate: writes of the batches (tblStock)
    // put it anew, the batch matched with its letter case ignored.
    const auto rateOf = [&](const QString& batch) {
        const auto t = totals(false);
        for (auto it = t.cbegin(); it != t.cend(); ++it)
            if (it.key().startsWith("1|" + batch + "|")) return it.value().section(' ', 2);
        return QString("no total");
    };
    EXPECT_EQ(rateOf("b1"), "10.0000");   // the stock writer's batch
    EXPECT_EQ(rateOf("z"), "-");          // rows written straight into the ledger: no batch yet
    const struct { const char* what; const char* sql; const char* b1, * z, * z2; } batches[] = {
        {"a rate changed", "UPDATE tblStock SET Prate = 11 WHERE ItemID = 1 AND Batch = 'B1'", "11.0000", "-", "-"},
        {"a quantity changed", "UPDATE tblStock SET Qty = Qty + 1", "11.0000", "-", "-"},
        {"a batch added after its rows, in another letter case",
         "INSERT INTO tblStock (StockId, ItemID, Batch, Qty, Prate) VALUES (9001, 1, 'z', 0, 4)", "11.0000",
         "4.0000", "-"},
        {"the batch renamed", "UPDATE tblStock SET Batch = 'z2' WHERE StockId = 9001", "11.0000", "-", "4.0000"},
        {"only its letter case changed", "UPDATE tblStock SET Batch = 'Z2' WHERE StockId = 9001", "11.0000", "-",
         "4.0000"},
        {"moved to another item", "UPDATE tblStock SET ItemID = 2 WHERE StockId = 9001", "11.0000", "-", "-"},
        {"two batches in one statement",
         "INSERT INTO tblStock (StockId, ItemID, Batch, Qty, Prate) VALUES (9002, 1, 'Z', 0, 5), "
         "(9003, 1, 'z2', 0, NULL)", "11.0000", "5.0000", "-"},
        {"a rate given", "UPDATE tblStock SET Prate = 6 WHERE StockId = 9003", "11.0000", "5.0000", "6.0000"},
        {"batches removed", "DELETE FROM tblStock WHERE StockId IN (9002, 9003) OR Batch = 'b1'", "-", "-", "-"},
    };
    for (const auto& b : batches) {
        db.exec(b.sql);
        expectInStep(b.what);
        EXPECT_EQ(rateOf("b1"), b.b1) << b.what;
        EXPECT_EQ(rateOf("z"), b.z) << b.what;
        EXPECT_EQ(rateOf("z2"), b.z2) << b.what;
    }

    company::clearAllData(db, "ADMIN");
    EXPECT_TRUE(totals(false).isEmpty());
}

TEST_P(StockTotalTest, AnOlderDatabaseGetsItsTotalsAtTheNextConnection) {
    addItem(1);
    line("Purchase", mdlStock::StockIn, 1, 1, "B1", 10, QDate(2024, 6, 1));
    line("Sales", mdlStock::StockOut, 1, 1, "B1", 4, QDate(2025, 6, 1));
    // As a database made before the totals: no triggers, no table.
    for (const db::Row& r : db.rows(isPg() ? "SELECT tgname, tgrelid::regclass::text FROM pg_trigger WHERE "
                                             "tgname LIKE 'trg_stocktotal%' OR tgname LIKE 'trg_stockrate%'"
                                           : "SELECT name FROM sqlite_master WHERE type = 'trigger' "
                                             "AND (name LIKE 'trg_stocktotal%' OR name LIKE 'trg_stockrate%')"))
        db.exec(isPg() ? "DROP TRIGGER " + db::toText(r[0]) + " ON " + db::toText(r[1])
                       : "DROP TRIGGER " + db::toText(r[0]));
    db.exec("DROP TABLE tblStockTotal");
    line("Sales", mdlStock::StockOut, 2, 1, "B1", 1, QDate(2024, 7, 1));

    EXPECT_TRUE(schema::UpkeepShortStage(db).changedAnything());
    expectInStep("the upkeep");
    EXPECT_EQ(totals(false).size(), 2);   // the two years of the batch
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());   // in place: nothing more to do

    line("Sales", mdlStock::StockOut, 3, 1, "B1", 2, QDate(2024, 8, 1));
    expectInStep("a line after the upkeep");
}

VARNOK_DB_TEST_DATES(StockTotalTest);

} // namespace
