// Reports over a generated year of a wholesaler (DataGenerator), on SQLite and,
// when a server is configured, PostgreSQL:
//   StockStatementMonth  every item's opening quantity, quantity in and out for
//                        one month, read from the stock ledger
//   TrialBalance         the group lines of the trial balance for the year:
//                        the non-pending postings summed by ledger group, from
//                        the ledgers' day totals (from_postings: from every posting)
// The memory counter is the process's peak resident size after the run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/db/Database.h"
#include "core/db/Dialect.h"

#include <benchmark/benchmark.h>
#include <map>
#include <sys/resource.h>

namespace {

using ReportDb = bench::OpenedDb;

const ReportDb* reportDb(benchmark::State& state, db::Engine engine) {
    return bench::openedDatabase(state, engine);
}

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_StockStatementMonth(benchmark::State& state, db::Engine engine) {
    const ReportDb* r = reportDb(state, engine);
    if (!r) return;
    const db::Database& db = r->db;
    const QDate from = r->sizes.yearStart.addMonths(6), to = from.addMonths(1).addDays(-1);
    const QString d = db.dialect().dateParam();
    // Both engines read the ledger rows from a covering index alone, in item
    // order, and sum each item's rows as they come (SQLite: the item, batch,
    // quantities and date index; PostgreSQL: the item, date and quantities
    // one). SQLite does so for the plain GROUP BY. Asked for that, PostgreSQL's
    // planner prefers the date index and a hash of some 650,000 full rows, two
    // to three times slower; a subquery with its own ORDER BY gives it the item
    // order to keep (SQLite would sort that subquery's rows again).
    const QString rowsUpTo = db.engine() == db::Engine::PostgreSQL
        ? "(SELECT ItemID, VchDate, QtyIN, QtyOut FROM tblStockHistory WHERE VchDate <= " + d +
              " ORDER BY ItemID) h"
        : "tblStockHistory WHERE VchDate <= " + d;
    const QString sql =
        "SELECT ItemID, SUM(CASE WHEN VchDate < " + d + " THEN QtyIN - QtyOut ELSE 0 END), "
        "SUM(CASE WHEN VchDate >= " + d + " THEN QtyIN ELSE 0 END), "
        "SUM(CASE WHEN VchDate >= " + d + " THEN QtyOut ELSE 0 END) "
        "FROM " + rowsUpTo + " GROUP BY ItemID ORDER BY ItemID";
    size_t items = 0;
    for (auto _ : state) {
        const auto rs = db.rows(sql, {from, from, from, to});
        items = rs.size();
        benchmark::DoNotOptimize(rs);
    }
    state.counters["items"] = double(items);
    state.counters["peak_MB"] = peakMegabytes();
}

// fromPostings: summed from every posting row; else from the ledgers' day
// totals (the same figures, tested in ledger_day_total_test).
void BM_TrialBalance(benchmark::State& state, db::Engine engine, bool fromPostings) {
    const ReportDb* r = reportDb(state, engine);
    if (!r) return;
    const db::Database& db = r->db;
    const QString d = db.dialect().dateParam();
    const QString sql = fromPostings
        ? "SELECT COALESCE(l.AccountGroupID, 0) AS Lid, SUM(v.AmountD) - SUM(v.AmountC) AS Balance, "
          "UPPER(COALESCE(l.GroupName, 'NONE')) AS Particulars "
          "FROM tblVoucher v JOIN tblLedger l ON v.DrLID = l.LID "
          "WHERE v.Optional = 0 AND v.TrDate BETWEEN " + d + " AND " + d + " "
          "GROUP BY UPPER(COALESCE(l.GroupName, 'NONE')), l.AccountGroupID ORDER BY 3"
        : "SELECT COALESCE(l.AccountGroupID, 0) AS Lid, SUM(v.D) - SUM(v.C) AS Balance, "
          "UPPER(COALESCE(l.GroupName, 'NONE')) AS Particulars FROM (SELECT LID, SUM(AmountD) AS D, "
          "SUM(AmountC) AS C FROM tblLedgerDayTotal WHERE Optional = 0 AND TrDate BETWEEN " + d + " AND " + d +
          " GROUP BY LID) v JOIN tblLedger l ON v.LID = l.LID "
          "GROUP BY UPPER(COALESCE(l.GroupName, 'NONE')), l.AccountGroupID ORDER BY 3";
    size_t groups = 0;
    for (auto _ : state) {
        const auto rs = db.rows(sql, {r->sizes.yearStart.addDays(-1), r->sizes.yearEnd()});
        groups = rs.size();
        benchmark::DoNotOptimize(rs);
    }
    state.counters["groups"] = double(groups);
    state.counters["peak_MB"] = peakMegabytes();
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

BENCHMARK_CAPTURE(BM_StockStatementMonth, SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockStatementMonth, PostgreSQL, kPg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrialBalance, SQLite, kSQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrialBalance, PostgreSQL, kPg, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrialBalance, SQLite_from_postings, kSQLite, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrialBalance, PostgreSQL_from_postings, kPg, true)->Unit(benchmark::kMillisecond);

} // namespace
