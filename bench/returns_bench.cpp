// The GSTR-1 return over a generated year of a wholesaler (DataGenerator), on
// SQLite and, when a server is configured, PostgreSQL:
//   Gstr1ShowMonth   every table of one month (Show)
//   Gstr1ShowYear    every table of the year
//   Gstr1ExportYear  the year's tables written into the offline tool's workbook;
//                    _floor: the rows of the year's tables read by plain grouped
//                    statements on one snapshot, tuned as the return's large
//                    passes are (bills by bill and rate for b2b, b2cl and their
//                    nil-rated lines, by state, bill type and rate for b2cs and
//                    exemp, notes by note, the invoice its lines return and rate,
//                    HSN by item and rate for bills and notes, the documents by
//                    kind and the deleted numbers), the values and rates as the
//                    return gives them, every value fetched, no workbook; its
//                    b2b and b2cl rows checked once against the return's
//   Gstr2ShowYear    every GSTR-2 table of the year (purchases, returns, vouchers)
// The memory counter (peak_MB) is the peak resident size of the process while
// the benchmark ran: the peak is set back to the present size before the run
// (Linux; elsewhere it is the peak since the program started), so an earlier
// benchmark of the same run does not show in a later one's figure.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/GstBills.h"
#include "core/GstRules.h"
#include "core/db/Dialect.h"
#include "core/db/LargePass.h"
#include "returns/GovtWorkbook.h"
#include "returns/Gstr1.h"
#include "returns/Gstr1Data.h"
#include "returns/Gstr2.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <numeric>
#include <sys/resource.h>

