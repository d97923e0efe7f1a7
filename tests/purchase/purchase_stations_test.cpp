// Two counters on one purchase bill or order: an Update or Delete of a
// document that another counter changed or deleted since it was opened (or
// deleted and replaced by a new bill under the freed id) is refused with a
// message and changes nothing; worker processes racing re-saves, deletes and
// new bills on the same bills, and order re-saves against bills drawing on the
// order, leave every document whole.

#include "OrderFixture.h"
#include "PurchaseFixture.h"
#include "purchase/OrderStore.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

#include <QProcess>
#include <QThread>

#include <functional>
#include <random>

using namespace purchase;

namespace {

// Compared whole against the last message shown, for a refused save as well as a refused delete,
// so a change of wording in the store has to be made here too.
const QString kChanged =
    QStringLiteral("This bill was changed or deleted at another computer. Reopen it to see its present state.");
const QString kOrderChanged =
    QStringLiteral("This order was changed or deleted at another computer. Reopen it to see its present state.");

// Turns every row of the listed tables into one line of text, so two dumps compare with a single
// EXPECT_EQ and a row added, lost or altered shows up. A change in a table outside the list, such
// as tblItemMaster, goes unnoticed.
QStringList dumpTables(const db::Database& db)
{
    QStringList out;
    for (const char* table : {"tblPurchase", "tblPurchaseItem", "tblStockHistory", "tblStock", "tblVoucher",
                              "tblOrder", "tblOrderItem"}) {
        // The sort goes by column position because the tables share no column names; without a
        // sort the engine may return the same rows in another order.
        for (const db::Row& r : db.rows(QString("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
            out << QString(table) + ": " + cells.join("|");
        }
    }
    return out;
}

class PurchaseStationsTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so the derived one has
        // to look for itself before it touches the database.
        if (IsSkipped()) return;
        addItem(1, "PARA");
        addItem(2, "CROC");
        addSupplier(5001, "SUPA", "32ABCDE1234F1Z5", 32);
    }
    // Gives the new id, or 0 when the save is refused, so a caller can check it in one expression.
    // The bill always has two lines, both in batch "B"; expectWhole() of the race tests counts on
    // exactly that.
    qint64 saveBill(double qty, qint64 orderId = 0)
    {
        PurchaseBill b = bill({line(1, "B", qty, 0, 10, 6, 6), line(2, "B", 1, 0, 20)});
        b.orderId = orderId;
        return store().save(b).saved ? b.invId : 0;
    }
};

} // namespace

