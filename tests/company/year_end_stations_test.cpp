// The year-end roll-over while another workstation keeps billing in the open
// company: the other station is never held up for good (its saves are
// refused while the year is rolled over, and it saves them again after), and
// the new company is made from one snapshot of the open one, so each bill is
// in it whole (its stock and its postings) or not at all, and the bills in it
// are exactly those saved before the roll-over began.
#include "YearEndFixture.h"

#include "company/YearEnd.h"
#include "core/posting/DocumentLock.h"
#include "core/provision/Provision.h"
#include "core/schema/Schema.h"
#include "core/shell/mdlConnection.h"
#include "support/WorkerProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

using namespace company;

namespace {

constexpr double kOpening = 1000;
constexpr double kBillAmount = 10;

// One bill of the other station: one unit out of batch B1 and its sale
// posted to cash, in one transaction.
void postBill(const db::Database& db, qint64 ref)
{
    db::Transaction t(db);
    posting::lockDocument(db, "Sales", ref);
    mdlStock::StockLine l;
    l.ItemID = 1;
    l.Batch = "B1";
    l.Qty = 1;
    l.PRate = 5;
    l.SRate = kBillAmount;
    l.MRP = 12;
    l.Expiry = QDate(2027, 3, 1);
    if (!mdlStock::UpdateStock(db, "Sales", mdlStock::StockOut, ref, {}, l, QDate(2025, 3, 20), true))
        throw db::DbError("the stock line was not posted");
    mdlAccounts::PostVoucher(db, "Sales", QDate(2025, 3, 20), 3, 1, "", kBillAmount, ref, 0, QString::number(ref), "",
                             0);
    t.commit();
}

} // namespace

class YearEndStationsTest : public YearEndTestBase {
protected:
    void SetUp() override
    {
        YearEndTestBase::SetUp();
        if (IsSkipped())
            return;
        addItem(1);
        postStock("Purchase", mdlStock::StockIn, 1, 1, "B1", kOpening, 0);
    }
};

TEST_P(YearEndStationsTest, BillsSavedMeanwhileAreInTheNewCompanyWholeOrNotAtAll)
{
    const int bills = isPg() ? 400 : 150;
    QProcess* worker = testsupport::startWorker("RollOverWorker.PostBills", dbName,
                                                isPg() ? QString() : server->config().sqliteFolder(), 1, bills);
    // The roll-over starts once the other station is billing.
    QElapsedTimer wait;
    wait.start();
    while (count("tblVoucher") == 0 && wait.elapsed() < 60000)
        QThread::msleep(20);
    yearend::Options o;
    o.periodDate = QDate(2025, 4, 1);
    o.destination = "SHOP_2025";
    // The bills of the old year when the copy is made, and when the new year
    // is listed: nothing is saved in between.
    qint64 atCopy = -1, atListing = -1;
    const auto r = yearend::rollOver(startup, db, o, [&](const QString& step, int) {
        if (step == "Transfer  Completed ")
            atCopy = count("tblStockHistory", "VchType = 'Sales'");
        if (step == "Posting Startup Entry ")
            atListing = count("tblStockHistory", "VchType = 'Sales'");
    });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    const qint64 savedWhenDone = count("tblStockHistory", "VchType = 'Sales'");
    testsupport::finishWorkers({worker}, 300000);
    // The other station saved every bill.
    EXPECT_EQ(count("tblStockHistory", "VchType = 'Sales'"), bills);

    // k bills made it into the copy: the opening stock and the cash balance
    // both say the same k.
    db::Database nd = server->open(r.database);
    const double stock = db::toDouble(nd.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE ItemID = 1 "
                                                "AND Batch = 'B1'"));
    const double sold = kOpening - stock;
    const double cash = db::toDouble(nd.scalar("SELECT OpBalance FROM tblLedger WHERE LID = 3"));
    EXPECT_EQ(sold, std::floor(sold));
    EXPECT_GE(sold, 1);
    EXPECT_LE(sold, double(savedWhenDone));
    EXPECT_DOUBLE_EQ(sold, double(atCopy));
    EXPECT_EQ(atListing, atCopy);
    EXPECT_DOUBLE_EQ(cash, sold * kBillAmount);
    EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher")), 0);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblVoucher WHERE TrType <> 'Opening'")), 0);
    nd.close();
    // The open company holds every bill, whole.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory")), kOpening - bills);
    EXPECT_EQ(count("tblVoucher", "TrType = 'Sales'"), 2 * bills);
}

VARNOK_DB_TEST(YearEndStationsTest);

// The other station: bills one after another, a few milliseconds apart.
class RollOverWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        for (int i = 1; i <= testsupport::workerDocuments(); ++i) {
            for (;;) {
                try {
                    postBill(db, i);
                    break;
                } catch (const db::DbError& e) {
                    // The year is being rolled over: the user saves again later.
                    if (e.text() == posting::yearEndBusyText()) {
                        QThread::msleep(20);
                        continue;
                    }
                    FAIL() << "bill " << i << ": " << e.text().toStdString();
                }
            }
            QThread::msleep(5);
        }
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    }
};
[[maybe_unused]] const bool kRollOverWorker =
    testsupport::registerWorker<RollOverWorker>("RollOverWorker", "PostBills");
