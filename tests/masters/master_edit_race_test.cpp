// Two workstations, as two processes, edit the same customer, ledger or item:
// both open it at nearly the same moment, or one window has stood open since
// before the other saved. Every save a station was told stored is in the
// database afterwards; the other station is told with the documents' message.

#include "core/Globals.h"
#include "core/posting/DocumentStamp.h"
#include "masters/items/ItemFixture.h"
#include "masters/items/ItemMaster.h"
#include "masters/parties/CustomerLogic.h"
#include "masters/parties/LedgerStore.h"
#include "support/DbTest.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <iostream>
#include <map>
#include <random>

using namespace masters;

namespace {

// Races two worker processes over 30 seeded records and compares what each was told with what the
// database holds. The fixture seeds the rows, passes the kind of record, the opening mode and a
// result folder through environment variables, and waits for both workers. Each worker changes
// only its own field in each trial and writes one result line for it. The parent then reads both
// files and checks every trial against the tables, so a lost update shows up as a "saved" without
// its value.
constexpr int kTrials = 30;
// Trial i uses the base plus i in the parent and the workers alike: trial 3 is ledger 7003 or item
// 1003.
constexpr qint64 kLedgerBase = 7000;
constexpr qint64 kItemBase = 1000;

// What each station changes: the first the opening balance (a customer or
// ledger, with its posting) or the GST (an item), the second the phone or rack.
constexpr double kOpening = 500;
const char* const kSecondText = "W2";

// Used by the worker that writes and the parent that reads, so both agree on the name: worker 2
// gives w2.txt.
QString resultFile(const QString& folder, int worker)
{
    return QDir(folder).filePath(QStringLiteral("w%1.txt").arg(worker));
}

class MasterEditRaceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        itemtest::addCategory(db, 2, "TABLETS", "3004", 12);
        itemtest::addManufacturer(db, 1, "CIPLA LTD", "CIP");
        // Odd trials are customers in group 10, even ones general ledgers in group 15, so one
        // ledger race goes through both save paths. Balance 0 and an empty phone differ from the
        // values the stations write, which makes a stored change visible.
        for (int i = 1; i <= kTrials; ++i) {
            db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Type, OpBalance, AccountGroupID, "
                    "Phone, StateID, ActiveLedger) VALUES (?, ?, ?, ?, 'Dr', 0, ?, '', 32, 1)",
                    {kLedgerBase + i, QStringLiteral("C%1").arg(i), QStringLiteral("PARTY %1").arg(i),
                     i % 2 ? "CUSTOMER" : "Indirect Expense", i % 2 ? 10 : 15});
            itemtest::addItem(db, {kItemBase + i, QStringLiteral("IT%1").arg(i), QStringLiteral("ITEM %1").arg(i)});
        }
    }
    // Both stations in worker processes; then each trial holds every change a
    // station was told it saved, and at least one.
    void race(const QString& kind, const QString& opened)
    {
        const QString folder = tmp->filePath("race-" + kind + "-" + opened);
        ASSERT_TRUE(QDir().mkpath(folder));
        auto env = testsupport::raceEnv(isPg() ? 120 : 300);
        env.insert("VARNOK_MASTER_RACE_KIND", kind);
        env.insert("VARNOK_MASTER_RACE_OPENED", opened);
        env.insert("VARNOK_MASTER_RACE_OUT", folder);
        const QString sqlite = isPg() ? QString() : server->config().sqliteFolder();
        // Both workers run the same registered test and differ only in their number, 1 or 2, which
        // decides the field they change. They must have finished before their files are read.
        testsupport::finishWorkers({testsupport::startWorker("MasterEditRaceWorker.Run", dbName, sqlite, 1, kTrials, env),
                                    testsupport::startWorker("MasterEditRaceWorker.Run", dbName, sqlite, 2, kTrials, env)},
                                   600000);
        // Maps each trial to whether that station was told its save was stored: the line
        // "7|refused" gives key 7 and false.
        std::map<int, bool> saved[2];
        for (int w = 0; w < 2; ++w) {
            QFile f(resultFile(folder, w + 1));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
                saved[w][line.section('|', 0, 0).toInt()] = line.section('|', 1) == QLatin1String("saved");
        }
        int refused = 0;
        for (int i = 1; i <= kTrials; ++i) {
            SCOPED_TRACE(i);
            // Checked before the lookups below, because operator[] on a missing trial would insert
            // false and pass for a refusal.
            ASSERT_TRUE(saved[0].count(i) && saved[1].count(i));
            EXPECT_TRUE(saved[0][i] || saved[1][i]);
            // Counts the trials in which not both saved. Both may save in "slot" mode, when one
            // station opens the record after the other has stored it.
            refused += saved[0][i] && saved[1][i] ? 0 : 1;
            if (kind == QLatin1String("item")) {
                const auto r = db.rows("SELECT IGSTTaxPer, Rack FROM tblItemMaster WHERE ItemID = ?", {kItemBase + i});
                // Compares two truths, so it fails both ways: when a change reported saved is
                // gone, and when a refused one was written anyway.
                EXPECT_EQ(db::toDouble(r.at(0)[0]) == 18, saved[0][i]);
                EXPECT_EQ(db::toText(r.at(0)[1]) == QLatin1String(kSecondText), saved[1][i]);
            } else {
                const qint64 lid = kLedgerBase + i;
                const auto r = db.rows("SELECT OpBalance, Phone FROM tblLedger WHERE LID = ?", {lid});
                // The sum is 0 without a posting, and an opening posted twice would give 1000,
                // which also fails the check against 500.
                const double posted = db::toDouble(db.scalar(
                    "SELECT COALESCE(SUM(AmountD), 0) FROM tblVoucher WHERE TrType = 'Opening' AND DrLID = ?", {lid}));
                EXPECT_EQ(db::toDouble(r.at(0)[0]) == kOpening, saved[0][i]);
                EXPECT_EQ(posted == kOpening, saved[0][i]);
                EXPECT_EQ(db::toText(r.at(0)[1]) == QLatin1String(kSecondText), saved[1][i]);
            }
        }
        // A window open since before the other saved is always refused.
        if (opened == QLatin1String("early")) {
            EXPECT_EQ(refused, kTrials);
        }
        std::cout << kind.toStdString() << " opened " << opened.toStdString() << ": " << refused << " of " << kTrials
                  << " refused\n";
    }
};

