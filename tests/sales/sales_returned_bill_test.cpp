// A sales bill that a return took goods back from: saved again it never holds
// less than the return took back (nor charges another price a unit than it
// credited),
// nor moves to another party, number or a date after the return; it is not
// cancelled or deleted while the return stands. At the store, and with two
// counters: one makes the return while the other edits the bill down, and
// the later of the two is refused.

#include "sales/SalesBillLoad.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesSaveFixture.h"
#include "stock/StockFixture.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

#include <QThread>

#include <functional>
#include <random>

using namespace sales;

namespace {

// Every row of the tables a bill or a return writes, as text.
QStringList dumpRows(const db::Database& db)
{
    QStringList out;
    for (const char* table : {"tblSales", "tblSalesItem", "tblStockJournal", "tblStockJournalDetail",
                              "tblStockHistory", "tblStock", "tblVoucher"}) {
        for (const db::Row& r : db.rows(QString("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
            out << QString(table) + ": " + cells.join("|");
        }
    }
    return out;
}

class SalesReturnedBillTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
        addBatch(2, 1, "B2", QDate(2027, 6, 30), 100);
        // Bill 1: 10 of A at 100.00 + 12 % to RAM MEDICALS on credit.
        bill = tenOfA("1");
        ASSERT_GT(bill, 0);
    }
    qint64 tenOfA(const QString& no)
    {
        sales::SalesBillHeader h = header("Sales", 1, 200);
        h.vchNo = no;
        sales::MemoryLineTable t(1);
        addLine(t, {.qty = 10, .cgst = 6, .sgst = 6});
        return saveBill(h, t) ? h.invId : 0;
    }
    // A return of `qty` of A from Bill No `billNo`, dated 12-Apr-2025, saved
    // on the given counter's connection.
    stock::SaveOutcome returnOf(const db::Database& on, double qty, const QString& billNo = "1")
    {
        stock::Voucher v = gstReturn(stock::SalesReturn, 200, {}, QDate(2025, 4, 12), stockLine(1, "B1", qty, 0, 0, 100));
        v.retInvNo = billNo;
        return stock::StockJournalStore(on, stock::StoreSettings{32, "#0.00", false}).save(v);
    }
    db::Database otherCounter() { return db::Database::open(server->config(), dbName); }

    qint64 bill = 0;
};

} // namespace

