// The shared data routines on a table of one million rows: the next id of a
// table (whole table and within one kind) and a keyed one-value look-up.
// SQLite always; PostgreSQL too when VARNOK_TEST_PG names a server.
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/db/DatabaseServer.h"
#include "core/db/Dialect.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Must stay a multiple of 4: fill() marks each fourth row 'Purchase', so row 1000000 is a Purchase
// and the next id is 1000001 both for the whole table and within that kind. With 1000001 rows the
// last one would be a 'Sales' row and BM_GetMaxIDOfAKind would stop with "wrong id".
constexpr qint64 kRows = 1000000;

// Messages would stop a benchmark: print them instead.
class PrintingPrompter : public ui::Prompter {
public:
    int ask(const ui::PromptRequest& r) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return ui::Ok;
    }
    // Answers as if the user had cancelled: ok is set to false and the default text comes back.
    QString input(const QString&, const QString&, const QString& d, bool* ok) override {
        if (ok) *ok = false;
        return d;
    }
};

// Owns one engine's database for the run. Members are destroyed in reverse order, so tmp, declared
// first, keeps its folder until the connection and the server object are gone.
struct BenchDb {
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<db::DatabaseServer> server;
    QString name;
    db::Database db;
    ~BenchDb() {
        // Closed before the drop, since PostgreSQL refuses to drop a database that still has
        // connections.
        db.close();
        if (server && !server->config().isSqlite()) {
            // An exception leaving a destructor would end the program, so a failed drop is
            // swallowed.
            try { server->drop(name); } catch (...) {}
        }
    }
};

db::ServerConfig configFor(db::Engine e, const QString& folder) {
    if (e == db::Engine::SQLite) return db::ServerConfig::sqlite(folder);
    return db::ServerConfig::fromDescription(qEnvironmentVariable("VARNOK_TEST_PG"));
}

void fill(const db::Database& d) {
    d.exec(d.dialect().ddl("CREATE TABLE tstBenchRows (RowNo {IDENTITY}, InvID {ID} NOT NULL, "
                           "VchType {TEXT}, ItemCode {TEXT}, ItemName {TEXT}, Amount {FLOAT})"));
    db::Transaction t(d);
    // The recursive query counts x from 1 to kRows inside the database, which saves a million
    // separate inserts. Row 4, for example, is a Purchase with code C4, name "Item 4" and amount
    // 6.0.
    d.exec(QStringLiteral(
               "INSERT INTO tstBenchRows (InvID, VchType, ItemCode, ItemName, Amount) "
               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
               "SELECT x, CASE WHEN x % 4 = 0 THEN 'Purchase' ELSE 'Sales' END, "
               "'C' || CAST(x AS TEXT), 'Item ' || CAST(x AS TEXT), x * 1.5 FROM n")
               .arg(kRows));
    // The indexes come after the rows, so each is built once instead of being updated at every
    // insert.
    d.exec("CREATE INDEX IX_tstBenchRows_InvID ON tstBenchRows (InvID)");
    // With the kind first and the id second, the highest id of a kind stands at the end of that
    // kind's range.
    d.exec("CREATE INDEX IX_tstBenchRows_Type ON tstBenchRows (VchType, InvID)");
    d.exec("CREATE INDEX IX_tstBenchRows_Code ON tstBenchRows (ItemCode)");
    t.commit();
    // Gives the query planner figures about the filled table; without them it may pass over the
    // indexes.
    d.exec("ANALYZE");
}

