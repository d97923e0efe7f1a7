#pragma once
// Pieces the benchmarks share: a prompter for the console and the generated
// database of an engine, skipping the benchmark when it cannot be had.

#include "DataGenerator.h"

#include "core/ui/Prompt.h"

#include <benchmark/benchmark.h>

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

// The generated database of the engine at the sizes of the environment,
// opened once per run and released before the program ends; nullptr, with the
// benchmark skipped, when PostgreSQL has no server configured or the database
// cannot be made.
struct OpenedDb {
    db::Database db;
    GenSizes sizes;
};
const OpenedDb* openedDatabase(benchmark::State& state, db::Engine engine);

} // namespace bench