// The worker compares these strings: any kind but "item" takes the ledger path, and any mode but
// "early" opens in the slot.
TEST_P(MasterEditRaceTest, CustomersAndLedgersEditedAtOnce) { race("ledger", "slot"); }
TEST_P(MasterEditRaceTest, CustomersAndLedgersEditedWhileAWindowStaysOpen) { race("ledger", "early"); }
TEST_P(MasterEditRaceTest, ItemsEditedAtOnce) { race("item", "slot"); }
TEST_P(MasterEditRaceTest, ItemsEditedWhileAWindowStaysOpen) { race("item", "early"); }

VARNOK_DB_TEST(MasterEditRaceTest);

// One station of the race. Trial i is customer/ledger or item i: opened when
// the worker starts ("early", as a window left open) or in slot i ("slot"),
// saved in slot i; a refusal must be the documents' message.
class MasterEditRaceWorker : public ::testing::Test {
public:
    // Written as a plain TestBody because the class is registered by hand at the end of the file,
    // not through a TEST macro.
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerCompany();
        // Globals belong to the process, so each worker sets its own dates; the year start matches
        // the one given to storeLedger below.
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        gLogin().gAppDate = QDate(2024, 6, 30);
        const bool first = testsupport::workerNo() == 1;
        const bool item = qEnvironmentVariable("VARNOK_MASTER_RACE_KIND") == QLatin1String("item");
        const bool early = qEnvironmentVariable("VARNOK_MASTER_RACE_OPENED") == QLatin1String("early");
        QFile out(resultFile(qEnvironmentVariable("VARNOK_MASTER_RACE_OUT"), testsupport::workerNo()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream results(&out);
        // Fixed seeds repeat the same delays on every run, and different ones per station vary
        // which of the two saves first.
        std::mt19937 rng(first ? 11u : 23u);
        std::map<int, LedgerRow> ledgers;
        std::map<int, ItemRecord> items;
        // Keeps the record as it was when opened. The save later works on this copy and never
        // reads the row again, which is what makes it stale once the other station has saved.
        auto open = [&](int i) {
            if (item) {
                items[i] = *itemmaster::load(db, kItemBase + i);
            } else {
                ASSERT_TRUE(readLedger(db, kLedgerBase + i, &ledgers[i]));
            }
        };
        if (early)
            for (int i = 1; i <= testsupport::workerDocuments(); ++i) open(i);
        for (int i = 1; i <= testsupport::workerDocuments(); ++i) {
            testsupport::waitForSlot(i);
            if (!early) open(i);
            // Waits 0 to 19 ms between opening and saving, which leaves the other station time to
            // save in between.
            QThread::msleep(rng() % 20);
            // Cleared for each trial, so that the last prompt read below cannot come from an
            // earlier one.
            prompts->clear();
            bool saved = false;
            QString told;
            if (item) {
                ItemRecord& r = items[i];
                if (first) {
                    r.igst = 18;
                    r.cgst = r.sgst = 9;
                } else {
                    r.rack = kSecondText;
                }
                // The item store throws its refusal, while the ledger paths return false and
                // prompt. Both end up in told, and a database error with another text fails the
                // message check below.
                try {
                    itemmaster::save(db, r, true);
                    saved = true;
                } catch (const db::DbError& e) {
                    told = e.text();
                }
            } else {
                LedgerRow& r = ledgers[i];
                if (first)
                    r.opBalance = kOpening;
                else
                    r.phone = kSecondText;
                if (r.groupName == QLatin1String("CUSTOMER")) {
                    // The customer window's own save.
                    CustomerInput in;
                    // The row's name goes in as the customer's code and its alias as the
                    // customer's name; swapping them would rename the customer.
                    in.id = QString::number(r.id);
                    in.code = r.name;
                    in.name = r.alias;
                    in.phone = r.phone;
                    in.opBalance = QString::number(r.opBalance);
                    in.stateId = r.stateId;
                    // The stamp read at opening goes along with the input, so the save can tell
                    // that the row has changed since.
                    in.stamp = r.stamp;
                    saved = CustomerLogic(db).save(in, true).saved;
                } else {
                    QString focus;
                    saved = storeLedger(db, r, true, QDate(2024, 4, 1), &focus);
                }
                told = prompts->last();
            }
            if (!saved) {
                // The noun in the message depends on the record, so for ledgers it is taken from
                // the row's group.
                EXPECT_EQ(told, posting::changedElsewhereText(item ? QStringLiteral("item")
                                                                   : ledgerNoun(ledgers[i].groupName)))
                    << "trial " << i;
            }
            results << i << '|' << (saved ? "saved" : "refused") << '\n';
            // Flushed after each trial, so the results so far are in the file even if the worker
            // stops early.
            results.flush();
        }
        // The global outlives this function, so it is emptied here and does not hold a connection
        // until the process exits.
        gLogin().gAdoConnection = db::Database();
    }
};

// The initialiser registers the worker before main runs; the variable itself is never read. Both
// names must match the "MasterEditRaceWorker.Run" that the parent starts.
[[maybe_unused]] const bool kWorkerRegistered =
    testsupport::registerWorker<MasterEditRaceWorker>("MasterEditRaceWorker", "Run");

} // namespace
