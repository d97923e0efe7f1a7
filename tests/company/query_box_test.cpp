// The command window's query box runs exactly the one statement it shows: a
// write hidden behind quoting the program might misread never reaches the
// database, on either engine.
#include "CompanyFixture.h"

#include "company/QueryBox.h"
#include "company/frmCommandWindow.h"
#include "core/db/OneStatement.h"
#include "core/db/ReadOnly.h"

#include "core/db/DatabaseServer.h"
#include "core/posting/DocumentLock.h"
#include "support/QStringPrinter.h"
#include "support/ReaderRoleLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <optional>
#include <QPlainTextEdit>
#include <QTableWidget>

using namespace company;

namespace {
const char* const kRename = "UPDATE tblLedger SET LName = 'X' WHERE LID = 3";
} // namespace

TEST(QueryBoxScanner, KnowsEachEnginesQuoting)
{
    using K = querybox::Kind;
    using E = db::Engine;
    const struct {
        const char* text;
        E engine;
        K kind;
    } cases[] = {
        // PostgreSQL's dollar quotes and E'...' strings hold a ";".
        {"SELECT $$a;b$$", E::PostgreSQL, K::Query},
        {"SELECT $body$ it's; $$ $body$ FROM t", E::PostgreSQL, K::Query},
        {"SELECT E'it\\'s; here'", E::PostgreSQL, K::Query},
        {"SELECT $$'$$; DELETE FROM t; --'", E::PostgreSQL, K::Refused},
        {"SELECT $q$'$q$; DELETE FROM t; --'", E::PostgreSQL, K::Refused},
        {"SELECT E'\\''; DELETE FROM t; --'", E::PostgreSQL, K::Refused},
        {"SELECT a$b FROM t", E::PostgreSQL, K::Query},
        {"SELECT 1 /* a /* nested */ ; */", E::PostgreSQL, K::Query},
        // SQLite reads none of them: the same texts are one statement there.
        {"SELECT $$'$$; DELETE FROM t; --'", E::SQLite, K::Query},
        {"SELECT E'\\''; DELETE FROM t; --'", E::SQLite, K::Query},
        {"SELECT [a;b] FROM t", E::SQLite, K::Query},
        {"SELECT `a;b` FROM t", E::SQLite, K::Query},
        {"SELECT 1 /* a /* b */ ; DELETE FROM t", E::SQLite, K::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(querybox::classify(QString::fromUtf8(c.text), c.engine).kind, c.kind);
    }
    // A text naming a transaction's end is refused wherever the word stands.
    for (const char* text : {"SELECT 'commit' FROM t", "SELECT 1 -- then COMMIT", "update t set a = 1 /*Rollback*/",
                             "SELECT $$x$$; ABORT"}) {
        for (E e : {E::PostgreSQL, E::SQLite}) {
            SCOPED_TRACE(text);
            const auto st = querybox::classify(QString::fromUtf8(text), e);
            EXPECT_EQ(st.kind, K::Refused);
            EXPECT_EQ(st.refusal, querybox::notHereText());
        }
    }
    // A word that only holds the letters is no transaction's end.
    EXPECT_EQ(querybox::classify("SELECT committed_on FROM t").kind, K::Query);
}

class QueryBoxTest : public CompanyTest {
protected:
    void SetUp() override
    {
        if (isPg())
            roleLock.emplace(testsupport::ReaderRoleLock::Shared);
        CompanyTest::SetUp();
    }
    // Taken whole by a test that widens the reader role.
    void holdTheReaderRoleAlone()
    {
        roleLock.reset();
        roleLock.emplace(testsupport::ReaderRoleLock::Whole);
    }
    std::optional<testsupport::ReaderRoleLock> roleLock;
    QString ledgerName() { return db::toText(db.scalar("SELECT LName FROM tblLedger WHERE LID = 3")); }
};

TEST_P(QueryBoxTest, HiddenWritesChangeNothing)
{
    const QString before = ledgerName();
    ASSERT_FALSE(before.isEmpty());
    auto* w = new frmCommandWindow;
    auto* sql = w->findChild<QPlainTextEdit*>("txtSql");
    const QString rename = QString::fromLatin1(kRename);
    const QStringList texts = {
        "SELECT $$'$$; COMMIT; " + rename + "; --'",
        "SELECT E'\\''; COMMIT; " + rename + "; --'",
        "SELECT $q$'$q$; COMMIT; " + rename + "; --'",
        // Without the COMMIT the read-only run would refuse the write; the
        // statements must still not run.
        "SELECT $$'$$; " + rename + "; --'",
        "SELECT E'\\''; " + rename + "; --'",
        "SELECT $q$'$q$; " + rename + "; --'",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        prompts->clear();
        sql->setPlainText(text);
        // No password, no question: refused before anything runs, or the
        // database refuses the text. An unplanned question fails the test.
        EXPECT_FALSE(w->cmdSQL_Click());
        EXPECT_FALSE(prompts->last().isEmpty());
        EXPECT_EQ(ledgerName(), before);
        EXPECT_EQ(count("tbluserLogs", "Action LIKE ?", {"Command Window:%"}), 0);
    }
    // A plain query still fills the grid.
    sql->setPlainText("SELECT LID, LName FROM tblLedger WHERE LID = 3");
    EXPECT_TRUE(w->cmdSQL_Click());
    auto* grid = w->findChild<QTableWidget*>("lvwHistory");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 1)->text(), before);
    delete w;
}

