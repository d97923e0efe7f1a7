// Sales bills saved by other processes: two workstations saving at once, and a
// workstation killed at random moments while it saves. The workstations are
// this test program started again with a filter that runs SalesWorker.SaveBills
// (as the posting concurrency test does).

#include "core/Globals.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesColumns.h"
#include "support/DbTest.h"
#include "support/WorkerProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <random>

namespace {

// Opening quantity of each batch. A line takes at most 3 units and 1 free, so the 1000 bills of
// the largest two-worker run take at most 4000 from a batch, far below this figure.
constexpr double kStock = 1000000;

// Bill i of a worker: three lines (items 1 to 3), cash or credit, with or
// without GST, every fifth an estimate.
bool saveBill(const db::Database& db, int worker, int i)
{
    using namespace sales;
    SalesBillHeader h;
    // The estimate test comes first, so bills 5 and 10 are both estimates although one is odd and
    // one even. Of bills 1 to 10, four are Sales, four SalesCredit and two Estimate.
    h.vchType = i % 5 == 0 ? QStringLiteral("Estimate") : i % 2 ? QStringLiteral("Sales") : QStringLiteral("SalesCredit");
    h.mop = h.vchType == "SalesCredit" ? 1 : 0;
    h.partyId = 200;
    h.party = QStringLiteral("RAM MEDICALS");
    // Each kind numbers its bills under its own prefix.
    h.prefix = h.vchType == "SalesCredit" ? QStringLiteral("CR/") : QString();
    // Every bill of both workers proposes the same number 1. The tests expect no InvNo twice
    // within a kind, so the stored number has to be settled during the save.
    h.vchNo = h.prefix + QStringLiteral("1");
    h.billDate = QDate(2025, 4, 10);
    h.stateId = 32;
    h.salesManId = worker;
    h.roundOff = 0;
    MemoryLineTable t(1);
    for (int item = 1; item <= 3; ++item) {
        // Fills the last row. The addRow that ends each pass gives the next item a fresh one, so
        // the table ends with an unfilled row.
        const int r = t.rowCount() - 1;
        t.setItemId(r, item);
        t.setCell(r, ColSlNo, QString::number(r));
        t.setCell(r, ColItemCode, QStringLiteral("I%1").arg(item));
        t.setCell(r, ColBatch, QStringLiteral("B%1").arg(item));
        t.setCell(r, ColExpiry, QStringLiteral("30/Jun/27"));
        // Quantities run from 1 to 3 and differ between bills: bill 1 sells 3, 1 and 2 of items 1,
        // 2 and 3.
        t.setCell(r, ColQty, QString::number(1 + (i + item) % 3));
        t.setCell(r, ColFree, item == 2 ? QStringLiteral("1") : QString());
        t.setCell(r, ColRate, QString::number(100 + item));
        t.setCell(r, ColMrp, QStringLiteral("150"));
        t.setCell(r, ColPRate, QStringLiteral("40"));
        t.setCell(r, ColQoh, QString::number(kStock));
        // Bills 3, 6, 9 and so on carry no GST; the others carry 6 + 6.
        const QString gst = i % 3 ? QStringLiteral("6") : QStringLiteral("0");
        t.setCell(r, ColCgstPer, gst);
        t.setCell(r, ColSgstPer, gst);
        t.setCell(r, ColRateIncl, QStringLiteral("No"));
        t.addRow();
    }
    CalcSettings calc;
    calc.companyStateCode = 32;
    calc.roundOffMode = 0;
    SalesBillSave s(db, h, t, calc);
    // save runs only when check accepts the bill. Either one failing returns false, which stops
    // the worker.
    return s.check() && s.save();
}

// Seeds one party and three stocked items, lets worker processes save into the same database, then
// judges the result only by queries from this process.
class SalesConcurrencyTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to stop by
        // itself before it uses db.
        if (IsSkipped()) return;
        gSettings().gStateCode = 32;
        db.exec("INSERT INTO tblLedger (LID, LName) VALUES (200, 'RAM MEDICALS')");
        for (int item = 1; item <= 3; ++item) {
            db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (?, ?, ?, 1)",
                    {item, QString("I%1").arg(item), QString("Item %1").arg(item)});
            db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty) VALUES (?, ?, ?, ?, ?)",
                    {item, item, QString("B%1").arg(item), QDate(2027, 6, 30), kStock});
            // The opening purchase equals the batch row's quantity, so the stock view and tblStock
            // start level and both must fall by the same sales.
            db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                    "FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (?, ?, 'Purchase', 1, ?, ?, ?, 0, 0, 0, 0)",
                    {item, QDate(2025, 1, 1), item, QString("B%1").arg(item), kStock});
        }
    }
    QProcess* startWorker(int no, int bills)
    {
        return testsupport::startWorker("SalesWorker.SaveBills", dbName,
                                        isPg() ? QString() : server->config().sqliteFolder(), no, bills);
    }
    int count(const QString& sql) { return int(db::toInt(db.scalar(sql))); }
    // Every bill whole, the books balanced, every batch equal to its movements.
    void expectWholeAndConsistent()
    {
        // Three lines a bill; three stock-ledger rows for every bill but estimates.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE (SELECT COUNT(*) FROM tblSalesItem i "
                        "WHERE i.InvID = s.InvId) <> 3"),
                  0);
        // The reverse of the check above: no line left behind without its bill.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem i WHERE NOT EXISTS (SELECT 1 FROM tblSales s "
                        "WHERE s.InvId = i.InvID)"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE s.VchType <> 'Estimate' AND (SELECT COUNT(*) "
                        "FROM tblStockHistory h WHERE h.VchType = s.VchType AND h.RefId = s.InvId) <> 3"),
                  0);
        // Vouchers and bills are matched in both directions: here a bill without postings, next a
        // posting without its bill.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE s.VchType <> 'Estimate' AND NOT EXISTS "
                        "(SELECT 1 FROM tblVoucher v WHERE v.TrType = s.VchType AND v.RefNo = s.InvId)"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher v WHERE NOT EXISTS (SELECT 1 FROM tblSales s "
                        "WHERE s.VchType = v.TrType AND s.InvId = v.RefNo)"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory h WHERE h.VchType <> 'Purchase' AND NOT EXISTS "
                        "(SELECT 1 FROM tblSales s WHERE s.VchType = h.VchType AND s.InvId = h.RefId)"),
                  0);
        // COALESCE makes an empty voucher table balance at 0. Errors in two bills could cancel out
        // in this total, hence the check by bill that follows.
        EXPECT_NEAR(db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD), 0) - COALESCE(SUM(AmountC), 0) "
                                           "FROM tblVoucher")),
                    0, 1e-6);
        // Each bill's postings add up to its bill amount on the debit side.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE s.VchType <> 'Estimate' AND ABS(s.BillAmt - "
                        "(SELECT SUM(v.AmountD) FROM tblVoucher v WHERE v.TrType = s.VchType AND v.RefNo = s.InvId)) "
                        "> 0.001"),
                  0);
        for (int item = 1; item <= 3; ++item) {
            // Shared tail of the query for the quantity sold. Estimates are left out because they
            // must not move stock.
            const QString live = "FROM tblSalesItem i INNER JOIN tblSales s ON s.InvId = i.InvID "
                                 "WHERE s.VchType <> 'Estimate' AND i.ItemId = " + QString::number(item);
            const double out = db::toDouble(db.scalar("SELECT COALESCE(SUM(i.Qty + COALESCE(i.FREE, 0)), 0) " + live));
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT QOH FROM VwStockQty WHERE ItemID = ?", {item})),
                             kStock - out);
            // the batch row counts the free goods too: it is the batch's stock
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE ItemID = ?", {item})),
                             kStock - out);
        }
    }
};

