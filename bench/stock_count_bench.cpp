// Opening stock, physical stock and expired stock on a generated wholesaler
// (DataGenerator):
//   ExpiredSearchMonth     the expired-stock search for one month over all batches
//   RackLoad2000           loading a rack of 2,000 batches with their stock
//   OpeningSave2000        saving a new 2,000-line opening stock, one transaction
//   PhysicalSave500        saving a new count of 500 differences
// Each runs on SQLite and, when a server is configured, PostgreSQL. What a
// benchmark writes is removed again after each run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "stock/ExpiredStock.h"
#include "stock/OpeningStock.h"
#include "stock/PhysicalStock.h"

#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

// Times an expired-batch search, a rack load and the saving of opening and physical stock
// vouchers. Each benchmark first calls countDb, which sets the prompter and points the global
// login at the opened database as administrator; on null the benchmark returns at once. The rack
// benchmarks then call makeRack so that rackLines has items to find. The save benchmarks build and
// delete their vouchers with the timer paused, leaving only store.save measured.
const bench::OpenedDb* countDb(benchmark::State& state, db::Engine engine)
{
    // Static because ui::setPrompter gets its address and the prompter stays in use after this
    // function returns.
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return nullptr;
    gLogin().gAdoConnection = o->db;
    gLogin().gAccessLevel.clear();
    gLogin().gBlnAdmin = true;
    return o;
}

void ExpiredSearchMonth(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = countDb(state, engine);
    if (!b) return;
    const QDate to = b->sizes.yearEnd();
    size_t n = 0;
    // Qt clamps the day when stepping back a month: a year end of 31 March would give a range
    // starting on 28 February, or 29 in a leap year.
    for (auto _ : state) n = stock::expiredBatches(b->db, to.addMonths(-1), to).size();
    state.counters["rows"] = double(n);
}
BENCHMARK_CAPTURE(ExpiredSearchMonth, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(ExpiredSearchMonth, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10);

// The rack "BENCHRACK" holds the items of the first 2,000 batches.
void makeRack(const db::Database& db)
{
    db::Transaction t(db);
    // The rack belongs to the item, not the batch, so a marked item brings along its batches with
    // a StockId above 2000 too. Repeating the update writes the same value, so both rack
    // benchmarks can run it.
    db.exec("UPDATE tblItemMaster SET Rack = 'BENCHRACK' WHERE ItemID IN "
            "(SELECT ItemID FROM tblStock WHERE StockId <= 2000)");
    t.commit();
}

void RackLoad2000(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = countDb(state, engine);
    if (!b) return;
    makeRack(b->db);
    stock::PhysicalStockStore store(b->db);
    size_t n = 0;
    for (auto _ : state) n = store.rackLines("BENCHRACK").size();
    // The number of lines actually loaded, which need not be exactly 2,000.
    state.counters["batches"] = double(n);
}
BENCHMARK_CAPTURE(RackLoad2000, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(RackLoad2000, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10);

void OpeningSave2000(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = countDb(state, engine);
    if (!b) return;
    stock::OpeningStockStore store(b->db, false);
    for (auto _ : state) {
        state.PauseTiming();
        stock::OpeningVoucher v;
        v.vchNo = "1";
        v.vchDate = b->sizes.yearEnd();
        for (int i = 0; i < 2000; ++i) {
            stock::OpeningLine l;
            l.itemId = 1 + (qint64(i) * 7919) % b->sizes.items;
            l.set(stock::OColItem, "Item");
            // Gives each line its own batch; the cleanup below finds the rows by this OS prefix,
            // so change both together.
            l.set(stock::OColBatch, QString("OS%1").arg(i));
            l.set(stock::OColExpiry, "30/Jun/27");
            l.set(stock::OColPRate, "10");
            l.set(stock::OColSRate, "12");
            l.set(stock::OColMrp, "15");
            l.set(stock::OColQty, QString::number(1 + i % 9));
            v.lines.push_back(std::move(l));
        }
        state.ResumeTiming();
        const bool saved = store.save(v).saved;
        state.PauseTiming();
        if (!saved) {
            state.SkipWithError("not saved");
            break;
        }
        store.deleteEntry(v);
        // Clears the stock rows of these batches so that the next iteration saves new ones again.
        // No other batch in the database may start with OS.
        b->db.exec("DELETE FROM tblStock WHERE Batch LIKE 'OS%'");
        state.ResumeTiming();
    }
}
// The fixed count also bounds the untimed building and deleting, which the library leaves out when
// it chooses iterations by measured time.
BENCHMARK_CAPTURE(OpeningSave2000, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(OpeningSave2000, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);

void PhysicalSave500(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = countDb(state, engine);
    if (!b) return;
    makeRack(b->db);
    stock::PhysicalStockStore store(b->db);
    // Read once and reused, since each iteration deletes the count it saved.
    const auto all = store.rackLines("BENCHRACK");
    for (auto _ : state) {
        state.PauseTiming();
        stock::PhysicalVoucher v;
        v.vchNo = "1";
        v.vchDate = b->sizes.yearEnd();
        v.rack = "BENCHRACK";
        // Stops at 500 lines, or earlier if the rack holds fewer.
        for (size_t i = 0; i < all.size() && v.lines.size() < 500; ++i) {
            stock::PhysicalLine l = all[i];
            // Makes every line a difference: a stock of 7 is counted as 8, and a negative stock of
            // -3 is raised to 0 first and counted as 1.
            stock::physicalTyped(l, stock::PColActual, QString::number(std::max(l.qoh, 0.0) + 1), "#0.00");
            v.lines.push_back(std::move(l));
        }
        state.ResumeTiming();
        const bool saved = store.save(v).saved;
        state.PauseTiming();
        if (!saved) {
            state.SkipWithError("not saved");
            break;
        }
        // Removed while the timer is paused, so the next iteration can save voucher 1 as a new
        // count.
        store.deleteEntry(v);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(PhysicalSave500, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PhysicalSave500, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