TEST_P(QueryBoxTest, TheDatabaseRefusesASecondStatement)
{
    const QString before = ledgerName();
    const QString two = "SELECT 1; " + QString::fromLatin1(kRename);
    // Whatever the program's reading: the runner hands the database one
    // statement, and the database refuses the text.
    EXPECT_THROW(db::runOneStatement(db, two), db::DbError);
    EXPECT_THROW(db::readOnlyRows(db, two), db::DbError);
    EXPECT_THROW(db::runOneStatement(db, QString::fromLatin1(kRename) + "; SELECT 1"), db::DbError);
    EXPECT_EQ(ledgerName(), before);
    EXPECT_FALSE(db.inTransaction());

    // One statement runs: rows of a query, the count of a change.
    const auto q = db::runOneStatement(db, "SELECT LName FROM tblLedger WHERE LID = 3");
    ASSERT_EQ(q.rows.size(), 1u);
    EXPECT_EQ(db::toText(q.rows[0][0]), before);
    EXPECT_EQ(q.rows[0].fieldName(0).toLower(), "lname");
    {
        db::Transaction t(db);
        EXPECT_EQ(db::runOneStatement(db, QString::fromLatin1(kRename)).affected, 1);
        t.rollback();
    }
    EXPECT_EQ(ledgerName(), before);
}

VARNOK_DB_TEST(QueryBoxTest);

namespace {
// An advisory key as the document lock makes it from a name.
qint64 lockKey(const char* name)
{
    quint64 h = 1469598103934665603ULL;
    for (const char c : QByteArray(name)) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return qint64(h & 0x7fffffffffffffffULL);
}
qint64 yearEndKey() { return lockKey("company:year-end"); }
} // namespace

