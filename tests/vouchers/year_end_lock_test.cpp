// The year-end lock as the vouchers meet it: a lock that nobody holds any more
// (a lock file left empty or by a process that is gone, a roll-over killed
// while it held the lock) stops no save and no later roll-over; a roll-over
// that holds it refuses every save until it lets go.
#include "VoucherFixture.h"

#include "core/db/DatabaseServer.h"
#include "core/posting/DocumentLock.h"
#include "core/ui/Prompt.h"
#include "support/WorkerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace vouchers;

class YearEndLockTest : public VoucherDbTest {
protected:
    QString lockFile() const { return server->sqliteFile(dbName) + ".year-end.lock"; }

    // One voucher of every accounts kind saved through the store, and the
    // lock every other document's save takes (purchase bills, stock vouchers,
    // sales bills, orders) looked at inside a transaction. Returns the texts
    // of the saves refused.
    QStringList saveEveryKind()
    {
        QStringList refused;
        struct Kind {
            QString kind, side;
            qint64 header, line;
            bool note;
        };
        const Kind kinds[] = {{"Receipt", "Dr", kCash, kCustomer, false}, {"Payment", "Cr", kCash, kRent, false},
                              {"Journal", "Dr", kRent, kCustomer, false}, {"Contra", "Dr", kBank, kCash, false},
                              {"CreditNote", "", 0, kDiscount, true},      {"DebitNote", "", 0, kDiscount, true}};
        for (const Kind& k : kinds) {
            const int before = count("SELECT COUNT(*) FROM tblNotes WHERE VchType = ?", {k.kind});
            if (before == 0 && !k.note) prompts->expectInput("Please enter the starting ", "1");
            AccountsVoucher v = k.note ? note(k.kind, kCustomer, {{k.line, 25}})
                                       : voucher(k.kind, k.side, k.header, {{k.line, 25}});
            const SaveResult r = k.note ? store().saveNote(v) : store().save(v);
            if (!r.saved) refused << k.kind + ": " + r.refusal.message;
            else if (count("SELECT COUNT(*) FROM tblNotes WHERE VchType = ?", {k.kind}) != before + 1)
                refused << k.kind + ": not stored";
        }
        for (const char* family : {"Purchase", "StockJournal", "Sales", "Order"}) {
            db::Transaction t(db);
            try {
                posting::lockDocument(db, family, 1);
            } catch (const db::DbError& e) {
                refused << QString(family) + ": " + e.text();
            }
        }
        prompts->clear();
        return refused;
    }
};

TEST_P(YearEndLockTest, ALockFileNobodyHoldsStopsNothing)
{
    // Left by a roll-over stopped before it wrote anything, by a process
    // that is gone, with text that means nothing.
    const QByteArray contents[] = {QByteArray(), "999999\nvarnok\nDESK1\n", QByteArray("\0\xff garbage", 10)};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toHex().toStdString());
        if (!isPg()) {
            QFile f(lockFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        EXPECT_EQ(saveEveryKind(), QStringList());
        // The next roll-over takes the lock; saves are refused while it holds it.
        {
            posting::YearEndLock rollOver(db);
            db::Database other = server->open(dbName);
            {
                db::Transaction t(other);
                EXPECT_THROW(posting::lockDocument(other, "Notes", 1), db::DbError);
            }
            other.close();
            EXPECT_TRUE(posting::yearEndHeld(db, dbName));
        }
        EXPECT_FALSE(posting::yearEndHeld(db, dbName));
        // It takes its file with it.
        EXPECT_FALSE(QFile::exists(lockFile()));
        EXPECT_EQ(saveEveryKind(), QStringList());
    }
}

TEST_P(YearEndLockTest, AVoucherSavedWhileTheYearIsClosedIsRefusedAndKept)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 40}});
    {
        db::Database other = server->open(dbName);
        posting::YearEndLock rollOver(other);
        const SaveResult r = store().save(v);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal.message, posting::yearEndBusyText());
        EXPECT_EQ(notes(), 0);
        // The roll-over lets go of its lock before its connection closes (a
        // lock left to a closing connection goes when the server gets to it).
    }
    // Saved again once the new year is made.
    prompts->expectInput("Please enter the starting ", "1");
    EXPECT_TRUE(store().save(v).saved);
    EXPECT_EQ(notes(), 1);
}

// A roll-over killed (kill -9) while it holds the lock: the lock goes with
// its process, on both engines.
TEST_P(YearEndLockTest, ALockHeldByAKilledProcessGoesWithIt)
{
    QProcess* w = testsupport::startWorker("YearEndLockWorker.Hold", dbName,
                                           isPg() ? QString() : server->config().sqliteFolder(), 1, 0);
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("HELD") && w->state() == QProcess::Running && waited.elapsed() < 60000) {
        w->waitForReadyRead(50);
        out += w->readAll();
    }
    ASSERT_TRUE(out.contains("HELD")) << out.toStdString();
    EXPECT_TRUE(posting::yearEndHeld(db, dbName));
    {
        db::Transaction t(db);
        EXPECT_THROW(posting::lockDocument(db, "Notes", 1), db::DbError);
    }
    ::kill(pid_t(w->processId()), SIGKILL);
    w->waitForFinished(30000);
    delete w;
    // The server notices a dead session a moment later.
    waited.restart();
    while (posting::yearEndHeld(db, dbName) && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_FALSE(posting::yearEndHeld(db, dbName));
    EXPECT_EQ(saveEveryKind(), QStringList());
    EXPECT_NO_THROW(posting::YearEndLock next(db));
}

VARNOK_DB_TEST(YearEndLockTest);

// The roll-over that is killed: takes the lock and waits.
class YearEndLockWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        db::Database db = testsupport::openWorkerDatabase();
        posting::YearEndLock lock(db);
        std::printf("HELD\n");
        std::fflush(stdout);
        QThread::sleep(120);
    }
};
[[maybe_unused]] const bool kYearEndLockWorker = testsupport::registerWorker<YearEndLockWorker>("YearEndLockWorker", "Hold");
