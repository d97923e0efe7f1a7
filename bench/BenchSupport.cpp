#include "BenchSupport.h"

#include "core/Globals.h"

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

const OpenedDb* openedDatabase(benchmark::State& state, db::Engine engine)
{
    static PerEngine<OpenedDb> open;
    return open.get(state, engine, [engine] {
        OpenedDb o;
        o.sizes = GenSizes::fromEnvironment();
        o.db = benchDatabase(engine, o.sizes);
        return o;
    });
}

} // namespace bench
