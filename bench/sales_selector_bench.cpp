// The sales report selector's kinds over a generated year of a wholesaler,
// on SQLite and, when a server is configured, PostgreSQL, from the filters a
// user sets to the shaped report grid:
//   SalesDayBookMonth        "Sales DayBook" for the month with most bills
//   ItemWiseSummaryYear      "Sales Item wise Summary" for the year (its rows)
//   CategoryWiseSummaryYear  "Category wise Summary" for the year
//   SalesDayBookMonthWindow  the same day book as the user opens it: the selector
//                           window with the month's dates and the kind chosen, Show
//                           pressed, the report window shown and painted
// The memory counter is the process's peak resident size after the run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/db/Dialect.h"
#include "reports/sales/SalesSelector.h"
#include "reportwindow/ReportState.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"
#include "reports/sales/frmSalesReport.h"
#include "core/Globals.h"

#include <QApplication>
#include <QDateEdit>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The first day of the month with the most live bills; of tied months the earliest.
QDate busiestMonth(const db::Database& db) {
    const db::Dialect d = db.dialect();
    const auto rs = db.rows("SELECT " + d.year("InvDate") + ", " + d.month("InvDate") +
                            ", COUNT(*) FROM tblSales WHERE Cancelled = 0 GROUP BY " + d.year("InvDate") + ", " +
                            d.month("InvDate") + " ORDER BY 3 DESC, 1, 2 LIMIT 1");
    if (rs.empty()) return {};
    return QDate(int(db::toInt(rs[0][0])), int(db::toInt(rs[0][1])), 1);
}

void BM_SalesKind(benchmark::State& state, db::Engine engine, const char* key, bool month) {
    const bench::OpenedDb* r = bench::openedDatabase(state, engine);
    if (!r) return;
    reports::selector::SelectorModel m(reports::sales::salesSelectorSpec(), r->db);
    m.load(r->sizes.yearStart, r->sizes.yearEnd());
    m.chooseKind(key);
    if (month) {
        m.from = busiestMonth(r->db);
        m.to = m.from.addMonths(1).addDays(-1);
    }
    int rows = 0;
    for (auto _ : state) {
        const auto out = reports::sales::runSalesKind(m.state(), r->db);
        if (out.kind == reports::selector::RunOutput::Kind::Printed) {
            rows = int(r->db.rows(out.printed.sql, out.printed.values).size());
        } else {
            reportwindow::ReportState s;
            s.db = r->db;
            reports::selector::runInto(out, s);
            rows = s.grid.rows();
        }
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_SalesDayBookWindow(benchmark::State& state, db::Engine engine) {
    const bench::OpenedDb* r = bench::openedDatabase(state, engine);
    if (!r) return;
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    gLogin().gAdoConnection = r->db;
    gLogin().gAccessLevel.clear();
    gLogin().gFyStartDate = r->sizes.yearStart;
    gLogin().gAppDate = r->sizes.yearEnd();
    static const bool registered = [] {
        reportwindow::registerWindows();
        return true;
    }();
    (void)registered;
    const QDate from = busiestMonth(r->db), to = from.addMonths(1).addDays(-1);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* w = new reports::sales::frmSalesReport;
        w->show();
        QApplication::processEvents();
        w->selectNode("Sales DayBook");
        w->findChild<QDateEdit*>("dtpFrom")->setDate(from);
        w->findChild<QDateEdit*>("dtpTo")->setDate(to);
        state.ResumeTiming();
        w->cmdShow_Click();
        QApplication::processEvents();
        state.PauseTiming();
        reportwindow::frmAccDisplay* report = w->lastReport();
        rows = report ? report->state().grid.rows() : 0;
        delete report;
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peakMegabytes();
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

BENCHMARK_CAPTURE(BM_SalesKind, SalesDayBookMonth_SQLite, kSQLite, "Sales DayBook", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesKind, SalesDayBookMonth_PostgreSQL, kPg, "Sales DayBook", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesDayBookWindow, SalesDayBookMonthWindow_SQLite, kSQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesDayBookWindow, SalesDayBookMonthWindow_PostgreSQL, kPg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesKind, ItemWiseSummaryYear_SQLite, kSQLite, "Sales Item wise Summary", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesKind, ItemWiseSummaryYear_PostgreSQL, kPg, "Sales Item wise Summary", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesKind, CategoryWiseSummaryYear_SQLite, kSQLite, "Category wise Summary", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SalesKind, CategoryWiseSummaryYear_PostgreSQL, kPg, "Category wise Summary", false)
    ->Unit(benchmark::kMillisecond);

} // namespace
