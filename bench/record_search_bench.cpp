// The record browser and the document search over a generated year of a
// wholesaler, on SQLite and, when a server is configured, PostgreSQL:
//   SearchByNumber     a sales bill by its number, from the criteria to the rows
//   SearchByParty      the busiest customer's sales bills
//   SearchByAmount     the sales bills of one amount
//   BrowserSalesMonth  the browser's list of a month of sales bills, filled
//                      into the list's model
//   MergeBusiest       merging the busiest customer into another customer
//                      (inside a transaction that is rolled back)

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "vouchers/BrowserLists.h"
#include "vouchers/DocumentSearch.h"
#include "vouchers/MergeRecords.h"

#include "vouchers/BrowserModel.h"
#include <benchmark/benchmark.h>

namespace {

const bench::OpenedDb* searchDb(benchmark::State& state, db::Engine engine)
{
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return nullptr;
    gLogin().gAdoConnection = o->db;
    gSettings().gAmtFormat = "#0.00";
    return o;
}

enum class By { Number, Party, Amount };

void BM_Search(benchmark::State& state, db::Engine engine, By by)
{
    const bench::OpenedDb* b = searchDb(state, engine);
    if (!b) return;
    // A bill from the middle of the year gives the number and the amount.
    const auto mid = b->db.rows("SELECT InvNo, BillAmt FROM tblSales WHERE InvID = ?",
                                {b->db.scalar("SELECT MAX(InvID) / 2 FROM tblSales")});
    if (mid.empty()) {
        state.SkipWithError("no bill");
        return;
    }
    vouchers::SearchCriteria c;
    c.kind = "Sales";
    switch (by) {
    case By::Number:
        c.numberOp = vouchers::SearchOp::Equals;
        c.numberFrom = mid[0][0].toString();
        break;
    case By::Party:
        c.partyOp = vouchers::SearchOp::Equals;
        c.partyId = b->sizes.busyParty();
        break;
    case By::Amount:
        c.amountOp = vouchers::SearchOp::Equals;
        c.amountFrom = QString::number(db::toDouble(mid[0][1]), 'f', 2);
        break;
    }
    size_t rows = 0;
    for (auto _ : state) {
        const auto q = vouchers::buildSearch(b->db, c);
        if (!q || q->nothing) {
            state.SkipWithError("no query");
            break;
        }
        rows = b->db.rows(q->sql, q->params).size();
    }
    state.counters["rows"] = double(rows);
}

void BM_BrowserSalesMonth(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = searchDb(state, engine);
    if (!b) return;
    const QDate from = b->sizes.yearStart.addMonths(6), to = from.addMonths(1).addDays(-1);
    int rows = 0;
    for (auto _ : state) {
        const auto list = vouchers::browserList(b->db, "Sales", from, to);
        if (!list) {
            state.SkipWithError("no list");
            break;
        }
        vouchers::BrowserModel model;
        rows = vouchers::fillBrowserModel(b->db, *list, &model);
    }
    state.counters["rows"] = rows;
}

void BM_MergeBusiest(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = searchDb(state, engine);
    if (!b) return;
    for (auto _ : state) {
        db::Transaction t(b->db);
        vouchers::mergeLedgers(b->db, b->sizes.busyParty(), b->sizes.busyParty() + 1);
        state.PauseTiming();
        t.rollback();
        state.ResumeTiming();
    }
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

BENCHMARK_CAPTURE(BM_Search, ByNumber_SQLite, kSQLite, By::Number)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, ByNumber_PostgreSQL, kPg, By::Number)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, ByParty_SQLite, kSQLite, By::Party)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, ByParty_PostgreSQL, kPg, By::Party)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, ByAmount_SQLite, kSQLite, By::Amount)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, ByAmount_PostgreSQL, kPg, By::Amount)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BrowserSalesMonth, SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BrowserSalesMonth, PostgreSQL, kPg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeBusiest, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_MergeBusiest, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
