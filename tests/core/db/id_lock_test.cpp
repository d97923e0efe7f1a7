// Id locks: taken once per transaction, several in one round trip, given back
// by a rolled-back savepoint, and free again after the transaction ends.
#include "core/db/StatementCounts.h"
#include "support/DbTest.h"

namespace {

class IdLockTest : public DbTest {
protected:
    // Advisory locks this session holds on the server.
    int heldOnServer() {
        return db::toInt(db.scalar("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' "
                                   "AND pid = pg_backend_pid() AND granted"));
    }
    qint64 sent() { return db::statementCounts(db).executed; }
};

TEST_P(IdLockTest, HeldLocksAreNotAskedForAgain) {
    if (!isPg()) {
        // SQLite: the write transaction serialises writers; nothing is sent.
        db::Transaction t(db);
        const qint64 before = sent();
        db.lockForNewIds({"tblSales", "tblVoucher"});
        EXPECT_EQ(sent(), before);
        t.commit();
        return;
    }
    {
        db::Transaction t(db);
        qint64 before = sent();
        db.lockForNewIds({"tblStockHistory", "tblStock", "tblVoucher"});
        EXPECT_EQ(sent() - before, 1);
        EXPECT_EQ(heldOnServer(), 3);

        before = sent();
        db.lockForNewId("tblStock");
        db.lockForNewIds({"tblVoucher", "tblStockHistory"});
        EXPECT_EQ(sent(), before);

        {
            db::Transaction inner(db);
            db.lockForNewIds({"tblVoucher", "tblSales"});   // only tblSales is new
            EXPECT_EQ(heldOnServer(), 4);
            inner.rollback();
        }
        // the rolled-back savepoint gave its lock back; the next request takes it again
        EXPECT_EQ(heldOnServer(), 3);
        before = sent();
        db.lockForNewId("tblSales");
        EXPECT_EQ(sent() - before, 1);
        EXPECT_EQ(heldOnServer(), 4);

        {
            db::Transaction inner(db);
            db.lockForNewId("tblPurchase");
            inner.commit();
        }
        // a committed savepoint's lock stays with the transaction
        before = sent();
        db.lockForNewId("tblPurchase");
        EXPECT_EQ(sent(), before);
        EXPECT_EQ(heldOnServer(), 5);
        t.commit();
    }
    EXPECT_EQ(heldOnServer(), 0);
    db::Transaction t(db);
    const qint64 before = sent();
    db.lockForNewId("tblStock");
    EXPECT_EQ(sent() - before, 1);
    EXPECT_EQ(heldOnServer(), 1);
}

// A name held shared by two connections at once (saves of two records of one
// kind) keeps out only one that wants it exclusively (a save of the whole
// kind); a name held shared is asked for again when wanted exclusively.
TEST_P(IdLockTest, SharedNamesWaitOnlyForAnExclusiveHolder) {
    if (!isPg()) {
        db::Transaction t(db);
        const qint64 before = sent();
        db.lockNames({"master:kind"}, {"master:kind:1"});
        EXPECT_EQ(sent(), before);
        t.commit();
        return;
    }
    db::Database other = db::Database::open(server->config(), dbName);
    db::Transaction t(db);
    qint64 before = sent();
    db.lockNames({"master:kind"}, {"master:kind:1"});
    EXPECT_EQ(sent() - before, 1);
    EXPECT_EQ(heldOnServer(), 2);
    {
        db::Transaction o(other);
        other.exec("SET LOCAL lock_timeout = '200ms'");
        EXPECT_NO_THROW(other.lockNames({"master:kind"}, {"master:kind:2"}));
        EXPECT_THROW(other.lockNames({}, {"master:kind"}), db::DbError);
    }
    before = sent();
    db.lockNames({"master:kind"}, {"master:kind:1"});
    EXPECT_EQ(sent(), before);
    db.lockNames({}, {"master:kind"});
    EXPECT_EQ(sent() - before, 1);
    EXPECT_EQ(heldOnServer(), 3);   // the shared and the exclusive hold of the name, and the record's
    before = sent();
    db.lockNames({"master:kind"}, {});
    EXPECT_EQ(sent(), before);
    t.commit();
}

// Outside a transaction there is nothing to hold a lock for.
TEST_P(IdLockTest, NoLockOutsideATransaction) {
    const qint64 before = sent();
    db.lockForNewIds({"tblSales"});
    EXPECT_EQ(sent(), before);
}

} // namespace

VARNOK_DB_TEST(IdLockTest);
