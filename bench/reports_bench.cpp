// Reports over a generated year of a wholesaler (DataGenerator), on SQLite and,
// when a server is configured, PostgreSQL:
//   StockStatementMonth  every item's opening quantity, quantity in and out for
//                        one month, read from the stock ledger
//   TrialBalance         the group lines of the trial balance for the year:
//                        the non-pending postings summed by ledger group, from
//                        the ledgers' day totals (from_postings: from every posting)
//   StockRegister        the stock registers with free goods for the year, item
//                        lines: by manufacturer (all of them), by marketing company,
//                        by category; counters: item rows, statements sent, item
//                        rows whose closing breaks the register's identity, and
//                        the TOTAL closing less the plain sum of the ledger;
//                        Manufacturer_*_floor: every item line's figures of the
//                        register by manufacturer (ledger columns, average rates,
//                        sales value, the 30 days' quantity, returns) by one plain
//                        statement, its item rows and closing checked once
//                        against the register's
//   StockRegisterPerItem the same figures for the first 2,000 items one statement
//                        per item, each column a correlated subquery (the form the
//                        register replaced); per_item_ms and the time it would
//                        take for every item
// The memory counter is the process's peak resident size after the run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "reports/StockKinds.h"
#include "reports/StockRegisters.h"
#include "reportwindow/ReportState.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cmath>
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

enum class Register { Manufacturer, Marketing, Category, ManufacturerFloor };

// The closing column of the register and whether its item rows carry the
// identity Closing = OP.St + Pur + P.Free + S.Ret - Sale - S.Free - P.Ret + Adj.
void runRegister(reportwindow::ReportState& s, Register which, const bench::GenSizes& z) {
    switch (which) {
    case Register::Manufacturer:
        reports::StockValueQtyFree(s, {z.yearStart, z.yearEnd(), -1, false, "frmStockReport_Stock Report Free"});
        break;
    case Register::Marketing:
        reports::StockValueQtyFreeMarketedBy(s, {z.yearStart, z.yearEnd(), {}, false, "frmStockReport_Marketed"});
        break;
    case Register::Category:
        reports::StockValueQtyFreeCategory(s, {z.yearStart, z.yearEnd(), -1, false, "frmStockReport_Category"});
        break;
    case Register::ManufacturerFloor: break;
    }
}

// What the register's grid shows: its item rows, those whose closing breaks
// the identity (not checked for the category register), and the TOTAL row's
// closing (NaN without one).
struct RegisterRows {
    int itemRows = 0, broken = 0;
    double totalClosing = std::nan("");
};

RegisterRows readRegister(const reportwindow::ReportGrid& g, Register which) {
    RegisterRows out;
    const auto num = [&](int row, int col) { return g.text(row, col).toDouble(); };
    for (int row = 1; row < g.rows(); ++row) {
        if (g.text(row, 1).trimmed() == "TOTAL") out.totalClosing = num(row, 12);
        bool serial = false;
        g.text(row, 0).toInt(&serial);
        if (!serial) continue;
        ++out.itemRows;
        if (which == Register::Category) continue;
        const double identity = num(row, 3) + num(row, 4) + num(row, 5) + num(row, 6) - num(row, 8) -
                                num(row, 9) - num(row, 10) + num(row, 11);
        if (std::fabs(identity - num(row, 12)) > 0.001) ++out.broken;
    }
    return out;
}

void setUpRegister(const ReportDb* r) {
    static bench::ConsolePrompter prompter(true);
    ui::setPrompter(&prompter);
    gLogin().gAdoConnection = r->db;
    gSettings().gQtyFormat = "#0";
    gSettings().gAmtFormat = "#0.00";
}

void BM_StockRegisterFloor(benchmark::State& state, db::Engine engine);