TEST_P(PurchaseStationsTest, UpdateOrDeleteOfABillChangedAtAnotherCounterIsRefused)
{
    // meanwhile plays the other counter: it runs after this one has opened bill x and before this
    // one saves or deletes it.
    struct Case { const char* name; std::function<void(qint64 x)> meanwhile; };
    const std::vector<Case> cases = {
        {"deleted", [&](qint64 x) { ASSERT_TRUE(store().deleteEntry(x, "SUP/0042")); }},
        {"deleted, and the next bill saved under its id",
         [&](qint64 x) {
             ASSERT_TRUE(store().deleteEntry(x, "SUP/0042"));
             // The freed id is given out again, so looking the bill up by id finds a stored bill,
             // but not the one opened. Only the stamp read at load tells the two apart.
             EXPECT_EQ(saveBill(7), x);
         }},
        {"corrected",
         [&](qint64 x) {
             auto other = store().load(x);
             ASSERT_TRUE(other);
             other->lines[0].qty = 5;
             ASSERT_TRUE(store().save(*other).saved);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 x = saveBill(2);
        ASSERT_GT(x, 0);
        auto mine = store().load(x);
        ASSERT_TRUE(mine);
        c.meanwhile(x);
        // Taken after the other counter's work, so the comparisons below measure only what the two
        // refused calls do.
        const QStringList before = dumpTables(db);
        prompts->clear();
        mine->lines[0].qty = 3;
        EXPECT_FALSE(store().save(*mine).saved);
        EXPECT_EQ(prompts->last(), kChanged);
        // A refused save must leave the opened bill its id, neither reset to 0 nor moved to a new
        // number.
        EXPECT_EQ(mine->invId, x);
        EXPECT_EQ(dumpTables(db), before);
        prompts->clear();
        // The last argument is the stamp from load(). The deletes in the cases above pass none and
        // go through, so the refusal here hangs on handing the stamp over.
        EXPECT_FALSE(store().deleteEntry(x, "SUP/0042", "Purchase", mine->storedStamp));
        EXPECT_EQ(prompts->last(), kChanged);
        EXPECT_EQ(dumpTables(db), before);
    }
    // An unchanged bill is saved again and again from the same window.
    const qint64 y = saveBill(2);
    auto b = store().load(y);
    for (double qty : {3.0, 4.0}) {
        b->lines[0].qty = qty;
        ASSERT_TRUE(store().save(*b).saved) << prompts->last().toStdString();
        // The save has changed the stored bill, so it is loaded again to pick up the present stamp
        // for the next round and for the delete after the loop.
        b = store().load(y);
    }
    EXPECT_TRUE(store().deleteEntry(y, "SUP/0042", "Purchase", b->storedStamp));
}

TEST_P(PurchaseStationsTest, AnOrderChangedOrDeletedAtAnotherCounterIsNotSavedOver)
{
    addOrder(1, {{1, 10, 10}});
    db.exec("UPDATE tblOrder SET SalesManID = 1");
    AskingOrderStore orders(db);
    auto mine = orders.load(1, "PurchaseOrder");
    ASSERT_TRUE(mine);
    // Another counter bills 4 against it: the balance stays.
    ASSERT_GT(saveBill(4, 1), 0);
    // Each order line is given as item, ordered quantity and open balance: 10 open less the 4
    // billed leaves 6. The order held in mine was read while the balance was still 10.
    EXPECT_EQ(balances(1), std::vector<double>{6});
    mine->lines[0].qty = 12;
    prompts->clear();
    EXPECT_FALSE(orders.save(*mine).saved);
    EXPECT_EQ(prompts->last(), kOrderChanged);
    EXPECT_EQ(balances(1), std::vector<double>{6});
    EXPECT_FALSE(orders.deleteEntry(1, "PurchaseOrder", "PO1", mine->storedStamp));
    EXPECT_EQ(count("tblOrder"), 1);
    // Deleted at another counter: the re-save does not bring it back.
    auto again = orders.load(1, "PurchaseOrder");
    // The fresh load carries the present stamp, so this delete succeeds even though a bill has
    // drawn 4 on the order. The copy in again then stands for a window still open on a deleted
    // order.
    ASSERT_TRUE(orders.deleteEntry(1, "PurchaseOrder", "PO1", again->storedStamp));
    prompts->clear();
    EXPECT_FALSE(orders.save(*again).saved);
    EXPECT_EQ(prompts->last(), kOrderChanged);
    EXPECT_EQ(count("tblOrder"), 0);
    EXPECT_EQ(count("tblOrderItem"), 0);
}

VARNOK_DB_TEST(PurchaseStationsTest);

// ---------------------------------------------------------------- stations racing

namespace {

class PurchaseRaceTest : public PurchaseStationsTest {
protected:
    qint64 scalarInt(const QString& sql) { return db::toInt(db.scalar(sql)); }
    // Each counting query looks for offenders, so 0 is the pass. The checks are separate reads and
    // hold only once no worker is writing any more.
    void expectWhole()
    {
        // Every bill in the race has two lines; any other count means that two saves were mixed or
        // one was cut short.
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblPurchase p WHERE (SELECT COUNT(*) FROM tblPurchaseItem i "
                            "WHERE i.InvID = p.InvId) <> 2"),
                  0);
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblPurchaseItem i WHERE NOT EXISTS (SELECT 1 FROM tblPurchase p "
                            "WHERE p.InvId = i.InvID)"),
                  0);
        // One stock row per line is expected. The voucher type is matched along with the id,
        // because RefId alone does not say which kind of document a row belongs to.
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblPurchase p WHERE (SELECT COUNT(*) FROM tblStockHistory h "
                            "WHERE h.VchType = p.VchType AND h.RefId = p.InvId) <> 2"),
                  0);
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblStockHistory h WHERE NOT EXISTS (SELECT 1 FROM tblPurchase p "
                            "WHERE p.VchType = h.VchType AND p.InvId = h.RefId)"),
                  0);
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblVoucher v WHERE NOT EXISTS (SELECT 1 FROM tblPurchase p "
                            "WHERE p.VchType = v.TrType AND p.InvId = v.RefNo)"),
                  0);
        // The debits of a bill add up to its amount: saveBill(2) gives 20 + 20 of goods and 2.40
        // of tax, so 42.40. COALESCE makes a bill without postings count as 0 and fail; a NULL sum
        // would drop it from the count unseen.
        EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblPurchase p WHERE ABS(p.BillAmount - COALESCE((SELECT "
                            "SUM(v.AmountD) FROM tblVoucher v WHERE v.TrType = p.VchType AND v.RefNo = p.InvId), 0)) "
                            "> 0.001"),
                  0);
        EXPECT_NEAR(db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD), 0) - COALESCE(SUM(AmountC), 0) "
                                           "FROM tblVoucher")),
                    0, 1e-6);
        // Each batch holds what the bills that are there brought in.
        for (qint64 item : {1, 2}) {
            // None of these bills is given free goods, so the billed quantity alone must equal
            // both the batch row and the stock view.
            const double in = db::toDouble(db.scalar("SELECT COALESCE(SUM(Qty), 0) FROM tblPurchaseItem WHERE ItemId = ?",
                                                     {item}));
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT COALESCE(SUM(Qty), 0) FROM tblStock WHERE ItemID = ? AND Batch = 'B'",
                                                    {item})),
                             in);
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT COALESCE(SUM(QOH), 0) FROM VwStockQty WHERE ItemID = ? AND Batch = 'B'",
                                                    {item})),
                             in);
        }
    }
    QString folder() { return isPg() ? QString() : server->config().sqliteFolder(); }
};

} // namespace

