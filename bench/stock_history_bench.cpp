// The stock history of the busiest item (most stock-ledger rows) over the
// generated wholesaler year, on SQLite and, when a server is configured,
// PostgreSQL:
//   StockHistoryFigures  the opening line, every movement and the totals
//   StockHistoryWindow   the same through the window: Show fills the list and
//                        the totals (what the user waits for)
// Counters: the item's lines and the process's peak resident size.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "masters/items/ItemSelection.h"
#include "reports/history/StockHistory.h"
#include "reports/history/frmStockHistory.h"

#include <QDateEdit>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

qint64 busiestItem(const db::Database& db, const bench::GenSizes& sizes) {
    return db::toInt(db.scalar("SELECT ItemID FROM tblStockHistory WHERE VchDate BETWEEN ? AND ? "
                               "GROUP BY ItemID ORDER BY COUNT(*) DESC, ItemID LIMIT 1",
                               {sizes.yearStart, sizes.yearEnd()}));
}

void BM_StockHistoryFigures(benchmark::State& state, db::Engine engine) {
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    const qint64 item = busiestItem(o->db, o->sizes);
    const reports::history::HistoryFilter f{item, {}, true, {}, o->sizes.yearStart, o->sizes.yearEnd()};
    qsizetype lines = 0;
    for (auto _ : state) {
        const auto r = reports::history::StockHistory(o->db, f);
        lines = r.lines.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["lines"] = double(lines);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_StockHistoryWindow(benchmark::State& state, db::Engine engine) {
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    gLogin().gAdoConnection = o->db;
    gLogin().gAppDate = o->sizes.yearEnd();
    gLogin().gAccessLevel.clear();
    const qint64 item = busiestItem(o->db, o->sizes);
    reports::history::frmStockHistory w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.SetWindow();
    masters::gItemSelection().clear();
    masters::gItemSelection().add("ItemID", QString::number(item));
    masters::gItemSelection().add("ItemName", "busiest");
    w.takeOverSelection();
    masters::gItemSelection().clear();
    w.findChild<QDateEdit*>("dtpFrom")->setDate(o->sizes.yearStart);
    w.findChild<QDateEdit*>("dtpTo")->setDate(o->sizes.yearEnd());
    for (auto _ : state) w.cmdShow_Click();
    state.counters["lines"] = double(w.list()->topLevelItemCount());
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK_CAPTURE(BM_StockHistoryFigures, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockHistoryFigures, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockHistoryWindow, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockHistoryWindow, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
