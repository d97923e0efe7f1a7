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
//                        Manufacturer_*_floor: the rows the register by
//                        manufacturer reads (ledger columns, average rates, sales
//                        value, the 30 days' quantity, returns, items, groups) by
//                        plain statements, the large passes side by side on
//                        connections already open as the register shares them
//                        out, its item rows and closing checked once against the
//                        register's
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
#include "core/db/SideBySide.h"
#include "core/db/StatementCounts.h"
#include "reports/StockKinds.h"
#include "reports/StockRegisters.h"
#include "reportwindow/ReportState.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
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

// Connections of their own, each opened once in a thread of its own (a
// connection is used in the thread that opened it), that run a statement each
// on request: the floor's passes side by side without opening a connection per
// run.
class SideReaders {
public:
    SideReaders(const db::Database& like, int count, const QStringList& settings) {
        for (int i = 0; i < count; ++i) m_workers.push_back(std::make_unique<Worker>());
        for (auto& w : m_workers) {
            Worker* wp = w.get();
            wp->thread = std::thread([wp, server = like.server(), name = like.name(), settings] {
                db::Database c;
                try {
                    c = db::Database::open(server, name);
                    for (const QString& s : settings) c.exec(s);
                } catch (const db::DbError& e) {
                    wp->error = e.text();
                }
                std::unique_lock lock(wp->mutex);
                for (;;) {
                    wp->changed.wait(lock, [&] { return wp->quit || wp->pending; });
                    if (wp->quit) break;
                    lock.unlock();
                    std::vector<db::Row> rows;
                    QString error = wp->error;
                    if (error.isEmpty()) {
                        try {
                            rows = c.rows(wp->sql, wp->params);
                        } catch (const db::DbError& e) {
                            error = e.text();
                        }
                    }
                    lock.lock();
                    wp->rows = std::move(rows);
                    wp->error = error;
                    wp->pending = false;
                    wp->changed.notify_all();
                }
                lock.unlock();
                c.close();
            });
        }
    }
    ~SideReaders() {
        for (auto& w : m_workers) {
            {
                const std::lock_guard lock(w->mutex);
                w->quit = true;
            }
            w->changed.notify_all();
            w->thread.join();
        }
    }
    SideReaders(const SideReaders&) = delete;
    SideReaders& operator=(const SideReaders&) = delete;

    // Starts statement i on reader i.
    void start(size_t i, const QString& sql, const db::Params& params) {
        Worker& w = *m_workers.at(i);
        const std::lock_guard lock(w.mutex);
        w.sql = sql;
        w.params = params;
        w.pending = true;
        w.changed.notify_all();
    }
    // Waits for reader i's rows; throws its error.
    std::vector<db::Row> take(size_t i) {
        Worker& w = *m_workers.at(i);
        std::unique_lock lock(w.mutex);
        w.changed.wait(lock, [&] { return !w.pending; });
        if (!w.error.isEmpty()) throw db::DbError(w.error);
        return std::move(w.rows);
    }

private:
    struct Worker {
        std::thread thread;
        std::mutex mutex;
        std::condition_variable changed;
        bool pending = false, quit = false;
        QString sql, error;
        db::Params params;
        std::vector<db::Row> rows;
    };
    std::vector<std::unique_ptr<Worker>> m_workers;
};

