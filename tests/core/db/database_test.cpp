/*
 * Exercises the database layer with SQL on a small scratch table: text matching, row access,
 * dates, transactions, new ids, schema changes, copies of whole databases and the tuning of large
 * reads. The parameterised tests take db, server and dbName from the fixture base, and each calls
 * makeTable() before its first statement, because the others depend on tTest. Rows go in through
 * exec() and come back through scalar() or rows(), so a check covers binding and conversion as
 * well as the SQL. Expected values hold for both engines except where a test branches on
 * db.engine(). The configuration and text-to-date tests need no connection.
 */
#include "support/DbDatesTest.h"
#include "core/db/Dialect.h"
#include "core/db/LargePass.h"
#include "support/DbTest.h"

namespace {

class DatabaseTest : public DbTest {
protected:
    void makeTable() {
        // The words in braces are placeholders that ddl() turns into the engine's own column
        // types, so one statement serves both engines. Only ID is NOT NULL, which lets a test
        // insert just the columns it is about, and the duplicate-key tests rely on ID being the
        // primary key.
        db.exec(db.dialect().ddl("CREATE TABLE tTest (ID {ID} NOT NULL PRIMARY KEY, Name {TEXT}, "
                                 "Amount {FLOAT}, DateOf {DATE}, Flag {BIT})"));
    }
};

TEST_P(DatabaseTest, TextComparesWithoutLetterCase) {
    makeTable();
    // The values form one flat list, taken in the order of the question marks across both rows.
    db.exec("INSERT INTO tTest (ID, Name) VALUES (?, ?), (?, ?)", {1, "SUPPLIER", 2, "Paracetamol"});
    // Equality and LIKE are each tried with a literal and with a bound value, since the two reach
    // the engine by different ways.
    EXPECT_EQ(db.scalar("SELECT ID FROM tTest WHERE Name = 'Supplier'").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT ID FROM tTest WHERE Name = ?", {"supplier"}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT ID FROM tTest WHERE Name LIKE 'para%'").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT ID FROM tTest WHERE Name LIKE ?", {"PARA%"}).toInt(), 2);
}

TEST_P(DatabaseTest, RowsGiveValuesByPositionAndByNameInAnyLetterCase) {
    makeTable();
    db.exec("INSERT INTO tTest (ID, Name, Amount) VALUES (?, ?, ?), (?, ?, ?)", {1, "A", 2.5, 2, "B", QVariant()});
    const auto rs = db.rows("SELECT ID, Name AS ItemName, Amount FROM tTest ORDER BY ID");
    ASSERT_EQ(rs.size(), 2u);
    EXPECT_EQ(rs[0].count(), 3);
    // The name looked up is the alias ItemName, not the table's column Name.
    EXPECT_EQ(rs[0]["itemname"].toString(), "A");
    EXPECT_EQ(rs[0].value("ITEMNAME").toString(), "A");
    EXPECT_DOUBLE_EQ(rs[0][2].toDouble(), 2.5);
    // An invalid QVariant is null too, so this check alone could not tell a NULL from an absent
    // column; the isValid() checks below do that.
    EXPECT_TRUE(rs[1]["Amount"].isNull());
    EXPECT_EQ(rs[1].fieldName(1).toLower(), "itemname");
    // A column the result does not have reads as no value, never another column's.
    EXPECT_FALSE(rs[0]["Missing"].isValid());
    // Three columns give positions 0 to 2, so 3 is the first past the end and -1 the first before
    // the start.
    EXPECT_FALSE(rs[0][3].isValid());
    EXPECT_FALSE(rs[0][-1].isValid());
}

TEST_P(DatabaseTest, AwkwardTextIsStoredAndFoundUnchanged) {
    makeTable();
    // Covers a quote, both LIKE wildcards, a backslash, letters beyond ASCII and text that is
    // itself SQL.
    const QStringList texts = {"O'Brien", "50% off", "a_b", "back\\slash", "Ü ₹ 100", "x'; DROP TABLE tTest; --"};
    for (int i = 0; i < texts.size(); ++i)
        db.exec("INSERT INTO tTest (ID, Name) VALUES (?, ?)", {i + 1, texts[i]});
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(db.scalar("SELECT ID FROM tTest WHERE Name = ?", {texts[i]}).toInt(), i + 1)
            << texts[i].toStdString();
        // The look-up by value ignores letter case, so only this comparison of the text read back
        // by ID would show a changed letter.
        EXPECT_EQ(db.scalar("SELECT Name FROM tTest WHERE ID = ?", {i + 1}).toString(), texts[i]);
    }
    // The last text holds a DROP TABLE; had it been run as SQL instead of stored, the table would
    // be gone.
    EXPECT_TRUE(db.dialect().tableExists(db, "tTest"));
}

