// Two counters on one sales bill: an Update, Cancel or Delete pressed on a
// bill that another counter changed, cancelled or deleted since it was opened
// (or deleted and billed the next customer under its freed id) is refused with
// a message and changes nothing; and two worker processes racing a re-save
// against a cancel or delete of the same bills leave every bill whole.

#include "core/posting/DocumentStamp.h"
#include "core/ui/Prompt.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesCreditNotes.h"
#include "sales/SalesSaveFixture.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

#include <QDateTime>
#include <QProcess>
#include <QThread>

#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <random>

using namespace sales;

namespace {

const QString kChanged =
    QStringLiteral("This bill was changed or deleted at another computer. Reopen it to see its present state.");

// Every row of the tables a bill writes, as text.
QStringList dumpTables(const db::Database& db)
{
    QStringList out;
    for (const char* table : {"tblSales", "tblSalesItem", "tblStockHistory", "tblStock", "tblVoucher", "tblOrder",
                              "tblOrderItem"}) {
        for (const db::Row& r : db.rows(QString("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
            out << QString(table) + ": " + cells.join("|");
        }
    }
    return out;
}

class SalesStationsTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A");
        addItem(2, "B");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
        addBatch(2, 2, "B1", QDate(2027, 6, 30), 100);
    }
    qint64 billOf(double qtyA, qint64 party = 200)
    {
        return saveNew("Sales", party == 200 ? 1 : 0, party,
                       {{.qty = qtyA, .cgst = 6, .sgst = 6}, {.itemId = 2, .code = "B", .qty = 1}});
    }
};

} // namespace

TEST_P(SalesStationsTest, UpdateOnABillChangedAtAnotherCounterIsRefusedAndChangesNothing)
{
    // What counter 2 does while counter 1 has bill X open.
    struct Case { const char* name; std::function<void(qint64 x)> meanwhile; };
    const std::vector<Case> cases = {
        {"deleted", [&](qint64 x) { ASSERT_TRUE(DeleteEntry(db, x, false)); }},
        {"cancelled", [&](qint64 x) { ASSERT_TRUE(DeleteEntry(db, x, true)); }},
        {"deleted, and the next customer billed (under an id of its own)",
         [&](qint64 x) {
             ASSERT_TRUE(DeleteEntry(db, x, false));
             EXPECT_GT(billOf(4, 100), x);
         }},
        {"corrected",
         [&](qint64 x) {
             MemoryLineTable t(1);
             LoadedBill b = loadBill(db, "Sales", x, t, calc);
             t.setCell(1, ColQty, "5");
             ASSERT_TRUE(saveBill(b.h, t));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 x = billOf(2);
        ASSERT_GT(x, 0);
        MemoryLineTable mine(1);
        LoadedBill opened = loadBill(db, "Sales", x, mine, calc);
        ASSERT_TRUE(opened.found);
        c.meanwhile(x);
        const QStringList before = dumpTables(db);
        prompts->clear();
        mine.setCell(1, ColQty, "3");
        EXPECT_FALSE(saveBill(opened.h, mine));
        EXPECT_EQ(prompts->last(), kChanged);
        // The bill keeps what the user typed and its own id and number.
        EXPECT_EQ(opened.h.invId, x);
        EXPECT_EQ(mine.cell(1, ColQty), "3");
        EXPECT_EQ(dumpTables(db), before);
        // Cancel and Delete from the same stale window are refused as well.
        for (bool cancel : {true, false}) {
            prompts->clear();
            EXPECT_FALSE(DeleteEntry(db, x, cancel, opened.h.storedStamp));
            EXPECT_EQ(prompts->last(), kChanged);
            EXPECT_EQ(dumpTables(db), before);
        }
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
    }
}

TEST_P(SalesStationsTest, AnUnchangedBillIsUpdatedAgainAndAgainFromTheSameWindow)
{
    const qint64 x = billOf(2);
    MemoryLineTable t(1);
    LoadedBill b = loadBill(db, "Sales", x, t, calc);
    // Taken from the rows the bill was opened from: the stamp its save reads.
    EXPECT_EQ(b.h.storedStamp, storedBillStamp(db, x));
    for (const char* qty : {"3", "4"}) {
        t.setCell(1, ColQty, qty);
        ASSERT_TRUE(saveBill(b.h, t)) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem WHERE InvID = ? AND ItemId = 1", {x})),
                         QString(qty).toDouble());
    }
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 96);
    // The stamp the window holds now is that of the bill as stored.
    EXPECT_TRUE(DeleteEntry(db, x, true, b.h.storedStamp));
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 100);
}

