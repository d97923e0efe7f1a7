// What a sales bill draws on, checked inside its save: a delivery note changed
// or billed at another station since the bill took its lines, a customer
// deleted before the bill was saved, and a number another kind of sales bill
// already carries in the year. Each is refused with a plain message and
// nothing is stored.

#include "core/posting/DocumentLock.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesOrders.h"
#include "sales/SalesSaveFixture.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

#include <QThread>

#include <functional>
#include <random>

using namespace sales;

class SalesSourcesTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
        putNote();
    }
    // Delivery note 7 of customer 200: 5 of A (its stock already left); no bill.
    void putNote()
    {
        for (const char* sql : {"DELETE FROM tblStockJournalDetail WHERE VchID = 7",
                                "DELETE FROM tblStockJournal WHERE VchID = 7", "DELETE FROM tblSalesItem",
                                "DELETE FROM tblSales", "DELETE FROM tblVoucher"})
            db.exec(sql);
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, ProcessedToSales) "
                "VALUES (7, 'DN7', 'Delivery Note', ?, 200, 0)",
                {QDate(2025, 4, 9)});
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyOut, Free, SRate, MRP, "
                "PRate) VALUES (7, 1, 1, 'B1', ?, 5, 0, 100, 112, 40)",
                {QDate(2027, 6, 30)});
    }
    // A credit bill of customer 200 made from note 7, as the window makes it
    // when the note is ticked.
    SalesBillHeader billFromNote(MemoryLineTable& t)
    {
        SalesBillHeader h = header("Sales", 1, 200);
        h.fromDeliveryNote = true;
        h.tickedNotes = {7};
        h.noteIds = noteIdList(h.tickedNotes);
        h.noteStamps.insert(7, deliveryNoteStamp(db, 7));
        EXPECT_EQ(loadDeliveryNoteLines(db, h.tickedNotes, t, calc), 1);
        t.setCell(1, ColQoh, "100");
        return h;
    }
    int count(const QString& sql) { return int(db::toInt(db.scalar(sql))); }
};

// Station B has note 7 on a bill; station A (its own connection) changes the
// note or bills it first. B's save is refused and says why; the note keeps
// A's figures and is billed at most once.
TEST_P(SalesSourcesTest, ANoteChangedOrBilledAtAnotherStationIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(const db::Database& a)> meanwhile;
        QString told;
        int bills;   // bills stored afterwards
    };
    const std::vector<Case> cases = {
        {"changed: 7 strips and a line of 2",
         [](const db::Database& a) {
             db::Transaction t(a);
             posting::lockDocument(a, "StockJournal", 7);
             a.exec("UPDATE tblStockJournalDetail SET QtyOut = 7 WHERE VchID = 7");
             a.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyOut, Free, SRate, "
                    "MRP, PRate) VALUES (7, 2, 1, 'B1', ?, 2, 0, 100, 112, 40)",
                    {QDate(2027, 6, 30)});
             t.commit();
         },
         "Delivery note DN7 was changed at another computer after it was put on this bill.", 0},
        {"billed",
         [this](const db::Database& a) {
             MemoryLineTable t(1);
             SalesBillHeader h = billFromNote(t);
             SalesBillSave s(a, h, t, calc);
             ASSERT_TRUE(s.check());
             ASSERT_FALSE(s.store().has_value());
         },
         "Delivery note DN7 was billed at another computer.", 1},
        {"deleted",
         [](const db::Database& a) {
             db::Transaction t(a);
             posting::lockDocument(a, "StockJournal", 7);
             a.exec("DELETE FROM tblStockJournalDetail WHERE VchID = 7");
             a.exec("DELETE FROM tblStockJournal WHERE VchID = 7");
             t.commit();
         },
         "A delivery note of this bill was deleted at another computer.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putNote();
        MemoryLineTable mine(1);
        SalesBillHeader h = billFromNote(mine);
        db::Database a = server->open(dbName);
        c.meanwhile(a);
        a.close();
        const int postings = count("SELECT COUNT(*) FROM tblVoucher");
        prompts->clear();
        EXPECT_FALSE(saveBill(h, mine));
        EXPECT_TRUE(prompts->last().startsWith(c.told)) << prompts->last().toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), c.bills);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem"), c.bills);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher"), postings);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournal WHERE VchID = 7 AND ProcessedToSales = 1"), c.bills);
        // The bill keeps what the user had.
        EXPECT_EQ(mine.rowCount(), 3);
    }
}