TEST_P(DatabaseTest, DatesCompareAcrossMonthsAndYears) {
    makeTable();
    // In text without leading zeros, 2024-10-1 would sort before 2024-2-29, so these dates show
    // whether the stored form keeps calendar order. Their IDs run from 1 to 5.
    const QList<QDate> dates = {QDate(2023, 12, 31), QDate(2024, 1, 5), QDate(2024, 2, 29),
                                QDate(2024, 10, 1), QDate(2025, 1, 1)};
    for (int i = 0; i < dates.size(); ++i)
        db.exec("INSERT INTO tTest (ID, DateOf) VALUES (?, ?)", {i + 1, dates[i]});
    // IDs 2, 3 and 4 fall in 2024; 31 December 2023 and 1 January 2025 lie one day outside either
    // end.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest WHERE DateOf >= ? AND DateOf <= ?",
                        {QDate(2024, 1, 1), QDate(2024, 12, 31)}).toInt(), 3);
    // ID 4 is the bound itself and stays out of a strict comparison, which leaves 3 as the
    // highest.
    EXPECT_EQ(db.scalar("SELECT MAX(ID) FROM tTest WHERE DateOf < ?", {QDate(2024, 10, 1)}).toInt(), 3);
    EXPECT_EQ(db::toDate(db.scalar("SELECT DateOf FROM tTest WHERE ID = 3")), QDate(2024, 2, 29));
    const auto& d = db.dialect();
    // The dialect's date methods return SQL text built around the column expression, to be pasted
    // into a statement; they run nothing themselves.
    EXPECT_EQ(db.scalar("SELECT " + d.month("DateOf") + " FROM tTest WHERE ID = 3").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT " + d.year("DateOf") + " FROM tTest WHERE ID = 5").toInt(), 2025);
    EXPECT_EQ(db::toDate(db.scalar("SELECT " + d.addDays("DateOf", "1") + " FROM tTest WHERE ID = 1")),
              QDate(2024, 1, 1));
    // Counts from the first argument to the second: 31 December 2023 to 31 January is 31 days, to
    // 29 February 60, to 1 March 61. dateParam() supplies the mark that the bound date fills.
    EXPECT_EQ(db.scalar("SELECT " + d.daysBetween("DateOf", d.dateParam()) + " FROM tTest WHERE ID = 1",
                        {QDate(2024, 3, 1)}).toInt(), 61);
}

