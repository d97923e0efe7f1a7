// Two workstations saving documents at once into one company database: every
// maximum-plus-one id stays unique and every document stays whole. The
// workstations are two processes: this test program started again with a
// filter that runs PostingWorker.SaveDocuments. On SQLite they share the
// database file and wait for each other's write transaction.

#include "core/Globals.h"
#include "core/db/Database.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/mdlStock.h"
#include "support/DbTest.h"
#include "support/WorkerProcess.h"

namespace {

constexpr int kDocsPerWorkerPg = 1000;
constexpr int kDocsPerWorkerSqlite = 250;   // each save waits for the file lock and a disk sync
const char* const kWorkerAtOnce = "VARNOK_POSTING_WORKER_AT_ONCE";  // "1": through DocumentPosting

// One sales document: two stock lines (a shared batch and a batch of its own,
// which makes a new batch row) and two ledger postings, in one transaction.
void saveDocument(const db::Database& db, qint64 refId) {
    db::Transaction t(db);
    mdlStock::StockLine l;
    const QDate date(2024, 5, 1);
    l.ItemID = 1;
    l.Batch = "SHARED";
    l.Qty = 1;
    l.SRate = 10;
    if (!mdlStock::UpdateStock(db, "Sales", mdlStock::StockOut, refId, {}, l, date, true))
        throw db::DbError("stock line 1 failed");
    l.ItemID = 2;
    l.Batch = QString("OWN%1").arg(refId);
    l.Qty = 2;
    if (!mdlStock::UpdateStock(db, "Sales", mdlStock::StockOut, refId, {}, l, date, true))
        throw db::DbError("stock line 2 failed");
    mdlAccounts::PostVoucher(db, "Sales", date, 5001, 1, QString::number(refId), 30, refId, 1,
                             QString::number(refId), {}, 0);
    mdlAccounts::PostVoucher(db, "Sales", date, 5001, 2, QString::number(refId), 1.5, refId, 1,
                             QString::number(refId), {}, 0);
    t.commit();
}

// The same document collected and written at once.
void saveDocumentAtOnce(const db::Database& db, qint64 refId) {
    db::Transaction t(db);
    posting::DocumentPosting post(db);
    mdlStock::StockLine l;
    const QDate date(2024, 5, 1);
    l.ItemID = 1;
    l.Batch = "SHARED";
    l.Qty = 1;
    l.SRate = 10;
    post.addStock("Sales", mdlStock::StockOut, refId, {}, l, date);
    l.ItemID = 2;
    l.Batch = QString("OWN%1").arg(refId);
    l.Qty = 2;
    post.addStock("Sales", mdlStock::StockOut, refId, {}, l, date);
    post.addVoucher("Sales", date, 5001, 1, QString::number(refId), 30, refId, 1, QString::number(refId), {}, 0);
    post.addVoucher("Sales", date, 5001, 2, QString::number(refId), 1.5, refId, 1, QString::number(refId), {}, 0);
    if (post.stockLineCount() != 2 || post.voucherCount() != 2 || !post.write())
        throw db::DbError("the document was not posted");
    t.commit();
}

class PostingConcurrencyTest : public DbTest {
protected:
    void runWorkers(bool atOnce);
};

TEST_P(PostingConcurrencyTest, TwoProcessesPostingAtOnceKeepIdsUniqueAndDocumentsWhole) {
    runWorkers(false);
}

TEST_P(PostingConcurrencyTest, TwoProcessesWritingDocumentPostingsKeepIdsUniqueAndDocumentsWhole) {
    runWorkers(true);
}

void PostingConcurrencyTest::runWorkers(bool atOnce) {
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode) VALUES (1, 'A'), (2, 'B')");

    const int perWorker = isPg() ? kDocsPerWorkerPg : kDocsPerWorkerSqlite;
    QList<QProcess*> workers;
    for (int w = 1; w <= 2; ++w)
        workers << testsupport::startWorker("PostingWorker.SaveDocuments", dbName,
                                            isPg() ? QString() : server->config().sqliteFolder(), w, perWorker,
                                            {{kWorkerAtOnce, atOnce ? "1" : "0"}});
    testsupport::finishWorkers(workers, 300000);

    const int docs = 2 * perWorker;
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockHistory")), 2 * docs);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT StockHisId) FROM tblStockHistory")), 2 * docs);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock")), docs + 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT StockId) FROM tblStock")), docs + 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE Batch = 'SHARED'")), -docs);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher")), 4 * docs);
    // Every posting is a pair of its own, with one TrID per posting.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM (SELECT MainID FROM tblVoucher GROUP BY MainID "
                                  "HAVING COUNT(*) = 2 AND COUNT(DISTINCT TrID) = 1 "
                                  "AND SUM(AmountD) = SUM(AmountC)) x")),
              2 * docs);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT TrID) FROM tblVoucher")), 2 * docs);
    EXPECT_EQ(db::toInt(db.scalar("SELECT MAX(MainID) FROM tblVoucher")), 2 * docs);
    // Every document whole: two stock-ledger rows and four posting rows each.
    EXPECT_EQ(db::toInt(db.scalar(
                  "SELECT COUNT(*) FROM (SELECT RefId FROM tblStockHistory GROUP BY RefId "
                  "HAVING COUNT(*) = 2) x")),
              docs);
    EXPECT_EQ(db::toInt(db.scalar(
                  "SELECT COUNT(*) FROM (SELECT RefNo FROM tblVoucher GROUP BY RefNo "
                  "HAVING COUNT(*) = 4) x")),
              docs);
}

VARNOK_DB_TEST(PostingConcurrencyTest);

// The worker side: a test that exists only in a program started by the test
// above (with the worker's environment), so that ordinary runs neither list
// nor skip it.
class PostingWorker : public ::testing::Test {
public:
    void TestBody() override {
        ScopedPrompter prompts;
        const int worker = testsupport::workerNo();
        const int docs = testsupport::workerDocuments();
        db::Database db = testsupport::openWorkerDatabase();
        for (int i = 1; i <= docs; ++i) {
            try {
                if (qEnvironmentVariable(kWorkerAtOnce) == "1")
                    saveDocumentAtOnce(db, qint64(worker) * 1000000 + i);
                else
                    saveDocument(db, qint64(worker) * 1000000 + i);
            } catch (const db::DbError& e) {
                FAIL() << "document " << i << ": " << e.text().toStdString();
            }
        }
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    }
};

[[maybe_unused]] const bool kWorkerRegistered =
    testsupport::registerWorker<PostingWorker>("PostingWorker", "SaveDocuments");


} // namespace