// Unchanged, the note is billed and closed; a second bill of it is refused.
TEST_P(SalesSourcesTest, AnUnchangedNoteIsBilledOnce)
{
    MemoryLineTable t(1);
    SalesBillHeader h = billFromNote(t);
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    EXPECT_EQ(count("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = 7"), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblSalesItem")), 5);
    MemoryLineTable again(1);
    SalesBillHeader second = header("Sales", 1, 200);
    second.fromDeliveryNote = true;
    second.tickedNotes = {7};
    second.noteIds = noteIdList(second.tickedNotes);
    ASSERT_EQ(loadDeliveryNoteLines(db, second.tickedNotes, again, calc), 1);
    again.setCell(1, ColQoh, "100");
    EXPECT_FALSE(saveBill(second, again));
    EXPECT_TRUE(prompts->last().startsWith("Delivery note DN7 was billed at another computer."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 1);
}

// The customer was deleted at another station before the credit bill was
// saved: refused, no bill owed by a ledger that is gone.
TEST_P(SalesSourcesTest, ABillOfADeletedCustomerIsRefused)
{
    db::Database a = server->open(dbName);
    {
        db::Transaction t(a);
        a.exec("DELETE FROM tblLedger WHERE LID = 200");
        t.commit();
    }
    a.close();
    EXPECT_EQ(saveNew("Sales", 1, 200, {{.qty = 2}}), 0);
    EXPECT_EQ(prompts->last(), "The customer of this document is no longer stored: another workstation deleted it.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE NOT EXISTS (SELECT 1 FROM tblLedger l "
                    "WHERE l.LID = s.LedgerId)"),
              0);
}

// A company made before each kind had its own prefix: cash bill "1" is stored;
// the first credit bill "1" of the same year is refused naming it, "1" of the
// next year is not, and under its own prefix the credit bill is saved.
TEST_P(SalesSourcesTest, ANumberAnotherKindCarriesInTheYearIsRefused)
{
    SalesBillHeader cash = header("SalesCash", 0, 100);
    cash.prefix.clear();
    cash.vchNo = "1";
    MemoryLineTable c(1);
    addLine(c, {.qty = 1});
    ASSERT_TRUE(saveBill(cash, c)) << prompts->last().toStdString();
    SalesBillHeader credit = header("SalesCredit", 1, 200);
    credit.prefix.clear();
    credit.vchNo = "1";
    MemoryLineTable t(1);
    addLine(t, {.qty = 1});
    prompts->clear();
    EXPECT_FALSE(saveBill(credit, t));
    EXPECT_EQ(prompts->last(),
              "The invoice number 1 is already used by the SalesCash bill 1 of 10-Apr-2025 in this financial year. "
              "Nothing was saved: give each kind of sales bill its own number prefix (or another starting number) "
              "and save again.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher WHERE TrType = 'SalesCredit'"), 0);
    // An estimate numbers apart.
    EXPECT_GT(saveNew("Estimate", 0, 100, {{.qty = 1}}), 0);
    credit.prefix = "CR/";
    credit.vchNo = "CR/1";
    EXPECT_TRUE(saveBill(credit, t)) << prompts->last().toStdString();
    EXPECT_EQ(db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE VchType = 'SalesCredit'")), "CR/1");
}

VARNOK_DB_TEST(SalesSourcesTest);

// ---------------------------------------------------------------- two stations

namespace {

constexpr int kFirstNote = 101;

// Note i of customer 200: 5 of A. The bill's station ticks it; the other
// station changes it to 7 within the same moment.
void putNotes(const db::Database& db, int notes)
{
    for (int i = kFirstNote; i < kFirstNote + notes; ++i) {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, ProcessedToSales) "
                "VALUES (?, ?, 'Delivery Note', ?, 200, 0)",
                {i, QString("DN%1").arg(i), QDate(2025, 4, 9)});
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyOut, Free, SRate, MRP, "
                "PRate) VALUES (?, 1, 1, 'B1', ?, 5, 0, 100, 112, 40)",
                {i, QDate(2027, 6, 30)});
    }
}

} // namespace

class SalesNoteRaceTest : public SalesSourcesTest {};

