// The company database's layout:
//   CreateCompanyDb   a new company database: an empty database, then every
//                     table, index and view and the seed rows (buildCompanySchema)
//   BuildCompanySchema  the same without making the empty database
//   CopyFromModel     a new company database copied from a model database
//   ShortUpkeep       the short stage of the upkeep run at every login, on an
//                     up-to-date database (catalog reads only)
//   LongUpkeep        the long stage on an up-to-date database (finds nothing to
//                     do; one transaction)
// On SQLite in a temporary folder and, when a server is configured
// (VARNOK_BENCH_PG, else VARNOK_TEST_PG), on PostgreSQL.

#include "core/db/Database.h"
#include "core/db/DatabaseServer.h"
#include "core/schema/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<db::DatabaseServer> serverFor(db::Engine engine) {
    static QTemporaryDir dir;
    if (engine == db::Engine::SQLite)
        return std::make_unique<db::DatabaseServer>(db::ServerConfig::sqlite(dir.path()));
    QString desc = qEnvironmentVariable("VARNOK_BENCH_PG");
    if (desc.trimmed().isEmpty()) desc = qEnvironmentVariable("VARNOK_TEST_PG");
    const db::ServerConfig c = db::ServerConfig::fromDescription(desc);
    if (desc.trimmed().isEmpty() || c.isSqlite()) return nullptr;
    return std::make_unique<db::DatabaseServer>(c);
}

QString benchName(const char* what) {
    return QStringLiteral("vkbench_schema_%1_%2").arg(what).arg(QCoreApplication::applicationPid());
}

void BM_CreateCompanyDb(benchmark::State& state, db::Engine engine) {
    const auto server = serverFor(engine);
    if (!server) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return;
    }
    const QString name = benchName("create");
    try {
        for (auto _ : state) {
            state.PauseTiming();
            server->drop(name);
            state.ResumeTiming();
            server->create(name);
            db::Database d = server->open(name);
            schema::buildCompanySchema(d);
            d.close();
        }
        server->drop(name);
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Only the layout and seeds: the empty database is made outside the timing.
void BM_BuildCompanySchema(benchmark::State& state, db::Engine engine) {
    const auto server = serverFor(engine);
    if (!server) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return;
    }
    const QString name = benchName("build");
    try {
        for (auto _ : state) {
            state.PauseTiming();
            server->drop(name);
            server->create(name);
            db::Database d = server->open(name);
            state.ResumeTiming();
            schema::buildCompanySchema(d);
            state.PauseTiming();
            d.close();
            state.ResumeTiming();
        }
        server->drop(name);
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
    }
}

// A new company as the company window makes it: a copy of the model database.
void BM_CopyFromModel(benchmark::State& state, db::Engine engine) {
    const auto server = serverFor(engine);
    if (!server) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return;
    }
    const QString model = benchName("model"), name = benchName("copy");
    try {
        server->drop(model);
        server->create(model);
        {
            db::Database m = server->open(model);
            schema::buildCompanySchema(m);
            m.close();
        }
        for (auto _ : state) {
            state.PauseTiming();
            server->drop(name);
            state.ResumeTiming();
            server->copy(model, name);
        }
        server->drop(name);
        server->drop(model);
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Upkeep(benchmark::State& state, db::Engine engine, bool shortStage) {
    const auto server = serverFor(engine);
    if (!server) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return;
    }
    const QString name = benchName(shortStage ? "short" : "long");
    try {
        server->drop(name);
        server->create(name);
        db::Database d = server->open(name);
        schema::buildCompanySchema(d);
        for (auto _ : state) {
            const schema::UpkeepResult r =
                shortStage ? schema::UpkeepShortStage(d) : schema::UpkeepLongStage(d);
            if (r.changedAnything()) state.SkipWithError("the upkeep found something to do");
        }
        d.close();
        server->drop(name);
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
    }
}

void BM_ShortUpkeep(benchmark::State& state, db::Engine engine) { BM_Upkeep(state, engine, true); }
void BM_LongUpkeep(benchmark::State& state, db::Engine engine) { BM_Upkeep(state, engine, false); }

} // namespace

BENCHMARK_CAPTURE(BM_CreateCompanyDb, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CreateCompanyDb, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildCompanySchema, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildCompanySchema, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyFromModel, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyFromModel, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShortUpkeep, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShortUpkeep, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongUpkeep, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongUpkeep, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
