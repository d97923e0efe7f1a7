#include "BenchSupport.h"

#include <cstdio>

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

std::optional<db::Database> generatedDatabase(benchmark::State& state, db::Engine engine, const GenSizes& sizes)
{
    if (engine == db::Engine::PostgreSQL && !havePgServer()) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return std::nullopt;
    }
    try {
        return benchDatabase(engine, sizes);
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
        return std::nullopt;
    }
}

} // namespace bench