// On PostgreSQL a query runs on its own connection under a role that may only
// read: the server refuses what would reach other stations or the server's
// files, even when the program's login is a superuser (as the tests' is).
TEST_P(QueryBoxTest, AQueryCannotReachTheServerOrOtherStations)
{
    if (!isPg())
        GTEST_SKIP() << "server functions and roles are PostgreSQL's";
    db::Database other = db::Database::open(db.server(), db.name());
    const qint64 otherPid = db::toInt(other.scalar("SELECT pg_backend_pid()"));
    const QString refused[] = {
        QStringLiteral("SELECT pg_terminate_backend(%1)").arg(otherPid),
        "SELECT pg_read_file('/etc/passwd')",
        "SELECT pg_ls_dir('.')",
        "SELECT lo_import('/etc/passwd')",
        // Taking the login's own rights back first is refused too.
        "SELECT set_config('role', 'none', false), pg_read_file('/etc/passwd')",
        "SELECT set_config('session_authorization', 'postgres', false)",
        "SELECT LName FROM tblLedger FOR UPDATE",
    };
    for (const QString& text : refused) {
        SCOPED_TRACE(text.toStdString());
        prompts->clear();
        const auto out = querybox::execute(db, text);
        EXPECT_FALSE(out.ran);
        EXPECT_FALSE(out.message.isEmpty());
        EXPECT_EQ(db::toInt(other.scalar("SELECT 7")), 7);   // the other station is still connected
    }
    EXPECT_EQ(count("tbluserLogs", "Action LIKE ?", {"Command Window:%"}), 0);

    // A session lock ends with the query's own connection: the other station
    // still saves (the year-end lock is free again).
    prompts->clear();
    auto out = querybox::execute(db, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(yearEndKey()));
    {
        db::Transaction t(other);
        EXPECT_TRUE(other.scalar(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(yearEndKey())).toBool());
        t.commit();
    }
    // The query runs as the reader, with a time limit, and is logged.
    out = querybox::execute(db, "SELECT current_user, current_setting('statement_timeout'), LName, LName "
                                "FROM tblLedger WHERE LID = 3");
    ASSERT_TRUE(out.ran) << out.message.toStdString();
    ASSERT_EQ(out.rows.size(), 1u);
    EXPECT_EQ(db::toText(out.rows[0][0]), db::queryRoleName());
    EXPECT_EQ(db::toText(out.rows[0][1]), "1min");
    EXPECT_EQ(db::toText(out.rows[0][3]), ledgerName());
    EXPECT_EQ(out.rows[0].fieldName(2).toLower(), "lname");
    EXPECT_EQ(count("tbluserLogs", "Action LIKE ?", {"Command Window: SELECT current_user%"}), 1);
    // The program's own connection is left as it was.
    EXPECT_EQ(db::toText(db.scalar("SELECT current_user")), db.server().user.isEmpty()
                                                                 ? db::toText(db.scalar("SELECT session_user"))
                                                                 : db.server().user);
    other.close();
}

// A login that may neither take nor make the reader role runs no query: it is
// refused with a plain message, never run with the login's own rights.
TEST_P(QueryBoxTest, WithoutTheReaderRoleAQueryIsRefused)
{
    if (!isPg())
        GTEST_SKIP() << "roles are PostgreSQL's";
    // The role exists (made by the administrator's login), but the clerk's
    // login is no member of it and may not make itself one.
    ASSERT_NO_THROW(db::readOnlyRows(db, "SELECT 1"));
    const QString clerk = QStringLiteral("vkt_clerk_%1").arg(QCoreApplication::applicationPid());
    db.exec("DROP ROLE IF EXISTS " + clerk);
    db.exec("CREATE ROLE " + clerk + " LOGIN");
    {
        db::ServerConfig as = db.server();
        as.user = clerk;
        db::Database clerkDb = db::Database::open(as, db.name());
        try {
            db::readOnlyRows(clerkDb, "SELECT 1");
            ADD_FAILURE() << "the query ran";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.text(), db::queryRoleRefusedText());
        }
        clerkDb.close();
    }
    db.exec("DROP ROLE " + clerk);
}

// A NUL character in the box is refused before anything reaches the database.
TEST_P(QueryBoxTest, ANulCharacterIsRefused)
{
    const auto out = querybox::execute(db, QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral("; DELETE FROM t"));
    EXPECT_FALSE(out.ran);
    EXPECT_EQ(out.message, db::nulInQueryText());
}