// The register by manufacturer's rows read by plain statements as the
// register reads them at its least, on the same kind of connections: the
// ledger summed per item up to the last day (a filtered sum per column) and
// the period's sales value and the 30 days' quantity from the bills, each on a
// connection of its own, already open, side by side (on SQLite the ledger in as
// many item ranges, of equal shares of its rows, and the bills in as many halves
// of the days as the register cuts them; on PostgreSQL each pass with the server's processes sharing its
// scan, as the register sets them); meanwhile on the first connection the
// groups (manufacturers with an item that has a batch), the listed items in
// name order, the batches' average rates and the sales returns' value. No
// snapshot shared among the connections, no layout. The items and their
// closing are checked once against the register's.
void BM_StockRegisterFloor(benchmark::State& state, db::Engine engine) {
    const ReportDb* r = reportDb(state, engine);
    if (!r) return;
    setUpRegister(r);
    const db::Database& db = r->db;
    namespace k = reports::kinds;
    const bool sqlite = engine == db::Engine::SQLite;
    const QString d = db.dialect().dateParam();
    const QDate from = r->sizes.yearStart, to = r->sizes.yearEnd(), from30 = from.addDays(-30);
    const QString q = "COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)";
    const QString fr = "COALESCE(h.FreeQtyIn, 0) - COALESCE(h.FreeQtyOut, 0)";
    const QString kind = "COALESCE(h.VchType, '')";
    const QString inPeriod = "h.VchDate >= " + d + " AND " + kind;
    const auto sumIf = [](const QString& expr, const QString& cond) {
        return "SUM(" + expr + ") FILTER (WHERE " + cond + "), ";
    };
    // The ledger's statements: one per item range.
    std::vector<std::pair<QVariant, QVariant>> ranges{{QVariant(), QVariant()}};
    if (sqlite) {
        std::vector<std::pair<qint64, qint64>> weights;
        db.eachRow("SELECT ItemID, SUM(LedgerRows) FROM tblStockTotal GROUP BY ItemID", {},
                   [&](const db::Row& row) { weights.emplace_back(db::toInt(row.values[0]), db::toInt(row.values[1])); });
        ranges = db::splitByWeight(std::move(weights), db::sideParts());
    }
    std::vector<std::pair<QString, db::Params>> side;
    for (const auto& [low, high] : ranges) {
        QString sql = "SELECT h.ItemID, " + sumIf(q, kind + " IN " + k::marks(k::opening()) + " OR h.VchDate < " + d) +
                      sumIf("0 - (" + q + ")", inPeriod + " IN " + k::marks(k::sales())) +
                      sumIf("0 - (" + fr + ")", inPeriod + " IN " + k::marks(k::sales())) +
                      sumIf(q, inPeriod + " IN " + k::marks(k::purchase())) +
                      sumIf(fr, inPeriod + " IN " + k::marks(k::purchase())) +
                      sumIf("0 - (" + q + ")", inPeriod + " IN " + k::marks(k::purchaseReturn())) +
                      sumIf(q, inPeriod + " IN " + k::marks(k::salesReturn())) +
                      sumIf(q, inPeriod + " NOT IN " + k::marks(k::named())) + "SUM(" + q +
                      ") FROM tblStockHistory h WHERE h.VchDate <= " + d;
        db::Params p = k::opening() + db::Params{from} + db::Params{from} + k::sales() + db::Params{from} + k::sales() +
                       db::Params{from} + k::purchase() + db::Params{from} + k::purchase() + db::Params{from} +
                       k::purchaseReturn() + db::Params{from} + k::salesReturn() + db::Params{from} + k::named() +
                       db::Params{to};
        if (!low.isNull()) {
            sql += " AND h.ItemID >= ?";
            p << low;
        }
        if (!high.isNull()) {
            sql += " AND h.ItemID < ?";
            p << high;
        }
        side.push_back({sql + " GROUP BY h.ItemID", p});
    }
    const size_t ledgerParts = side.size();
    // The bills' statements: the days from 30 before the first to the last, in halves on SQLite.
    std::vector<std::pair<QDate, QDate>> days{{from30, to}};
    if (sqlite) {
        const QDate mid = from30.addDays(from30.daysTo(to) / 2);
        days = {{from30, mid}, {mid.addDays(1), to}};
    }
    for (const auto& [low, high] : days)
        side.push_back({"SELECT l.ItemId, SUM(CASE WHEN b.InvDate >= " + d + " AND b.InvDate <= " + d +
                            " THEN l.Amount END), SUM(CASE WHEN b.InvDate >= " + d + " AND b.InvDate <= " + d +
                            " THEN l.Qty END) FROM tblSales b JOIN tblSalesItem l ON l.InvID = b.InvId "
                            "WHERE (b.Cancelled IS NULL OR b.Cancelled = 0) AND b.VchType IN " + k::marks(k::sales()) +
                            " AND b.InvDate >= " + d + " AND b.InvDate <= " + d + " GROUP BY l.ItemId",
                        db::Params{from, to, from30, from} + k::sales() + db::Params{low, high}});
    const QStringList settings = sqlite ? QStringList{}
                                        : QStringList{"SET work_mem = '256MB'", "SET jit = off",
                                                      "SET max_parallel_workers_per_gather = 4"};
    SideReaders readers(db, int(side.size()), settings);
    const QString groupsSql = "SELECT DISTINCT m.MnfID, m.MnfName, m.MobileNo FROM tblManufacturers m "
                              "JOIN tblItemMaster i ON i.MnfID = m.MnfID WHERE EXISTS (SELECT 1 FROM tblStock st "
                              "WHERE st.ItemID = i.ItemID) ORDER BY m.MnfName, m.MnfID";
    const QString itemsSql = "SELECT i.ItemID, i.MnfID, i.ItemName, i.Unit FROM tblItemMaster i "
                             "WHERE COALESCE(i.ActiveStatus, 0) = 1 ORDER BY i.ItemName, i.ItemID";
    const QString ratesSql = "SELECT ItemID, AVG(Mrp), AVG(Prate), AVG(SRate) FROM tblStock GROUP BY ItemID";
    const QString returnsSql = "SELECT dt.ItemID, SUM(dt.Amount) FROM tblStockJournal j JOIN tblStockJournalDetail dt "
                               "ON dt.VchID = j.VchID JOIN tblItemMaster i ON i.ItemID = dt.ItemID "
                               "WHERE COALESCE(i.ActiveStatus, 0) = 1 AND j.VchType IN " + k::marks(k::salesReturn()) +
                               " AND j.VchDate >= " + d + " AND j.VchDate <= " + d + " GROUP BY dt.ItemID";
    const db::Params returnsParams = k::salesReturn() + db::Params{from, to};
    struct Read {
        std::vector<std::vector<db::Row>> side;
        std::vector<db::Row> groups, items, rates, returns;
    };
    const auto read = [&] {
        Read out;
        for (size_t i = 0; i < side.size(); ++i) readers.start(i, side[i].first, side[i].second);
        out.groups = db.rows(groupsSql);
        out.items = db.rows(itemsSql);
        out.rates = db.rows(ratesSql);
        out.returns = db.rows(returnsSql, returnsParams);
        for (size_t i = 0; i < side.size(); ++i) out.side.push_back(readers.take(i));
        return out;
    };
    // The floor's items and their closing against the register's, once.
    try {
        reportwindow::ReportState s;
        runRegister(s, Register::Manufacturer, r->sizes);
        const RegisterRows shown = readRegister(s.grid, Register::Manufacturer);
        const Read rows = read();
        std::map<qint64, double> closing;
        for (size_t part = 0; part < ledgerParts; ++part)
            for (const db::Row& row : rows.side[part]) closing[db::toInt(row[0])] = db::toDouble(row[9]);
        double listed = 0;
        for (const db::Row& item : rows.items) listed += closing[db::toInt(item[0])];
        if (int(rows.items.size()) != shown.itemRows || std::fabs(listed - shown.totalClosing) > 0.5) {
            state.SkipWithError(qPrintable(QString("the floor gives %1 items closing %2, the register %3 closing %4")
                                    .arg(rows.items.size()).arg(listed).arg(shown.itemRows)
                                    .arg(shown.totalClosing)));
            return;
        }
    } catch (const db::DbError& e) {
        state.SkipWithError(qPrintable(e.text()));
        return;
    }
    size_t items = 0;
    for (auto _ : state) {
        const Read rows = read();
        items = rows.items.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["item_rows"] = double(items);
    state.counters["statements"] = double(side.size() + 4);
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
