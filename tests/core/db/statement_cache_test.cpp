// The statement cache, the statement counts and rows read through it.
#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "support/DbTest.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace {

class StatementCacheTest : public DbTest {
protected:
    void makeTable() {
        db.exec(db.dialect().ddl("CREATE TABLE tTest (ID {ID} NOT NULL PRIMARY KEY, Name {TEXT}, "
                                 "Amount {FLOAT})"));
        for (int i = 1; i <= 5; ++i)
            db.exec("INSERT INTO tTest (ID, Name, Amount) VALUES (?, ?, ?)", {i, QString("N%1").arg(i), i * 1.5});
    }
};

TEST_P(StatementCacheTest, RepeatedStatementIsPreparedOnce) {
    makeTable();
    db::resetStatementCounts(db);
    const QString sql = "SELECT Name FROM tTest WHERE ID = ?";
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(db.scalar(sql, {i}).toString(), QString("N%1").arg(i));
    for (int i = 6; i <= 10; ++i)
        db.exec("INSERT INTO tTest (ID, Name, Amount) VALUES (?, ?, ?)", {i, "x", 0});
    EXPECT_EQ(db.execAffected("UPDATE tTest SET Amount = ? WHERE ID > ?", {1, 5}), 5);
    EXPECT_EQ(db.execAffected("UPDATE tTest SET Amount = ? WHERE ID > ?", {2, 8}), 2);
    const db::StatementCounts c = db::statementCounts(db);
    // The insert was prepared while the table was filled, the update once for both runs.
    EXPECT_EQ(c.executed, 12);
    EXPECT_EQ(c.prepared, 2);
    EXPECT_EQ(c.reused, 10);
    EXPECT_EQ(c.total(), 14);
}

TEST_P(StatementCacheTest, ReusedStatementLeavesAnOpenResultAlone) {
    makeTable();
    const QString sql = "SELECT ID, Name FROM tTest WHERE ID >= ? ORDER BY ID";
    // Read into the cache first, so that the open result below could be the cached one.
    EXPECT_EQ(db.rows(sql, {1}).size(), 5u);
    QSqlQuery open = db.exec(sql, {2});
    ASSERT_TRUE(open.next());
    EXPECT_EQ(open.value(0).toInt(), 2);
    // The same text while the first result is still being read.
    EXPECT_EQ(db.scalar(sql, {5}).toInt(), 5);
    const auto again = db.rows(sql, {4});
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]["name"].toString(), "N4");
    QList<int> rest;
    while (open.next()) rest << open.value(0).toInt();
    EXPECT_EQ(rest, QList<int>({3, 4, 5}));
    // and a second caller's result of the same text, read side by side
    QSqlQuery a = db.exec(sql, {1}), b = db.exec(sql, {3});
    ASSERT_TRUE(a.next() && b.next());
    EXPECT_EQ(a.value(0).toInt(), 1);
    EXPECT_EQ(b.value(0).toInt(), 3);
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toInt(), 2);
}

TEST_P(StatementCacheTest, CachedStatementsFollowLayoutChanges) {
    makeTable();
    const QString sql = "SELECT * FROM tTest WHERE ID = ?";
    EXPECT_EQ(db.rows(sql, {1}).front().count(), 3);
    db.exec("ALTER TABLE tTest ADD COLUMN Extra INTEGER");
    EXPECT_EQ(db.rows(sql, {1}).front().count(), 4);
    db.exec("DROP TABLE tTest");
    EXPECT_THROW(db.rows(sql, {1}), db::DbError);
}

TEST_P(StatementCacheTest, RowsGiveValuesByPositionAndName) {
    makeTable();
    const auto rs = db.rows("SELECT ID, Name AS ItemName, Amount FROM tTest WHERE ID <= ? ORDER BY ID", {2});
    ASSERT_EQ(rs.size(), 2u);
    const db::Row& r = rs[1];
    EXPECT_EQ(r.count(), 3);
    EXPECT_EQ(r[0].toInt(), 2);
    EXPECT_EQ(r["itemname"].toString(), "N2");
    EXPECT_EQ(r.value("ITEMNAME").toString(), "N2");
    EXPECT_DOUBLE_EQ(r["Amount"].toDouble(), 3.0);
    EXPECT_FALSE(r["NoSuchColumn"].isValid());
    EXPECT_EQ(db::Row{}.count(), 0);
}