TEST_P(SalesConcurrencyTest, TwoWorkstationsSavingAtOnce)
{
    const int perWorker = isPg() ? 500 : 150;   // SQLite waits for the file lock and a disk sync each save
    testsupport::finishWorkers({startWorker(1, perWorker), startWorker(2, perWorker)}, 600000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 2 * perWorker);
    // Count, distinct count and highest InvId all being equal means the ids run from 1 without a
    // gap, 1 to 1000 on PostgreSQL.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT InvId) FROM tblSales"), 2 * perWorker);
    // Numbers may repeat between kinds, so duplicates are looked for within one VchType.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT VchType, AutoNum FROM tblSales GROUP BY VchType, AutoNum "
                    "HAVING COUNT(*) > 1) x"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT VchType, InvNo FROM tblSales GROUP BY VchType, InvNo "
                    "HAVING COUNT(*) > 1) x"),
              0);
    EXPECT_EQ(count("SELECT MAX(InvId) FROM tblSales"), 2 * perWorker);
    expectWholeAndConsistent();
}

TEST_P(SalesConcurrencyTest, AWorkstationKilledWhileSavingLeavesEveryBillWholeOrAbsent)
{
    // A fixed seed repeats the same delays in every run, though the point in a save where the kill
    // lands still varies.
    std::mt19937 rng(20250410);
    int before = 0;
    for (int round = 1; round <= 4; ++round) {
        // Far more bills than a round lets it finish, so the worker is still saving when it is
        // killed.
        QProcess* p = startWorker(round, 100000);
        // Let it save some bills, then kill it at a random moment.
        QElapsedTimer waited;
        waited.start();
        while (count("SELECT COUNT(*) FROM tblSales") < before + 5 && waited.elapsed() < 60000) QThread::msleep(20);
        // Waits 50 to 449 ms more.
        QThread::msleep(50 + rng() % 400);
        p->kill();   // SIGKILL
        // The process must be gone before the count, or a late commit could change the tables
        // between the queries below.
        EXPECT_TRUE(p->waitForFinished(10000));
        delete p;
        const int now = count("SELECT COUNT(*) FROM tblSales");
        EXPECT_GT(now, before);
        // Rounds share one database, so each must add to what the killed workers before it left.
        before = now;
        SCOPED_TRACE(round);
        expectWholeAndConsistent();
    }
}

VARNOK_DB_TEST(SalesConcurrencyTest);

// The worker side, registered only in a program started by the tests above.
class SalesWorker : public ::testing::Test {
public:
    // The body is overridden directly because no TEST macro defines this test; registerWorker adds
    // it by name.
    void TestBody() override
    {
        ScopedPrompter prompts;
        const int worker = testsupport::workerNo();
        const int bills = testsupport::workerDocuments();
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gSettings().gStateCode = 32;
        for (int i = 1; i <= bills; ++i)
            ASSERT_TRUE(saveBill(db, worker, i)) << "bill " << i << ": " << prompts->last().toStdString();
        // Bills must also save without any prompt, since nobody is there to answer one.
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
        gLogin().gAdoConnection = db::Database();
    }
};

// Nothing reads the constant; its initialiser runs at program start for the sake of the call.
[[maybe_unused]] const bool kWorkerRegistered = testsupport::registerWorker<SalesWorker>("SalesWorker", "SaveBills");


} // namespace
