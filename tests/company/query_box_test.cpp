// The command window's query box runs exactly the one statement it shows: a
// write hidden behind quoting the program might misread never reaches the
// database, on either engine.
#include "CompanyFixture.h"

#include "company/QueryBox.h"
#include "company/frmCommandWindow.h"
#include "core/db/OneStatement.h"
#include "core/db/ReadOnly.h"

#include <QCoreApplication>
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
// The year-end lock's advisory key, as the document lock makes it.
qint64 yearEndKey()
{
    quint64 h = 1469598103934665603ULL;
    for (const char c : QByteArray("company:year-end")) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return qint64(h & 0x7fffffffffffffffULL);
}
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