// A query of wide rows holds no more than the byte limit: the rows past it
// are not read and the window says so; a value larger than the limit is not
// read at all. The program runs on, on both engines, the same figures shown.
TEST_P(QueryBoxTest, WideRowsAreCutAtTheByteLimit)
{
    // A text of n characters, made by the engine.
    auto wide = [&](const char* ch, int n) {
        return isPg() ? QStringLiteral("repeat('%1', %2)").arg(ch).arg(n)
                      : QStringLiteral("replace(hex(zeroblob(%2)), '0', '%1')").arg(ch).arg(n / 2);
    };
    const QString rows = "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 6) ";
    db::QueryLimits limits;
    limits.bytes = 5 * 1024 * 1024;
    // Rows of 2 MB as the program holds them: two fit within 5 MB, the third
    // would pass it.
    auto out = querybox::execute(db, rows + "SELECT n, " + wide("w", 1024 * 1024) + " AS v FROM k", limits);
    ASSERT_TRUE(out.ran) << out.message.toStdString();
    ASSERT_EQ(out.rows.size(), 2u);
    EXPECT_EQ(db::toText(out.rows[1][1]), QString(1024 * 1024, QChar('w')));
    EXPECT_EQ(out.message, querybox::tooManyBytesText(limits.bytes, 2));
    EXPECT_EQ(out.message, "The rows of this query take more than 5 MB, more than the command window holds: the "
                           "first 2 are shown. Narrow it (fewer rows or columns, or a part of long values with "
                           "substr) to see the others.");
    // A value that takes more than the limit (4 MB of characters, 8 MB held),
    // or one the database itself does not make within it: no row.
    for (int mb : {4, 6}) {
        SCOPED_TRACE(mb);
        prompts->clear();
        out = querybox::execute(db, "SELECT " + wide("x", mb * 1024 * 1024) + " AS v", limits);
        EXPECT_TRUE(out.rows.empty());
        EXPECT_EQ(out.message, querybox::tooManyBytesText(limits.bytes, 0));
    }
    EXPECT_EQ(querybox::tooManyBytesText(limits.bytes, 0),
              "A row of this query takes more than 5 MB, more than the command window holds: no row is shown. "
              "Select fewer columns, or leave the long values out.");
    EXPECT_EQ(querybox::tooManyBytesText(limits.bytes, 1),
              "The rows of this query take more than 5 MB, more than the command window holds: only the first "
              "is shown. Narrow it (fewer rows or columns, or a part of long values with substr) to see the others.");
    EXPECT_EQ(querybox::firstRowsText(1),
              "The query has more than 1 row: only the first is shown. Narrow it (a WHERE condition) to see the "
              "others.");
    // A part of it is read.
    prompts->clear();
    out = querybox::execute(db, "SELECT substr(" + wide("x", 4 * 1024 * 1024) + ", 1, 10) AS v", limits);
    ASSERT_EQ(out.rows.size(), 1u);
    EXPECT_EQ(db::toText(out.rows[0][0]), "xxxxxxxxxx");
    EXPECT_TRUE(out.message.isEmpty()) << out.message.toStdString();
    // Within the limits nothing is said; the connection works on, its own
    // values unbounded.
    prompts->clear();
    out = querybox::execute(db, rows + "SELECT n FROM k", limits);
    EXPECT_EQ(out.rows.size(), 6u);
    EXPECT_TRUE(out.message.isEmpty());
    EXPECT_EQ(db::toText(db.scalar("SELECT " + wide("y", 8 * 1024 * 1024))).size(), 8 * 1024 * 1024);
    EXPECT_EQ(db::QueryLimits{}.bytes, 64LL * 1024 * 1024);
}

// A query the database refuses as it runs tells the user's own statement's
// error, and nothing of the statement the program runs around it (its
// function, its byte counting); on PostgreSQL a position within the user's
// text is shown under that text's line.
TEST_P(QueryBoxTest, AFailedQueryTellsOnlyOfTheUsersStatement)
{
    struct Case { const char* sql; const char* pg; const char* lite; };
    const Case cases[] = {
        {"SELECT 1 / (LID - LID) FROM tblLedger", "division by zero", nullptr},
        {"SELECT x::int FROM (VALUES ('abc')) AS v(x)", "invalid input syntax for type integer", nullptr},
        {"SELECT NoSuchColumn FROM tblLedger", "column \"nosuchcolumn\" does not exist", "no such column"},
        {"SELECT LName FROM tblLedger WHERE LID = 3\n  AND LName >", "syntax error", "incomplete input"},
    };
    for (const Case& c : cases) {
        const char* expected = isPg() ? c.pg : c.lite;
        if (!expected) continue;
        SCOPED_TRACE(c.sql);
        prompts->clear();
        const auto out = querybox::execute(db, QString::fromUtf8(c.sql));
        EXPECT_FALSE(out.ran);
        EXPECT_TRUE(out.message.contains(QString::fromUtf8(expected))) << out.message.toStdString();
        for (const char* wrapper : {"varnok_query", "vk_bytes", "vk_own", "vk_over", "CASE WHEN", "PL/pgSQL", "c1"})
            EXPECT_FALSE(out.message.contains(QString::fromUtf8(wrapper))) << wrapper << ": " << out.message.toStdString();
    }
    // The error's place, on the user's own line.
    if (isPg()) {
        prompts->clear();
        const auto out = querybox::execute(db, "SELECT LID,\n  1 / (LID - LID) AS broken FROM tblLedger");
        EXPECT_TRUE(out.message.startsWith("ERROR:  division by zero")) << out.message.toStdString();
    }
}