namespace {

// Gives freed memory back to the system and starts a new peak.
void resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double peakMegabytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

returns::Gstr1Request requestFor(const bench::GenSizes& sizes, bool year)
{
    returns::Gstr1Request r;
    r.from = year ? sizes.yearStart : sizes.yearStart.addMonths(6);
    r.to = year ? sizes.yearEnd() : r.from.addMonths(1).addDays(-1);
    r.kinds = {"Sales", "SalesCash", "SalesCredit", "PettySales", "Sales Return"};
    r.companyState = 32;
    return r;
}

qint64 rowsOf(const QVector<returns::Section>& sections)
{
    qint64 n = 0;
    for (const returns::Section& s : sections) n += s.rows.size();
    return n;
}

void BM_Gstr1Show(benchmark::State& state, db::Engine engine, bool year)
{
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    const returns::Gstr1Request r = requestFor(o->sizes, year);
    qint64 rows = 0;
    resetPeak();
    for (auto _ : state) {
        const QVector<returns::Section> s = returns::Gstr1(o->db, r).sections();
        rows = rowsOf(s);
        benchmark::DoNotOptimize(s);
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Gstr1ExportYearFloor(benchmark::State& state, db::Engine engine);

void BM_Gstr1ExportYear(benchmark::State& state, db::Engine engine, bool floor = false)
{
    if (floor) return BM_Gstr1ExportYearFloor(state, engine);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    resetPeak();
    const QVector<returns::Section> s = returns::Gstr1(o->db, requestFor(o->sizes, true)).sections();
    QTemporaryDir dir;
    bench::ConsolePrompter console(true);
    ui::setPrompter(&console);
    for (auto _ : state) {
        const returns::ExportResult e = returns::ExportToGovtTemplate(s, dir.filePath("GSTR1.xlsx"));
        if (!e.written) state.SkipWithError(qPrintable(e.error));
    }
    ui::setPrompter(nullptr);
    state.counters["rows"] = double(rowsOf(s));
    state.counters["peak_MB"] = peakMegabytes();
}

// The plain statements of the GSTR-1 floor with their values. They read what
// the return must read at the least: each line's value as its tax was charged
// (free goods) and its rate as the return gives it (an export's goods at their
// own rate; an untaxed line at 0 in the hsn table), bills not cancelled by the
// column itself, the invoice a note names, the nil-rated lines of every bill,
// the documents issued.
struct Gstr1Floor {
    std::vector<std::pair<QString, db::Params>> statements;

    Gstr1Floor(const db::Database& db, const returns::Gstr1Request& r)
    {
        using namespace returns::detail;
        const QString d = db.dialect().dateParam();
        const QString rate = billRateExpr();
        QStringList billKinds;
        for (const QString& k : r.kinds)
            if (!gst::salesReturnKinds().contains(k)) billKinds << k;
        const QString bills = "s.InvDate BETWEEN " + d + " AND " + d + " AND (s.Cancelled = 0 OR s.Cancelled IS NULL) AND " +
                              gst::gstTaxModeSql("s.TaxType") + " AND s.VchType IN (" +
                              gst::placeholders(billKinds.size()) + ")";
        db::Params billParams{r.from, r.to};
        for (const QString& k : billKinds) billParams << k;
        // A bill to a registered party, or a large one to another state.
        const QString listed = "(UPPER(TRIM(COALESCE(s.GSTType, ''))) LIKE 'GSTR1 B2B%' OR (s.StateID <> ? AND "
                               "s.BillAmt > CASE WHEN s.InvDate < " + d + " THEN " + db.dialect().castReal("?") + " ELSE " +
                               db.dialect().castReal("?") + " END))";
        const QDate change = gst::b2clLimitChangeDate();
        const db::Params listedParams{r.companyState, change, gst::b2clLimit(change.addDays(-1)),
                                      gst::b2clLimit(change)};
        const QString lineSums = "SUM(" + taxBaseExpr("iTaxableAmt", "Qty") + ") AS Taxable, "
                                 "SUM(COALESCE(si.Icessamt, 0)) AS Cess, SUM(" + taxExpr() + ") AS Tax";
        // Rate 0 too: the nil-rated lines of these bills are the exemp table's.
        statements.push_back(
            {"SELECT s.InvNo, s.InvDate, s.BillAmt, s.PARTYGSTIN, l.Fax, COALESCE(NULLIF(l.LAliasName, ''), l.LName), "
             "st.StateCode, st.State, s.GSTType, g.Rate, g.Taxable, g.Cess, g.Tax FROM (SELECT si.InvID, " + rate +
                 " AS Rate, " + lineSums + " FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId WHERE " +
                 bills + " AND " + listed + " GROUP BY si.InvID, " + rate + ") g JOIN tblSales s ON s.InvId = g.InvID "
                 "LEFT JOIN tblStates st ON st.StateId = s.StateID LEFT JOIN tblLedger l ON l.LID = s.LedgerId "
                 "ORDER BY s.InvDate, s.InvId, g.Rate",
             billParams + listedParams});
        statements.push_back({"SELECT s.StateID, s.BillType, " + rate + ", " + lineSums + " FROM tblSales s JOIN "
                              "tblSalesItem si ON si.InvID = s.InvId WHERE " + bills + " AND NOT " + listed +
                              " GROUP BY s.StateID, s.BillType, " + rate,
                              billParams + listedParams});
        const QString notes = "s.VchDate BETWEEN " + d + " AND " + d + " AND " + gst::gstTaxModeSql("s.TaxType") +
                              " AND s.VchType IN (" + gst::placeholders(gst::salesReturnKinds().size()) + ")";
        db::Params noteParams{QString(kEstimate), r.from, r.to};
        for (const QString& k : gst::salesReturnKinds()) noteParams << k;
        const QString noteRate = billRateExpr(noteBillTypeExpr());
        // Each note's lines by the invoice they return and rate, the invoice's
        // particulars beside them.
        statements.push_back(
            {"SELECT s.VchNo, s.VchDate, s.Amount, s.PARTYGSTIN, s.RetInvNo, s.RetInvDate, s.RetInvValue, s.StateID, "
             "g.Rate, g.Taxable, g.Cess, g.Tax, g.Value, o.InvId, o.BillAmt, o.InvDate, o.StateID, o.GSTType, o.PARTYGSTIN, "
             "o.BillType FROM (SELECT si.VchID AS VchID, o.InvId AS InvId, " + noteRate +
                 " AS Rate, SUM(" + taxBaseExpr("ItaxableAmt", "QtyIN") + ") AS Taxable, "
                 "SUM(COALESCE(si.IcessAmt, 0)) AS Cess, SUM(" + taxExpr() + ") AS Tax, SUM(COALESCE(si.Amount, 0)) AS Value "
                 "FROM tblStockJournal s JOIN tblStockJournalDetail si ON si.VchID = s.VchID " + noteOriginalJoin() +
                 "WHERE " + notes + " GROUP BY si.VchID, o.InvId, " + noteRate +
                 ") g JOIN tblStockJournal s ON s.VchID = g.VchID LEFT JOIN tblSales o ON o.InvId = g.InvId "
                 "ORDER BY s.VchDate, s.VchID, g.InvId, g.Rate",
             noteParams});
        // A line on which no tax was charged (but an export's or SEZ supply's)
        // is at rate 0 in the hsn table.
        const auto hsnRate = [](const QString& billType, const QString& lineRate) {
            return "CASE WHEN " + gstExpr() + " = 0 AND NOT " + zeroRatedType(billType) + " THEN 0 ELSE " + lineRate +
                   " END";
        };
        const auto hsn = [&](const QString& lines, const QString& qtyColumn, const QString& qty, const QString& taxable,
                             const QString& where, const QString& lineRate) {
            return "SELECT i.HSNCODE, i.Unit, g.Rate, g.Qty, g.Taxable, g.IGST, g.CGST, g.SGST, g.Cess FROM "
                   "(SELECT si.ItemID, " + lineRate + " AS Rate, SUM(" + qty + ") AS Qty, SUM(" +
                   taxBaseExpr(taxable, qtyColumn) + ") AS Taxable, SUM(COALESCE(si.IGSTTaxAmt, 0)) AS IGST, "
                   "SUM(COALESCE(si.CGSTTaxAmt, 0)) AS CGST, SUM(COALESCE(si.SGSTTaxAmt, 0)) AS SGST, "
                   "SUM(COALESCE(si.Icessamt, 0)) AS Cess FROM " + lines + " WHERE " + where + " GROUP BY si.ItemID, " +
                   lineRate + ") g LEFT JOIN tblItemMaster i ON i.ItemID = g.ItemID";
        };
        statements.push_back({hsn("tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId", "Qty",
                                  "si.Qty + COALESCE(si.Free, 0)", "iTaxableAmt", bills + " AND si.Qty > 0",
                                  hsnRate("s.BillType", rate)),
                              billParams});
        statements.push_back({hsn("tblStockJournal s JOIN tblStockJournalDetail si ON si.VchID = s.VchID " +
                                      noteOriginalJoin(),
                                  "QtyIN", "COALESCE(si.QtyIN, 0) + COALESCE(si.Free, 0)", "ItaxableAmt", notes,
                                  hsnRate(noteBillTypeExpr(), noteRate)),
                              noteParams});
        // The documents issued: each kind's count, cancelled ones, first and last number.
        statements.push_back(
            {"SELECT g.VchType, g.N, g.C, a.InvNo, b.InvNo FROM (SELECT s.VchType AS VchType, COUNT(*) AS N, "
             "SUM(CASE WHEN COALESCE(s.Cancelled, 0) <> 0 THEN 1 ELSE 0 END) AS C, MIN(s.InvId) AS Lo, "
             "MAX(s.InvId) AS Hi FROM tblSales s WHERE s.InvDate BETWEEN " + d + " AND " + d + " AND " +
                 gst::gstTaxModeSql("s.TaxType") + " AND s.VchType <> ? GROUP BY s.VchType) g "
                 "JOIN tblSales a ON a.InvId = g.Lo JOIN tblSales b ON b.InvId = g.Hi",
             db::Params{r.from, r.to, QString(kEstimate)}});
        statements.push_back({"SELECT x.VchType, MIN(x.InvNo) FROM tblSalesDeleted x WHERE x.InvDate BETWEEN " + d +
                                  " AND " + d + " GROUP BY x.VchType, UPPER(x.InvNo)",
                              db::Params{r.from, r.to}});
    }

    // The rows of the first statement that the b2b and b2cl tables show (not
    // those at rate 0).
    static qint64 listedRows(const std::vector<db::Row>& rows)
    {
        qint64 n = 0;
        for (const db::Row& row : rows) n += db::toDouble(row[9]) != 0;
        return n;
    }

    // Every statement's rows read whole; the rows of each.
    std::vector<size_t> read(const db::Database& db) const
    {
        std::vector<size_t> n;
        // Tuned for a large pass as the return's own statements are.
        db::Transaction read(db, db::TxMode::ReadSnapshot);
        const db::LargePass pass(db, db::LargePass::Reads::Sorted);
        for (const auto& [sql, params] : statements) {
            const std::vector<db::Row> rows = db.rows(sql, params);
            benchmark::DoNotOptimize(rows);
            n.push_back(rows.size());
        }
        read.commit();
        return n;
    }
};

qint64 rowsOf(const QVector<returns::Section>& sections, const QStringList& names)
{
    qint64 n = 0;
    for (const returns::Section& s : sections)
        if (names.contains(s.name)) n += s.rows.size();
    return n;
}

void BM_Gstr1ExportYearFloor(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    resetPeak();
    const returns::Gstr1Request r = requestFor(o->sizes, true);
    const Gstr1Floor floor(o->db, r);
    {
        const qint64 listed = rowsOf(returns::Gstr1(o->db, r).sections(), {"b2b,sez,de", "b2cl"});
        const qint64 rows = Gstr1Floor::listedRows(o->db.rows(floor.statements[0].first, floor.statements[0].second));
        if (rows != listed) {
            state.SkipWithError(qPrintable(
                QString("the floor gives %1 b2b and b2cl rows, the return %2").arg(rows).arg(listed)));
            return;
        }
    }
    std::vector<size_t> rows;
    for (auto _ : state) rows = floor.read(o->db);
    state.counters["rows"] = double(std::accumulate(rows.begin(), rows.end(), size_t(0)));
    state.counters["statements"] = double(rows.size());
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Gstr2ShowYear(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    returns::Gstr2Request r;
    r.from = o->sizes.yearStart;
    r.to = o->sizes.yearEnd();
    r.kinds = returns::Gstr2::offeredKinds();
    r.companyState = 32;
    qint64 rows = 0;
    resetPeak();
    for (auto _ : state) {
        const QVector<returns::Section> s = returns::Gstr2(o->db, r).sections();
        rows = rowsOf(s);
        benchmark::DoNotOptimize(s);
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_MB"] = peakMegabytes();
}


const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

} // namespace

BENCHMARK_CAPTURE(BM_Gstr1Show, MonthSQLite, kSQLite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gstr1Show, MonthPostgreSQL, kPg, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gstr1Show, YearSQLite, kSQLite, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Gstr1Show, YearPostgreSQL, kPg, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Gstr1ExportYear, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Gstr1ExportYear, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Gstr1ExportYear, SQLite_floor, kSQLite, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Gstr1ExportYear, PostgreSQL_floor, kPg, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Gstr2ShowYear, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Gstr2ShowYear, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->Iterations(1);
