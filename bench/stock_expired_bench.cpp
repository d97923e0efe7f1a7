// "Stock Expired Items" of the stock selector on a generated wholesaler year
// (DataGenerator): the items of the batches expiring within the year with
// their stock at the year's end, each batch with the latest purchase bill
// that brought it in, read the way the printed report reads them (parent
// rows, then the batch lines matched to them). SQLite and, when a server is
// configured, PostgreSQL.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "printing/report/ReportData.h"
#include "reports/stocksel/StockRun.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StockExpiredItemsYear(benchmark::State& state, db::Engine engine)
{
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    gLogin().gAdoConnection = o->db;
    gLogin().gFyStartDate = o->sizes.yearStart;
    gLogin().gAppDate = o->sizes.yearEnd();
    reports::selector::SelectorState s;
    s.key = s.nodeText = "Stock Expired Items";
    s.from = o->sizes.yearStart;
    s.to = o->sizes.yearEnd();
    size_t items = 0, lines = 0;
    for (auto _ : state) {
        const reports::selector::RunOutput out = reports::stocksel::runStockKind(s, o->db);
        const printing::report::RowSet rows =
            printing::report::loadRows(o->db, out.printed.sql, out.printed.values, out.printed.children);
        items = rows.rows.size();
        lines = 0;
        for (const auto& r : rows.rows)
            for (const auto& set : r.children) lines += set.rows.size();
    }
    state.counters["items"] = double(items);
    state.counters["lines"] = double(lines);
}

} // namespace

BENCHMARK_CAPTURE(BM_StockExpiredItemsYear, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockExpiredItemsYear, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
