// A large pass tunes the connection only while it runs: the statements after
// it in the same transaction see the settings they had before.
#include "core/db/LargePass.h"
#include "support/DbTest.h"

namespace {

class LargePassTest : public DbTest {};

TEST_P(LargePassTest, PutsTheConnectionBackAsItWasForTheStatementsAfterIt) {
    db::Transaction t(db, db::TxMode::ReadSnapshot);
    // PostgreSQL: the planner settings a pass may change, set apart from their
    // defaults first; SQLite: the memory map.
    const QStringList settings = isPg() ? QStringList{"join_collapse_limit", "max_parallel_workers_per_gather"}
                                        : QStringList{"mmap_size"};
    const auto show = [&](const QString& name) {
        return db::toText(db.scalar(isPg() ? "SHOW " + name : "PRAGMA " + name));
    };
    if (isPg()) {
        db.exec("SET LOCAL join_collapse_limit = 5");
        db.exec("SET LOCAL max_parallel_workers_per_gather = 1");
    }
    QStringList before;
    for (const QString& s : settings) before << show(s);
    // Each shape and the planner settings it has while it runs (PostgreSQL).
    const struct {
        db::LargePass::Shape shape;
        QString joinCollapse, workers;
    } cases[] = {
        {db::LargePass::Shape::Grouped, "5", "1"},
        {db::LargePass::Shape::Joined, "1", "4"},
        {db::LargePass::Shape::Parallel, "5", "4"},
    };
    for (const auto& c : cases) {
        {
            const db::LargePass pass(db, c.shape);
            if (isPg()) {
                EXPECT_EQ(show("join_collapse_limit"), c.joinCollapse);
                EXPECT_EQ(show("max_parallel_workers_per_gather"), c.workers);
            }
        }
        for (int k = 0; k < settings.size(); ++k) EXPECT_EQ(show(settings[k]), before[k]) << settings[k].toStdString();
    }
    t.commit();
}

VARNOK_DB_TEST(LargePassTest);

} // namespace
