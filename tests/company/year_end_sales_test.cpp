// A counter saving new sales bills while another station rolls the company
// over into its next year: each bill is either refused with the year-end
// message or counted in the new year; none is told "saved" and then missing
// from the new year's books.

#include "YearEndFixture.h"

#include "company/YearEnd.h"
#include "core/Globals.h"
#include "core/posting/DocumentLock.h"
#include "sales/SalesBillSave.h"
#include "sales/SalesColumns.h"
#include "support/ScriptedPrompter.h"
#include "support/WaitFor.h"
#include "support/WorkerProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>

using namespace company;

namespace {

const QDate kBillDate{2025, 3, 20};

// One new cash bill of 60.00 (one strip of item 1); how the save ended.
std::optional<document::Refusal> saveCashBill(const db::Database& db)
{
    using namespace sales;
    SalesBillHeader h;
    h.vchType = QStringLiteral("Sales");
    h.partyId = 100;
    h.party = QStringLiteral("CASH");
    h.prefix = QStringLiteral("S/");
    h.vchNo = QStringLiteral("S/1");
    h.billDate = kBillDate;
    h.stateId = 32;
    h.salesManId = 1;
    MemoryLineTable t(1);
    t.setItemId(1, 1);
    for (auto [c, v] : std::vector<std::pair<int, QString>>{
             {ColSlNo, "1"}, {ColItemCode, "IT1"}, {ColItemName, "Item 1"}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
             {ColQty, "1"}, {ColRate, "60"}, {ColMrp, "70"}, {ColPRate, "40"}, {ColQoh, "100000"},
             {ColRateIncl, "No"}})
        t.setCell(1, c, v);
    t.addRow();
    CalcSettings calc;
    calc.companyStateCode = 32;
    calc.roundOffMode = 0;
    SalesBillSave s(db, h, t, calc);
    if (!s.check()) return document::Refusal{QStringLiteral("check refused")};
    return s.store();
}

} // namespace

class YearEndSalesTest : public YearEndTestBase {
protected:
    void SetUp() override
    {
        YearEndTestBase::SetUp();
        if (IsSkipped()) return;
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gSettings().gAmtFormat = "#0.00";
        gSettings().gStateCode = 32;
        addItem(1);
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR) "
                "VALUES (1, 1, 'B1', ?, 100000, 40, 60, 70, 45)",
                {QDate(2027, 6, 30)});
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, Expiry, QtyIN, "
                "QtyOut, FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (1, ?, 'Purchase', 1, 1, 'B1', ?, 100000, "
                "0, 0, 0, 0)",
                {QDate(2024, 5, 1), QDate(2027, 6, 30)});
    }
    // The cash in hand (ledger 3) as the books of `d` hold it.
    static double cash(const db::Database& d)
    {
        return db::toDouble(d.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = 3"));
    }
};

TEST_P(YearEndSalesTest, BillsSavedDuringTheRollOverAreRefusedOrCarried)
{
    ScopedPrompter prompts;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("counter.log"), stop = dir.filePath("stop");
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    QProcess* counter = testsupport::startWorker("SalesYearEndWorker.Run", dbName, folder, 1, 4000,
                                                 {{"VARNOK_COUNTER_LOG", log}, {"VARNOK_COUNTER_STOP", stop}});
    // The counter is at work before the roll-over starts.
    QElapsedTimer waited;
    waited.start();
    while (count("tblSales") < 3 && waited.elapsed() < 60000) QThread::msleep(20);
    ASSERT_GE(count("tblSales"), 3);
    yearend::Options o;
    o.periodDate = QDate(2025, 4, 1);
    o.destination = "SHOP_2025";
    const qint64 rollStart = QDateTime::currentMSecsSinceEpoch();
    const yearend::Result r = yearend::rollOver(startup, db, o);
    const qint64 rollEnd = QDateTime::currentMSecsSinceEpoch();
    if (r.ok) made << r.database;
    // The counter goes on a little in the old year, then stops.
    QThread::msleep(300);
    QFile(stop).open(QIODevice::WriteOnly);
    testsupport::finishWorkers({counter}, 600000);
    ASSERT_TRUE(r.ok) << r.message.toStdString();

    struct Save { qint64 began, ended; };
    std::vector<Save> saves;   // the bills told "saved", in order (one counter: ids rise)
    int refused = 0;
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QString answer = l.section(' ', 2);
        if (answer == "saved") saves.push_back({l.section(' ', 0, 0).toLongLong(), l.section(' ', 1, 1).toLongLong()});
        else if (answer == posting::yearEndBusyText()) ++refused;
        else ADD_FAILURE() << "unexpected answer: " << answer.toStdString();
    }
    const int saved = int(saves.size());
    // Every bill told "saved" is stored...
    EXPECT_EQ(count("tblSales"), saved);
    EXPECT_GE(saved, 3);
    // ... and none is missing from the new year: it carries the first k bills
    // (60.00 of cash each); a bill after them was saved once the new year was
    // made, never while the roll-over ran.
    db::Database next = server->open(r.database);
    const double carried = cash(next);
    next.close();
    const int k = int(std::lround(carried / 60.0));
    EXPECT_NEAR(carried, 60.0 * k, 1e-6);
    EXPECT_LE(k, saved);
    for (int j = 0; j < saved; ++j) {
        if (saves[size_t(j)].ended < rollStart) {
            EXPECT_LT(j, k) << "bill " << j << " saved before the roll-over";
        }
        if (j >= k) {
            EXPECT_FALSE(saves[size_t(j)].began >= rollStart && saves[size_t(j)].ended <= rollEnd)
                << "bill " << j << " told saved during the roll-over and missing from the new year";
        }
    }
    EXPECT_NEAR(cash(db), 60.0 * saved, 1e-6);
    std::printf("counter: %d saved (%d carried), %d refused with the year-end message\n", saved, k, refused);
}

VARNOK_DB_TEST(YearEndSalesTest);

namespace {

// The counter: a new cash bill about every 25 ms until told to stop; each
// answer is written to its log ("saved" or the refusal's text).
class SalesYearEndWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gSettings().gStateCode = 32;
        QFile log(qEnvironmentVariable("VARNOK_COUNTER_LOG"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append));
        const QString stop = qEnvironmentVariable("VARNOK_COUNTER_STOP");
        for (int i = 0; i < testsupport::workerDocuments() && !QFile::exists(stop); ++i) {
            const qint64 began = QDateTime::currentMSecsSinceEpoch();
            const std::optional<document::Refusal> r = saveCashBill(db);
            const qint64 ended = QDateTime::currentMSecsSinceEpoch();
            log.write(QString::number(began).toUtf8() + ' ' + QString::number(ended).toUtf8() + ' ' +
                      (r ? r->message : QStringLiteral("saved")).toUtf8() + '\n');
            log.flush();
            QThread::msleep(25);
        }
        gLogin().gAdoConnection = db::Database();
    }
};

[[maybe_unused]] const bool kCounterRegistered =
    testsupport::registerWorker<SalesYearEndWorker>("SalesYearEndWorker", "Run");

} // namespace
