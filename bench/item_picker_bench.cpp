// The item picker on a generated catalogue (50,000 items; VARNOK_BENCH_ITEMS
// raises it): the database search as the user types (prefix, blank-stripped, 25
// rows), loading every item at login, and the look-up in the loaded list per
// keystroke. SQLite always; PostgreSQL when VARNOK_TEST_PG names a server.
// Only the catalogue matters here, so the generated year is kept small.
#include "BenchSupport.h"
#include "DataGenerator.h"
#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "masters/items/ItemSearch.h"
#include "masters/items/frmSubWindow.h"

#include <QLineEdit>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace masters;
using namespace masters::itemsearch;

class PrintingPrompter : public ui::Prompter {
public:
    int ask(const ui::PromptRequest& r) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return ui::Ok;
    }
    QString input(const QString&, const QString&, const QString& d, bool* ok) override
    {
        if (ok)
            *ok = false;
        return d;
    }
};

bench::GenSizes catalogueSizes()
{
    bench::GenSizes s = bench::GenSizes::fromEnvironment();
    if (!qEnvironmentVariableIsSet("VARNOK_BENCH_BATCHES"))
        s.batches = s.items;
    if (!qEnvironmentVariableIsSet("VARNOK_BENCH_STOCK_ROWS"))
        s.stockRows = 2 * qint64(s.items);
    if (!qEnvironmentVariableIsSet("VARNOK_BENCH_VOUCHER_ROWS"))
        s.voucherRows = 20000;
    return s;
}

db::Database* catalogue(benchmark::State& state, db::Engine e)
{
    static bench::PerEngine<db::Database> dbs;
    static PrintingPrompter prompter;
    ui::setPrompter(&prompter);
    // As a shop's: no planner statistics on SQLite, the server's own on PostgreSQL.
    db::Database* d = dbs.get(state, e, [e] { return bench::benchDatabase(e, catalogueSizes()); });
    if (!d)
        return nullptr;
    gLogin().gAdoConnection = *d;
    gLogin().gApp = d->name();
    return d;
}

struct Search {
    SearchColumn column;
    const char* text;
};
// Code prefix, name prefix typed without blanks (found through the blank-stripped
// key), name prefix with a blank, composition prefix.
const Search kSearches[] = {
    {SearchColumn::Code, "PARA"},
    {SearchColumn::Name, "PARACETMOL5"},
    {SearchColumn::Name, "PARACETMOL 5"},
    {SearchColumn::Composition, "AMOXI"},
};

void BM_ItemSearch(benchmark::State& state, db::Engine e)
{
    db::Database* d = catalogue(state, e);
    if (!d)
        return;
    const Search& s = kSearches[state.range(0)];
    size_t rows = 0;
    for (auto _ : state) {
        const auto r = searchItems(*d, s.column, Match::BeginsWith, s.text, 25);
        rows = r.size();
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(QString("%1 -> %2 rows").arg(s.text).arg(rows).toStdString());
}

void BM_PickerLoadAll(benchmark::State& state, db::Engine e)
{
    if (!catalogue(state, e))
        return;
    gSettings().gBlnLoadOnStartup = true;
    frmSubWindow picker;
    for (auto _ : state)
        picker.ReloadData();
    state.SetLabel(QString("%1 items").arg(picker.model()->rowCount()).toStdString());
}

void BM_PickerKeystroke(benchmark::State& state, db::Engine e)
{
    if (!catalogue(state, e))
        return;
    gSettings().gBlnLoadOnStartup = true;
    frmSubWindow picker;
    picker.ReloadData();
    picker.ShowMe();
    const QStringList typed = {"P", "PA", "PAR", "PARA", "PARA0", "PARA00", "PARAZ", "C", "CE", "CEF"};
    int i = 0;
    for (auto _ : state) {
        // as the search box does on each change: the look-up in the list
        benchmark::DoNotOptimize(picker.KeypressSearchItem(typed[i++ % typed.size()]));
    }
    picker.Timer1()->stop();
    state.SetLabel(QString("%1 items").arg(picker.model()->rowCount()).toStdString());
}

} // namespace

BENCHMARK_CAPTURE(BM_ItemSearch, SQLite, db::Engine::SQLite)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ItemSearch, PostgreSQL, db::Engine::PostgreSQL)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PickerLoadAll, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PickerLoadAll, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PickerKeystroke, SQLite, db::Engine::SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PickerKeystroke, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMicrosecond);