TEST_P(SalesNoteRaceTest, ANoteChangedWhileItIsBilledIsNeverBilledWithTheOldQuantity)
{
    const int notes = 30;
    putNotes(db, notes);
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    const QMap<QString, QString> env = testsupport::raceEnv(isPg() ? 150 : 300);
    testsupport::finishWorkers({testsupport::startWorker("SalesNoteBillWorker.Run", dbName, folder, 1, notes, env),
                                testsupport::startWorker("SalesNoteChangeWorker.Run", dbName, folder, 2, notes, env)},
                               600000);
    int billed = 0, changed = 0;
    for (int i = kFirstNote; i < kFirstNote + notes; ++i) {
        SCOPED_TRACE(i);
        const QString ids = noteIdList({i});
        const int bills = int(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales WHERE NoteIDS = ?", {ids})));
        const double noteQty =
            db::toDouble(db.scalar("SELECT SUM(QtyOut) FROM tblStockJournalDetail WHERE VchID = ?", {i}));
        const int closed =
            int(db::toInt(db.scalar("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = ?", {i})));
        EXPECT_LE(bills, 1);
        EXPECT_EQ(closed, bills);
        if (bills == 1) {
            ++billed;
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(i.Qty) FROM tblSalesItem i INNER JOIN tblSales s "
                                                    "ON s.InvId = i.InvID WHERE s.NoteIDS = ?",
                                                    {ids})),
                             noteQty);
        }
        // A bill refused was refused for the other station's change.
        if (bills == 0) {
            EXPECT_DOUBLE_EQ(noteQty, 7);
        }
        if (noteQty == 7) ++changed;
    }
    std::printf("%d of %d notes billed, %d changed\n", billed, notes, changed);
}

VARNOK_DB_TEST(SalesNoteRaceTest);

namespace {

class SalesNoteWorker : public ::testing::Test {
public:
    explicit SalesNoteWorker(bool bill) : m_bill(bill) {}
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
        for (int n = 0; n < testsupport::workerDocuments(); ++n) {
            const qint64 note = kFirstNote + n;
            testsupport::waitForSlot(n + 1);
            if (m_bill) {
                // The note is ticked: its lines and stamp are read; the user
                // saves a moment later.
                SalesBillHeader h;
                h.vchType = "Sales";
                h.mop = 1;
                h.partyId = 200;
                h.party = "RAM MEDICALS";
                h.vchNo = "1";
                h.billDate = QDate(2025, 4, 10);
                h.stateId = 32;
                h.salesManId = 1;
                h.fromDeliveryNote = true;
                h.tickedNotes = {note};
                h.noteIds = noteIdList(h.tickedNotes);
                h.noteStamps.insert(note, deliveryNoteStamp(db, note));
                MemoryLineTable t(1);
                ASSERT_GE(loadDeliveryNoteLines(db, h.tickedNotes, t, calc), 1);
                for (int r = 1; r < t.rowCount() - 1; ++r) t.setCell(r, ColQoh, "100");
                QThread::msleep(rng() % 20);
                prompts->clear();
                SalesBillSave s(db, h, t, calc);
                ASSERT_TRUE(s.check()) << prompts->last().toStdString();
                if (const auto r = s.store()) {
                    EXPECT_TRUE(r->message.startsWith(QString("Delivery note DN%1 was changed").arg(note)))
                        << r->message.toStdString();
                }
            } else {
                QThread::msleep(rng() % 20);
                // The note's own save: under its lock, refused once it is billed.
                db::Transaction tx(db);
                posting::lockDocument(db, "StockJournal", note);
                if (db::toInt(db.scalar("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = ?", {note})) == 0) {
                    db.exec("UPDATE tblStockJournalDetail SET QtyOut = 7 WHERE VchID = ?", {note});
                    tx.commit();
                }
            }
        }
        gLogin().gAdoConnection = db::Database();
    }

private:
    bool m_bill;
};

class SalesNoteBillWorker : public SalesNoteWorker {
public:
    SalesNoteBillWorker() : SalesNoteWorker(true) {}
};
class SalesNoteChangeWorker : public SalesNoteWorker {
public:
    SalesNoteChangeWorker() : SalesNoteWorker(false) {}
};

[[maybe_unused]] const bool kNoteBillRegistered =
    testsupport::registerWorker<SalesNoteBillWorker>("SalesNoteBillWorker", "Run");
[[maybe_unused]] const bool kNoteChangeRegistered =
    testsupport::registerWorker<SalesNoteChangeWorker>("SalesNoteChangeWorker", "Run");

} // namespace
