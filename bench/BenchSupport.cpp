#include "BenchSupport.h"

#include "core/Globals.h"

#include <cstdio>
#include <map>

namespace bench {

int ConsolePrompter::ask(const ui::PromptRequest& req)
{
    if (!m_warningsOnly || req.icon == ui::Icon::Warning || req.icon == ui::Icon::Critical)
        std::fprintf(stderr, "[message] %s\n", qPrintable(req.text));
    return (req.buttons & ui::Ok) ? ui::Ok : ui::Yes;
}

QString ConsolePrompter::input(const QString&, const QString&, const QString& def, bool* ok)
{
    if (ok) *ok = true;
    return def;
}

const OpenedDb* openedDatabase(benchmark::State& state, db::Engine engine)
{
    static std::map<db::Engine, OpenedDb> open;
    static const bool releaseAtExit = [] {
        atBenchExit([] {
            open.clear();
            gLogin().gAdoConnection = db::Database();
        });
        return true;
    }();
    (void)releaseAtExit;
    if (auto it = open.find(engine); it != open.end()) return &it->second;
    if (engine == db::Engine::PostgreSQL && !havePgServer()) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return nullptr;
    }
    try {
        OpenedDb o;
        o.sizes = GenSizes::fromEnvironment();
        o.db = benchDatabase(engine, o.sizes);
        return &open.emplace(engine, o).first->second;
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

} // namespace bench