// Four stations (two on SQLite) each re-save or delete the same stored bills in
// the same moments and save new bills of their own with the items in another
// order: no deadlock reaches a user, and every bill is whole.
TEST_P(PurchaseRaceTest, StationsResavingDeletingAndSavingTheSameBillsLeaveEveryBillWhole)
{
    const int bills = isPg() ? 40 : 16;
    // The workers open bill i in round i, so the stored ids have to run from 1 to bills without a
    // gap.
    for (int i = 1; i <= bills; ++i) ASSERT_EQ(saveBill(2), i);
    const auto env = testsupport::raceEnv(isPg() ? 150 : 600);
    QList<QProcess*> workers;
    for (int w = 1; w <= (isPg() ? 4 : 2); ++w)
        workers << testsupport::startWorker("StationWorker.Run", dbName, folder(), w, bills, env);
    testsupport::finishWorkers(workers, 600000);
    expectWhole();
}

// A bill drawing on a purchase order while another station saves the order
// again (one order a round): no draw is lost.
TEST_P(PurchaseRaceTest, AnOrderResavedWhileABillDrawsOnItKeepsTheDraw)
{
    const int rounds = isPg() ? 40 : 16;
    // With 1000 open on each line no draw is cut short by the balance, so every bill must show in
    // full in the figures checked below.
    for (int i = 1; i <= rounds; ++i) addOrder(i, {{1, 1000, 1000}, {2, 1000, 1000}});
    db.exec("UPDATE tblOrder SET SalesManID = 1");
    const auto env = testsupport::raceEnv(isPg() ? 120 : 500);
    testsupport::finishWorkers(
        {testsupport::startWorker("ResaveOrderWorker.Run", dbName, folder(), 1, rounds, env),
         testsupport::startWorker("DrawOnOrderWorker.Run", dbName, folder(), 2, rounds, env)},
        600000);
    expectWhole();
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblPurchase"), rounds);
    for (int i = 1; i <= rounds; ++i) {
        SCOPED_TRACE(i);
        // Bill i takes 2 and 1, so 1000 becomes 998 and 999 whichever station came first. A
        // re-save that wrote back the balance it had loaded would show 1000 again.
        EXPECT_EQ(balances(i), (std::vector<double>{998, 999}));
    }
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM tblOrderItem"), 2 * rounds);
}

VARNOK_DB_TEST(PurchaseRaceTest);

