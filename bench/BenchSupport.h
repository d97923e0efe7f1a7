#pragma once
// Pieces the benchmarks share: a prompter for the console and the generated
// database of an engine, skipping the benchmark when it cannot be had.

#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>

namespace bench {

// Messages go to the console (all, or only warnings and errors); questions
// are answered Ok or Yes; inputs take their default.
class ConsolePrompter : public ui::Prompter {
public:
    explicit ConsolePrompter(bool warningsOnly = false) : m_warningsOnly(warningsOnly) {}
    int ask(const ui::PromptRequest& req) override;
    QString input(const QString& prompt, const QString& title, const QString& def, bool* ok) override;

private:
    bool m_warningsOnly;
};

// Something a benchmark builds once per engine on a generated database (the
// database itself, or with data of the benchmark's own), kept for the run and
// released before the program ends (after `beforeRelease`, when given): held
// connections would otherwise outlive Qt's connection registry. Declare one
// as a function-local static.
template <typename T>
class PerEngine {
public:
    explicit PerEngine(std::function<void(T&)> beforeRelease = {}) {
        atBenchExit([this, beforeRelease] {
            if (beforeRelease)
                for (auto& [engine, value] : m_open) beforeRelease(value);
            m_open.clear();
            gLogin().gAdoConnection = db::Database();
        });
    }
    // The engine's value, made by `make` at the first call; nullptr, with the
    // benchmark skipped, when PostgreSQL has no server configured or `make`
    // throws db::DbError.
    T* get(benchmark::State& state, db::Engine engine, const std::function<T()>& make) {
        if (auto it = m_open.find(engine); it != m_open.end()) return &it->second;
        if (engine == db::Engine::PostgreSQL && !havePgServer()) {
            state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
            return nullptr;
        }
        try {
            return &m_open.emplace(engine, make()).first->second;
        } catch (const db::DbError& e) {
            state.SkipWithError(e.what());
            return nullptr;
        }
    }

private:
    std::map<db::Engine, T> m_open;
};

// The generated database of the engine at the sizes of the environment,
// opened once per run and released before the program ends; nullptr, with the
// benchmark skipped, when PostgreSQL has no server configured or the database
// cannot be made.
struct OpenedDb {
    db::Database db;
    GenSizes sizes;
};
const OpenedDb* openedDatabase(benchmark::State& state, db::Engine engine);

// A step run in a process of its own, for a benchmark of what a process does
// the first time: runInChild starts the benchmark program again with the
// step's name and arguments in its environment; that process (see main) runs
// only the step and writes the line the step returns (what it measured) to
// its standard output, which runInChild returns. Empty when the process
// failed (its messages go to this program's error output). Register a step
// with a namespace-scope `static const bool x = registerChildStep(...)`.
using ChildStep = std::function<QString(const QStringList& args)>;
bool registerChildStep(const QString& name, ChildStep step);
QString runInChild(const QString& name, const QStringList& args);
// In main, once the application object exists: when the environment names a
// step, runs it, writes its line and returns true (the program then ends).
bool runChildStep();

} // namespace bench
