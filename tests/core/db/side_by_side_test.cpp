// Statements run side by side on connections of their own read the one
// snapshot of the window's transaction, also while another workstation saves;
// what cannot run beside runs in turn with the same rows.
#include "core/db/SideBySide.h"
#include "support/DbTest.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

class SideBySideTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        db.exec("CREATE TABLE tstSide (ID INTEGER NOT NULL PRIMARY KEY, Grp INTEGER, N INTEGER)");
        db::Transaction t(db);
        for (int id = 1; id <= 300; ++id) db.exec("INSERT INTO tstSide (ID, Grp, N) VALUES (?, ?, ?)", {id, id % 7, id});
        t.commit();
    }
    // Something that tells the connection a statement ran on from the window's.
    QString whoSql() const {
        return isPg() ? QStringLiteral("SELECT pg_backend_pid()") : QStringLiteral("PRAGMA cache_size");
    }
    QString who() const { return db::toText(db.scalar(whoSql())); }
};

// Another workstation saves a row every few milliseconds while the window
// reads: the statements beside and the window's own see the same rows, also
// after a save made while they run.
TEST_P(SideBySideTest, StatementsBesideAndTheWindowReadOneSnapshotWhileAnotherWorkstationSaves) {
    const db::ServerConfig cfg = server->config();
    const QString name = dbName;
    std::atomic<bool> stop{false};
    std::atomic<int> saved{0};
    QString writerError;
    std::thread writer([&] {
        try {
            db::Database conn = db::Database::open(cfg, name);
            for (int id = 1001; !stop; ++id) {
                db::Transaction t(conn);
                conn.exec("INSERT INTO tstSide (ID, Grp, N) VALUES (?, ?, ?)", {id, id % 7, id});
                t.commit();
                ++saved;
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        } catch (const db::DbError& e) {
            writerError = e.text();
        }
    });
    while (saved < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const QString mine = who();
    for (int run = 0; run < 8; ++run) {
        const int savedBefore = saved;
        std::vector<db::SideStatement> side;
        for (int part = 0; part < 3; ++part)
            side.push_back({"SELECT COUNT(*), SUM(N) FROM tstSide WHERE Grp >= ?", {0}});
        side.push_back({whoSql(), {}});
        qint64 windowCount = -1;
        const auto rows = db::readSideBySide(db, side, [&] {
            // Until the other workstation has saved once more.
            const int at = saved;
            QElapsedTimer waited;
            waited.start();
            while (saved == at && waited.elapsed() < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            windowCount = db::toInt(db.scalar("SELECT COUNT(*) FROM tstSide"));
        });
        ASSERT_EQ(rows.size(), side.size());
        for (int part = 0; part < 3; ++part) {
            ASSERT_EQ(rows[part].size(), 1u);
            EXPECT_EQ(db::toInt(rows[part][0][0]), windowCount) << "run " << run << ", part " << part;
        }
        EXPECT_NE(db::toText(rows[3][0][0]), mine) << "ran beside, not on the window's connection";
        EXPECT_GT(saved, savedBefore) << "the other workstation saved meanwhile";
        EXPECT_FALSE(db.inTransaction());
    }
    stop = true;
    writer.join();
    EXPECT_EQ(writerError, QString());
    // The window's connection reads as before, and sees every saved row.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tstSide")), 300 + saved);
}

// Inside a transaction of its own, the window's connection runs everything in
// turn and sees its own unsaved rows; `each` gets every row of its statement.
TEST_P(SideBySideTest, InsideAnOpenTransactionEverythingRunsInTurnOnIt) {
    const QString mine = who();
    db::Transaction t(db);
    db.exec("INSERT INTO tstSide (ID, Grp, N) VALUES (?, ?, ?)", {5000, 3, 5000});
    std::map<qint64, qint64> sums;
    std::vector<db::SideStatement> side{
        {"SELECT COUNT(*) FROM tstSide", {}},
        {whoSql(), {}},
        {"SELECT Grp, SUM(N) FROM tstSide GROUP BY Grp", {}, db::LargePass::Shape::Parallel,
         db::LargePass::Reads::Cached, [&](const db::Row& r) { sums[db::toInt(r[0])] = db::toInt(r[1]); }},
    };
    bool ranMeanwhile = false;
    const auto rows = db::readSideBySide(db, side, [&] { ranMeanwhile = true; });
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(db::toInt(rows[0][0][0]), 301);
    EXPECT_EQ(db::toText(rows[1][0][0]), mine);
    EXPECT_TRUE(rows[2].empty());
    ASSERT_EQ(sums.size(), 7u);
    std::map<qint64, qint64> expected;
    for (const db::Row& r : db.rows("SELECT Grp, SUM(N) FROM tstSide GROUP BY Grp"))
        expected[db::toInt(r[0])] = db::toInt(r[1]);
    EXPECT_EQ(sums, expected);
    EXPECT_EQ(sums[3], 5000 + (3 + 297) * 43 / 2);
    EXPECT_TRUE(db.inTransaction());
    t.rollback();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tstSide")), 300);
}

// Beside the window, `each` also gets every row, in the side's own thread.
TEST_P(SideBySideTest, EachGetsEveryRowOfItsPart) {
    const auto ranges = db::splitIds(1, 300, 3);
    ASSERT_EQ(ranges.size(), 3u);
    std::vector<std::map<qint64, qint64>> parts(ranges.size());
    std::vector<db::SideStatement> side;
    for (size_t k = 0; k < ranges.size(); ++k) {
        QString sql = "SELECT Grp, SUM(N) FROM tstSide WHERE 1 = 1";
        db::Params params;
        if (!ranges[k].first.isNull()) sql += " AND ID >= ?", params << ranges[k].first;
        if (!ranges[k].second.isNull()) sql += " AND ID < ?", params << ranges[k].second;
        auto& part = parts[k];
        side.push_back({sql + " GROUP BY Grp", params, db::LargePass::Shape::Grouped, db::LargePass::Reads::Cached,
                        [&part](const db::Row& r) { part[db::toInt(r[0])] += db::toInt(r[1]); }});
    }
    db::readSideBySide(db, side);
    std::map<qint64, qint64> whole;
    for (const auto& part : parts)
        for (const auto& [grp, sum] : part) whole[grp] += sum;
    std::map<qint64, qint64> expected;
    for (const db::Row& r : db.rows("SELECT Grp, SUM(N) FROM tstSide GROUP BY Grp"))
        expected[db::toInt(r[0])] = db::toInt(r[1]);
    EXPECT_EQ(whole, expected);
}

// A failing statement is reported once every side has ended; the window's
// connection is left without a transaction and reads on.
TEST_P(SideBySideTest, AFailingStatementThrowsItsErrorAndLeavesTheConnectionAsItWas) {
    std::vector<db::SideStatement> side{
        {"SELECT COUNT(*) FROM tstSide", {}},
        {"SELECT NoSuchColumn FROM tstSide", {}},
    };
    try {
        db::readSideBySide(db, side, [] {});
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.sql().contains("NoSuchColumn")) << e.sql().toStdString();
    }
    EXPECT_FALSE(db.inTransaction());
    // The error in the window's own part.
    side.pop_back();
    EXPECT_THROW(db::readSideBySide(db, side, [&] { db.scalar("SELECT NoSuchColumn FROM tstSide"); }), db::DbError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tstSide")), 300);
}

// Another workstation is in the middle of a long save: the register neither
// waits for it nor sees its unsaved rows. On SQLite the snapshot cannot be
// shared while the other holds the write lock, so the statements run in turn
// on the window's connection.
TEST_P(SideBySideTest, WhileAnotherWorkstationSavesNothingWaitsAndItsUnsavedRowsAreNotSeen) {
    db::Database other = db::Database::open(server->config(), dbName);
    db::Transaction saving(other);
    other.exec("INSERT INTO tstSide (ID, Grp, N) VALUES (?, ?, ?)", {6000, 1, 1});
    const QString mine = who();
    QElapsedTimer clock;
    clock.start();
    const auto rows = db::readSideBySide(db, {{"SELECT COUNT(*) FROM tstSide", {}}, {whoSql(), {}}});
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(db::toInt(rows[0][0][0]), 300);
    if (isPg()) EXPECT_NE(db::toText(rows[1][0][0]), mine);
    else EXPECT_EQ(db::toText(rows[1][0][0]), mine);
    saving.commit();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tstSide")), 301);
}

VARNOK_DB_TEST(SideBySideTest);

// The parts hold every id once, the outer ones open.
TEST(SplitIdsTest, PartsCoverEveryIdOnce) {
    const struct {
        QVariant low, high;
        int parts;
        std::vector<std::pair<QVariant, QVariant>> expected;
    } cases[] = {
        {1, 300, 3, {{QVariant(), 101}, {101, 201}, {201, QVariant()}}},
        {10, 13, 2, {{QVariant(), 12}, {12, QVariant()}}},
        {10, 11, 3, {{QVariant(), QVariant()}}},       // fewer ids than parts
        {QVariant(), QVariant(), 4, {{QVariant(), QVariant()}}},   // an empty table
        {1, 1000, 1, {{QVariant(), QVariant()}}},
        {-50, 49, 2, {{QVariant(), 0}, {0, QVariant()}}},
    };
    for (const auto& c : cases) {
        const auto got = db::splitIds(c.low, c.high, c.parts);
        ASSERT_EQ(got.size(), c.expected.size()) << c.low.toString().toStdString();
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].first.isNull(), c.expected[k].first.isNull());
            EXPECT_EQ(got[k].second.isNull(), c.expected[k].second.isNull());
            EXPECT_EQ(got[k].first.toLongLong(), c.expected[k].first.toLongLong());
            EXPECT_EQ(got[k].second.toLongLong(), c.expected[k].second.toLongLong());
        }
    }
}

