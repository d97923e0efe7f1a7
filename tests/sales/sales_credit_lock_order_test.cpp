// Two counters on one customer's credit: one bills him on credit, drawing on
// his standing credit, while the other saves his credit return again. Every
// store takes its locks in one order (its own, the documents it draws on, the
// party's credit, then the masters and the stock), so the two never deadlock:
// every save of both is stored, and the server counts no deadlock.

#include "sales/SalesSaveFixture.h"
#include "stock/StockFixture.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

#include <QThread>

using namespace sales;

namespace {

class CreditLockOrderTest : public SalesSaveDbTest {
protected:
    qint64 serverDeadlocks()
    {
        if (!isPg()) return 0;
        db.exec("SELECT pg_stat_clear_snapshot()");
        return db::toInt(db.scalar("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()"));
    }
};

} // namespace

TEST_P(CreditLockOrderTest, ACreditBillAndACreditReturnSavedAgainNeverDeadlock)
{
    addItem(1, "A");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100000);
    // A cash bill of 1,000 to RAM MEDICALS; 200 come back on credit: 22,400.00
    // of credit stands for him.
    ASSERT_GT(saveNew("Sales", 0, 200, {{.qty = 1000, .cgst = 6, .sgst = 6, .qoh = 100000}}), 0);
    stock::Voucher back = gstReturn(stock::SalesReturn, 200, {}, QDate(2025, 4, 12), stockLine(1, "B1", 200, 0, 0, 100));
    back.retInvNo = "1";
    const stock::SaveOutcome out = stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).save(back);
    ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();

    const qint64 deadlocksBefore = serverDeadlocks();
    const int rounds = isPg() ? 30 : 12;
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    const QMap<QString, QString> env = testsupport::raceEnv(isPg() ? 150 : 400);
    testsupport::finishWorkers({testsupport::startWorker("CreditBillStation.Run", dbName, folder, 1, rounds, env),
                                testsupport::startWorker("CreditReturnStation.Run", dbName, folder, 2, rounds, env)},
                               600000);
    // Every bill stored, each drawing 1.00 of the credit; the return saved
    // again each round.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE MOP = 'Credit'"), rounds);
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote")), rounds, 1e-6);
    EXPECT_EQ(db::toText(db.scalar("SELECT Narration FROM tblStockJournal")), "round " + QString::number(rounds));
    EXPECT_EQ(serverDeadlocks(), deadlocksBefore);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

VARNOK_DB_TEST(CreditLockOrderTest);

namespace {

class CreditStation : public ::testing::Test {
public:
    explicit CreditStation(bool bills) : m_bills(bills) {}
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gSettings().gStateCode = 32;
        gLogin().gAppDate = QDate(2025, 4, 12);
        CalcSettings calc;
        calc.companyStateCode = 32;
        calc.roundOffMode = 0;
        stock::StockJournalStore returns(db, stock::StoreSettings{32, "#0.00", false});
        const qint64 returnId = db::toInt(db.scalar("SELECT VchID FROM tblStockJournal"));
        for (int n = 1; n <= testsupport::workerDocuments(); ++n) {
            testsupport::waitForSlot(n);
            prompts->clear();
            if (m_bills) {
                // A credit bill of one, drawing 1.00 of the standing credit.
                SalesBillHeader h;
                h.vchType = "Sales";
                h.mop = 1;
                h.partyId = 200;
                h.party = "RAM MEDICALS";
                h.vchNo = QString::number(n + 1);
                h.billDate = QDate(2025, 4, 12);
                h.stateId = 32;
                h.salesManId = 1;
                h.creditNote = 1;
                MemoryLineTable t(1);
                const int r = t.rowCount() - 1;
                t.setItemId(r, 1);
                for (auto [c, v] : std::vector<std::pair<int, QString>>{
                         {ColSlNo, "1"}, {ColItemCode, "A"}, {ColItemName, "Item A"}, {ColBatch, "B1"},
                         {ColExpiry, "30/Jun/27"}, {ColQty, "1"}, {ColRate, "100"}, {ColPtr, "45"}, {ColMrp, "112"},
                         {ColPRate, "40"}, {ColQoh, "1000"}, {ColCgstPer, "6"}, {ColSgstPer, "6"},
                         {ColIgstPer, "0"}, {ColFcPer, "0"}, {ColRateIncl, "No"}})
                    t.setCell(r, c, v);
                t.addRow();
                SalesBillSave s(db, h, t, calc);
                EXPECT_TRUE(s.check() && s.save()) << n << ": " << prompts->last().toStdString();
            } else {
                // The credit return saved again.
                std::optional<stock::Voucher> v = returns.load(returnId);
                ASSERT_TRUE(v);
                v->narration = "round " + QString::number(n);
                const stock::SaveOutcome out = returns.save(*v);
                EXPECT_TRUE(out.saved) << n << ": " << out.refusal.message.toStdString();
            }
        }
        gLogin().gAdoConnection = db::Database();
    }

private:
    bool m_bills;
};

class CreditBillStation : public CreditStation {
public:
    CreditBillStation() : CreditStation(true) {}
};
class CreditReturnStation : public CreditStation {
public:
    CreditReturnStation() : CreditStation(false) {}
};

[[maybe_unused]] const bool kCreditBillRegistered =
    testsupport::registerWorker<CreditBillStation>("CreditBillStation", "Run");
[[maybe_unused]] const bool kCreditReturnRegistered =
    testsupport::registerWorker<CreditReturnStation>("CreditReturnStation", "Run");

} // namespace
