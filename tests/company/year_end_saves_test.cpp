// The year-end roll-over while another workstation keeps saving receipts,
// stock vouchers and ledger opening balances every few milliseconds: each
// save is either refused with the year-end message or is in the new year;
// none is told "saved" and then missing.
#include "YearEndFixture.h"

#include "company/YearEnd.h"
#include "core/posting/DocumentLock.h"
#include "masters/parties/LedgerLogic.h"
#include "masters/parties/LedgerStore.h"
#include "stock/StockJournalStore.h"
#include "support/WorkerProcess.h"
#include "vouchers/VoucherStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

using namespace company;

namespace {

// Receipts go to the first party and opening balances to the second, so the second party's balance
// in the new year comes from the ledger saves alone.
constexpr qint64 kCustomer = 200, kOpeningParty = 201;

// Both processes use these names: the test passes the two file paths under them and the worker
// reads them back from its environment.
const char* kDoneEnv = "VARNOK_YEAR_END_DONE";
const char* kLogEnv = "VARNOK_YEAR_END_LOG";

// One save of the other station: what it was told.
struct Told {
    QString kind;        // "receipt", "stock", "opening"
    int n = 0;           // the save's number within its kind (the opening balance saved)
    bool saved = false;
    bool afterRollOver = false;   // the roll-over had ended when the save returned
};

} // namespace

class YearEndSavesTest : public YearEndTestBase {
protected:
    void SetUp() override
    {
        YearEndTestBase::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // again here before the database is touched.
        if (IsSkipped()) return;
        addItem(1);
        for (qint64 lid : {kCustomer, kOpeningParty})
            db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, StateID) "
                    "VALUES (?, ?, ?, 'CUSTOMER', 10, 32)",
                    {lid, QString("PARTY %1").arg(lid), QString("PARTY %1").arg(lid)});
    }
};

TEST_P(YearEndSavesTest, EverySaveIsRefusedOrInTheNewYear)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doneFile = dir.filePath("done"), logFile = dir.filePath("told.txt");
    // The 100000 saves are only a ceiling: at 25 ms or more each they would take over 40 minutes,
    // so the done file is what normally ends the worker.
    QProcess* worker = testsupport::startWorker("YearEndSavesWorker.SaveEverything", dbName,
                                                isPg() ? QString() : server->config().sqliteFolder(), 1, 100000,
                                                {{kDoneEnv, doneFile}, {kLogEnv, logFile}});
    // The roll-over starts once the other station has saved some of each.
    QElapsedTimer wait;
    // Opening balances need no count of their own: the third stock voucher comes at i = 7 at the
    // earliest, after opening saves at i = 2 and 5.
    wait.start();
    while ((count("tblNotes") < 3 || count("tblStockJournal") < 3) && wait.elapsed() < 60000) QThread::msleep(20);
    yearend::Options o;
    o.periodDate = QDate(2025, 4, 1);
    o.destination = "SHOP_2025";
    // -1 marks a step that was never reported; the check on cashAtCopy below catches it.
    double cashAtCopy = -1, stockAtCopy = -1;
    const auto r = yearend::rollOver(startup, db, o, [&](const QString& step, int) {
        // The step text must match to the letter, the double blank and the trailing blank
        // included, or both figures stay at -1.
        if (step == "Transfer  Completed ") {
            cashAtCopy = double(count("tblNotes", "VchType = 'Receipt'"));   // 1.00 each
            stockAtCopy = db::toDouble(db.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory"));
        }
    });
    // The done file is written before the result is checked. If a failed roll-over ended the test
    // first, the worker would never get its signal to stop.
    QFile done(doneFile);
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.close();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    made << r.database;
    // The log is read only after the worker has finished, so it holds the outcome of its last save
    // too.
    testsupport::finishWorkers({worker}, 300000);

    // What the other station was told.
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<Told> told;
    for (const QString& l : QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)) {
        // A line reads like "stock|3|saved|during". A refusal's text is not logged, so it cannot
        // add a separator and upset the count of four fields.
        const QStringList f = l.split('|');
        ASSERT_EQ(f.size(), 4) << l.toStdString();
        told.push_back({f[0], f[1].toInt(), f[2] == "saved", f[3] == "after"});
    }
    int receiptsBefore = 0, stockBefore = 0, refused = 0, lastOpeningBefore = 0;
    // Receipts and stock add up, but each opening balance replaces the one before, so only the
    // latest counts. With openings 1 and 2 saved, 3 refused and 4 saved after the end,
    // lastOpeningBefore is 2.
    for (const Told& t : told) {
        if (!t.saved) ++refused;
        if (!t.saved || t.afterRollOver) continue;
        if (t.kind == "receipt") ++receiptsBefore;
        if (t.kind == "stock") ++stockBefore;
        if (t.kind == "opening") lastOpeningBefore = t.n;
    }
    // Without a refusal the two stations may never have overlapped, and the checks below would
    // prove little.
    EXPECT_GE(refused, 1) << "the roll-over met no save";
    ASSERT_GE(cashAtCopy, 0);

    // Every save told "saved" before the roll-over ended is in the new year.
    db::Database nd = server->open(r.database);
    // Each receipt brings 1.00 into ledger 3 and each stock voucher one unit in, so both sums can
    // be compared directly with numbers of saves.
    const double cash = db::toDouble(nd.scalar("SELECT OpBalance FROM tblLedger WHERE LID = 3"));
    const double stock = db::toDouble(nd.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory"));
    const double opening = db::toDouble(nd.scalar("SELECT OpBalance FROM tblLedger WHERE LID = ?", {kOpeningParty}));
    nd.close();
    EXPECT_DOUBLE_EQ(cash, cashAtCopy);
    EXPECT_DOUBLE_EQ(stock, stockAtCopy);
    // These are lower bounds because a save can be stored in time for the copy and still be logged
    // as "after", if the done file appeared before the worker looked.
    EXPECT_GE(cash, receiptsBefore);
    EXPECT_GE(stock, stockBefore);
    EXPECT_GE(opening, lastOpeningBefore);
    // The open company holds every save the station was told about.
    int receipts = 0, stockSaved = 0;
    // Saves made after the roll-over count here too. Equality works both ways: a saved document
    // that was lost lowers the stored count, and a refused one that left its row behind raises it.
    for (const Told& t : told) {
        receipts += t.saved && t.kind == "receipt";
        stockSaved += t.saved && t.kind == "stock";
    }
    EXPECT_EQ(count("tblNotes", "VchType = 'Receipt'"), receipts);
    EXPECT_EQ(count("tblStockJournal"), stockSaved);
}

