#pragma once
// Pieces the benchmarks share: a prompter for the console and the generated
// database of an engine, skipping the benchmark when it cannot be had.

#include "DataGenerator.h"

#include "core/ui/Prompt.h"

#include <benchmark/benchmark.h>
#include <optional>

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

// The generated database of the engine and sizes (made once and kept, see
// benchDatabase); nothing, with the benchmark skipped, when PostgreSQL has no
// server configured or the database cannot be made.
std::optional<db::Database> generatedDatabase(benchmark::State& state, db::Engine engine, const GenSizes& sizes);

} // namespace bench
