// The statement cache, the statement counts and rows read through it.
#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "support/DbTest.h"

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

} // namespace

VARNOK_DB_TEST(StatementCacheTest);
