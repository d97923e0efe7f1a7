// Opening a report selector over the generated wholesaler year, as the user
// opens it from the menu: the window made and shown with its lists filled (the
// voucher kinds of the stock ledger, the first kind's filters).
//   PurchaseSelectorOpen   "Purchase Report"
//   StockSelectorOpen      "Stock Report" (the same voucher-kind list)
// _warm: opened again and again on the company connection; _cold: each open
// on a company connection just opened (its first statements prepared, on
// PostgreSQL a new server session), as the first open after a login.

#include "BenchSupport.h"

#include "core/Globals.h"
#include "reports/purchasesel/frmPurchaseReport.h"
#include "reports/stocksel/frmStockReport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

enum class Selector { Purchase, Stock };

QWidget* makeSelector(Selector which)
{
    if (which == Selector::Purchase) return new reports::purchasesel::frmPurchaseReport;
    return new reports::stocksel::frmStockReport;
}

void BM_SelectorOpen(benchmark::State& state, db::Engine engine, Selector which, bool cold)
{
    const bench::OpenedDb* r = bench::openedDatabase(state, engine);
    if (!r) return;
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    gLogin().gAccessLevel.clear();
    gLogin().gFyStartDate = r->sizes.yearStart;
    gLogin().gAppDate = r->sizes.yearEnd();
    gLogin().gAdoConnection = r->db;
    int kinds = 0;
    for (auto _ : state) {
        db::Database fresh;
        if (cold) {
            fresh = db::Database::open(r->db.server(), r->db.name());
            gLogin().gAdoConnection = fresh;
        }
        QElapsedTimer t;
        t.start();
        QWidget* w = makeSelector(which);
        w->show();
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (auto* c = w->findChild<QComboBox*>("cboVchType")) kinds = c->count();
        delete w;
        QApplication::processEvents();
        if (cold) {
            gLogin().gAdoConnection = r->db;
            fresh.close();
        }
    }
    gLogin().gAdoConnection = db::Database();
    state.counters["kinds"] = kinds;
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

#define SELECTOR(name, which)                                                                                      \
    BENCHMARK_CAPTURE(BM_SelectorOpen, name##_warm_SQLite, kSQLite, which, false)                                  \
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);                                          \
    BENCHMARK_CAPTURE(BM_SelectorOpen, name##_warm_PostgreSQL, kPg, which, false)                                  \
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);                                          \
    BENCHMARK_CAPTURE(BM_SelectorOpen, name##_cold_SQLite, kSQLite, which, true)                                   \
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);                                          \
    BENCHMARK_CAPTURE(BM_SelectorOpen, name##_cold_PostgreSQL, kPg, which, true)                                   \
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

SELECTOR(PurchaseSelectorOpen, Selector::Purchase)
SELECTOR(StockSelectorOpen, Selector::Stock)

} // namespace
