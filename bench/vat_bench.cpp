// The VAT return Form No. 10 over a generated year of a wholesaler
// (DataGenerator), on SQLite and, when a server is configured, PostgreSQL:
//   VatRefreshMonth   the sales and purchase turnover of the busiest month and
//                     the tax totals (Refresh), after the month's bills were
//                     turned to 'VAT' inside a transaction that is rolled back
//   VatWorkbook       the filled form written as its workbook

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/db/Dialect.h"
#include "returns/Form10Workbook.h"
#include "returns/VatForm10.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace returns::vat;

// The month with the most sales bills.
QDate busiestMonth(const db::Database& db, const bench::GenSizes& sizes)
{
    QDate best = sizes.yearStart;
    qint64 most = -1;
    for (QDate m = sizes.yearStart; m <= sizes.yearEnd(); m = m.addMonths(1)) {
        const qint64 n = db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales WHERE InvDate BETWEEN " +
                                                 db.dialect().dateParam() + " AND " + db.dialect().dateParam(),
                                             {m, m.addMonths(1).addDays(-1)}));
        if (n > most) {
            most = n;
            best = m;
        }
    }
    return best;
}

void turnMonthToVat(const db::Database& db, const QDate& from, const QDate& to)
{
    const QString d = db.dialect().dateParam();
    db.exec("UPDATE tblSales SET TaxType = 'VAT' WHERE InvDate BETWEEN " + d + " AND " + d, {from, to});
    db.exec("UPDATE tblPurchase SET TaxType = 'VAT' WHERE InvDate BETWEEN " + d + " AND " + d, {from, to});
}

void BM_VatRefreshMonth(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    const QDate from = busiestMonth(o->db, o->sizes), to = from.addMonths(1).addDays(-1);
    db::Transaction t(o->db);
    turnMonthToVat(o->db, from, to);
    int commodities = 0;
    for (auto _ : state) {
        Form10 form;
        FillSalesTurnover(o->db, from, to, form);
        FillPurchaseTurnover(o->db, from, to, form);
        CalculateTax(form);
        commodities = form.sales.rowCount();
        benchmark::DoNotOptimize(form);
    }
    t.rollback();
    state.counters["sales_rows"] = commodities;
}

void BM_VatWorkbook(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    const QDate from = busiestMonth(o->db, o->sizes), to = from.addMonths(1).addDays(-1);
    Form10 form;
    {
        db::Transaction t(o->db);
        turnMonthToVat(o->db, from, to);
        FillSalesTurnover(o->db, from, to, form);
        FillPurchaseTurnover(o->db, from, to, form);
        CalculateTax(form);
        t.rollback();
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        const QString error = writeForm10(form, dir.filePath("Form10.xlsx"), "VATFORMNo.10");
        if (!error.isEmpty()) state.SkipWithError(qPrintable(error));
    }
    state.counters["sales_rows"] = form.sales.rowCount();
}

} // namespace

BENCHMARK_CAPTURE(BM_VatRefreshMonth, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VatRefreshMonth, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VatWorkbook, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VatWorkbook, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);
