// A read run beside the window's thread: its rows come back to the window's
// thread through the event loop, read on a connection of its own while the
// window's thread goes on; its failure comes back as the error; stopped (the
// window closed) it ends at once and hands nothing over.
#include "core/db/ReadBeside.h"
#include "support/DbTest.h"
#include "support/WaitFor.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace {

class ReadBesideTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        db.exec("CREATE TABLE tstBeside (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER)");
        db::Transaction t(db);
        for (int id = 1; id <= 50; ++id) db.exec("INSERT INTO tstBeside (ID, N) VALUES (?, ?)", {id, id * 2});
        t.commit();
    }
    // Something that tells the connection a statement ran on from the window's.
    QString whoSql() const {
        return isPg() ? QStringLiteral("SELECT pg_backend_pid()") : QStringLiteral("SELECT last_insert_rowid()");
    }
    // A statement that runs for many seconds unless it is ended.
    static QString longSql() {
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
                              "SELECT SUM(x) FROM c");
    }
};

TEST_P(ReadBesideTest, RowsComeBackToTheWindowsThreadFromAConnectionOfItsOwn) {
    const QString mine = db::toText(db.scalar(whoSql()));
    std::optional<std::vector<db::Row>> got;
    std::atomic<bool> readInOwnThread{false};
    Qt::HANDLE window = QThread::currentThreadId();
    bool handedInWindowThread = false;
    auto read = db::ReadBeside::start<std::vector<db::Row>>(
        db,
        [&](const db::Database& conn) {
            readInOwnThread = QThread::currentThreadId() != window;
            auto rows = conn.rows("SELECT SUM(N), COUNT(*) FROM tstBeside WHERE ID <= ?", {10});
            rows.push_back(conn.rows(whoSql()).front());
            return rows;
        },
        [&](std::vector<db::Row> rows) {
            handedInWindowThread = QThread::currentThreadId() == window;
            got = std::move(rows);
        },
        [&](const db::DbError& e) { ADD_FAILURE() << e.text().toStdString(); });
    // The window's thread goes on meanwhile: a timer of its own fires.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_SOON(got.has_value());
    EXPECT_TRUE(ticked);
    ASSERT_TRUE(got);
    EXPECT_FALSE(read->running());
    EXPECT_TRUE(read->ranBeside());
    EXPECT_TRUE(readInOwnThread);
    EXPECT_TRUE(handedInWindowThread);
    ASSERT_EQ(got->size(), 2u);
    EXPECT_EQ(db::toInt((*got)[0][0]), 110);
    EXPECT_EQ(db::toInt((*got)[0][1]), 10);
    EXPECT_NE(db::toText((*got)[1][0]), mine) << "ran beside, not on the window's connection";
}

TEST_P(ReadBesideTest, AFailedReadComesBackAsItsError) {
    QString syncText;
    try {
        db.rows("SELECT Missing FROM tstBeside");
    } catch (const db::DbError& e) {
        syncText = e.text();
    }
    ASSERT_FALSE(syncText.isEmpty());
    std::optional<QString> failed;
    auto read = db::ReadBeside::start<int>(
        db, [](const db::Database& conn) { return int(conn.rows("SELECT Missing FROM tstBeside").size()); },
        [&](int) { ADD_FAILURE() << "no rows expected"; }, [&](const db::DbError& e) { failed = e.text(); });
    EXPECT_SOON(failed.has_value());
    EXPECT_EQ(failed.value_or(QString()), syncText);
}

// Stopped while its statement runs (the window closed): the statement is
// ended at once, nothing is handed over, the connection is gone.
TEST_P(ReadBesideTest, StoppedWhileItsStatementRunsItEndsAtOnceAndHandsNothingOver) {
    bool handed = false;
    std::atomic<bool> started{false};
    auto read = db::ReadBeside::start<qint64>(
        db,
        [&](const db::Database& conn) {
            started = true;
            return db::toInt(conn.scalar(longSql()));
        },
        [&](qint64) { handed = true; }, [&](const db::DbError&) { handed = true; });
    QElapsedTimer waited;
    waited.start();
    while (!started && waited.elapsed() < 5000) QThread::msleep(2);
    ASSERT_TRUE(started);
    QThread::msleep(150);   // well inside the statement
    QElapsedTimer stopping;
    stopping.start();
    read.reset();
    EXPECT_LT(stopping.elapsed(), 2000);
    QTest::qWait(50);
    EXPECT_FALSE(handed);
    if (isPg())
        EXPECT_SOON_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                           "current_database() AND pid <> pg_backend_pid() AND backend_type = "
                                           "'client backend'")),
                       0);

    // Stopped before its event came: nothing either.
    handed = false;
    auto quick = db::ReadBeside::start<qint64>(
        db, [](const db::Database& conn) { return db::toInt(conn.scalar("SELECT COUNT(*) FROM tstBeside")); },
        [&](qint64) { handed = true; }, [&](const db::DbError&) { handed = true; });
    QThread::msleep(200);
    quick->stop();
    EXPECT_FALSE(quick->running());
    QTest::qWait(50);
    EXPECT_FALSE(handed);
}

} // namespace

VARNOK_DB_TEST(ReadBesideTest);
