// LoadSettings at login with 1,000 per-system settings: the copy into the
// registry is one write of the settings file (target: under 50 ms in all).
// On SQLite in a temporary folder and, when a server is configured
// (VARNOK_BENCH_PG, else VARNOK_TEST_PG), on PostgreSQL.

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/db/Database.h"
#include "core/db/DatabaseServer.h"
#include "core/mdlMain.h"
#include "core/schema/Schema.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Measures mdlMain::LoadSettings against a throwaway company database seeded with settings rows.
// serverFor picks the server for the engine, and a null result skips the run. BM_LoadSettings then
// points the data folder, registry root and prompter, all process-wide, at temporary ones, builds
// and seeds the database, fills gLogin and only then enters the timed loop.
class QuietPrompter : public ui::Prompter {
public:
    int ask(const ui::PromptRequest& r) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return ui::Ok;
    }
    // Answers like a cancelled input: ok becomes false when the caller passed one, and the default
    // text comes back unchanged.
    QString input(const QString&, const QString&, const QString& d, bool* ok) override {
        if (ok) *ok = false;
        return d;
    }
};

std::unique_ptr<db::DatabaseServer> serverFor(db::Engine engine, const QString& folder) {
    if (engine == db::Engine::SQLite)
        return std::make_unique<db::DatabaseServer>(db::ServerConfig::sqlite(folder));
    QString desc = qEnvironmentVariable("VARNOK_BENCH_PG");
    if (desc.trimmed().isEmpty()) desc = qEnvironmentVariable("VARNOK_TEST_PG");
    const db::ServerConfig c = db::ServerConfig::fromDescription(desc);
    // A description that is empty or resolves to SQLite gives null, so a run labelled PostgreSQL
    // cannot end up measuring SQLite.
    if (desc.trimmed().isEmpty() || c.isSqlite()) return nullptr;
    return std::make_unique<db::DatabaseServer>(c);
}

void BM_LoadSettings(benchmark::State& state, db::Engine engine) {
    QTemporaryDir dir;
    const auto server = serverFor(engine, dir.filePath("Data"));
    if (!server) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return;
    }
    AppPaths::setDataFolder(dir.path());
    ui::Registry::setRoot(dir.filePath("registry"));
    QuietPrompter prompter;
    ui::setPrompter(&prompter);
    const int keys = int(state.range(0));
    const QString name = QStringLiteral("vkbench_settings_%1").arg(QCoreApplication::applicationPid());
    try {
        // Google Benchmark may call this function several times while settling the iteration
        // count, each time with the same process-id name, so the database is dropped before it is
        // created.
        server->drop(name);
        server->create(name);
        {
            db::Database d = server->open(name);
            schema::buildCompanySchema(d);
            // One transaction around all the inserts avoids a commit per row.
            db::Transaction t(d);
            for (int i = 0; i < keys; ++i)
                d.exec("INSERT INTO tblSettings (KeyName, ValueName, SystemName) VALUES (?, ?, ?)",
                       {QStringLiteral("PrintKey%1").arg(i), QStringLiteral("value %1").arg(i), "BENCH"});
            t.commit();
        }
        gLogin().gAdoConnection = server->open(name);
        // Must stay equal to the SystemName of the seeded rows.
        gLogin().gSystemName = "BENCH";
        gLogin().gApp = name;
        for (auto _ : state) mdlMain::LoadSettings();
        gLogin().gAdoConnection.close();
        server->drop(name);
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
    }
    // Also reached after a caught DbError. The prompter is a local and the folder goes with dir,
    // so neither may stay registered past the return.
    ui::setPrompter(nullptr);
    ui::Registry::setRoot({});
    AppPaths::setDataFolder({});
}

} // namespace

BENCHMARK_CAPTURE(BM_LoadSettings, SQLite, db::Engine::SQLite)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSettings, PostgreSQL, db::Engine::PostgreSQL)->Arg(1000)->Unit(benchmark::kMillisecond);