TEST_P(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    makeTable();
    {
        // Leaving the block without commit() makes the destructor roll back, so the count below is
        // 0.
        db::Transaction t(db);
        db.exec("INSERT INTO tTest (ID) VALUES (1)");
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest").toInt(), 0);
    {
        db::Transaction t(db);
        db.exec("INSERT INTO tTest (ID) VALUES (1)");
        {
            db::Transaction inner(db);   // a savepoint
            db.exec("INSERT INTO tTest (ID) VALUES (2)");
        }
        // By now inner has ended uncommitted and taken row 2 with it, while row 1 still belongs to
        // t; committing t stores one row.
        t.commit();
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest").toInt(), 1);
}

TEST_P(DatabaseTest, FailingStatementInsideTransactionCanBeSkipped) {
    makeTable();
    db::Transaction t(db);
    db.exec("INSERT INTO tTest (ID) VALUES (1)");
    QString err;
    // tryExec() reports failure by its result and err instead of throwing. On PostgreSQL a failed
    // statement blocks the rest of the transaction until a rollback to a savepoint, so the insert
    // of row 2 works only if tryExec() has undone the failure.
    EXPECT_FALSE(db.tryExec("INSERT INTO tTest (ID) VALUES (1)", {}, &err));
    EXPECT_FALSE(err.isEmpty());
    db.exec("INSERT INTO tTest (ID) VALUES (2)");   // the transaction is still usable
    t.commit();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest").toInt(), 2);
    // A try block instead of EXPECT_THROW, because the exception itself is examined. FAIL()
    // returns from the test, so it does not end up in the catch.
    try {
        db.exec("INSERT INTO tTest (ID) VALUES (2)");
        FAIL() << "duplicate key accepted";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.text().toStdString();
    }
}

TEST_P(DatabaseTest, FailedStatementMakesCommitThrowAndStoreNothing) {
    makeTable();
    // Not caught by a savepoint: the commit refuses, and nothing is stored.
    {
        db::Transaction t(db);
        db.exec("INSERT INTO tTest (ID) VALUES (1)");
        // A failed read dooms the transaction just as a failed write does, even though the caller
        // caught the exception.
        EXPECT_THROW(db.scalar("SELECT NoSuchColumn FROM tTest"), db::DbError);
        EXPECT_THROW(t.commit(), db::DbError);
        // The refused commit has already ended the transaction; it does not wait for the
        // destructor of t.
        EXPECT_FALSE(t.isActive());
        EXPECT_FALSE(db.inTransaction());
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest").toInt(), 0);

    // The same look-up in a savepoint: the insert is stored.
    {
        db::Transaction t(db);
        db.exec("INSERT INTO tTest (ID) VALUES (1)");
        try {
            db::Transaction lookUp(db);
            // The exception skips lookUp.commit() and destroys lookUp on the way to the catch,
            // which rolls back to the savepoint. So t never counts as failed and its commit stores
            // rows 1 and 2.
            db.scalar("SELECT NoSuchColumn FROM tTest");
            lookUp.commit();
        } catch (const db::DbError&) {
        }
        db.exec("INSERT INTO tTest (ID) VALUES (2)");
        t.commit();
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest").toInt(), 2);

    // A failure inside a nested transaction fails that level only.
    {
        db::Transaction t(db);
        db.exec("INSERT INTO tTest (ID) VALUES (3)");
        {
            db::Transaction inner(db);
            db.exec("INSERT INTO tTest (ID) VALUES (4)");
            // ID 1 is there from the block before, so this is a duplicate key. Row 4 is lost with
            // inner, and the commit of t brings the table to rows 1, 2 and 3.
            EXPECT_THROW(db.exec("INSERT INTO tTest (ID) VALUES (1)"), db::DbError);
            EXPECT_THROW(inner.commit(), db::DbError);
        }
        t.commit();
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest WHERE ID = 4").toInt(), 0);

    // The next transaction starts clean.
    db::Transaction t(db);
    db.exec("INSERT INTO tTest (ID) VALUES (5)");
    t.commit();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tTest").toInt(), 4);
}

TEST_P(DatabaseTest, NextIdAndSchemaChanges) {
    makeTable();
    EXPECT_EQ(db.nextId("tTest", "ID"), 1);
    db.exec("INSERT INTO tTest (ID, Name) VALUES (41, 'a')");
    {
        db::Transaction t(db);
        // One above the highest ID in the table, 41 + 1; gaps below it are not filled.
        EXPECT_EQ(db.nextId("tTest", "ID"), 42);
        // The condition limits which rows count. None is named zz, so numbering starts at 1 as in
        // an empty table.
        EXPECT_EQ(db.nextId("tTest", "ID", "Name = ?", {"zz"}), 1);
    }
    const auto& d = db.dialect();
    // The result tells whether the column was added. The second call finds Extra under another
    // letter case and must not try to add it again.
    EXPECT_TRUE(d.addColumnIfMissing(db, "tTest", "Extra", "{TEXT}"));
    EXPECT_FALSE(d.addColumnIfMissing(db, "tTest", "EXTRA", "{TEXT}"));
    EXPECT_TRUE(d.columnExists(db, "tTest", "extra"));
    db.exec(d.ddl("CREATE TABLE tKV (K {TEXT} PRIMARY KEY, V {TEXT})"));
    // Key columns come first and value columns after them, and the values are bound in that order.
    // The second run finds the key and replaces 1 with 2.
    const QString up = d.upsert("tKV", {"K"}, {"V"});
    db.exec(up, {"a", "1"});
    db.exec(up, {"a", "2"});
    EXPECT_EQ(db.scalar("SELECT V FROM tKV WHERE K = 'A'").toString(), "2");
}

TEST_P(DatabaseTest, ServerListsCopiesAndDrops) {
    const QString copy = dbName + "_c";
    makeTable();
    db.exec("INSERT INTO tTest (ID, Name) VALUES (7, 'x')");
    // The test's own session on the source is closed before the copy, since PostgreSQL does not
    // accept a database with other sessions as a template. db is not used after this.
    db.close();
    server->copy(dbName, copy);
    EXPECT_TRUE(server->exists(copy));
    EXPECT_TRUE(server->list().contains(copy));
    {
        // c lives only in this block, so its session is over before the copy is dropped.
        db::Database c = server->open(copy);
        EXPECT_EQ(c.scalar("SELECT Name FROM tTest WHERE ID = 7").toString(), "x");
        // The same list read through a session already open on the server.
        const QStringList through = server->list(c);
        EXPECT_TRUE(through.contains(copy));
        EXPECT_TRUE(through.contains(dbName));
    }
    // An existing target makes copy() throw rather than overwrite it.
    EXPECT_THROW(server->copy(dbName, copy), db::DbError);
    server->drop(copy);
    EXPECT_FALSE(server->exists(copy));
    EXPECT_THROW(server->create("bad'name"), db::DbError);
    EXPECT_THROW(server->create("a;b"), db::DbError);
    // create() throws on an unacceptable name, but exists() just answers false.
    EXPECT_FALSE(server->exists("x; DROP"));
}

TEST(ServerConfigTest, Descriptions) {
    EXPECT_TRUE(db::ServerConfig::fromDescription("").isSqlite());
    EXPECT_TRUE(db::ServerConfig::fromDescription("local").isSqlite());
    // A server can be described by blank-separated key=value pairs or, as further down, by
    // host:port. The host here is a path, which must come through unchanged.
    const auto c = db::ServerConfig::fromDescription("host=/tmp/x port=5433 user=postgres");
    EXPECT_FALSE(c.isSqlite());
    EXPECT_EQ(c.host, "/tmp/x");
    EXPECT_EQ(c.port, 5433);
    EXPECT_EQ(c.user, "postgres");
    const auto h = db::ServerConfig::fromDescription("shopserver:5444");
    EXPECT_EQ(h.host, "shopserver");
    EXPECT_EQ(h.port, 5444);
    EXPECT_TRUE(db::isValidDatabaseName("VarnokDemo_2024"));
    EXPECT_FALSE(db::isValidDatabaseName("Varnok Demo"));
    // Made of accepted letters only, so it fails on its length alone.
    EXPECT_FALSE(db::isValidDatabaseName(QString(51, 'a')));
}

// Dates as the engines hand them over in text: the stored form, with a time,
// and what is not a date.
TEST(DbConversionsTest, DatesFromTexts) {
    struct Case { const char* text; QDate date; };
    // An empty {} is an invalid QDate, the result expected for text that is no date. Blanks around
    // the text and a time after a blank or a T are dropped, but month and day need two digits and
    // must exist in the calendar: 29 February passes for 2024 and not for 2023.
    for (const Case& c : {Case{"2024-08-31", {2024, 8, 31}}, Case{"2024-02-29 00:00:00", {2024, 2, 29}},
                          Case{" 2025-01-05T10:30:00 ", {2025, 1, 5}}, Case{"2023-02-29", {}},
                          Case{"2024-13-01", {}}, Case{"2024-8-31", {}}, Case{"2024/08/31", {}},
                          Case{"20x4-08-31", {}}, Case{"2024-08", {}}, Case{"", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(db::toDate(QString(c.text)), c.date);
    }
    // The time is cut off, not rounded: a minute before midnight stays on the same day.
    EXPECT_EQ(db::toDate(QDateTime(QDate(2024, 3, 1), QTime(23, 59))), QDate(2024, 3, 1));
    EXPECT_EQ(db::toDate(QVariant()), QDate());
}

// A large pass tunes the connection while it lasts, as the way it reads asks,
// and leaves it as it found it; a table read whole gives the same rows. An
// SQLite connection reads its file through a memory map from the start, so a
// session's first report does not copy every page it reads; the map is
// bounded, and a mapped pass maps more only while it runs, the connection's
// own bound back after it (which lets go of the pages the pass read).
TEST_P(DatabaseTest, LargePassTunesTheConnectionAndPutsItBack) {
    makeTable();
    db.exec("INSERT INTO tTest (ID, Name, Amount) VALUES (?, ?, ?), (?, ?, ?), (?, ?, ?)",
            {3, "b", 1.5, 1, "a", 2, 2, "B", 4});
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    // The order matters, because the checks below pick settings by position: for SQLite 0 is
    // mmap_size, 1 is threads and 2 is cache_size.
    const QStringList names = pg ? QStringList{"work_mem", "jit"} : QStringList{"mmap_size", "threads", "cache_size"};
    const auto settings = [&] {
        QStringList out;
        for (const QString& n : names) out << db.scalar((pg ? "SHOW " : "PRAGMA ") + n).toString();
        return out;
    };
    const QStringList before = settings();
    if (!pg) {
        EXPECT_EQ(before[0].toLongLong(), db::kConnectionMapBytes) << before[0].toStdString();
    }
    struct Case { db::LargePass::Reads reads; const char* inside; };
    for (const Case& c : {Case{db::LargePass::Reads::Mapped, "map"}, Case{db::LargePass::Reads::Cached, "none"},
                          Case{db::LargePass::Reads::Sorted, "sort"}}) {
        SCOPED_TRACE(c.inside);
        {
            // pass is destroyed before t but after t.commit(), so the settings must also come back
            // when the transaction has already ended.
            db::Transaction t(db, db::TxMode::ReadSnapshot);
            const db::LargePass pass(db, c.reads);
            const QStringList now = settings();
            if (pg) {
                EXPECT_EQ(now, QStringList({"256MB", "off"}));
            } else {
                // Compared as std::string because == on two char pointers would compare addresses.
                if (std::string(c.inside) == "map")
                    EXPECT_GT(now[0].toLongLong(), db::kConnectionMapBytes) << now[0].toStdString();
                else
                    EXPECT_EQ(now[0], before[0]);
                EXPECT_EQ(now[1], std::string(c.inside) == "sort" ? "3" : before[1]);
                // SQLite takes a negative cache_size as KiB, so -2000 is about 2 MB whatever the
                // page size.
                EXPECT_EQ(now[2], std::string(c.inside) == "sort" ? "-2000" : before[2]);
            }
            const auto rs = db.rows("SELECT LOWER(Name), SUM(Amount) FROM " + db.dialect().wholeTable("tTest", "t") +
                                    " WHERE t.ID > ? GROUP BY LOWER(Name) ORDER BY 1",
                                    {0});
            ASSERT_EQ(rs.size(), 2u);
            EXPECT_EQ(rs[0][0].toString(), "a");
            // Row b (1.5) and row B (4) fall into one group after LOWER, which gives 5.5.
            EXPECT_DOUBLE_EQ(rs[1][1].toDouble(), 5.5);
            t.commit();
        }
        // Checked after each case, so a setting left behind by one is not taken for the work of
        // the next.
        EXPECT_EQ(settings(), before);
    }
}

// A statement run again and again with other dates (a report for a month, then
// for the year) is planned for each run's own values on a server; a save's
// statements may keep their plans.
TEST_P(DatabaseTest, ARepeatedReadIsPlannedForItsOwnValues) {
    if (db.engine() != db::Engine::PostgreSQL) GTEST_SKIP() << "plans are a server's";
    makeTable();
    // The dates run in steps of nine days from 10 April 2024 to 27 March 2025, so all 40 rows lie
    // in the year queried below.
    for (int i = 1; i <= 40; ++i)
        db.exec("INSERT INTO tTest (ID, Name, Amount, DateOf, Flag) VALUES (?, ?, ?, ?, 0)",
                {i, "n", i, QDate(2024, 4, 1).addDays(i * 9)});
    const QString read = "SELECT COUNT(*), SUM(Amount) FROM tTest WHERE DateOf BETWEEN ? AND ?";
    const QString write = "UPDATE tTest SET Amount = Amount + ? WHERE ID = ?";
    // Both fragments stop before the first placeholder, so they match however the server's copy of
    // the statement writes its parameters.
    const QString readPart = "SUM(Amount) FROM tTest WHERE DateOf BETWEEN", writePart = "UPDATE tTest SET Amount";
    const auto plans = [&](const QString& fragment) {
        const auto r = db.rows("SELECT generic_plans, custom_plans FROM pg_prepared_statements WHERE statement LIKE ?",
                               {"%" + fragment + "%"});
        // -1 means that no prepared statement matched, which keeps it apart from a statement with
        // 0 plans of a kind.
        return r.empty() ? std::pair<qint64, qint64>{-1, -1}
                         : std::pair<qint64, qint64>{db::toInt(r[0][0]), db::toInt(r[0][1])};
    };
    // By default PostgreSQL considers a generic plan only after five custom ones, so eight months
    // go past that point. With the whole-year run that makes nine executions, all expected to have
    // custom plans.
    for (int month = 0; month < 8; ++month)
        db.scalar(read, {QDate(2024, 4, 1).addMonths(month), QDate(2024, 4, 1).addMonths(month + 1).addDays(-1)});
    EXPECT_EQ(db::toInt(db.scalar(read, {QDate(2024, 4, 1), QDate(2025, 3, 31)})), 40);
    EXPECT_EQ(plans(readPart), std::make_pair(qint64(0), qint64(9)));
    {
        db::Transaction t(db);
        for (int i = 1; i <= 8; ++i) db.exec(write, {1, i});
        t.commit();
    }
    EXPECT_GT(plans(writePart).first, 0);
}

// GoogleTest runs TEST_P bodies only for a suite that is instantiated, so a new fixture class
// needs a line like this of its own.
VARNOK_DB_TEST_DATES(DatabaseTest);

} // namespace