// Values go in and come back as the driver stores and reads them: the same
// types, NULLs, empty texts, dates as text, numbers and bytes.
TEST_P(StatementCacheTest, ValuesComeBackAsTheDriverReadsThem) {
    db.exec(db.dialect().ddl("CREATE TABLE tVal (ID {ID} NOT NULL PRIMARY KEY, T {TEXT}, F {FLOAT}, I {ID}, "
                             "D {DATE}, S {DATETIME}, B {BLOB})"));
    const QString insert = "INSERT INTO tVal (ID, T, F, I, D, S, B) VALUES (?, ?, ?, ?, ?, ?, ?)";
    db.exec(insert, {1, QString::fromUtf8("Ü ₹ 100"), 2.5, qint64(1) << 40, QDate(2024, 2, 29),
                     QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)), QByteArray("a\0b", 3)});
    db.exec(insert, {2, QString(""), 0.0, true, QDate(), QDateTime(), QByteArray()});
    db.exec(insert, {3, QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    db.exec(insert, {4, "x", 7, qint64(-3), QDate(2025, 1, 1), QDateTime(), QByteArray("")});

    const QString select = "SELECT ID, T, F, I, D, S, B FROM tVal WHERE ID >= ? ORDER BY ID";
    QSqlQuery plain(db.qdb());
    ASSERT_TRUE(plain.prepare(select));
    plain.addBindValue(1);
    ASSERT_TRUE(plain.exec());
    const auto rows = db.rows(select, {1});
    ASSERT_EQ(rows.size(), 4u);
    for (const db::Row& r : rows) {
        ASSERT_TRUE(plain.next());
        for (int c = 0; c < 7; ++c) {
            const QVariant mine = r[c], theirs = plain.value(c);
            SCOPED_TRACE(QString("row %1 column %2").arg(r[0].toInt()).arg(r.fieldName(c)).toStdString());
            EXPECT_EQ(mine.typeId(), theirs.typeId());
            EXPECT_EQ(mine.isNull(), theirs.isNull());
            if (theirs.typeId() == QMetaType::QDateTime) {
                EXPECT_EQ(mine.toDateTime().date(), theirs.toDateTime().date());
                EXPECT_EQ(mine.toDateTime().time(), theirs.toDateTime().time());
            } else {
                EXPECT_EQ(mine.toString(), theirs.toString());
                EXPECT_EQ(mine.toByteArray(), theirs.toByteArray());
            }
        }
        EXPECT_EQ(r.fieldName(4).toUpper(), "D");
    }
    EXPECT_FALSE(plain.next());
    EXPECT_EQ(db.scalar("SELECT T FROM tVal WHERE ID = ?", {1}).toString(), QString::fromUtf8("Ü ₹ 100"));
    EXPECT_EQ(db::toInt(db.scalar("SELECT I FROM tVal WHERE ID = ?", {1})), qint64(1) << 40);
    EXPECT_EQ(db::toDate(db.scalar("SELECT D FROM tVal WHERE ID = ?", {1})), QDate(2024, 2, 29));
    EXPECT_EQ(db.scalar("SELECT B FROM tVal WHERE ID = ?", {1}).toByteArray(), QByteArray("a\0b", 3));
    EXPECT_FALSE(db.scalar("SELECT T FROM tVal WHERE ID = ?", {99}).isValid());
    // An empty text is a text, a missing one NULL.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tVal WHERE T = ?", {QString("")})), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tVal WHERE T IS NULL AND ID > ?", {0})), 1);

    if (isPg()) return;
    // What SQLite holds: dates as yyyy-MM-dd text, date-times with seconds,
    // yes/no as 1/0, an invalid date and a null text or byte array as NULL.
    const std::vector<std::string> stored = {
        "1|text:Ü ₹ 100|real:2.5|integer:1099511627776|text:2024-02-29|text:2024-03-01 10:20:30|blob:610062",
        "2|text:|real:0.0|integer:1|null:|null:|null:",
        "3|null:|null:|null:|null:|null:|null:",
        "4|text:x|real:7.0|integer:-3|text:2025-01-01|null:|blob:",
    };
    std::vector<std::string> seen;
    for (const db::Row& r : db.rows("SELECT ID, typeof(T) || ':' || COALESCE(T, ''), typeof(F) || ':' || "
                                    "COALESCE(CAST(F AS TEXT), ''), typeof(I) || ':' || COALESCE(CAST(I AS TEXT), ''), "
                                    "typeof(D) || ':' || COALESCE(D, ''), typeof(S) || ':' || COALESCE(S, ''), "
                                    "typeof(B) || ':' || COALESCE(hex(B), '') FROM tVal ORDER BY ID"))
        seen.push_back(QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                                   r[4].toString(), r[5].toString(), r[6].toString()}
                           .join('|')
                           .toStdString());
    EXPECT_EQ(seen, stored);
}