// A query reads at most the first rows (and says so) and stops at the same
// time limit on both engines; ten million rows cost no more than the first.
TEST_P(QueryBoxTest, AQueryShowsTheFirstRowsAndStopsAtTheTimeLimit)
{
    const QString tenMillion = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000000) "
                               "SELECT i, 'row ' || i AS caption FROM n";
    QElapsedTimer took;
    took.start();
    auto out = querybox::execute(db, tenMillion);
    ASSERT_TRUE(out.ran) << out.message.toStdString();
    EXPECT_LT(took.elapsed(), 10000);
    ASSERT_EQ(out.rows.size(), size_t(db::QueryLimits{}.rows));
    EXPECT_EQ(db::toText(out.rows.back()[1]), "row 10000");
    EXPECT_EQ(out.message, querybox::firstRowsText(10000));
    EXPECT_EQ(out.message, "The query has more than 10,000 rows: the first 10,000 are shown. Narrow it (a WHERE "
                           "condition) to see the others.");
    // Exactly as many rows as the limit: all shown, nothing said.
    prompts->clear();
    out = querybox::execute(db, "SELECT LID FROM tblLedger ORDER BY LID", {60, 3});
    ASSERT_TRUE(out.ran);
    const int ledgers = db::toInt(db.scalar("SELECT COUNT(*) FROM tblLedger"));
    ASSERT_GT(ledgers, 3);
    EXPECT_EQ(out.rows.size(), 3u);
    EXPECT_EQ(out.message, querybox::firstRowsText(3));
    out = querybox::execute(db, "SELECT LID FROM tblLedger", {60, ledgers});
    EXPECT_EQ(out.rows.size(), size_t(ledgers));
    EXPECT_TRUE(out.message.isEmpty());

    // A query that runs past the limit without a row is stopped.
    prompts->clear();
    took.restart();
    out = querybox::execute(db,
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000) "
                            "SELECT COUNT(*) FROM n",
                            {1, 100});
    EXPECT_FALSE(out.ran);
    EXPECT_EQ(out.message, db::queryStoppedText(1));
    EXPECT_LT(took.elapsed(), 6000);
    // The connection works on, without the time limit or the read-only state.
    db::Transaction t(db);
    EXPECT_EQ(db.execAffected("UPDATE tblLedger SET LName = LName WHERE LID = 3"), 1);
    t.rollback();
}