// Ranges of equal shares of the weight: an even table in equal spans, a
// table whose first ids hold most rows cut close to them, one id heavier
// than a share ending its range (fewer ranges), and nothing to cut.
TEST(SplitByWeight, RangesHoldEqualSharesOfTheRows) {
    using W = std::vector<std::pair<qint64, qint64>>;
    const QVariant open;
    struct Case {
        W weights;
        int parts;
        std::vector<std::pair<QVariant, QVariant>> expected;
    } cases[] = {
        {{{1, 10}, {2, 10}, {3, 10}, {4, 10}}, 2, {{open, 3}, {3, open}}},
        {{{4, 10}, {2, 10}, {3, 10}, {1, 10}}, 4, {{open, 2}, {2, 3}, {3, 4}, {4, open}}},
        {{{1, 60}, {2, 20}, {3, 10}, {4, 5}, {5, 5}}, 2, {{open, 2}, {2, open}}},
        {{{1, 1}, {2, 90}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, 3, {{open, 3}, {3, open}}},
        {{{7, 5}}, 4, {{open, open}}},
        {{}, 4, {{open, open}}},
        {{{1, 0}, {2, 0}}, 2, {{open, open}}},
        {{{1, 10}, {2, 10}}, 1, {{open, open}}},
    };
    for (const auto& c : cases) {
        const auto got = db::splitByWeight(c.weights, c.parts);
        ASSERT_EQ(got.size(), c.expected.size()) << c.parts;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].first.isNull(), c.expected[k].first.isNull()) << k;
            EXPECT_EQ(got[k].second.isNull(), c.expected[k].second.isNull()) << k;
            EXPECT_EQ(got[k].first.toLongLong(), c.expected[k].first.toLongLong()) << k;
            EXPECT_EQ(got[k].second.toLongLong(), c.expected[k].second.toLongLong()) << k;
        }
    }
}

} // namespace