// One database per engine, made at the first use and kept for the run.
db::Database* benchDb(db::Engine e) {
    static std::map<db::Engine, std::unique_ptr<BenchDb>> dbs;
    static PrintingPrompter prompter;
    ui::setPrompter(&prompter);
    // A static initialiser runs once, so the clean-up is registered a single time however often
    // benchDb() is called.
    static const bool releaseAtExit = [] {
        bench::atBenchExit([] {
            // The global connection is emptied first, so that it does not hold on to a database
            // that dbs.clear() is about to close and drop.
            gLogin().gAdoConnection = db::Database();
            dbs.clear();
        });
        return true;
    }();
    (void)releaseAtExit;
    auto& slot = dbs[e];
    if (!slot) {
        // Built aside and moved into the slot only when filled: if a step throws, the slot stays
        // empty and the next benchmark starts afresh.
        auto b = std::make_unique<BenchDb>();
        b->tmp = std::make_unique<QTemporaryDir>();
        b->server = std::make_unique<db::DatabaseServer>(configFor(e, b->tmp->path()));
        // The process id keeps two runs on the same server apart.
        b->name = QStringLiteral("vkbench_routines_%1").arg(QCoreApplication::applicationPid());
        b->server->drop(b->name);
        b->server->create(b->name);
        b->db = b->server->open(b->name);
        fill(b->db);
        slot = std::move(b);
    }
    // Set at every call, not just the first, because both engines share this one global and the
    // measured routines are given no database of their own.
    gLogin().gAdoConnection = slot->db;
    return &slot->db;
}

// Call before the timed loop: it also builds the table on first use and makes this engine's
// connection the current one, so neither is measured.
bool usable(benchmark::State& st, db::Engine e) {
    if (e == db::Engine::PostgreSQL && qEnvironmentVariableIsEmpty("VARNOK_TEST_PG")) {
        st.SkipWithError("VARNOK_TEST_PG is not set");
        return false;
    }
    try {
        benchDb(e);
        return true;
    } catch (const db::DbError& err) {
        st.SkipWithError(qPrintable(err.text()));
        return false;
    }
}

void BM_GetMaxID(benchmark::State& st, db::Engine e) {
    if (!usable(st, e)) return;
    for (auto _ : st) {
        const qint64 id = mdlControlManager::GetMaxID("tstBenchRows", "InvID");
        if (id != kRows + 1) st.SkipWithError("wrong id");
        benchmark::DoNotOptimize(id);
    }
}

void BM_GetMaxIDOfAKind(benchmark::State& st, db::Engine e) {
    if (!usable(st, e)) return;
    for (auto _ : st) {
        const qint64 id = mdlControlManager::GetMaxID("tstBenchRows", "InvID", "VchType = ?",
                                                      {QStringLiteral("Purchase")});
        if (id != kRows + 1) st.SkipWithError("wrong id");
        benchmark::DoNotOptimize(id);
    }
}

// The time includes opening the transaction and rolling it back, as both happen inside the loop.
void BM_GetMaxIDInATransaction(benchmark::State& st, db::Engine e) {
    if (!usable(st, e)) return;
    db::Database* d = benchDb(e);
    for (auto _ : st) {
        db::Transaction t(*d);
        benchmark::DoNotOptimize(mdlControlManager::GetMaxID("tstBenchRows", "InvID"));
        t.rollback();
    }
}

void BM_GetFieldValueKeyed(benchmark::State& st, db::Engine e) {
    if (!usable(st, e)) return;
    qint64 n = 0;
    for (auto _ : st) {
        // Spreads the look-ups over the table instead of repeating one key: n goes 0, 104730,
        // 461600 and so on, always within 1 to kRows, so every code exists. The product can reach
        // about 7.9 billion, which needs the 64-bit type.
        n = (n * 7919 + 104729) % kRows + 1;
        const QVariant v = mdlMain::GetFieldValue("tstBenchRows", "ItemName", "where ItemCode = ?",
                                                  {QStringLiteral("C%1").arg(n)});
        if (!v.isValid()) st.SkipWithError("row not found");
        benchmark::DoNotOptimize(v);
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_GetMaxID, SQLite, db::Engine::SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetMaxIDOfAKind, SQLite, db::Engine::SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetMaxIDInATransaction, SQLite, db::Engine::SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetFieldValueKeyed, SQLite, db::Engine::SQLite)->Unit(benchmark::kMicrosecond);
// Registered even when no server is configured; usable() then skips them at run time with a
// message.
BENCHMARK_CAPTURE(BM_GetMaxID, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetMaxIDOfAKind, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetMaxIDInATransaction, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetFieldValueKeyed, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMicrosecond);
