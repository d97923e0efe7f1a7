// The GSTR-1 return over a generated year of a wholesaler (DataGenerator), on
// SQLite and, when a server is configured, PostgreSQL:
//   Gstr1ShowMonth   every table of one month (Show)
//   Gstr1ShowYear    every table of the year
//   Gstr1ExportYear  the year's tables written into the offline tool's workbook
//   Gstr2ShowYear    every GSTR-2 table of the year (purchases, returns, vouchers)
// The memory counter (peak_MB) is the peak resident size of the process while
// the benchmark ran: the peak is set back to the present size before the run
// (Linux; elsewhere it is the peak since the program started), so an earlier
// benchmark of the same run does not show in a later one's figure.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "returns/GovtWorkbook.h"
#include "returns/Gstr1.h"
#include "returns/Gstr2.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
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

void BM_Gstr1ExportYear(benchmark::State& state, db::Engine engine)
{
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
BENCHMARK_CAPTURE(BM_Gstr2ShowYear, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Gstr2ShowYear, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->Iterations(1);