// The reader reads the company's own tables and views and nothing of the
// server's catalogues of secrets or large objects, even where an earlier setup
// made it a member of pg_read_all_data.
TEST_P(QueryBoxTest, TheReaderReadsTheCompanysTablesOnly)
{
    if (!isPg())
        GTEST_SKIP() << "roles are PostgreSQL's";
    holdTheReaderRoleAlone();
    ASSERT_NO_THROW(db::readOnlyRows(db, "SELECT 1"));
    db.exec("GRANT pg_read_all_data TO " + db::queryRoleName());
    const QString object = db::toText(db.scalar("SELECT lo_from_bytea(0, 'the secret')::text"));
    for (const QString& text : {QStringLiteral("SELECT rolname, rolpassword FROM pg_authid"),
                                QStringLiteral("SELECT usename, passwd FROM pg_shadow"),
                                QStringLiteral("SELECT data FROM pg_largeobject"),
                                "SELECT lo_get(" + object + ")",
                                "SELECT encode(lo_get(" + object + "), 'escape')"}) {
        SCOPED_TRACE(text.toStdString());
        prompts->clear();
        const auto out = querybox::execute(db, text);
        EXPECT_FALSE(out.ran);
        EXPECT_TRUE(out.message.contains("permission denied")) << out.message.toStdString();
    }
    EXPECT_FALSE(db.scalar("SELECT pg_has_role(?, 'pg_read_all_data', 'MEMBER')", {db::queryRoleName()}).toBool());
    // A table and a view made after the first query are read too.
    db.exec("CREATE TABLE tblLater (a INTEGER)");
    db.exec("INSERT INTO tblLater VALUES (7)");
    db.exec("CREATE VIEW vwLater AS SELECT a * 2 AS b FROM tblLater");
    const auto out = querybox::execute(db, "SELECT l.a, v.b, g.LName FROM tblLater l, vwLater v, tblLedger g "
                                           "WHERE g.LID = 3");
    ASSERT_TRUE(out.ran) << out.message.toStdString();
    EXPECT_EQ(db::toText(out.rows[0][1]), "14");
    EXPECT_EQ(db::toText(out.rows[0][2]), ledgerName());
    db.exec("SELECT lo_unlink(" + object + ")");
}

// The login the README recommends makes databases and nothing more: with the
// reader role the server's administrator made, the program makes and copies a
// company and queries it; the server refuses a server program and the role
// that would allow one.
TEST_P(QueryBoxTest, TheRecommendedLoginRunsNoServerProgram)
{
    if (!isPg())
        GTEST_SKIP() << "roles are PostgreSQL's";
    ASSERT_NO_THROW(db::readOnlyRows(db, "SELECT 1"));
    const QString login = QStringLiteral("vkt_login_%1").arg(QCoreApplication::applicationPid());
    db.exec("DROP ROLE IF EXISTS " + login);
    db.exec("CREATE ROLE " + login + " LOGIN CREATEDB");
    db.exec("GRANT " + db::queryRoleName() + " TO " + login);
    db::ServerConfig as = db.server();
    as.user = login;
    const db::DatabaseServer server(as);
    const QString company = dbName + "_l", copy = dbName + "_c";
    server.drop(company);
    server.drop(copy);
    {
        server.create(company);
        db::Database c = server.open(company);
        c.exec("CREATE TABLE tblStock (a INTEGER)");
        c.exec("INSERT INTO tblStock VALUES (5)");
        for (const QString& text : {QStringLiteral("GRANT pg_execute_server_program TO CURRENT_USER"),
                                    QStringLiteral("COPY (SELECT 1) TO PROGRAM 'id'"),
                                    QStringLiteral("ALTER ROLE CURRENT_USER SUPERUSER")}) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_THROW(db::runOneStatement(c, text), db::DbError);
        }
        EXPECT_FALSE(c.scalar("SELECT pg_has_role(current_user, 'pg_execute_server_program', 'MEMBER')").toBool());
        c.close();
        server.copy(company, copy);
    }
    for (const QString& name : {company, copy}) {
        SCOPED_TRACE(name.toStdString());
        db::Database c = server.open(name);
        prompts->clear();
        auto out = querybox::execute(c, "SELECT a, current_user FROM tblStock");
        ASSERT_TRUE(out.ran) << out.message.toStdString();
        EXPECT_EQ(db::toText(out.rows[0][0]), "5");
        EXPECT_EQ(db::toText(out.rows[0][1]), db::queryRoleName());
        out = querybox::execute(c, "SELECT rolpassword FROM pg_authid");
        EXPECT_FALSE(out.ran);
        // The login ends its own query's session when it takes a lock.
        QElapsedTimer took;
        took.start();
        out = querybox::execute(c, "SELECT pg_advisory_lock(1), pg_sleep(20)");
        EXPECT_EQ(out.message, db::queryLockText());
        EXPECT_LT(took.elapsed(), 5000);
        c.close();
    }
    // The login drops a company it is still connected to. A session it may
    // not end (the server's own autovacuum worker, here an administrator's)
    // keeps the company whole; once that has gone the drop ends its own.
    {
        db::Database mine = server.open(company);
        db::Database admin = db::Database::open(db.server(), company);
        try {
            server.drop(company);
            ADD_FAILURE() << "dropped under an administrator's session";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.nativeCode(), "55006") << e.text().toStdString();
        }
        EXPECT_TRUE(server.exists(company));
        admin.close();
        EXPECT_NO_THROW(server.drop(company));
        EXPECT_FALSE(server.exists(company));
        mine.close();
    }
    server.drop(copy);
    db.exec("DROP ROLE " + login);
}