void BM_StockRegister(benchmark::State& state, db::Engine engine, Register which) {
    if (which == Register::ManufacturerFloor) return BM_StockRegisterFloor(state, engine);
    const ReportDb* r = reportDb(state, engine);
    if (!r) return;
    setUpRegister(r);
    qint64 statements = 0;
    RegisterRows shown;
    double totalOff = 0;
    for (auto _ : state) {
        reportwindow::ReportState s;
        db::resetStatementCounts(r->db);
        runRegister(s, which, r->sizes);
        statements = db::statementCounts(r->db).total();
        state.PauseTiming();
        shown = readRegister(s.grid, which);
        const double ledger = db::toDouble(r->db.scalar(
            "SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE VchDate <= " + r->db.dialect().dateParam(),
            {r->sizes.yearEnd()}));
        totalOff = std::isnan(shown.totalClosing) ? ledger : shown.totalClosing - ledger;
        state.ResumeTiming();
    }
    state.counters["item_rows"] = shown.itemRows;
    state.counters["statements"] = double(statements);
    state.counters["identity_broken"] = shown.broken;
    state.counters["total_minus_ledger"] = totalOff;
    state.counters["peak_MB"] = peakMegabytes();
}

// The register by manufacturer's figures in one plain statement: the listed
// items (active, of a manufacturer with an item that has a batch) in item
// name order (the register's within a manufacturer), each with its ledger columns summed up to the last day,
// its batches' average rates, its sales value of the period and quantity of
// the 30 days before it, and its sales returns' value; every value read.
void BM_StockRegisterFloor(benchmark::State& state, db::Engine engine) {
    const ReportDb* r = reportDb(state, engine);
    if (!r) return;
    setUpRegister(r);
    const db::Database& db = r->db;
    namespace k = reports::kinds;
    const QString d = db.dialect().dateParam();
    const QDate from = r->sizes.yearStart, to = r->sizes.yearEnd(), from30 = from.addDays(-30);
    const QString q = "COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)";
    const QString fr = "COALESCE(h.FreeQtyIn, 0) - COALESCE(h.FreeQtyOut, 0)";
    const QString inPeriod = "h.VchDate >= " + d + " AND h.VchType IN ";
    const auto sumIf = [](const QString& cond, const QString& expr) {
        return "SUM(CASE WHEN " + cond + " THEN " + expr + " ELSE 0 END), ";
    };
    const QString sql =
        "SELECT m.MnfName, i.ItemName, i.Unit, h.Opening, h.Sale, h.SaleFree, h.Pur, h.PurFree, h.PurRet, h.SalesRet, "
        "h.Adj, h.Closing, t.Mrp, t.Prate, t.SRate, v.SalesVal, v.Last30, rv.RetVal "
        "FROM tblItemMaster i JOIN tblManufacturers m ON m.MnfID = i.MnfID "
        "JOIN (SELECT DISTINCT g.MnfID FROM tblItemMaster g WHERE EXISTS (SELECT 1 FROM tblStock st "
        "WHERE st.ItemID = g.ItemID)) mg ON mg.MnfID = i.MnfID "
        "LEFT JOIN (SELECT h.ItemID, " +
        sumIf("h.VchType IN " + k::marks(k::opening()) + " OR h.VchDate < " + d, q).chopped(2) + " AS Opening, " +
        sumIf(inPeriod + k::marks(k::sales()), "0 - (" + q + ")").chopped(2) + " AS Sale, " +
        sumIf(inPeriod + k::marks(k::sales()), "0 - (" + fr + ")").chopped(2) + " AS SaleFree, " +
        sumIf(inPeriod + k::marks(k::purchase()), q).chopped(2) + " AS Pur, " +
        sumIf(inPeriod + k::marks(k::purchase()), fr).chopped(2) + " AS PurFree, " +
        sumIf(inPeriod + k::marks(k::purchaseReturn()), "0 - (" + q + ")").chopped(2) + " AS PurRet, " +
        sumIf(inPeriod + k::marks(k::salesReturn()), q).chopped(2) + " AS SalesRet, " +
        sumIf("h.VchDate >= " + d + " AND h.VchType NOT IN " + k::marks(k::named()), q).chopped(2) + " AS Adj, "
        "SUM(" + q + ") AS Closing FROM tblStockHistory h WHERE h.VchDate <= " + d + " GROUP BY h.ItemID) h "
        "ON h.ItemID = i.ItemID "
        "LEFT JOIN (SELECT ItemID, AVG(Mrp) AS Mrp, AVG(Prate) AS Prate, AVG(SRate) AS SRate FROM tblStock "
        "GROUP BY ItemID) t ON t.ItemID = i.ItemID "
        "LEFT JOIN (SELECT l.ItemId, SUM(CASE WHEN b.InvDate >= " + d + " THEN l.Amount END) AS SalesVal, "
        "SUM(CASE WHEN b.InvDate < " + d + " THEN l.Qty END) AS Last30 FROM tblSales b "
        "JOIN tblSalesItem l ON l.InvID = b.InvId WHERE (b.Cancelled IS NULL OR b.Cancelled = 0) AND b.VchType IN " +
        k::marks(k::sales()) + " AND b.InvDate >= " + d + " AND b.InvDate <= " + d + " GROUP BY l.ItemId) v "
        "ON v.ItemId = i.ItemID "
        "LEFT JOIN (SELECT dt.ItemID, SUM(dt.Amount) AS RetVal FROM tblStockJournal j JOIN tblStockJournalDetail dt "
        "ON dt.VchID = j.VchID WHERE j.VchType IN " + k::marks(k::salesReturn()) + " AND j.VchDate >= " + d +
        " AND j.VchDate <= " + d + " GROUP BY dt.ItemID) rv ON rv.ItemID = i.ItemID "
        "WHERE COALESCE(i.ActiveStatus, 0) = 1 ORDER BY i.ItemName, i.ItemID";
    const db::Params p = k::opening() + db::Params{from} + db::Params{from} + k::sales() + db::Params{from} +
                         k::sales() + db::Params{from} + k::purchase() + db::Params{from} + k::purchase() +
                         db::Params{from} + k::purchaseReturn() + db::Params{from} + k::salesReturn() +
                         db::Params{from} + k::named() + db::Params{to, from, from} + k::sales() + db::Params{from30, to} +
                         k::salesReturn() +
                         db::Params{from, to};
    // The floor's item lines and closing against the register's, once.
    const auto closingOf = [](const std::vector<db::Row>& rows) {
        double sum = 0;
        for (const db::Row& row : rows) sum += db::toDouble(row[11]);
        return sum;
    };
    {
        reportwindow::ReportState s;
        runRegister(s, Register::Manufacturer, r->sizes);
        const RegisterRows shown = readRegister(s.grid, Register::Manufacturer);
        const auto rows = db.rows(sql, p);
        if (int(rows.size()) != shown.itemRows || std::fabs(closingOf(rows) - shown.totalClosing) > 0.5) {
            state.SkipWithError(qPrintable(QString("the floor gives %1 items closing %2, the register %3 closing %4")
                                    .arg(rows.size()).arg(closingOf(rows)).arg(shown.itemRows)
                                    .arg(shown.totalClosing)));
            return;
        }
    }
    size_t items = 0;
    for (auto _ : state) {
        const auto rows = db.rows(sql, p);
        items = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["item_rows"] = double(items);
    state.counters["statements"] = 1;
    state.counters["peak_MB"] = peakMegabytes();
}

// One statement per item with a correlated subquery per column.
void BM_StockRegisterPerItem(benchmark::State& state, db::Engine engine) {
    const ReportDb* r = reportDb(state, engine);
    if (!r) return;
    const db::Database& db = r->db;
    const QString d = db.dialect().dateParam();
    const QString sales = "('Sales', 'PettySales', 'SalesCash', 'SalesCredit')";
    const auto sub = [&](const QString& expr, const QString& cond) {
        return "(SELECT " + expr + " FROM tblStockHistory h WHERE h.ItemID = i.ItemID AND " + cond + "), ";
    };
    const QString period = "h.VchDate >= " + d + " AND h.VchDate <= " + d + " AND ";
    const QString sql =
        "SELECT i.ItemID, i.ItemName, i.Unit, " +
        sub("SUM(QtyIN) - SUM(QtyOut)", "(h.VchDate < " + d + " OR h.VchType IN ('OpeningStock', 'Opening Stock'))") +
        sub("SUM(QtyOut) - SUM(QtyIN)", period + "h.VchType IN " + sales) +
        sub("SUM(FreeQtyOut) - SUM(FreeQtyIn)", period + "h.VchType IN " + sales) +
        sub("SUM(QtyIN) - SUM(QtyOut)", period + "h.VchType = 'Purchase'") +
        sub("SUM(FreeQtyIn) - SUM(FreeQtyOut)", period + "h.VchType = 'Purchase'") +
        sub("SUM(QtyOut) - SUM(QtyIN) + SUM(FreeQtyOut) - SUM(FreeQtyIn)", period + "h.VchType = 'Purchase Return'") +
        sub("SUM(QtyIN) - SUM(QtyOut) + SUM(FreeQtyIn) - SUM(FreeQtyOut)", period + "h.VchType = 'Sales Return'") +
        sub("SUM(QtyIN) - SUM(QtyOut)", period + "h.VchType NOT IN ('Purchase', 'Sales', 'PettySales', "
                                                 "'SalesCash', 'SalesCredit', 'Sales Return', 'Purchase Return', "
                                                 "'Opening Stock')") +
        "(SELECT AVG(Mrp) FROM tblStock st WHERE st.ItemID = i.ItemID), "
        "(SELECT AVG(Prate) FROM tblStock st WHERE st.ItemID = i.ItemID), "
        "(SELECT AVG(SRate) FROM tblStock st WHERE st.ItemID = i.ItemID), " +
        sub("SUM(QtyIN) - SUM(QtyOut)", "h.VchDate <= " + d).chopped(2) + " FROM tblItemMaster i WHERE i.ItemID = ?";
    const QDate from = r->sizes.yearStart, to = r->sizes.yearEnd();
    const int items = std::min(2000, r->sizes.items);
    QElapsedTimer clock;
    qint64 runs = 0;
    clock.start();
    for (auto _ : state) {
        for (int item = 1; item <= items; ++item) {
            const auto rs = db.rows(sql, {from, from, to, from, to, from, to, from, to, from, to, from, to, from, to,
                                          to, qint64(item)});
            benchmark::DoNotOptimize(rs);
        }
        ++runs;
    }
    const double perItem = double(clock.elapsed()) / double(std::max<qint64>(1, runs) * items);
    state.counters["items"] = items;
    state.counters["per_item_ms"] = perItem;
    state.counters["all_items_s"] = perItem * r->sizes.items / 1000.0;
    state.counters["peak_MB"] = peakMegabytes();
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

BENCHMARK_CAPTURE(BM_StockStatementMonth, SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockStatementMonth, PostgreSQL, kPg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StockRegister, Manufacturer_SQLite, kSQLite, Register::Manufacturer)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockRegister, Manufacturer_PostgreSQL, kPg, Register::Manufacturer)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockRegister, Manufacturer_SQLite_floor, kSQLite, Register::ManufacturerFloor)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockRegister, Manufacturer_PostgreSQL_floor, kPg, Register::ManufacturerFloor)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockRegister, Marketing_SQLite, kSQLite, Register::Marketing)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockRegister, Marketing_PostgreSQL, kPg, Register::Marketing)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockRegister, Category_SQLite, kSQLite, Register::Category)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockRegister, Category_PostgreSQL, kPg, Register::Category)
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StockRegisterPerItem, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_StockRegisterPerItem, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_TrialBalance, SQLite, kSQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrialBalance, PostgreSQL, kPg, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrialBalance, SQLite_from_postings, kSQLite, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrialBalance, PostgreSQL_from_postings, kPg, true)->Unit(benchmark::kMillisecond);

} // namespace