// Bill 1 sold 10 and a return took 6 back: each change that would leave the
// return standing on more than the bill now holds is refused, the message
// naming the return; nothing changes. Saved with the 6 the return took, it is.
TEST_P(SalesReturnedBillTest, ABillSavedAgainKeepsWhatItsReturnTookBack)
{
    ASSERT_TRUE(returnOf(db, 6).saved);
    EXPECT_EQ(db::toInt(db.scalar("SELECT RetInvID FROM tblStockJournalDetail")), bill);
    const QString ret = "Sales Return No 1 of 12-Apr-2025";
    struct Case {
        const char* what;
        std::function<void(SalesBillHeader&, LineTable&)> change;
        QString message;
    };
    const std::vector<Case> cases = {
        {"4 of the 10 left on the bill", [](SalesBillHeader&, LineTable& t) { t.setCell(1, ColQty, "4"); },
         "Bill No 1 cannot hold less than its returns took back: it now charges 4 of batch B1 (Item A), and " + ret +
             " took back 6 of it. Nothing was saved: keep at least 6, or change that return first."},
        {"another batch on the line", [](SalesBillHeader&, LineTable& t) { t.setCell(1, ColBatch, "B2"); },
         "Bill No 1 cannot hold less than its returns took back: it now charges 0 of batch B1 (Item A), and " + ret +
             " took back 6 of it."},
        {"the rate cut below what the return credited",
         [](SalesBillHeader&, LineTable& t) { t.setCell(1, ColRate, "80"); },
         "Bill No 1 cannot charge less than its returns credited: it now charges 80.00 a unit before tax for batch B1 "
         "(Item A), and " + ret + " credited 100.00 a unit for it."},
        {"the rate raised above what the return credited",
         [](SalesBillHeader&, LineTable& t) { t.setCell(1, ColRate, "105"); },
         "Bill No 1 cannot charge more than its returns credited: it now charges 105.00 a unit before tax for batch "
         "B1 (Item A), and " + ret + " credited 100.00 a unit for it. Nothing was saved: keep the bill's rate, or "
         "change that return first."},
        {"another party", [](SalesBillHeader& h, LineTable&) {
             h.partyId = 100;
             h.party = "CASH";
             h.mop = 0;
         },
         "Bill No 1 cannot move to another party: " + ret + " of its party takes back goods sold on it."},
        {"dated after the return",
         [](SalesBillHeader& h, LineTable&) { h.billDate = QDate(2025, 4, 15); },
         "Bill No 1 cannot be dated 15-Apr-2025, after " + ret + " that takes back goods sold on it."},
        {"another number", [](SalesBillHeader& h, LineTable&) { h.vchNo = "7"; },
         "This bill cannot take the number 7: " + ret + " names it as Bill No 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryLineTable t(1);
        LoadedBill b = loadBill(db, "Sales", bill, t, calc);
        ASSERT_TRUE(b.found);
        const QStringList before = dumpRows(db);
        c.change(b.h, t);
        prompts->clear();
        EXPECT_FALSE(saveBill(b.h, t));
        EXPECT_TRUE(prompts->last().startsWith(c.message)) << prompts->last().toStdString();
        EXPECT_EQ(dumpRows(db), before);
    }
    // What the return took back, and no less: saved; the books balance.
    MemoryLineTable t(1);
    LoadedBill b = loadBill(db, "Sales", bill, t, calc);
    t.setCell(1, ColQty, "6");
    ASSERT_TRUE(saveBill(b.h, t)) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 100);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// While the return stands the bill is neither cancelled nor deleted; once the
// return is deleted, it is.
TEST_P(SalesReturnedBillTest, NoCancelOrDeleteWhileItsReturnStands)
{
    ASSERT_TRUE(returnOf(db, 6).saved);
    const QStringList before = dumpRows(db);
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "delete");
        prompts->clear();
        EXPECT_FALSE(DeleteEntry(db, bill, cancel));
        EXPECT_EQ(prompts->last(), QString("Bill No 1 cannot be %1: Sales Return No 1 of 12-Apr-2025 takes back goods "
                                           "sold on it. Nothing was changed: delete that return first.")
                                       .arg(cancel ? "cancelled" : "deleted"));
        EXPECT_EQ(dumpRows(db), before);
    }
    stock::StockJournalStore returns(db, stock::StoreSettings{32, "#0.00", false});
    const qint64 vchId = db::toInt(db.scalar("SELECT VchID FROM tblStockJournal"));
    ASSERT_TRUE(returns.deleteEntry(*returns.load(vchId)));
    EXPECT_TRUE(DeleteEntry(db, bill, true)) << prompts->last().toStdString();
    EXPECT_EQ(db::toInt(db.scalar("SELECT Cancelled FROM tblSales WHERE InvId = ?", {bill})), 1);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// Two counters: whichever saves second is refused, never both.
TEST_P(SalesReturnedBillTest, TheLaterOfAReturnAndAnEditDownIsRefused)
{
    db::Database counter2 = otherCounter();
    // Counter 1 has bill 1 open when counter 2 takes 6 back from it.
    MemoryLineTable t(1);
    LoadedBill open = loadBill(db, "Sales", bill, t, calc);
    ASSERT_TRUE(returnOf(counter2, 6).saved);
    t.setCell(1, ColQty, "4");
    EXPECT_FALSE(saveBill(open.h, t));
    EXPECT_TRUE(prompts->last().startsWith("Bill No 1 cannot hold less than its returns took back: it now charges 4 "
                                           "of batch B1 (Item A), and Sales Return No 1 of 12-Apr-2025 took back 6"))
        << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem WHERE InvID = ?", {bill})), 10);

    // Bill 2 is edited down to 4 at counter 1 first: counter 2's return of 6 is refused.
    const qint64 second = tenOfA("2");
    ASSERT_GT(second, 0);
    MemoryLineTable t2(1);
    LoadedBill b2 = loadBill(db, "Sales", second, t2, calc);
    t2.setCell(1, ColQty, "4");
    ASSERT_TRUE(saveBill(b2.h, t2)) << prompts->last().toStdString();
    const stock::SaveOutcome out = returnOf(counter2, 6, "2");
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("The Qty+ of line 1 (Item 1) takes back more than was charged: bill 2 "
                                               "charged 4 of batch B1"))
        << out.refusal.message.toStdString();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal")), 1);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
    counter2.close();
}

