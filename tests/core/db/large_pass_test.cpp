// A large pass tunes the connection only while it runs: the statements after
// it in the same transaction see the settings they had before.
#include "core/db/LargePass.h"
#include "support/DbTest.h"

namespace {

class LargePassTest : public DbTest {};

TEST_P(LargePassTest, PutsTheConnectionBackAsItWasForTheStatementsAfterIt) {
    db::Transaction t(db, db::TxMode::ReadSnapshot);
    // PostgreSQL: the planner settings of a joined pass, set apart from their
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
    for (const auto shape : {db::LargePass::Shape::Grouped, db::LargePass::Shape::Joined}) {
        {
            const db::LargePass pass(db, shape);
            if (isPg() && shape == db::LargePass::Shape::Joined) {
                EXPECT_EQ(show("join_collapse_limit"), "1");
                EXPECT_EQ(show("max_parallel_workers_per_gather"), "4");
            }
        }
        for (int k = 0; k < settings.size(); ++k) EXPECT_EQ(show(settings[k]), before[k]) << settings[k].toStdString();
    }
    t.commit();
}

VARNOK_DB_TEST(LargePassTest);

} // namespace
