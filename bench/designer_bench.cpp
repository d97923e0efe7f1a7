// User reports of the report designer over a generated year of a wholesaler
// (DataGenerator), on SQLite and, when a server is configured, PostgreSQL:
//   DesignerSalesMonth     Sales: ItemQty summed by ItemName for one month
//                          (a Date input), read only, as Show runs it
//   DesignerStockCategory  Stock: Value summed by Category over every batch
//   DesignerFieldGrid      filling the field grid of the Sales view

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/db/Database.h"
#include "reports/designer/DesignerLogic.h"
#include "reports/designer/ReportQuery.h"

#include <benchmark/benchmark.h>

namespace {

using namespace reports::designer;

FieldRows ticked(const QString& type, const QString& group, const QString& summed, const QString& input = {})
{
    FieldRows rows = freshRows(type);
    for (FieldRow& r : rows) {
        if (r.field == group) r.view = r.sort = true;
        if (r.field == summed) {
            r.view = true;
            r.function = "Sum";
        }
        if (r.field == input) r.input = true;
    }
    return rows;
}

void runReport(benchmark::State& state, db::Engine engine, const QString& type, const FieldRows& rows,
               const QDate& from = {}, const QDate& to = {})
{
    const bench::OpenedDb* r = bench::openedDatabase(state, engine);
    if (!r) return;
    const db::Database& db = r->db;
    const Statement st = buildStatement(type, rows);
    QVector<InputRow> inputs = inputRows(rows);
    for (InputRow& in : inputs) {
        in.from = from.isValid() ? from : r->sizes.yearStart.addMonths(6);
        in.to = to.isValid() ? to : in.from.addMonths(1).addDays(-1);
    }
    const Conditions c = buildConditions(db, type, inputs);
    size_t n = 0;
    for (auto _ : state) {
        std::vector<db::Row> out;
        runReadOnly(db, [&] { out = db.rows(st.sql(c.where), c.params); });
        n = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = double(n);
}

void BM_DesignerSalesMonth(benchmark::State& state, db::Engine engine)
{
    runReport(state, engine, "Sales", ticked("Sales", "ItemName", "ItemQty", "InvDate"));
}

void BM_DesignerStockCategory(benchmark::State& state, db::Engine engine)
{
    runReport(state, engine, "Stock", ticked("Stock", "Category", "Value"));
}

void BM_DesignerFieldGrid(benchmark::State& state)
{
    for (auto _ : state) {
        DesignerLogic logic{db::Database()};
        logic.fillFieldGrid();
        benchmark::DoNotOptimize(logic.rows);
    }
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

BENCHMARK_CAPTURE(BM_DesignerSalesMonth, SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesignerSalesMonth, PostgreSQL, kPg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesignerStockCategory, SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesignerStockCategory, PostgreSQL, kPg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignerFieldGrid)->Unit(benchmark::kMicrosecond);

} // namespace
