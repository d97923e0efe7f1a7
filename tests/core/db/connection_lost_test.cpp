// A station whose connection the server ended (a restart, a dropped network,
// an administrator's pg_terminate_backend) says so in plain words, opens the
// connection again, runs a read once more, and never runs a write again by itself.
#include "core/db/DbTexts.h"
#include "core/db/Dialect.h"
#include "support/DbTest.h"

#include <QThread>

namespace {

class ConnectionLostTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        if (!isPg()) GTEST_SKIP() << "a connection the server ends is PostgreSQL's";
        other = db::Database::open(db.server(), db.name());
        db.exec(db.dialect().ddl("CREATE TABLE tLost (ID {ID} NOT NULL PRIMARY KEY, Name {TEXT})"));
        db.exec("INSERT INTO tLost (ID, Name) VALUES (?, ?), (?, ?)", {1, "A", 2, "B"});
    }
    void TearDown() override {
        if (other.impl()) other.close();
        DbTest::TearDown();
    }
    // Another station ends this station's server session and waits until it is gone.
    void endSession() {
        const qint64 pid = db::toInt(db.scalar("SELECT pg_backend_pid()"));
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(other.scalar("SELECT pg_terminate_backend(?)", {pid}).toBool());
        for (int i = 0; i < 200; ++i) {
            if (db::toInt(other.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid})) == 0) return;
            QThread::msleep(10);
        }
        FAIL() << "the session did not end";
    }
    QString name(qint64 id) { return db::toText(other.scalar("SELECT Name FROM tLost WHERE ID = ?", {id})); }
    // Runs `f`, which must fail with the plain lost-connection text.
    template <typename F>
    void expectLost(F&& f) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains(db::connectionLostText())) << e.text().toStdString();
        }
    }

    db::Database other;   // the other station
};

TEST_P(ConnectionLostTest, AReadRunsAgainOnTheReopenedConnection) {
    // A prepared statement and the session's settings, before and after.
    const QString read = "SELECT Name FROM tLost WHERE ID = ?";
    EXPECT_EQ(db::toText(db.scalar(read, {2})), "B");
    endSession();
    EXPECT_EQ(db::toText(db.scalar(read, {2})), "B");
    EXPECT_EQ(db::toText(db.scalar("SELECT current_setting('jit')")), "off");
    EXPECT_EQ(db::toText(db.scalar("SELECT current_setting('client_min_messages')")), "warning");
    // Each way of reading.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        endSession();
        if (way == 0) {
            EXPECT_EQ(db.rows("SELECT ID FROM tLost ORDER BY ID").size(), 2u);
        } else if (way == 1) {
            QSqlQuery q = db.exec("SELECT Name FROM tLost WHERE ID = ?", {1});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), "A");
        } else {
            EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tLost")), 2);
        }
    }
}

TEST_P(ConnectionLostTest, AWriteIsToldAndNotRunAgain) {
    // A write on an ended session: told in plain words, not done; the next works.
    endSession();
    expectLost([&] { db.execAffected("UPDATE tLost SET Name = ? WHERE ID = ?", {"X", 1}); });
    EXPECT_EQ(name(1), "A");
    EXPECT_EQ(db.execAffected("UPDATE tLost SET Name = ? WHERE ID = ?", {"X", 1}), 1);
    EXPECT_EQ(name(1), "X");

    // A save that begins on an ended session: told, nothing saved; saved again it is kept.
    endSession();
    expectLost([&] {
        db::Transaction t(db);
        db.exec("UPDATE tLost SET Name = ? WHERE ID = ?", {"Y", 1});
        t.commit();
    });
    EXPECT_EQ(name(1), "X");
    {
        db::Transaction t(db);
        db.exec("UPDATE tLost SET Name = ? WHERE ID = ?", {"Y", 1});
        t.commit();
    }
    EXPECT_EQ(name(1), "Y");
}

TEST_P(ConnectionLostTest, ASaveInProgressIsNotRunAgain) {
    expectLost([&] {
        db::Transaction t(db);
        db.exec("UPDATE tLost SET Name = ? WHERE ID = ?", {"P", 1});
        endSession();
        // The rest of the save, a read among its writes, and the commit: each
        // says the connection was lost; none runs on a new connection.
        try {
            db.scalar("SELECT Name FROM tLost WHERE ID = ?", {2});
            ADD_FAILURE() << "a read inside the lost transaction ran";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.text(), db::connectionLostText());
        }
        try {
            db.exec("UPDATE tLost SET Name = ? WHERE ID = ?", {"Q", 2});
            ADD_FAILURE() << "a write inside the lost transaction ran";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.text(), db::connectionLostText());
        }
        t.commit();
    });
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(name(1), "A");
    EXPECT_EQ(name(2), "B");
    // The next save works on the reopened connection.
    {
        db::Transaction t(db);
        db.exec("UPDATE tLost SET Name = ? WHERE ID = ?", {"P", 1});
        t.commit();
    }
    EXPECT_EQ(name(1), "P");
}

// The server does not let the station in again (it is shutting down, or the
// database is closed to connections): a read says so in plain words, with
// what to do, never in the driver's; once the server takes connections again
// the next read works.
TEST_P(ConnectionLostTest, AServerThatCannotBeReachedAgainIsToldPlainly) {
    const QString quoted = "\"" + db.name().toLower() + "\"";
    db::Database admin = db::Database::open(db.server(), "postgres");   // not the database it closes
    admin.exec("ALTER DATABASE " + quoted + " ALLOW_CONNECTIONS false");
    endSession();
    try {
        db.scalar("SELECT COUNT(*) FROM tLost");
        ADD_FAILURE() << "the read went through";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.text().startsWith(db::connectionLostText())) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains("The server cannot be reached at the moment. Please check that the server "
                                      "computer is switched on"))
            << e.text().toStdString();
        for (const char* driver : {"QPSQL", "FATAL", "accepting connections", "Unable to connect"})
            EXPECT_FALSE(e.text().contains(driver)) << driver;
    }
    admin.exec("ALTER DATABASE " + quoted + " ALLOW_CONNECTIONS true");
    admin.close();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tLost")), 2);
}

VARNOK_DB_TEST(ConnectionLostTest);

// A failure shown after "Failed, Try again": the driver's words for a server
// that is gone become plain words; any other failure keeps its own text.
TEST(PlainFailureText, AServerThatIsGoneIsToldPlainly)
{
    const QString gone = db::plainFailureText("server closed the connection unexpectedly\n\tThis probably means "
                                              "the server terminated abnormally\nQPSQL: Unable to create query");
    EXPECT_FALSE(gone.contains("QPSQL"));
    EXPECT_TRUE(gone.startsWith("The database server could not be reached")) << gone.toStdString();
    EXPECT_EQ(db::plainFailureText("anything at all", "08006"), gone);
    EXPECT_EQ(db::plainFailureText("FATAL:  the database system is starting up"), gone);
    EXPECT_EQ(db::plainFailureText("A company named X is listed already."), "A company named X is listed already.");
    EXPECT_EQ(db::plainFailureText(db::connectionLostText(), "08006"), db::connectionLostText());
}

} // namespace
