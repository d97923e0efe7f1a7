// The printed report engine over a generated year of a wholesaler, on SQLite
// and, when a server is configured, PostgreSQL: the sales day book design
// (rptSalesDayBook) over the bills of the month with most bills, grouped by
// day, the bills of each day under it:
//   SalesDayBookFirstPage  rows loaded, pages laid out, the first page painted
//                          as the preview shows it
//   SalesDayBookPdf        the same, then every page written to a PDF file
// The memory counter is the process's peak resident size after the run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportRequest.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

QDate busiestMonth(const db::Database& db)
{
    const db::Dialect d = db.dialect();
    const auto rs = db.rows("SELECT " + d.year("InvDate") + ", " + d.month("InvDate") +
                            ", COUNT(*) FROM tblSales WHERE Cancelled = 0 GROUP BY " + d.year("InvDate") + ", " +
                            d.month("InvDate") + " ORDER BY 3 DESC, 1, 2 LIMIT 1");
    if (rs.empty()) return {};
    return QDate(int(db::toInt(rs[0][0])), int(db::toInt(rs[0][1])), 1);
}

printing::report::ReportRequest dayBookRequest(const db::Database& db, const QDate& from, const QDate& to)
{
    const QString d = db.dialect().dateParam();
    printing::report::ReportRequest r;
    r.design = "rptSalesDayBook";
    r.command = "dePurchase.cmdsalesRegister";
    r.sql = "SELECT DISTINCT InvDate AS \"InvDate\" FROM tblSales WHERE Cancelled = 0 AND InvDate BETWEEN " + d +
            " AND " + d + " ORDER BY InvDate";
    r.values = {from, to};
    printing::report::ChildQuery ch;
    ch.name = "cmdSalesRegisterChild";
    ch.sql = "SELECT s.InvDate AS \"InvDate\", s.InvNo AS \"invNo\", l.LAliasName AS \"LAliasName\", s.MOP AS \"MOP\", "
             "s.Discount AS \"Discount\", s.TaxAmt AS \"TaxAmt\", s.Astamt AS \"AstAmt\", "
             "s.OtherExpense AS \"OtherExpense\", s.BillAmt AS \"BillAmt\" FROM tblSales s "
             "JOIN tblLedger l ON l.LID = s.LedgerID WHERE s.Cancelled = 0 AND s.InvDate BETWEEN " + d + " AND " + d +
             " ORDER BY s.AutoNum";
    ch.values = {from, to};
    ch.parentColumns = {"InvDate"};
    ch.childColumns = {"InvDate"};
    r.children << ch;
    r.controls << printing::report::ControlSetting{1, "lblHeading", "Sales DayBook", {}, {}};
    return r;
}

void BM_SalesDayBook(benchmark::State& state, db::Engine engine, bool pdf)
{
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const bench::OpenedDb* b = bench::openedDatabase(state, engine);
    if (!b) return;
    db::Database db = b->db;
    gLogin().gAdoConnection = db;
    const QDate from = busiestMonth(db), to = from.addMonths(1).addDays(-1);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QString error;
        const auto doc = printing::report::prepareReport(db, dayBookRequest(db, from, to), &error);
        if (!doc) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        if (pdf) {
            if (!doc->writePdf(dir.filePath("daybook.pdf"), &error)) {
                state.SkipWithError(error.toStdString().c_str());
                break;
            }
        } else {
            QImage page(827, 1169, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            doc->layout().paintPage(p, 0, 1.0);
        }
        pages = doc->pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = peakMegabytes();
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

BENCHMARK_CAPTURE(BM_SalesDayBook, FirstPage_SQLite, kSQLite, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SalesDayBook, FirstPage_PostgreSQL, kPg, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SalesDayBook, Pdf_SQLite, kSQLite, true)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_SalesDayBook, Pdf_PostgreSQL, kPg, true)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
