// Two workstations saving purchase bills at once into one company database:
// no InvId or AutoNumber is given twice, and stock and books stay whole. The
// workstations are two processes: this test program started again with a
// filter that runs PurchaseWorker.SaveBills. On SQLite they share the file
// and wait for each other's write transaction (fewer bills: each waits for a
// disk sync).

#include "PurchaseFixture.h"
#include "support/WorkerProcess.h"

using namespace purchase;

namespace {

constexpr int kBillsPerWorkerPg = 300;
constexpr int kBillsPerWorkerSqlite = 100;

// One bill: a line into a batch both workstations fill and one of its own.
PurchaseBill workerBill(int worker, int i)
{
    PurchaseBill b;
    b.invNo = QString("W%1-%2").arg(worker).arg(i);
    b.invDate = b.stockDate = QDate(2025, 4, 8);
    b.mop = "Credit";
    b.party = "Supplier A";
    b.ledgerId = 5001;
    b.partyGstin = "32ABCDE1234F1Z5";
    b.stateId = 32;
    for (int k = 0; k < 2; ++k) {
        PurchaseLine l;
        l.itemId = k + 1;
        l.nameText = "Item";
        l.batch = k == 0 ? QStringLiteral("SHARED") : QString("OWN%1-%2").arg(worker).arg(i);
        l.expiry = "30/Jun/27";
        l.mfgDate = "01/Jan/25";
        l.qty = 2;
        l.free = 1;
        l.prate = 10;
        l.mrp = 15;
        l.cgstPer = l.sgstPer = 6;
        b.lines.push_back(l);
    }
    return b;
}

class PurchaseConcurrencyTest : public PurchaseDbTest {};

TEST_P(PurchaseConcurrencyTest, TwoWorkstationsSavingAtOnceKeepIdsUniqueAndBooksWhole)
{
    const int perWorker = isPg() ? kBillsPerWorkerPg : kBillsPerWorkerSqlite;
    addItem(1, "PARA");
    addItem(2, "CROC");
    addSupplier(5001, "SUPA", "32ABCDE1234F1Z5", 32);

    QList<QProcess*> workers;
    for (int w = 1; w <= 2; ++w)
        workers << testsupport::startWorker("PurchaseWorker.SaveBills", dbName,
                                            isPg() ? QString() : server->config().sqliteFolder(), w, perWorker);
    testsupport::finishWorkers(workers, 600000);

    const int bills = 2 * perWorker;
    EXPECT_EQ(count("tblPurchase"), bills);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT InvId) FROM tblPurchase")), bills);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT AutoNumber) FROM tblPurchase")), bills);
    EXPECT_EQ(db::toInt(db.scalar("SELECT MAX(InvId) FROM tblPurchase")), bills);
    EXPECT_EQ(count("tblPurchaseItem"), 2 * bills);
    EXPECT_EQ(count("tblStockHistory"), 2 * bills);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT StockHisId) FROM tblStockHistory")), 2 * bills);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM (SELECT RefId FROM tblStockHistory "
                                  "GROUP BY RefId HAVING COUNT(*) = 2) x")),
              bills);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(QtyIN) FROM tblStockHistory WHERE Batch = 'SHARED'")),
                     3.0 * bills);
    EXPECT_EQ(count("tblStock"), bills + 1);
    // Two postings per bill, each a balanced pair, adding up to the bill amount.
    EXPECT_EQ(count("tblVoucher"), 4 * bills);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM (SELECT MainID FROM tblVoucher GROUP BY MainID "
                                  "HAVING COUNT(*) = 2 AND SUM(AmountD) = SUM(AmountC)) x")),
              2 * bills);
    EXPECT_EQ(db::toInt(db.scalar(
                  "SELECT COUNT(*) FROM tblPurchase p WHERE ABS(p.BillAmount - (SELECT SUM(v.AmountD) "
                  "FROM tblVoucher v WHERE v.RefNo = p.InvId AND v.TrType = 'Purchase')) < 0.001")),
              bills);
}

VARNOK_DB_TEST(PurchaseConcurrencyTest);

class PurchaseWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        const int worker = testsupport::workerNo();
        const int bills = testsupport::workerDocuments();
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gSettings().gStateCode = 32;
        PurchaseStore store(db, CalcSettings{2, 32});
        for (int i = 1; i <= bills; ++i) {
            PurchaseBill b = workerBill(worker, i);
            ASSERT_TRUE(store.save(b).saved) << "bill " << i << ": " << prompts->last().toStdString();
        }
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
        gLogin().gAdoConnection = db::Database();
    }
};

[[maybe_unused]] const bool kWorkerRegistered =
    testsupport::registerWorker<PurchaseWorker>("PurchaseWorker", "SaveBills");


} // namespace
