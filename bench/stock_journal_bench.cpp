// Stock vouchers on a generated year of a wholesaler (DataGenerator):
//   StockCalculateAmount200  CalculateAmount over a 200-line voucher (no database)
//   StockSaveNewNote100      saving a new 100-line delivery note (checks, header,
//                            lines, stock out, the items' rates), one transaction
//   StockResaveNote100       saving that note again as a stored voucher (under
//                            its lock, batches given back, rows written anew)
//   StockOpen1000            opening a stored 1,000-line voucher
//   StockPreviewReturn100    a stored 100-line voucher laid out in the purchase
//                            return's printed layout, first page painted
// Each database benchmark runs on SQLite and, when a server is configured,
// PostgreSQL. The vouchers are removed again after each run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "printing/report/DocumentPrints.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportRequest.h"
#include "stock/StockJournalStore.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// The batch a note's line of each item takes: the item's first in the
// stock (the generator gives every item one). Without a database: a batch
// of the line's own.
using Batches = QHash<qint64, QString>;

// MIN(Batch) with GROUP BY gives one row per item, the lowest batch in the database's sort order.
// An item without stock rows has no entry in the map, and benchLine then makes up a batch for it.
Batches firstBatches(const db::Database& db)
{
    Batches out;
    for (const db::Row& r : db.rows("SELECT ItemID, MIN(Batch) FROM tblStock GROUP BY ItemID"))
        out.insert(db::toInt(r[0]), db::toText(r[1]));
    return out;
}

// The line depends only on the arguments, so repeated runs work on the same data. items is a
// divisor below and must be above zero.
stock::JournalLine benchLine(int i, int items, const Batches& batches)
{
    stock::JournalLine l;
    // The multiplier spreads neighbouring lines over the item range: with 5000 items, i = 0, 1 and
    // 2 give items 1, 2920 and 839. No item repeats while i stays below items, unless items is a
    // multiple of 7919. The cast keeps the product from overflowing int.
    l.itemId = 1 + (qint64(i) * 7919) % items;
    l.set(stock::ColItem, QString("Item %1").arg(l.itemId));
    l.set(stock::ColBatch, batches.value(l.itemId, QString("SJ%1").arg(i)));
    l.set(stock::ColExpiry, "30/Jun/27");
    l.set(stock::ColQtyOut, QString::number(1 + i % 9));
    l.set(stock::ColFree, i % 7 == 0 ? "1" : "0");
    // The three rates move together on i % 37, so purchase rate < sales rate < MRP holds in each
    // line: i = 0 gives 10.35, 14 and 20, i = 36 gives 46.35, 50 and 56.
    l.set(stock::ColPRate, QString::number(10 + i % 37 + 0.35));
    l.set(stock::ColSRate, QString::number(14 + i % 37));
    l.set(stock::ColMrp, QString::number(20 + i % 37));
    l.set(stock::ColCgstPer, "6");
    l.set(stock::ColSgstPer, "6");
    l.set(stock::ColSalesRateIncl, i % 2 ? "YES" : "NO");
    return l;
}

stock::Voucher benchVoucher(int lines, int items, qint64 party, const QDate& date, const Batches& batches = {})
{
    stock::Voucher v;
    v.mode = stock::DeliveryNote;
    v.vchNo = "1";
    v.vchDate = date;
    v.ledgerId = party;
    v.stateId = 32;
    // The calculator's 32 equals the voucher's stateId above and the gStateCode set in benchDb.
    // Change the three together, so that the voucher's figures and the session agree on the state.
    const stock::StockJournalCalc calc(32);
    for (int i = 0; i < lines; ++i) {
        v.lines.push_back(benchLine(i, items, batches));
        calc.computeLine(v.lines.back(), v.mode, stock::ColQtyOut);
    }
    calc.CalculateAmount(v);
    return v;
}

void StockCalculateAmount200(benchmark::State& state)
{
    // No batches are passed, so the lines get SJ0 to SJ199 and no stock has to be read. The
    // voucher is built once, and each iteration recalculates the same one.
    stock::Voucher v = benchVoucher(200, 5000, 500, QDate(2025, 4, 1));
    const stock::StockJournalCalc calc(32);
    for (auto _ : state) {
        calc.CalculateAmount(v);
        benchmark::DoNotOptimize(v.amount);
    }
}
BENCHMARK(StockCalculateAmount200)->Unit(benchmark::kMicrosecond);