// Bill after bill of 10: at the same moment one station takes 6 back from it
// and the other saves it with 4. Each time exactly one of the two is stored
// and the other refused: no bill ends with 4 and a return of 6 against it.
TEST_P(SalesReturnedBillTest, TwoStationsRacingAReturnAndAnEditDown)
{
    db.exec("UPDATE tblStock SET Qty = 100000");
    db.exec("UPDATE tblStockHistory SET QtyIN = 100000");
    const int bills = isPg() ? 30 : 16;
    for (int n = 1; n <= bills; ++n) ASSERT_EQ(tenOfA(QString::number(n + 1)), n + 1);
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    const QMap<QString, QString> env = testsupport::raceEnv(isPg() ? 150 : 400);
    testsupport::finishWorkers({testsupport::startWorker("ReturnOfSixWorker.Run", dbName, folder, 1, bills, env),
                                testsupport::startWorker("EditDownToFourWorker.Run", dbName, folder, 2, bills, env)},
                               600000);
    int returned = 0, editedDown = 0;
    for (int n = 1; n <= bills; ++n) {
        SCOPED_TRACE(n + 1);
        const double back = db::toDouble(db.scalar(
            "SELECT COALESCE(SUM(QtyIN), 0) FROM tblStockJournalDetail WHERE RetInvID = ?", {n + 1}));
        const double sold = db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem WHERE InvID = ?", {n + 1}));
        EXPECT_TRUE((back == 6 && sold == 10) || (back == 0 && sold == 4)) << back << " back of " << sold;
        returned += back == 6;
        editedDown += sold == 4;
    }
    EXPECT_EQ(returned + editedDown, bills);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

VARNOK_DB_TEST(SalesReturnedBillTest);

namespace {

// The stations of the race: one takes 6 back from each bill, the other
// opens it and saves it with 4, both within the bill's time slot; the loser
// is told why and goes on.
class ReturnRaceStation : public ::testing::Test {
public:
    explicit ReturnRaceStation(bool returns) : m_returns(returns) {}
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
        std::mt19937 rng(unsigned(testsupport::workerNo()) * 7919u);
        for (int n = 1; n <= testsupport::workerDocuments(); ++n) {
            const QString billNo = QString::number(n + 1);
            testsupport::waitForSlot(n);
            MemoryLineTable t(1);
            LoadedBill b;
            if (!m_returns) b = loadBill(db, "Sales", n + 1, t, calc);
            QThread::msleep(rng() % 20);
            prompts->clear();
            if (m_returns) {
                stock::Voucher v =
                    gstReturn(stock::SalesReturn, 200, {}, QDate(2025, 4, 12), stockLine(1, "B1", 6, 0, 0, 100));
                v.retInvNo = billNo;
                const stock::SaveOutcome out =
                    stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).save(v);
                if (!out.saved) {
                    EXPECT_TRUE(out.refusal.message.contains("takes back more than was charged: bill " + billNo +
                                                             " charged 4"))
                        << out.refusal.message.toStdString();
                }
            } else {
                t.setCell(1, ColQty, "4");
                SalesBillSave s(db, b.h, t, calc);
                if (!(s.check() && s.save())) {
                    EXPECT_TRUE(prompts->last().startsWith("Bill No " + billNo + " cannot hold less than its returns"))
                        << prompts->last().toStdString();
                }
            }
        }
        gLogin().gAdoConnection = db::Database();
    }

private:
    bool m_returns;
};

class ReturnOfSixWorker : public ReturnRaceStation {
public:
    ReturnOfSixWorker() : ReturnRaceStation(true) {}
};
class EditDownToFourWorker : public ReturnRaceStation {
public:
    EditDownToFourWorker() : ReturnRaceStation(false) {}
};

[[maybe_unused]] const bool kReturnOfSixRegistered =
    testsupport::registerWorker<ReturnOfSixWorker>("ReturnOfSixWorker", "Run");
[[maybe_unused]] const bool kEditDownRegistered =
    testsupport::registerWorker<EditDownToFourWorker>("EditDownToFourWorker", "Run");

} // namespace
