// The stock-and-sales work table: each step's figures, the order proposal,
// a fixed number of statements whatever the number of items, reuse with the
// Refresh box clear, a failed build that leaves the last one, and two
// workstations building different months at once.

#include "StockSelFixture.h"
#include "core/db/StatementCounts.h"
#include "reports/stocksel/WorkTable.h"
#include "support/WorkerProcess.h"

using namespace reports::stocksel;
using reports::selector::RunOutput;

namespace {

const QDate kApr1{2024, 4, 1}, kApr30{2024, 4, 30}, kMay1{2024, 5, 1}, kMay31{2024, 5, 31};

class WorkTableTest : public StockSelTest {
protected:
    double cell(qint64 item, const QString& col) {
        return num("SELECT " + col + " FROM " + kWorkTable + " WHERE ItemID = ?", {item});
    }
    bool isNull(qint64 item, const QString& col) {
        return db.scalar("SELECT " + col + " FROM " + kWorkTable + " WHERE ItemID = ?", {item}).isNull();
    }
    int rowsOf(qint64 item) {
        return int(db::toInt(db.scalar("SELECT COUNT(*) FROM " + kWorkTable + " WHERE ItemID = ?", {item})));
    }
};

TEST_P(WorkTableTest, EachStepFillsItsColumnsAndTheOrderProposal)
{
    // 1: purchase 10 + 2 free at 5.00 and a sale of 10 from an opening of 8.
    item(1);
    batch(1, "B1", 5);
    hist({1, {2024, 3, 31}, "Opening Stock", 8});
    hist({1, {2024, 4, 5}, "Purchase", 12, 0, 2});
    hist({1, {2024, 4, 6}, "SalesCash", 0, 10});
    // 2 and 3: sales of 10 leaving 20 and 5 in stock.
    for (auto [id, opening] : {std::pair{2, 30.0}, {3, 15.0}}) {
        item(id);
        batch(id, "B1", 5);
        hist({id, {2024, 3, 1}, "Opening Stock", opening});
        hist({id, {2024, 4, 9}, "Sales", 0, 10});
    }
    // 4: only returned to its supplier; a zero-quantity row of no weight.
    item(4);
    batch(4, "B1", 4);
    hist({4, {2024, 4, 10}, "Purchase Return", 0, 3, 0, 0, "B1", 4});
    hist({4, {2024, 4, 11}, "Purchase Return", 0, 0, 0, 0, "B1", 4});
    // 5: an opening voucher after the period, a correction, a free sale,
    // a customer return, broken stock and an expired batch.
    item(5);
    batch(5, "B1", 5);
    batch(5, "OLD", 5, {2024, 4, 20});
    hist({5, {2024, 6, 1}, "Opening Stock", 50});
    hist({5, {2024, 4, 2}, "Purchase", 20});
    hist({5, {2024, 4, 3}, "Physical Stock", 0, 4});
    hist({5, {2024, 4, 4}, "Sales", 0, 6, 0, 1});
    hist({5, {2024, 4, 5}, "Sales Return", 2, 0});
    hist({5, {2024, 4, 6}, "Purchase", 3, 0, 0, 0, "OLD", 5, 8, 0, {2024, 4, 20}});
    hist({5, {2024, 4, 7}, "Breakage", 1, 0, 0, 0, "B1", 5, 8, 1});
    // 6: did not move in the period.
    item(6);
    batch(6, "B1", 7);
    hist({6, {2024, 1, 10}, "Purchase", 9});

    QString error;
    ASSERT_TRUE(CreateTempStockAndSales(db, kApr1, kApr30, &error)) << error.toStdString();

    EXPECT_DOUBLE_EQ(cell(1, "PurQty"), 10);
    EXPECT_DOUBLE_EQ(cell(1, "PurFreeQty"), 2);
    EXPECT_DOUBLE_EQ(cell(1, "PurValue"), 60);
    EXPECT_DOUBLE_EQ(cell(1, "OPQty"), 8);
    EXPECT_DOUBLE_EQ(cell(1, "OPValue"), 40);
    EXPECT_DOUBLE_EQ(cell(1, "SaleQty"), 10);
    EXPECT_DOUBLE_EQ(cell(1, "SaleValue"), 50);
    EXPECT_DOUBLE_EQ(cell(1, "SaleValueInSRate"), 80);
    EXPECT_DOUBLE_EQ(cell(1, "CloseQty"), 10);
    EXPECT_DOUBLE_EQ(cell(1, "CloseValue"), 50);
    EXPECT_DOUBLE_EQ(cell(1, "FreeIn"), 2);
    EXPECT_EQ(rowsOf(1), 1);
    EXPECT_EQ(db::toText(db.scalar("SELECT Marketing FROM " + kWorkTable + " WHERE ItemID = 1")), "ACME");

    // 1.5 x (10 - 0) - 20 is below 0; 1.5 x 10 - 5 = 10.
    EXPECT_DOUBLE_EQ(cell(2, "CloseQty"), 20);
    EXPECT_DOUBLE_EQ(cell(2, "QtyToOrder"), 0);
    EXPECT_DOUBLE_EQ(cell(3, "CloseQty"), 5);
    EXPECT_DOUBLE_EQ(cell(3, "QtyToOrder"), 10);

    EXPECT_DOUBLE_EQ(cell(4, "PretQty"), 3);
    EXPECT_DOUBLE_EQ(cell(4, "PretValue"), 12);

    EXPECT_DOUBLE_EQ(cell(5, "OPQty"), 50);
    EXPECT_DOUBLE_EQ(cell(5, "CloseQty"), 20 - 4 - 6 + 2 + 3);
    EXPECT_DOUBLE_EQ(cell(5, "TraQty"), -4);
    EXPECT_DOUBLE_EQ(cell(5, "TraValue"), -20);
    EXPECT_DOUBLE_EQ(cell(5, "SaleQty"), 5);
    EXPECT_DOUBLE_EQ(cell(5, "SaleFreeQty"), 1);
    EXPECT_DOUBLE_EQ(cell(5, "FreeOut"), 1);
    EXPECT_DOUBLE_EQ(cell(5, "SRetQty"), 2);
    EXPECT_DOUBLE_EQ(cell(5, "SRetValue"), 10);
    EXPECT_DOUBLE_EQ(cell(5, "SRetValueInSRate"), 16);
    EXPECT_DOUBLE_EQ(cell(5, "ExpiredQty"), 3);
    EXPECT_DOUBLE_EQ(cell(5, "BRokenQty"), 1);
    EXPECT_TRUE(isNull(5, "DeadQty"));

    EXPECT_DOUBLE_EQ(cell(6, "DeadQty"), 9);
    EXPECT_DOUBLE_EQ(cell(6, "SaleQty"), 0);      // NULL made 0
    EXPECT_TRUE(isNull(6, "TraQty"));             // left NULL

    // The table's sales agree with a plain sum over the ledger.
    EXPECT_DOUBLE_EQ(num("SELECT SUM(SaleQty + SaleFreeQty) FROM " + kWorkTable),
                     num("SELECT SUM(QtyOut - QtyIN) FROM tblStockHistory WHERE VchType IN ('Sales', 'SalesCash') "
                         "AND VchDate BETWEEN ? AND ?",
                         {kApr1, kApr30}));
}

// A batch with no stock row still counts in the period's purchases and sales
// but not in the stock at To (valued at the batches' rates); over many items
// the table's totals agree with plain sums over the ledger.
TEST_P(WorkTableTest, TotalsAgreeWithTheLedger)
{
    item(1);
    batch(1, "B1", 5);
    hist({1, {2024, 4, 2}, "Purchase", 10});
    hist({1, {2024, 4, 3}, "Purchase", 6, 0, 0, 0, "LOOSE"});
    hist({1, {2024, 4, 4}, "Sales", 0, 4, 0, 0, "LOOSE"});
    const char* inwards[] = {"Purchase", "Sales Return", "Physical Stock"};
    const char* outwards[] = {"Sales", "SalesCredit", "Purchase Return"};
    for (int id = 2; id <= 20; ++id) {
        item(id);
        batch(id, "B1", id % 4 + 1);
        batch(id, "B2", id % 3 + 2);
        hist({id, {2024, 3, 15}, "Opening Stock", 40});
        for (int n = 0; n < 8; ++n) {
            const bool in = n % 2 == 0;
            const QString kind = (in ? inwards : outwards)[(id + n) % 3];
            hist({id, QDate(2024, 3, 28).addDays(n * 5 + id), kind, in ? 3.0 + n : 0, in ? 0 : 1.0 + n,
                  in ? double(n % 3) : 0.0, 0, n % 3 ? "B1" : "B2", 5, 8, id % 7 == 0 && n == 2 ? 1 : 0});
        }
    }
    QString error;
    ASSERT_TRUE(CreateTempStockAndSales(db, kApr1, kApr30, &error)) << error.toStdString();

    EXPECT_DOUBLE_EQ(cell(1, "PurQty"), 16);
    EXPECT_DOUBLE_EQ(cell(1, "SaleQty"), 4);
    EXPECT_DOUBLE_EQ(cell(1, "CloseQty"), 10);
    EXPECT_DOUBLE_EQ(cell(1, "CloseValue"), 50);

    const QString stocked = "SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h JOIN tblStock s ON s.ItemID = "
                            "h.ItemID AND s.Batch = h.Batch WHERE h.blnNonSaleable = 0 AND h.VchDate <= ?";
    EXPECT_DOUBLE_EQ(num("SELECT SUM(CloseQty) FROM " + kWorkTable), num(stocked, {kApr30}));
    EXPECT_DOUBLE_EQ(num("SELECT SUM(PurQty + PurFreeQty) FROM " + kWorkTable),
                     num("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE VchType = 'Purchase' AND "
                         "blnNonSaleable = 0 AND VchDate BETWEEN ? AND ?",
                         {kApr1, kApr30}));
    EXPECT_DOUBLE_EQ(num("SELECT SUM(SaleQty + SaleFreeQty) FROM " + kWorkTable),
                     num("SELECT SUM(QtyOut - QtyIN) FROM tblStockHistory WHERE VchType IN ('Sales', 'SalesCredit') "
                         "AND blnNonSaleable = 0 AND VchDate BETWEEN ? AND ?",
                         {kApr1, kApr30}));
    EXPECT_DOUBLE_EQ(num("SELECT SUM(OPQty) FROM " + kWorkTable),
                     num("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE blnNonSaleable = 0 AND "
                         "(VchDate < ? OR VchType = 'Opening Stock')",
                         {kApr1}));
    EXPECT_DOUBLE_EQ(num("SELECT SUM(BRokenQty) FROM " + kWorkTable),
                     num("SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h JOIN tblStock s ON s.ItemID = "
                         "h.ItemID AND s.Batch = h.Batch WHERE h.blnNonSaleable = 1 AND h.VchDate <= ?",
                         {kApr30}));
}

// The build sends the same statements for 3 items as for 40: no statement per item.
TEST_P(WorkTableTest, TheBuildIsSetWise)
{
    auto sent = [&](int items) {
        db.exec("DELETE FROM tblStockHistory");
        for (int i = 1; i <= items; ++i) {
            if (db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID = ?", {i})) == 0) {
                item(i);
                batch(i, "B1", 5);
            }
            hist({i, {2024, 4, 2}, "Purchase", 10});
            hist({i, {2024, 4, 3}, "Sales", 0, 4});
        }
        db::resetStatementCounts(db);
        EXPECT_TRUE(CreateTempStockAndSales(db, kApr1, kApr30));
        return db::statementCounts(db).executed;
    };
    const qint64 few = sent(3);
    EXPECT_EQ(sent(40), few);
    EXPECT_DOUBLE_EQ(num("SELECT COUNT(*) FROM " + kWorkTable), 40);
}

// Refresh clear: the last build is kept while it covers the pickers' period;
// moved pickers build the new period; Refresh set always builds.
TEST_P(WorkTableTest, RefreshClearReusesOnlyABuildOfThePickersPeriod)
{
    item(1);
    batch(1, "B1", 5);
    hist({1, {2024, 4, 5}, "Purchase", 10});
    hist({1, {2024, 5, 5}, "Purchase", 7});
    auto purchased = [&](const QDate& from, const QDate& to, bool refresh) {
        auto s = state("QuantityAndValueManufacturer", from, to);
        s.checks["ChkSelect2"] = refresh;
        const RunOutput out = run(s);
        EXPECT_EQ(int(out.kind), int(RunOutput::Kind::Window));
        reportwindow::ReportState rs;
        EXPECT_TRUE(reports::selector::runInto(out, rs)) << rs.lastError.toStdString();
        return rs.grid.text(1, colOf(rs.grid, "PurchaseQty")).toDouble();
    };
    EXPECT_DOUBLE_EQ(purchased(kApr1, kApr30, false), 10);   // nothing built yet: built
    hist({1, {2024, 4, 6}, "Purchase", 1});
    EXPECT_DOUBLE_EQ(purchased(kApr1, kApr30, false), 10);   // same period: kept
    EXPECT_DOUBLE_EQ(purchased(kApr1, kApr30, true), 11);    // refreshed
    EXPECT_DOUBLE_EQ(purchased(kMay1, kMay31, false), 7);    // pickers moved: May
    EXPECT_EQ(builtPeriod(db), std::make_pair(kMay1, kMay31));
}

// A build that fails leaves the last build whole and its kind does not run.
TEST_P(WorkTableTest, AFailedBuildKeepsTheLastAndRefusesTheKind)
{
    item(1);
    batch(1, "B1", 5);
    hist({1, {2024, 4, 5}, "Purchase", 10});
    ASSERT_TRUE(CreateTempStockAndSales(db, kApr1, kApr30));
    db.exec("ALTER TABLE tblStock RENAME TO tblStockAway");
    auto s = state("QuantityAndValueCategory", kMay1, kMay31);
    s.checks["ChkSelect2"] = true;
    const RunOutput out = run(s);
    ASSERT_EQ(int(out.kind), int(RunOutput::Kind::Refused));
    EXPECT_TRUE(out.message.startsWith("The stock and sales figures could not be built.")) << out.message.toStdString();
    EXPECT_EQ(builtPeriod(db), std::make_pair(kApr1, kApr30));
    EXPECT_DOUBLE_EQ(cell(1, "PurQty"), 10);
    db.exec("ALTER TABLE tblStockAway RENAME TO tblStock");
}

// Two workstations build April and May over and over at the same time; each
// reads only its own month.
TEST_P(WorkTableTest, TwoWorkstationsEachReadTheirOwnMonth)
{
    for (int i = 1; i <= 5; ++i) {
        item(i);
        batch(i, "B1", 5);
        hist({i, {2024, 4, 5}, "Purchase", 10});
        hist({i, {2024, 5, 5}, "Purchase", 20});
        hist({i, {2024, 5, 6}, "Sales", 0, 3});
    }
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    testsupport::finishWorkers({testsupport::startWorker("WorkTableWorker.Build", dbName, folder, 1, 25),
                                testsupport::startWorker("WorkTableWorker.Build", dbName, folder, 2, 25)},
                               300000);
}

VARNOK_DB_TEST(WorkTableTest);

// Worker 1 builds April, worker 2 May, and checks its rows after each build.
class WorkTableWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        db::Database db = testsupport::openWorkerDatabase();
        const bool april = testsupport::workerNo() == 1;
        const QDate from = april ? kApr1 : kMay1, to = april ? kApr30 : kMay31;
        for (int i = 0; i < testsupport::workerDocuments(); ++i) {
            QString error;
            ASSERT_TRUE(CreateTempStockAndSales(db, from, to, &error)) << error.toStdString();
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(PurQty) FROM " + kWorkTable)), april ? 50 : 100);
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(SaleQty) FROM " + kWorkTable)), april ? 0 : 15);
            EXPECT_EQ(builtPeriod(db), std::make_pair(from, to));
        }
    }
};

[[maybe_unused]] const bool kWorkerRegistered = testsupport::registerWorker<WorkTableWorker>("WorkTableWorker", "Build");

} // namespace
