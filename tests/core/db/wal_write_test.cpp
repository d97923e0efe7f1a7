// What a commit writes is in the database at once: seen by another
// workstation, and on SQLite in the files themselves (as a crash or a power
// cut would leave them), whether the transaction was small or large, spilled
// pages before its end or was rolled back.

#include "core/db/Dialect.h"
#include "core/db/WalWriteBuffer.h"
#include "support/DbTest.h"

#include <QDir>
#include <QFile>

namespace {

class WalWriteTest : public DbTest {
protected:
    void makeTable(const db::Database& d) {
        d.exec(d.dialect().ddl("CREATE TABLE tWal (ID {ID} NOT NULL PRIMARY KEY, Item {ID}, Name {TEXT}, "
                               "Amount {FLOAT})"));
        d.exec("CREATE INDEX IX_tWal_Item ON tWal (Item, Name)");
    }
    // `count` rows from `first` on, each some 200 bytes, in scattered index order.
    static void addRows(const db::Database& d, int first, int count) {
        for (int i = first; i < first + count; ++i)
            d.exec("INSERT INTO tWal (ID, Item, Name, Amount) VALUES (?, ?, ?, ?)",
                   {i, (i * 7919) % 1009, QString("ROW %1 ").arg(i).repeated(16), i * 0.5});
    }
    static std::pair<qint64, double> countAndSum(const db::Database& d) {
        const auto r = d.rows("SELECT COUNT(*), COALESCE(SUM(Amount), 0) FROM tWal");
        return {db::toInt(r.front()[0]), db::toDouble(r.front()[1])};
    }
    static double sumUpTo(int last) { return 0.5 * last * (last + 1) / 2; }
    db::Database secondStation() const { return db::Database::open(server->config(), dbName); }
};

TEST_P(WalWriteTest, CommitsAreSeenByAnotherWorkstationAtOnceAndRollbacksNever) {
    if (!isPg()) {
        EXPECT_TRUE(db::walWriteBufferInstalled());
    }
    makeTable(db);
    db::Database other = secondStation();
    struct Case { const char* what; int rows; bool commit; };
    // One row fits in the gathered writes whole; 2,000 rows are several MB of pages.
    const Case cases[] = {{"one row, committed", 1, true},
                          {"2,000 rows, rolled back", 2000, false},
                          {"2,000 rows, committed", 2000, true},
                          {"one row, rolled back", 1, false},
                          {"one more row, committed", 1, true}};
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            db::Transaction t(db);
            addRows(db, stored + 1, c.rows);
            if (c.commit) t.commit();
        }
        if (c.commit) stored += c.rows;
        EXPECT_EQ(countAndSum(other), std::make_pair(qint64(stored), sumUpTo(stored)));
        EXPECT_EQ(countAndSum(db), std::make_pair(qint64(stored), sumUpTo(stored)));
    }
    // The other workstation writes too, and this one sees it.
    {
        db::Transaction t(other);
        addRows(other, stored + 1, 300);
        t.commit();
    }
    stored += 300;
    EXPECT_EQ(countAndSum(db), std::make_pair(qint64(stored), sumUpTo(stored)));
}

TEST_P(WalWriteTest, CommittedRowsAreInTheFilesWhileTheProgramStillRuns) {
    if (isPg()) GTEST_SKIP() << "the files of a SQLite database";
    makeTable(db);
    // A page cache of a few pages: the large transaction writes pages to the
    // log before its end and reads them back while it changes them again.
    db.exec("PRAGMA cache_size = 8");
    const QString folder = server->config().sqliteFolder();
    int stored = 0;
    // The program syncs every commit; a connection that does not (NORMAL)
    // still leaves each commit whole in the files.
    for (const char* sync : {"FULL", "NORMAL"}) {
        SCOPED_TRACE(sync);
        db.exec(QString("PRAGMA synchronous = %1").arg(sync));
        {
            db::Transaction t(db);
            addRows(db, stored + 1, 1500);
            db.exec("UPDATE tWal SET Amount = Amount * 2 WHERE Item < 500");
            db.exec("UPDATE tWal SET Amount = Amount / 2 WHERE Item < 500");
            EXPECT_EQ(countAndSum(db), std::make_pair(qint64(stored + 1500), sumUpTo(stored + 1500)));
            t.commit();
        }
        {
            db::Transaction t(db);
            addRows(db, stored + 1501, 1);
            t.commit();
        }
        stored += 1501;
        // The files as they are now, the connection left open: what a crash leaves.
        QTemporaryDir copyDir;
        ASSERT_TRUE(copyDir.isValid());
        for (const char* suffix : {".db", ".db-wal"})
            ASSERT_TRUE(
                QFile::copy(QDir(folder).filePath(dbName + suffix), copyDir.filePath(QString("walcopy") + suffix)))
                << suffix;
        db::Database copy = db::Database::open(db::ServerConfig::sqlite(copyDir.path()), "walcopy");
        EXPECT_EQ(copy.scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(countAndSum(copy), std::make_pair(qint64(stored), sumUpTo(stored)));
        copy.close();
    }
    // And the database itself after its log is copied back and cut off.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(countAndSum(secondStation()), std::make_pair(qint64(stored), sumUpTo(stored)));
}

VARNOK_DB_TEST(WalWriteTest);

} // namespace