namespace {

// A worker is a process of its own and gets nothing from the test fixture, so the login and
// settings the stores work with are set up here. The prompter is declared before the database and
// is therefore in place when that is opened.
struct WorkerSetup {
    ScopedPrompter prompts;
    db::Database db = testsupport::openWorkerDatabase();
    WorkerSetup()
    {
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gLogin().gAppDate = QDate(2025, 4, 10);
        gSettings().gStateCode = 32;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gBlnMfgDate = false;
    }
    // The body runs before the members are destroyed, so the global handle lets go of the
    // connection before db does.
    ~WorkerSetup() { gLogin().gAdoConnection = db::Database(); }
    // Only the refusal of a document changed meanwhile may be shown.
    void expectOnlyRefusals(const QString& changedText)
    {
        // Looks at every message since the last clear, so a deadlock or other database error that
        // reached the user fails the round in which it appeared.
        for (const QString& t : prompts->texts()) EXPECT_EQ(t, changedText);
        prompts->clear();
    }
};

// The MRP of 20 lies above the rate of 10, which keeps the question about billing on loss from
// coming up in a worker where nobody answers it.
PurchaseLine raceLine(qint64 item, double qty)
{
    PurchaseLine l;
    l.itemId = item;
    l.nameText = "Item";
    l.batch = "B";
    l.expiry = "30/Jun/27";
    l.mfgDate = "01/Jan/25";
    l.qty = qty;
    l.prate = 10;
    l.mrp = 20;
    l.cgstPer = l.sgstPer = 6;
    return l;
}

PurchaseBill raceBill(int worker, int i, qint64 orderId, std::vector<PurchaseLine> lines)
{
    PurchaseBill b;
    // Worker and round make the number unique, as in W2-7. A repeated number of the same supplier
    // would raise the question whether to save the bill too.
    b.invNo = QString("W%1-%2").arg(worker).arg(i);
    b.invDate = b.stockDate = QDate(2025, 4, 8);
    b.mop = "Credit";
    b.party = "Supplier A";
    b.ledgerId = 5001;
    b.stateId = 32;
    b.orderId = orderId;
    b.lines = std::move(lines);
    return b;
}

class StationWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        WorkerSetup s;
        const int w = testsupport::workerNo();
        PurchaseStore store(s.db, CalcSettings{2, 32});
        // Seeded by station number: the stations pause differently from one another, while each
        // station repeats its own pauses in every run.
        std::mt19937 rng(unsigned(w) * 104729u);
        for (int i = 1; i <= testsupport::workerDocuments(); ++i) {
            testsupport::waitForSlot(i);
            // A bill deleted between reading its header and its lines opens empty.
            if (auto b = store.load(i); b && b->lines.size() == 2) {
                // Waits 0 to 19 ms between opening and writing, so that another station can change
                // or delete the bill in between.
                QThread::msleep(rng() % 20);
                // Mixes deletes with re-saves: in round 1 station 2 deletes, in round 2 stations 1
                // and 4 do, in round 3 station 3. With two stations, both re-save in round 3. The
                // results are ignored because losing the race is allowed; only the messages are
                // checked.
                if ((i + w) % 3 == 0) {
                    store.deleteEntry(i, b->invNo, "Purchase", b->storedStamp);
                } else {
                    b->lines[0].qty = w + 1;
                    // Even stations write the two items in the opposite order, so two saves can
                    // reach the same stock rows from opposite ends, which is where a deadlock
                    // would arise.
                    if (w % 2 == 0) std::swap(b->lines[0], b->lines[1]);
                    store.save(*b);
                }
            }
            // A new bill of its own, the items in this station's order.
            PurchaseBill n = raceBill(w, i, 0, {raceLine(w % 2 ? 1 : 2, 1), raceLine(w % 2 ? 2 : 1, 1)});
            EXPECT_TRUE(store.save(n).saved) << s.prompts->last().toStdString();
            s.expectOnlyRefusals(kChanged);
        }
    }
};

class ResaveOrderWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        WorkerSetup s;
        AskingOrderStore orders(s.db);
        std::mt19937 rng(7);
        for (int i = 1; i <= testsupport::workerDocuments(); ++i) {
            testsupport::waitForSlot(i);
            auto o = orders.load(i, "PurchaseOrder");
            ASSERT_TRUE(o);
            QThread::msleep(rng() % 20);
            // An order already drawn on when opened is left alone. If the draw lands after the
            // load, the save has to refuse, and either of the two messages accepted below is
            // right.
            if (!o->drawnOn) orders.save(*o);
            for (const QString& t : s.prompts->texts())
                EXPECT_TRUE(t == kOrderChanged || t.startsWith("This order has been drawn on")) << t.toStdString();
            s.prompts->clear();
        }
    }
};

// Round i: a bill of 2 of A and 1 of B drawn on order i.
class DrawOnOrderWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        WorkerSetup s;
        PurchaseStore store(s.db, CalcSettings{2, 32});
        std::mt19937 rng(11);
        for (int i = 1; i <= testsupport::workerDocuments(); ++i) {
            testsupport::waitForSlot(i);
            QThread::msleep(rng() % 20);
            PurchaseBill b = raceBill(2, i, i, {raceLine(1, 2), raceLine(2, 1)});
            // The bill must be saved in every round, also while the other station is rewriting the
            // order; the parent test counts one bill per round.
            ASSERT_TRUE(store.save(b).saved) << s.prompts->last().toStdString();
            s.expectOnlyRefusals(kChanged);
        }
    }
};

// Registered during static initialisation, before main runs. The two names joined by a dot must
// match what the tests pass to startWorker, here "StationWorker.Run". Nothing reads the constant,
// hence maybe_unused.
[[maybe_unused]] const bool kStation =
    testsupport::registerWorker<StationWorker>("StationWorker", "Run");
[[maybe_unused]] const bool kResaveOrder =
    testsupport::registerWorker<ResaveOrderWorker>("ResaveOrderWorker", "Run");
[[maybe_unused]] const bool kDrawOnOrder =
    testsupport::registerWorker<DrawOnOrderWorker>("DrawOnOrderWorker", "Run");

} // namespace
