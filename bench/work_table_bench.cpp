// The stock-and-sales work table over a generated year of a wholesaler, on
// SQLite and, when a server is configured, PostgreSQL:
//   WorkTableYear            the build for the whole year (goal: under 5 s)
//   QuantityAndValueYear     "QuantityAndValueManufacturer" for the year,
//                            Refresh set: the build and the shaped grid
//   StockMovementYear        "Stock Report All Items" (the stock movement
//                            statement of every item) for the year, chosen
//                            in the selector, its rows read (goal: under 2 s)
// The memory counter is the process's peak resident size after the run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "reports/selector/SelectorModel.h"
#include "reports/stocksel/StockRun.h"
#include "reports/stocksel/StockSelector.h"
#include "reports/stocksel/WorkTable.h"
#include "reportwindow/ReportState.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_WorkTable(benchmark::State& state, db::Engine engine) {
    const bench::OpenedDb* r = bench::openedDatabase(state, engine);
    if (!r) return;
    for (auto _ : state) {
        QString error;
        if (!reports::stocksel::CreateTempStockAndSales(r->db, r->sizes.yearStart, r->sizes.yearEnd(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["rows"] = double(db::toInt(r->db.scalar("SELECT COUNT(*) FROM " + reports::stocksel::kWorkTable)));
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_QuantityAndValue(benchmark::State& state, db::Engine engine) {
    const bench::OpenedDb* r = bench::openedDatabase(state, engine);
    if (!r) return;
    reports::selector::SelectorState st;
    st.key = "QuantityAndValueManufacturer";
    st.from = r->sizes.yearStart;
    st.to = r->sizes.yearEnd();
    st.checks["ChkSelect2"] = true;
    int rows = 0;
    for (auto _ : state) {
        const auto out = reports::stocksel::runStockKind(st, r->db);
        reportwindow::ReportState s;
        s.db = r->db;
        reports::selector::runInto(out, s);
        rows = s.grid.rows();
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_StockMovement(benchmark::State& state, db::Engine engine) {
    const bench::OpenedDb* r = bench::openedDatabase(state, engine);
    if (!r) return;
    reports::selector::SelectorModel m(reports::stocksel::stockSelectorSpec(), r->db);
    m.load(r->sizes.yearStart, r->sizes.yearEnd());
    m.chooseKind("Stock Report All Items");
    m.from = r->sizes.yearStart;
    m.to = r->sizes.yearEnd();
    int rows = 0;
    for (auto _ : state) {
        const auto out = reports::stocksel::runStockKind(m.state(), r->db);
        if (out.kind != reports::selector::RunOutput::Kind::Printed) {
            state.SkipWithError("the kind gave no printed report");
            return;
        }
        rows = int(r->db.rows(out.printed.sql, out.printed.values).size());
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peakMegabytes();
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

BENCHMARK_CAPTURE(BM_WorkTable, WorkTableYear_SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorkTable, WorkTableYear_PostgreSQL, kPg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuantityAndValue, QuantityAndValueYear_SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuantityAndValue, QuantityAndValueYear_PostgreSQL, kPg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockMovement, StockMovementYear_SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockMovement, StockMovementYear_PostgreSQL, kPg)->Unit(benchmark::kMillisecond);

} // namespace