VARNOK_DB_TEST(YearEndSavesTest);

// The other station: a receipt, a receipt note and an opening balance in
// turn, about 25 ms apart, until the roll-over has ended. Each outcome goes
// to the log: saved, or refused with the year-end message (anything else
// fails).
class YearEndSavesWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        const QString doneFile = qEnvironmentVariable(kDoneEnv);
        QFile log(qEnvironmentVariable(kLogEnv));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&log);
        // The worker is a separate process, so it sets its own globals. Its documents are dated
        // 2025-03-20, in the year that starts here and before the new period of 2025-04-01.
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        vouchers::VoucherStore receipts(db, 32);
        stock::StockJournalStore stock(db, stock::StoreSettings{32, "#0.00", false});
        masters::LedgerLogic ledgers(db);
        const QString busy = posting::yearEndBusyText();
        int n[3] = {0, 0, 0};
        for (int i = 0; i < testsupport::workerDocuments() && !QFile::exists(doneFile); ++i) {
            // The number is taken before the save, so a refused save uses one up as well. At i =
            // 7, k is 1 and no is 3, the third stock voucher tried.
            const int k = i % 3;
            const int no = ++n[k];
            bool saved = false;
            QString refusal;
            // Old prompts are cleared because the ledger branch takes its refusal from the last
            // one; a text left from an earlier turn could pass for this save's answer.
            prompts->clear();
            if (k == 0) {
                vouchers::AccountsVoucher v;
                v.kind = "Receipt";
                v.vchNo = QString::number(receipts.nextAutoNum("Receipt"));
                v.vchDate = QDate(2025, 3, 20);
                v.headerLedger = 3;
                v.headerText = "CASH";
                v.salesManId = 0;
                v.startingNumber = 1;
                v.lines.push_back({kCustomer, QString("PARTY %1").arg(kCustomer), 1});
                const vouchers::SaveResult r = receipts.save(v);
                saved = r.saved;
                refusal = r.refusal.message;
            } else if (k == 1) {
                stock::Voucher v;
                v.mode = stock::ReceiptNote;
                v.vchNo = "1";
                v.vchDate = QDate(2025, 3, 20);
                v.mop = "Cash";
                v.stateId = 32;
                stock::JournalLine l;
                l.itemId = 1;
                l.set(stock::ColItem, "Item 1");
                l.set(stock::ColBatch, "B1");
                l.set(stock::ColExpiry, "30/Jun/27");
                l.set(stock::ColQtyIn, "1");
                l.set(stock::ColPRate, "5");
                l.set(stock::ColSRate, "8");
                l.set(stock::ColMrp, "10");
                for (int c : {stock::ColSalesRateIncl, stock::ColPurchRateIncl, stock::ColAddTax, stock::ColMedicine})
                    l.set(c, "NO");
                v.lines.push_back(l);
                // The line is computed in place inside the voucher, since push_back copied it and
                // changes to l would no longer reach what is saved.
                stock::StockJournalCalc(32).computeLine(v.lines[0], v.mode, stock::ColQtyIn);
                const stock::SaveOutcome r = stock.save(v);
                saved = r.saved;
                refusal = r.refusal.message;
            } else {
                masters::LedgerInput in;
                in.id = QString::number(kOpeningParty);
                in.name = QString("PARTY %1").arg(kOpeningParty);
                in.groupText = "CUSTOMER";
                in.groupId = 10;
                in.stateId = 32;
                // The balance is the save's own number, so the figure found in the new year tells
                // which opening save was carried over.
                in.opBalance = QString::number(no);
                in.credit = false;
                masters::LedgerRow opened;   // the customer window opened just now
                // The stamp is read again on each turn, because this worker's previous save may
                // have changed the row.
                if (masters::readLedger(db, kOpeningParty, &opened)) in.stamp = opened.stamp;
                saved = ledgers.save(in, true).saved;
                refusal = prompts->last();
            }
            // The file is looked for once the save has returned, so a save that began during the
            // roll-over but came back after the file appeared is logged as "after".
            const bool after = QFile::exists(doneFile);
            if (!saved) {
                EXPECT_EQ(refusal, busy) << "save " << i;
            }
            out << (k == 0 ? "receipt" : k == 1 ? "stock" : "opening") << '|' << no << '|'
                << (saved ? "saved" : "refused") << '|' << (after ? "after" : "during") << '\n';
            // Each line is flushed at once, so outcomes already logged are not left in the buffer
            // if the worker ends early.
            out.flush();
            QThread::msleep(25);
        }
    }
};
// The initialiser registers the worker before main runs, and the variable itself is never read.
// The two names, joined by a dot, must match the text given to startWorker.
[[maybe_unused]] const bool kYearEndSavesWorker =
    testsupport::registerWorker<YearEndSavesWorker>("YearEndSavesWorker", "SaveEverything");