// Two counters set the party's one credit note against two bills at the same
// moment, each having read it standing: one is saved with it, the other
// refused, and the note is used once. On a server the other counter saves
// from its own connection while this one is inside its save; the embedded
// database lets one counter write at a time, so there it saves after.
TEST_P(SalesStationsTest, OneCreditNoteSetOnTwoBillsAtOnceIsTakenByOneOnly)
{
    putCreditNote(200, 77, 200, "CN/7");
    // Two cash bills of the party (its ledger keeps the note's credit).
    const qint64 x = saveNew("Sales", 0, 200, {{.qty = 2, .cgst = 6, .sgst = 6}});
    const qint64 y = saveNew("Sales", 0, 200, {{.itemId = 2, .code = "B", .qty = 3}});
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    // The other counter: bill y opened, the note set against it, saved.
    const db::ServerConfig cfg = server->config();
    const QString name = dbName;
    const CalcSettings settings = calc;
    auto otherCounter = [cfg, name, settings, y](std::optional<document::Refusal>& answer) {
        db::Database other = db::Database::open(cfg, name);
        MemoryLineTable t(1);
        LoadedBill b = loadBill(other, "Sales", y, t, settings);
        b.h.creditNote = 200;
        SalesBillSave s(other, b.h, t, settings);
        if (s.tryCheck().saved) answer = s.store();
        else answer = document::Refusal{QStringLiteral("refused by the checks")};
        other.close();
    };
    MemoryLineTable tx(1);
    LoadedBill bx = loadBill(db, "Sales", x, tx, calc);
    bx.h.creditNote = 200;
    ASSERT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 200);
    SalesBillSave mine(db, bx.h, tx, calc);
    ASSERT_TRUE(mine.check()) << prompts->last().toStdString();
    std::optional<document::Refusal> theirAnswer;
    std::thread station;
    if (isPg())
        mine.afterIds = [&](qint64) {
            if (station.joinable()) return;
            std::promise<void> started;
            std::future<void> running = started.get_future();
            station = std::thread([&, s = std::move(started)]() mutable {
                s.set_value();
                otherCounter(theirAnswer);
            });
            running.wait();
            // The other counter is inside its own save (waiting for what this one holds).
            QThread::msleep(800);
        };
    const std::optional<document::Refusal> myAnswer = mine.store();
    if (station.joinable()) station.join();
    else otherCounter(theirAnswer);
    ASSERT_NE(bool(myAnswer), bool(theirAnswer));
    const std::optional<document::Refusal>& refused = myAnswer ? myAnswer : theirAnswer;
    EXPECT_EQ(refused->message, creditAboveStandingText(200, "RAM MEDICALS", 0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesCreditNote"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE DebitNoteAmt = 200"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 2);
    EXPECT_NEAR(ledgerOf(200), 0, 0.001);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// One note of 500.00 drawn in part by two credit bills at two counters at
// once, 300.00 each: one is saved with it, the other refused naming the
// 200.00 left, which that counter then draws. The note is drawn whole and
// never above itself, and the party's ledger is what the two bills leave him
// to pay.
TEST_P(SalesStationsTest, ANoteDrawnInPartByTwoCountersAtOnceIsNeverDrawnAboveItself)
{
    putCreditNote(200, 77, 500, "CN/7");
    const qint64 x = saveNew("Sales", 1, 200, {{.qty = 3, .cgst = 6, .sgst = 6}});   // 336.00
    const qint64 y = saveNew("Sales", 1, 200, {{.itemId = 2, .code = "B", .qty = 4}});   // 400.00
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    const db::ServerConfig cfg = server->config();
    const QString name = dbName;
    const CalcSettings settings = calc;
    auto otherCounter = [cfg, name, settings, y](std::optional<document::Refusal>& answer) {
        db::Database other = db::Database::open(cfg, name);
        MemoryLineTable t(1);
        LoadedBill b = loadBill(other, "Sales", y, t, settings);
        b.h.creditNote = 300;
        SalesBillSave s(other, b.h, t, settings);
        if (s.tryCheck().saved) answer = s.store();
        else answer = document::Refusal{QStringLiteral("refused by the checks")};
        other.close();
    };
    MemoryLineTable tx(1);
    LoadedBill bx = loadBill(db, "Sales", x, tx, calc);
    bx.h.creditNote = 300;
    SalesBillSave mine(db, bx.h, tx, calc);
    ASSERT_TRUE(mine.check()) << prompts->last().toStdString();
    std::optional<document::Refusal> theirAnswer;
    std::thread station;
    if (isPg())
        mine.afterIds = [&](qint64) {
            if (station.joinable()) return;
            std::promise<void> started;
            std::future<void> running = started.get_future();
            station = std::thread([&, s = std::move(started)]() mutable {
                s.set_value();
                otherCounter(theirAnswer);
            });
            running.wait();
            QThread::msleep(800);
        };
    const std::optional<document::Refusal> myAnswer = mine.store();
    if (station.joinable()) station.join();
    else otherCounter(theirAnswer);
    ASSERT_NE(bool(myAnswer), bool(theirAnswer));
    const std::optional<document::Refusal>& refused = myAnswer ? myAnswer : theirAnswer;
    EXPECT_EQ(refused->message, creditAboveStandingText(300, "RAM MEDICALS", 200));
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote")), 300);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 200);

    // The refused counter draws what is left.
    const qint64 left = myAnswer ? x : y;
    MemoryLineTable t(1);
    LoadedBill b = loadBill(db, "Sales", left, t, calc);
    b.h.creditNote = 300;
    prompts->clear();
    EXPECT_FALSE(saveBill(b.h, t));
    EXPECT_EQ(prompts->last(), creditAboveStandingText(300, "RAM MEDICALS", 200));
    b.h.creditNote = 200;
    ASSERT_TRUE(saveBill(b.h, t)) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE NoteId = 77")), 500);
    EXPECT_DOUBLE_EQ(partyCredit(db, 200, "Sales", 0).standing(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE DebitNoteAmt = 300"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE DebitNoteAmt = 200"), 1);
    EXPECT_NEAR(ledgerOf(200), (336 + 400) - 500, 0.001);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

VARNOK_DB_TEST(SalesStationsTest);

// ---------------------------------------------------------------- two stations

namespace {

constexpr double kStock = 100000;

class SalesRaceTest : public SalesStationsTest {
protected:
    void SetUp() override
    {
        SalesStationsTest::SetUp();
        if (IsSkipped()) return;
        db.exec("UPDATE tblStock SET Qty = ?", {kStock});
        db.exec("UPDATE tblStockHistory SET QtyIN = ?", {kStock});
    }
    int count(const QString& sql) { return int(db::toInt(db.scalar(sql))); }
};

} // namespace

TEST_P(SalesRaceTest, AResaveRacingACancelOrDeleteLeavesEveryBillWhole)
{
    const int bills = isPg() ? 60 : 24;
    std::vector<qint64> ids;
    for (int i = 0; i < bills; ++i) ids.push_back(saveNew("Sales", 1, 200,
                                                          {{.qty = 2, .cgst = 6, .sgst = 6, .qoh = kStock},
                                                           {.itemId = 2, .code = "B", .qty = 1, .qoh = kStock}}));
    ASSERT_EQ(ids.back(), bills);
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    const QMap<QString, QString> env = testsupport::raceEnv(isPg() ? 120 : 400);
    testsupport::finishWorkers({testsupport::startWorker("SalesResaveWorker.Run", dbName, folder, 1, bills, env),
                                testsupport::startWorker("SalesCancelWorker.Run", dbName, folder, 2, bills, env)},
                               600000);

    // Each bill is whole in one of the three states; no rows of a bill that is gone.
    const int live = count("SELECT COUNT(*) FROM tblSales WHERE Cancelled = 0");
    const int cancelled = count("SELECT COUNT(*) FROM tblSales WHERE Cancelled = 1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE (SELECT COUNT(*) FROM tblSalesItem i "
                    "WHERE i.InvID = s.InvId) <> 2"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem i WHERE NOT EXISTS (SELECT 1 FROM tblSales s "
                    "WHERE s.InvId = i.InvID)"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE s.Cancelled = 0 AND (SELECT COUNT(*) "
                    "FROM tblStockHistory h WHERE h.VchType = s.VchType AND h.RefId = s.InvId) <> 2"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory h WHERE h.VchType <> 'Purchase' AND NOT EXISTS "
                    "(SELECT 1 FROM tblSales s WHERE s.VchType = h.VchType AND s.InvId = h.RefId AND s.Cancelled = 0)"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher v WHERE NOT EXISTS (SELECT 1 FROM tblSales s "
                    "WHERE s.VchType = v.TrType AND s.InvId = v.RefNo AND s.Cancelled = 0)"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE s.Cancelled = 0 AND ABS(s.BillAmt - COALESCE((SELECT "
                    "SUM(v.AmountD) FROM tblVoucher v WHERE v.TrType = s.VchType AND v.RefNo = s.InvId), 0)) > 0.001"),
              0);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
    // A live bill was either never reached by the other station or re-saved with 3 of A.
    for (qint64 item : {1, 2}) {
        const double billed = db::toDouble(db.scalar(
            "SELECT COALESCE(SUM(i.Qty), 0) FROM tblSalesItem i INNER JOIN tblSales s ON s.InvId = i.InvID "
            "WHERE s.Cancelled = 0 AND i.ItemId = ?",
            {item}));
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE ItemID = ?", {item})), kStock - billed);
        EXPECT_DOUBLE_EQ(qoh(item, "B1"), kStock - billed);
    }
    // Every bill met both stations: exactly one of the two won each time.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE Cancelled = 0 AND InvId IN (SELECT InvID FROM "
                    "tblSalesItem WHERE ItemId = 1 AND Qty <> 3)"),
              0);
    EXPECT_LE(live + cancelled, bills);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE InvId > " + QString::number(bills)), 0);
}

VARNOK_DB_TEST(SalesRaceTest);

namespace {

// The stations of the race: one corrects each bill (3 of A), the other
// cancels the even bills and deletes the odd ones. Each opens the bill, then
// acts within the bill's time slot; the loser is told and goes on.
class SalesRaceWorker : public ::testing::Test {
public:
    explicit SalesRaceWorker(bool resave) : m_resave(resave) {}
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gSettings().gStateCode = 32;
        gLogin().gAppDate = QDate(2025, 4, 10);
        CalcSettings calc;
        calc.companyStateCode = 32;
        calc.roundOffMode = 0;
        std::mt19937 rng(unsigned(testsupport::workerNo()) * 7919u);
        const int bills = testsupport::workerDocuments();
        for (int i = 1; i <= bills; ++i) {
            testsupport::waitForSlot(i);
            MemoryLineTable t(1);
            LoadedBill b = loadBill(db, "Sales", i, t, calc);
            // A bill deleted between reading its header and its lines opens empty.
            if (!b.found || t.cell(2, ColItemName).isEmpty()) continue;
            // The other station starts 0-20 ms later or earlier.
            QThread::msleep(rng() % 20);
            prompts->clear();
            bool done;
            if (m_resave) {
                t.setCell(1, ColQty, "3");
                t.setCell(1, ColQoh, QString::number(kStock));
                t.setCell(2, ColQoh, QString::number(kStock));
                SalesBillSave s(db, b.h, t, calc);
                done = s.check() && s.save();
            } else {
                done = DeleteEntry(db, i, i % 2 == 0, b.h.storedStamp);
            }
            if (!done) {
                EXPECT_EQ(prompts->last(), kChanged) << "bill " << i;
            }
        }
        gLogin().gAdoConnection = db::Database();
    }
private:
    bool m_resave;
};

class SalesResaveWorker : public SalesRaceWorker {
public:
    SalesResaveWorker() : SalesRaceWorker(true) {}
};
class SalesCancelWorker : public SalesRaceWorker {
public:
    SalesCancelWorker() : SalesRaceWorker(false) {}
};

[[maybe_unused]] const bool kResaveRegistered =
    testsupport::registerWorker<SalesResaveWorker>("SalesResaveWorker", "Run");
[[maybe_unused]] const bool kCancelRegistered =
    testsupport::registerWorker<SalesCancelWorker>("SalesCancelWorker", "Run");

} // namespace