// A reader may run its own statement again while it reads (a fresh statement
// serves the inner run), and a reader that stops with an error leaves the
// statement and the connection ready for the next.
TEST_P(StatementCacheTest, StatementRunAgainWhileItIsReadAndAfterAReaderFails) {
    makeTable();
    const QString sql = "SELECT ID, Name FROM tTest WHERE ID >= ? ORDER BY ID";
    if (!isPg()) {
        // (On PostgreSQL a reader runs nothing else on its connection while it
        // reads: the rows come from the server one by one.)
        QList<int> outer;
        QStringList inner;
        db.eachRow(sql, {1}, [&](const db::Row& r) {
            outer << r[0].toInt();
            inner << db::toText(db.scalar(sql, {r[0].toInt() + 1}));
            EXPECT_EQ(db.rows(sql, {4}).size(), 2u);
        });
        EXPECT_EQ(outer, QList<int>({1, 2, 3, 4, 5}));
        EXPECT_EQ(inner, QStringList({"2", "3", "4", "5", ""}));
    }

    int read = 0;
    EXPECT_THROW(db.eachRow(sql, {1}, [&](const db::Row&) {
        if (++read == 2) throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(db.rows(sql, {2}).size(), 4u);
    // A failed write is told with the database's reason, and what follows runs.
    try {
        db.exec("INSERT INTO tTest (ID, Name, Amount) VALUES (?, ?, ?)", {1, "again", 0});
        ADD_FAILURE() << "a second row with the same key was stored";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.text().toStdString() << " " << e.nativeCode().toStdString();
    }
    {
        db::Transaction t(db);
        EXPECT_EQ(db.execAffected("UPDATE tTest SET Name = ? WHERE ID <= ?", {"X", 2}), 2);
        t.commit();
    }
    // Nothing of this connection holds the other workstation back.
    db::Database other = server->open(dbName);
    {
        db::Transaction t(other);
        other.exec("UPDATE tTest SET Amount = ? WHERE ID = ?", {9, 5});
        t.commit();
    }
    EXPECT_EQ(db.rows(sql, {1}).front()["Name"].toString(), "X");
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Amount FROM tTest WHERE ID = ?", {5})), 9.0);
    other.close();
}

// A write stores what the driver's own statement stores, value by value, for
// every kind of column and value a program binds (whole and fractional
// numbers, also to whole-number columns, texts with quotes, NULLs, dates);
// it is prepared once, a failed one fails its transaction with the server's
// reason, and it follows a change of the table's layout.
TEST_P(StatementCacheTest, WritesStoreWhatTheDriverStores) {
    db.exec(db.dialect().ddl("CREATE TABLE tW (ID {ID} NOT NULL PRIMARY KEY, T {TEXT}, F {FLOAT}, I {ID}, "
                             "N {INT}, D {DATE}, S {DATETIME})"));
    const QString insert = "INSERT INTO tW (ID, T, F, I, N, D, S) VALUES (?, ?, ?, ?, ?, ?, ?)";
    const QDateTime at(QDate(2024, 3, 1), QTime(10, 20, 30));
    const std::vector<db::Params> rows = {
        {1, QString::fromUtf8("Ü ₹ 'x' \"y\" a\\b ?"), 0.1, qint64(1) << 40, 7, QDate(2024, 2, 29), at},
        {2, QString(""), 1e-05, 2.5, -2.5, QDate(), QDateTime()},
        {3, QString(), QVariant(), 1.4999, 3.0, QVariant(), QVariant()},
        {4, "12.50", 1e20, qint64(-3), 0.5, "2025-01-01", "2025-01-01 08:00:00"},
        {5, 42, 2, 7.0, true, QDate(2025, 1, 1), at.date()},
        {6, QVariant(QMetaType(QMetaType::QString)), -0.0, -1.5, QString("9"), QVariant(), QString()},
    };
    db.exec(insert, rows[0]);
    // Prepared by its first run, the write runs again as it is.
    db::resetStatementCounts(db);
    for (size_t k = 1; k < 4; ++k) db.exec(insert, rows[k]);
    const db::StatementCounts c = db::statementCounts(db);
    EXPECT_EQ(c.prepared, 0);
    EXPECT_EQ(c.executed, 3);
    for (size_t k = 4; k < rows.size(); ++k) db.exec(insert, rows[k]);

    // The same rows through the driver alone, into a twin table.
    db.exec(db.dialect().ddl("CREATE TABLE tW2 (ID {ID} NOT NULL PRIMARY KEY, T {TEXT}, F {FLOAT}, I {ID}, "
                             "N {INT}, D {DATE}, S {DATETIME})"));
    QSqlQuery plain(db.qdb());
    ASSERT_TRUE(plain.prepare(QString(insert).replace("tW ", "tW2 ")));
    for (db::Params r : rows) {
        // As the program's layer gives the driver its values.
        for (QVariant& v : r) {
            if (v.typeId() == QMetaType::QDate) v = v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
            else if (v.typeId() == QMetaType::QDateTime)
                v = v.toDateTime().isValid() ? QVariant(v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")) : QVariant();
            else if (v.typeId() == QMetaType::Bool) v = v.toBool() ? 1 : 0;
        }
        for (int i = 0; i < r.size(); ++i) plain.bindValue(i, r[i]);
        ASSERT_TRUE(plain.exec()) << plain.lastError().text().toStdString();
    }
    const QString text = "SELECT ID, T, CAST(F AS TEXT), I, N, D, S, T IS NULL FROM %1 ORDER BY ID";
    const auto mine = db.rows(text.arg("tW")), theirs = db.rows(text.arg("tW2"));
    ASSERT_EQ(mine.size(), rows.size());
    ASSERT_EQ(theirs.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        for (int col = 0; col < mine[k].count(); ++col) {
            SCOPED_TRACE(QString("row %1 column %2").arg(k + 1).arg(col).toStdString());
            EXPECT_EQ(mine[k][col].isNull(), theirs[k][col].isNull());
            EXPECT_EQ(mine[k][col].toString(), theirs[k][col].toString());
        }
    // PostgreSQL's whole-number columns take a fraction rounded half away from zero.
    if (isPg()) {
        EXPECT_EQ(db::toInt(db.scalar("SELECT N FROM tW WHERE ID = ?", {2})), -3);
    }

    // A failed write fails its transaction with the server's reason.
    {
        db::Transaction t(db);
        try {
            db.exec(insert, rows[0]);
            ADD_FAILURE() << "a second row with the same key was stored";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isUniqueViolation()) << e.text().toStdString();
            EXPECT_FALSE(e.text().trimmed().isEmpty());
        }
        EXPECT_THROW(t.commit(), db::DbError);
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tW WHERE ID > ?", {0})), qint64(rows.size()));
    // The layout changes under a prepared write: it follows.
    db.exec("ALTER TABLE tW ADD COLUMN Extra INTEGER");
    db.exec("INSERT INTO tW (ID, T, Extra) VALUES (?, ?, ?)", {10, "after", 5});
    db.exec(insert, {11, "again", 1.0, 1, 1, QDate(2024, 1, 1), at});
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tW WHERE ID >= ?", {10})), 2);
}

// A write of as many values as one statement may carry (a long bill's lines,
// two hundred a statement on a server) stores every row, as does the next
// write on the same connection; short and long writes of one table mix.
TEST_P(StatementCacheTest, AWriteOfAsManyValuesAsAStatementTakesStoresEveryRow) {
    db.exec(db.dialect().ddl("CREATE TABLE tL (ID {ID} NOT NULL PRIMARY KEY, A {INT}, B {FLOAT}, C {TEXT}, "
                             "D {INT}, E {FLOAT}, F {TEXT}, G {INT}, H {FLOAT}, J {TEXT})"));
    const int columns = 10;
    for (const int values : {columns * 2, db.dialect().parametersPerStatement()}) {
        SCOPED_TRACE(values);
        const int rowCount = values / columns;
        const qint64 first = db::toInt(db.scalar("SELECT COALESCE(MAX(ID), 0) FROM tL WHERE ID >= ?", {0})) + 1;
        QStringList tuples;
        db::Params params;
        for (int r = 0; r < rowCount; ++r) {
            tuples << "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
            const qint64 id = first + r;
            params << id << int(id % 7) << double(id) / 4 << QString("c%1").arg(id) << 1 << 2.5 << "f" << -1 << 0.125
                   << QString();
        }
        db::Transaction t(db);
        db.exec("INSERT INTO tL (ID, A, B, C, D, E, F, G, H, J) VALUES " + tuples.join(", "), params);
        EXPECT_EQ(db.execAffected("UPDATE tL SET D = D + ? WHERE ID >= ?", {1, first}), rowCount);
        t.commit();
        const auto sums = db.rows("SELECT COUNT(*), SUM(A), SUM(B), SUM(D), COUNT(J) FROM tL WHERE ID >= ?", {first});
        ASSERT_EQ(sums.size(), 1u);
        qint64 a = 0;
        double b = 0;
        for (qint64 id = first; id < first + rowCount; ++id) {
            a += id % 7;
            b += double(id) / 4;
        }
        EXPECT_EQ(db::toInt(sums[0][0]), rowCount);
        EXPECT_EQ(db::toInt(sums[0][1]), a);
        EXPECT_DOUBLE_EQ(sums[0][2].toDouble(), b);
        EXPECT_EQ(db::toInt(sums[0][3]), 2 * qint64(rowCount));
        EXPECT_EQ(db::toInt(sums[0][4]), 0);
    }
}

// Closing a connection closes it underneath too, with its prepared
// statements: SQLite then folds its log into the database file and removes it.
TEST_P(StatementCacheTest, ClosedConnectionLeavesNoLogBehind) {
    if (isPg()) GTEST_SKIP() << "SQLite's files only";
    makeTable();
    EXPECT_EQ(db.rows("SELECT Name FROM tTest WHERE ID > ?", {3}).size(), 2u);
    db::Database other = server->open(dbName);
    other.exec("INSERT INTO tTest (ID, Name, Amount) VALUES (?, ?, ?)", {6, "N6", 1});
    EXPECT_EQ(db::toText(other.scalar("SELECT Name FROM tTest WHERE ID = ?", {6})), "N6");
    const QString log = server->sqliteFile(dbName) + "-wal";
    EXPECT_TRUE(QFile::exists(log));
    other.close();
    gLogin().gAdoConnection = db::Database();
    db.close();
    EXPECT_FALSE(QFile::exists(log));
    db = server->open(dbName);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tTest WHERE ID > ?", {0})), 6);
}

} // namespace

VARNOK_DB_TEST(StatementCacheTest);
