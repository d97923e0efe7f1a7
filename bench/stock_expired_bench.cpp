// "Stock Expired Items" of the stock selector on a generated wholesaler year
// (DataGenerator): the items of the batches expiring within the year with
// their stock at the year's end, each batch with the latest purchase bill
// that brought it in, read the way the printed report reads them (parent
// rows, then the batch lines matched to them). SQLite and, when a server is
// configured, PostgreSQL. _floor: the same batch lines by one plain statement
// (each expiring batch's stock at the year's end summed from its ledger rows,
// with the latest purchase bill of the batch), their number checked once
// against the report's.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "printing/report/ReportData.h"
#include "reports/stocksel/StockRun.h"

#include <benchmark/benchmark.h>

namespace {

struct ExpiredRows {
    size_t items = 0, lines = 0;
};

// The report as the selector runs and prints it.
ExpiredRows expiredItems(const reports::selector::SelectorState& s, const db::Database& db)
{
    const reports::selector::RunOutput out = reports::stocksel::runStockKind(s, db);
    const printing::report::RowSet rows =
        printing::report::loadRows(db, out.printed.sql, out.printed.values, out.printed.children);
    ExpiredRows n{rows.rows.size(), 0};
    for (const auto& r : rows.rows)
        for (const auto& set : r.children) n.lines += set.rows.size();
    return n;
}

void BM_StockExpiredItemsYear(benchmark::State& state, db::Engine engine, bool floor = false)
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
    const QString d = o->db.dialect().dateParam();
    // Each batch's purchase lines joined to it, the latest kept by a window
    // over the batch.
    const QString floorSql =
        "SELECT y.ItemName, y.ItemID, y.Qty, y.Prate, y.Mrp, y.Qty * COALESCE(y.Prate, 0), y.Batch, y.Expiry, "
        "y.InvNo, y.InvDate FROM (SELECT i.ItemName, x.*, p.InvNo, p.InvDate, ROW_NUMBER() OVER (PARTITION BY "
        "x.ItemID, x.Batch, x.Prate, x.Mrp, x.Expiry ORDER BY p.InvDate DESC, p.InvId DESC) AS rn "
        "FROM (SELECT s.ItemID, s.Batch, s.Prate, s.Mrp, s.Expiry, SUM(COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)) "
        "AS Qty FROM tblStock s JOIN tblStockHistory h ON h.ItemID = s.ItemID AND h.Batch = s.Batch "
        "WHERE s.Expiry BETWEEN " + d + " AND " + d + " AND h.VchDate <= " + d +
        " AND COALESCE(h.blnNonSaleable, 0) = 0 GROUP BY s.ItemID, s.Batch, s.Prate, s.Mrp, s.Expiry) x "
        "JOIN tblItemMaster i ON i.ItemID = x.ItemID LEFT JOIN tblPurchaseItem pi ON pi.ItemId = x.ItemID "
        "AND pi.Batch = x.Batch LEFT JOIN tblPurchase p ON p.InvId = pi.InvID WHERE x.Qty > 0 AND i.ActiveStatus = 1) y "
        "WHERE y.rn = 1 ORDER BY y.Expiry, y.Batch";
    const db::Params floorParams{s.from, s.to, s.to};
    if (floor) {
        // The floor's lines against the report's, once.
        const ExpiredRows shown = expiredItems(s, o->db);
        const size_t lines = o->db.rows(floorSql, floorParams).size();
        if (lines != shown.lines) {
            state.SkipWithError(qPrintable(QString("the floor gives %1 batch lines, the report %2")
                                    .arg(lines).arg(shown.lines)));
            return;
        }
    }
    ExpiredRows n;
    for (auto _ : state) {
        if (floor) {
            const auto rows = o->db.rows(floorSql, floorParams);
            n.lines = rows.size();
            benchmark::DoNotOptimize(rows);
            continue;
        }
        n = expiredItems(s, o->db);
    }
    if (!floor) state.counters["items"] = double(n.items);
    state.counters["lines"] = double(n.lines);
}

} // namespace

BENCHMARK_CAPTURE(BM_StockExpiredItemsYear, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockExpiredItemsYear, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_StockExpiredItemsYear, SQLite_floor, db::Engine::SQLite, true)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockExpiredItemsYear, PostgreSQL_floor, db::Engine::PostgreSQL, true)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
