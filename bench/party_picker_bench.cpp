// Party picker with 20,000 parties (18,000 customers, 2,000 suppliers) on a
// generated company (DataGenerator):
//   PartyPickerLoad     reading both lists (cmdREfresh_Click, progress window included)
//   PartyPickerBalance  choosing a row: the balance label of the selected party,
//                       alternating between the busiest customer and a quiet one
// Each benchmark runs on SQLite and, when a server is configured, PostgreSQL.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "masters/parties/PartyData.h"
#include "masters/parties/frmLedgerSubWindow.h"

#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Times the party picker window, and its party query alone, against a generated database per
// engine. partyDb hands out the database and installs a prompter that answers message boxes on
// stderr, so a run does not wait for input. The two window benchmarks then call useCompany, which
// points the shared login globals at that database and must come before the picker singleton
// loads. The query benchmark passes its database straight to loadParties and needs neither the
// window nor the globals.
class QuietPrompter : public ui::Prompter {
public:
    int ask(const ui::PromptRequest& req) override {
        std::fprintf(stderr, "[message] %s\n", qPrintable(req.text));
        return ui::Ok;
    }
    QString input(const QString&, const QString&, const QString& def, bool* ok) override {
        if (ok) *ok = true;
        return def;
    }
};

bench::GenSizes partySizes() {
    bench::GenSizes s;
    s.items = 2000;
    s.batches = 4000;
    s.stockRows = 20000;
    s.voucherRows = 300000;
    s.customers = 18000;
    s.suppliers = 2000;
    s.busyPartyPostings = 5000;
    return s;
}

// The prompter is registered by address, so it is static and stays valid after this function
// returns. The holder of open databases is static too and outlives a single benchmark run. Callers
// return at once on null.
const db::Database* partyDb(benchmark::State& state, db::Engine engine) {
    static QuietPrompter quiet;
    ui::setPrompter(&quiet);
    static bench::PerEngine<db::Database> open;
    return open.get(state, engine, [engine] { return bench::benchDatabase(engine, partySizes()); });
}

void useCompany(const db::Database& db) {
    gLogin().gAdoConnection = db;
    gLogin().gAppDate = partySizes().yearEnd();
    gLogin().gFyStartDate = partySizes().yearStart;
}

void BM_PartyPickerLoad(benchmark::State& state, db::Engine engine) {
    const db::Database* db = partyDb(state, engine);
    if (!db) return;
    useCompany(*db);
    auto* picker = masters::frmLedgerSubWindow::instance();
    for (auto _ : state)
        picker->cmdREfresh_Click();
    state.counters["parties"] =
        picker->customerList()->topLevelItemCount() + picker->supplierList()->topLevelItemCount();
}

void BM_PartyPickerBalance(benchmark::State& state, db::Engine engine) {
    const db::Database* db = partyDb(state, engine);
    if (!db) return;
    useCompany(*db);
    auto* picker = masters::frmLedgerSubWindow::instance();
    // Filling the lists is kept out of the timed loop, so lists that already hold rows are used as
    // they are.
    if (!picker->isLoaded() || picker->customerList()->topLevelItemCount() == 0)
        picker->cmdREfresh_Click();
    picker->SetDisplay(true);
    QTreeWidget* list = picker->customerList();
    QTreeWidgetItem* busy = picker->rowFor(true, partySizes().busyParty());
    // Takes the row in the middle: with 18,000 rows that is index 9,000. An empty list gives index
    // 0 and a null item, which the check below catches.
    QTreeWidgetItem* quiet = list->topLevelItem(list->topLevelItemCount() / 2);
    if (!busy || !quiet) {
        state.SkipWithError("parties missing");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        // Qt signals no change when the current row is set again, so the rows take turns: busy,
        // quiet, busy.
        list->setCurrentItem(flip ? quiet : busy);
        flip = !flip;
    }
    // The loop may end on either row; selecting the busy one makes the reported label independent
    // of the iteration count.
    list->setCurrentItem(busy);
    state.SetLabel(picker->balanceText().toStdString());
}

BENCHMARK_CAPTURE(BM_PartyPickerLoad, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_PartyPickerLoad, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_PartyPickerBalance, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PartyPickerBalance, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
// The query alone, to tell the database's share of the load from the lists'.
void BM_PartyPickerQuery(benchmark::State& state, db::Engine engine) {
    const db::Database* db = partyDb(state, engine);
    if (!db) return;
    size_t n = 0;
    for (auto _ : state)
        n = masters::loadParties(*db).size();
    state.counters["parties"] = double(n);
}
BENCHMARK_CAPTURE(BM_PartyPickerQuery, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_PartyPickerQuery, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