const bench::OpenedDb* benchDb(benchmark::State& state, db::Engine engine)
{
    // Static, because setPrompter is given its address: the prompter has to outlive this call and
    // serve the later benchmarks too.
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return nullptr;
    gLogin().gAdoConnection = o->db;
    gLogin().gAccessLevel.clear();
    gSettings().gStateCode = 32;
    return o;
}

void removeVoucher(const db::Database& db, const stock::Voucher& v)
{
    stock::StockJournalStore(db, stock::StoreSettings{}).deleteEntry(v);
    // Deleted rows stay behind as dead row versions in PostgreSQL; vacuuming keeps them from
    // slowing the runs that follow. VACUUM is refused inside a transaction block, so call this
    // with none open.
    if (db.engine() == db::Engine::PostgreSQL)
        db.exec("VACUUM tblStockHistory, tblStock, tblStockJournal, tblStockJournalDetail");
}

void StockSaveNewNote100(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = benchDb(state, engine);
    if (!b) return;
    stock::StockJournalStore store(b->db, stock::StoreSettings{});
    const Batches batches = firstBatches(b->db);
    for (auto _ : state) {
        // Each iteration needs a fresh voucher: save fills in the one it is given, and saving that
        // again would measure the stored-voucher path of StockResaveNote100. Building it counts in
        // the time; removing it does not.
        stock::Voucher v = benchVoucher(100, b->sizes.items, b->sizes.firstSupplier(), b->sizes.yearEnd(), batches);
        const stock::SaveOutcome out = store.save(v);
        state.PauseTiming();
        if (!out.saved) {
            state.SkipWithError(qPrintable("not saved: " + out.refusal.message));
            break;
        }
        removeVoucher(b->db, v);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(StockSaveNewNote100, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(StockSaveNewNote100, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(30);

void StockResaveNote100(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = benchDb(state, engine);
    if (!b) return;
    stock::StockJournalStore store(b->db, stock::StoreSettings{});
    stock::Voucher v =
        benchVoucher(100, b->sizes.items, b->sizes.firstSupplier(), b->sizes.yearEnd(), firstBatches(b->db));
    // This first save is untimed and gives v its stored identity, so each save in the loop meets
    // an existing voucher.
    if (!store.save(v).saved) {
        state.SkipWithError("not saved");
        return;
    }
    for (auto _ : state) {
        if (!store.save(v).saved) {
            state.SkipWithError("not saved again");
            // Leaves the loop rather than the function, so that the stored voucher is still
            // removed below.
            break;
        }
    }
    removeVoucher(b->db, v);
}
BENCHMARK_CAPTURE(StockResaveNote100, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(StockResaveNote100, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(30);

void StockOpen1000(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = benchDb(state, engine);
    if (!b) return;
    stock::StockJournalStore store(b->db, stock::StoreSettings{});
    stock::Voucher v =
        benchVoucher(1000, b->sizes.items, b->sizes.firstSupplier(), b->sizes.yearEnd(), firstBatches(b->db));
    if (!store.save(v).saved) {
        state.SkipWithError("not saved");
        return;
    }
    for (auto _ : state) {
        const auto loaded = store.load(v.vchId);
        // The line count is checked so that a partial load fails the benchmark instead of passing
        // as a fast one.
        if (!loaded || loaded->lines.size() != 1000) {
            state.SkipWithError("not loaded");
            break;
        }
    }
    removeVoucher(b->db, v);
}
BENCHMARK_CAPTURE(StockOpen1000, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(StockOpen1000, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10);

void StockPreviewReturn100(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = benchDb(state, engine);
    if (!b) return;
    stock::StockJournalStore store(b->db, stock::StoreSettings{});
    stock::Voucher v =
        benchVoucher(100, b->sizes.items, b->sizes.firstSupplier(), b->sizes.yearEnd(), firstBatches(b->db));
    if (!store.save(v).saved) {
        state.SkipWithError("not saved");
        return;
    }
    db::Database db = b->db;
    int pages = 0;
    for (auto _ : state) {
        QString error;
        const auto doc = printing::report::prepareReport(
            db, printing::report::stockJournalRequest(db, v.vchId, "Purchase Return"), &error);
        if (!doc) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // A new QImage has undefined pixels, hence the white fill. It is declared before the
        // painter so that the painter is destroyed first, as Qt requires.
        QImage page(827, 1169, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        doc->layout().paintPage(p, 0, 1.0);
        pages = doc->pageCount();
    }
    // Counts the pages of the whole document, though only page 0 is painted; it stays 0 if the
    // first iteration fails.
    state.counters["pages"] = pages;
    removeVoucher(b->db, v);
}
BENCHMARK_CAPTURE(StockPreviewReturn100, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(StockPreviewReturn100, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