// Whatever lock a query takes, another station's saves go on: the query is
// ended at once and told so.
TEST_P(QueryBoxTest, AQueryHoldingALockLeavesOtherSavesWorking)
{
    if (!isPg())
        GTEST_SKIP() << "advisory locks are PostgreSQL's";
    ASSERT_NO_THROW(db::readOnlyRows(db, "SELECT 1"));
    const auto advisoryLocksHere = [this] {
        return db::toInt(db.scalar("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND database = "
                                   "(SELECT oid FROM pg_database WHERE datname = current_database())"));
    };
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0}, refused{0};
    std::atomic<qint64> longest{0};
    QString firstRefusal;   // written by the station before `refused` is read here
    const db::ServerConfig server = db.server();
    const QString name = dbName;
    QThread* station = QThread::create([&] {
        db::Database other = db::Database::open(server, name);
        while (!stop) {
            QElapsedTimer took;
            took.start();
            try {
                db::Transaction t(other);
                posting::lockDocument(other, "Voucher", 1);
                t.commit();
                ++saves;
            } catch (const db::DbError& e) {
                if (++refused == 1) firstRefusal = e.text();
            }
            longest = std::max<qint64>(longest, took.elapsed());
            QThread::msleep(2);
        }
        other.close();
    });
    station->start();
    const QString doc = QString::number(lockKey("doc:voucher:1"));
    const QString year = QString::number(yearEndKey());
    const QString queries[] = {
        "SELECT pg_advisory_lock(" + year + "), pg_sleep(20)",
        "SELECT pg_advisory_xact_lock(" + doc + "), pg_sleep(20)",
        "SELECT pg_advisory_lock_shared(" + doc + "), pg_sleep(20)",
        // (a key the station never holds: a try that finds the key held
        // takes nothing, and its sleep then harms no one)
        "SELECT pg_try_advisory_lock(" + doc + " + 1), pg_sleep(20)",
        "SELECT pg_advisory_lock(1, 2), pg_sleep(20)",
        "SELECT query_to_xml('SELECT pg_advisory_lock(" + year + "), pg_sleep(20)', true, false, '')",
    };
    for (const QString& text : queries) {
        SCOPED_TRACE(text.toStdString());
        prompts->clear();
        QElapsedTimer took;
        took.start();
        const auto out = querybox::execute(db, text);
        EXPECT_FALSE(out.ran);
        EXPECT_EQ(out.message, db::queryLockText());
        EXPECT_LT(took.elapsed(), 5000);
    }
    stop = true;
    station->wait();
    delete station;
    EXPECT_GT(saves.load(), 0);
    EXPECT_EQ(refused.load(), 0) << firstRefusal.toStdString();
    EXPECT_LT(longest.load(), 1500);
    // A change confirmed in the box gives back a session lock it took once it
    // ends, kept or not.
    for (const int keep : {ui::Yes, ui::No}) {
        prompts->clear();
        prompts->expect("will change the data", ui::Yes);
        prompts->expect("This will affect 1 Records", keep);
        querybox::execute(db, "UPDATE tblLedger SET LName = LName WHERE LID = 3 AND pg_try_advisory_lock(" + year + ")");
        prompts->verifyAllShown();
        EXPECT_EQ(advisoryLocksHere(), 0);
    }
    // The ended queries' sessions are gone with their locks.
    EXPECT_EQ(advisoryLocksHere(), 0);
}
