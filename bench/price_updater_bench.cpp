// The columnar price updater saving every item of a generated wholesaler year
// (DataGenerator) in two price lists: the first save writes each item's row in
// both lists, the second changes them all. Each run makes its two lists and
// saves inside a transaction that is rolled back, so the generated year stays
// as it was. SQLite and, when a server is configured, PostgreSQL.
// _floor: the same rows written in the items' order by plain multi-row INSERTs
// (as many rows a statement as the engine's bound values allow, up to a
// thousand); then the items' price rows read back, every value, as the second
// save must to find whether another workstation changed them, and each item's
// new value written over its row in each list, many items a statement.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "masters/parties/AccountLogic.h"
#include "masters/parties/PriceUpdaterLogic.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace masters;

void BM_PriceUpdaterSaveAllItems(benchmark::State& state, db::Engine engine, bool floor = false)
{
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    const db::Database& db = o->db;
    gLogin().gAdoConnection = db;
    gLogin().gBlnAdmin = true;
    gLogin().gFyStartDate = o->sizes.yearStart;
    gLogin().gAppDate = o->sizes.yearEnd();
    qint64 items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db::Transaction outer(db);
        QVector<qint64> plids;
        QVector<QString> heads;
        for (const char* name : {"BENCH RETAIL", "BENCH STOCKIST"}) {
            PriceListInput pl;
            pl.name = name;
            pl.calculationType = "BasedonSRate";
            plids << savePriceList(db, pl, false);
        }
        QVector<PriceListColumn> cols;
        for (const PriceListColumn& c : updaterColumns(db))
            if (plids.contains(c.plid)) cols << c;
        for (const PriceListColumn& c : cols) heads << priceColumnHeading(c);
        plids.clear();
        for (const PriceListColumn& c : cols) plids << c.plid;
        QVector<PriceUpdaterRow> rows = updaterRows(db, cols, 0, {});
        items = rows.size();
        for (PriceUpdaterRow& r : rows)
            for (int c = 0; c < cols.size(); ++c) r.cells[c] = QString::number(5 + c);
        if (floor)   // the rows in their key's order, as the program writes them
            std::sort(rows.begin(), rows.end(),
                      [](const PriceUpdaterRow& a, const PriceUpdaterRow& b) { return a.itemId < b.itemId; });
        state.ResumeTiming();
        if (floor) {
            const db::Dialect& d = db.dialect();
            const int per = std::max(1, std::min(1000, d.parametersPerStatement() / 6));
            // Each list's rows, `per` items a statement: `mark` holds an item's
            // values, which `bind` binds; `statement` takes the marks for %1.
            const auto writeLists = [&](const QString& mark, auto&& bind, const QString& statement) {
                for (int c = 0; c < cols.size(); ++c) {
                    for (int from = 0; from < rows.size(); from += per) {
                        const int n = std::min<int>(per, int(rows.size()) - from);
                        QStringList marks;
                        db::Params p;
                        for (int i = 0; i < n; ++i) {
                            marks << mark;
                            bind(p, c, rows[from + i]);
                        }
                        db.exec(statement.arg(marks.join(',')), p);
                    }
                }
            };
            writeLists(QStringLiteral("(?, ?, 1, ?, ?, ?, ?, 0, 'BasedonSRate', 0)"),
                       [&](db::Params& p, int c, const PriceUpdaterRow& r) {
                           p << plids[c] << cols[c].name << r.itemId << r.mrp << r.srate << r.cells[c].toDouble();
                       },
                       QStringLiteral("INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID, MRP, SRate, "
                                      "SrPercent, PLSrate, CalculationType, BlnShowAsDiscount) VALUES %1"));
            // The second save: the items' price rows read back, every value of
            // them (a save must see that no other workstation changed them since
            // the window read them), then each item's new value, bound as typed,
            // written over the row read for it, many items a statement.
            state.PauseTiming();
            for (PriceUpdaterRow& r : rows)
                for (int c = 0; c < cols.size(); ++c) r.cells[c] = QString::number(6 + c);
            const auto cast = [&d](const char* token) { return "CAST(? AS " + d.type(QLatin1String(token)) + ")"; };
            const QString pair = "(" + cast("ID") + ", " + cast("FLOAT") + ")";
            state.ResumeTiming();
            // Each item's row in each list, found as they are read.
            std::vector<db::RowView::Cell> cells;
            std::vector<QHash<qint64, qint64>> rowOf(std::size_t(cols.size()));
            QHash<qint64, int> listOf;
            for (int c = 0; c < cols.size(); ++c) listOf.insert(plids[c], c);
            int plidAt = -1, itemAt = -1, slnoAt = -1;
            db.eachRowView("SELECT * FROM tblPriceList WHERE ItemID BETWEEN ? AND ? AND PLID > 0",
                           {rows.front().itemId, rows.back().itemId}, [&](const db::RowView& v) {
                               if (plidAt < 0) {
                                   plidAt = v.columns().indexOf(QStringLiteral("PLID"));
                                   itemAt = v.columns().indexOf(QStringLiteral("ItemID"));
                                   slnoAt = v.columns().indexOf(QStringLiteral("SlNo"));
                               }
                               v.cells(cells);
                               const auto l = listOf.constFind(v.toInt(plidAt));
                               if (l != listOf.constEnd())
                                   rowOf[std::size_t(*l)].insert(v.toInt(itemAt), v.toInt(slnoAt));
                           });
            writeLists(pair,
                       [&](db::Params& p, int c, const PriceUpdaterRow& r) {
                           p << rowOf[std::size_t(c)].value(r.itemId) << r.cells[c].toDouble();
                       },
                       QStringLiteral("WITH v(slno, pct) AS (VALUES %1) UPDATE tblPriceList SET SrPercent = v.pct "
                                      "FROM v WHERE tblPriceList.SlNo = v.slno"));
        } else {
            if (!savePriceUpdater(db, plids, heads, rows)) {
                state.SkipWithError("the first save was refused");
                return;
            }
            state.PauseTiming();
            rows = updaterRows(db, cols, 0, {});
            for (PriceUpdaterRow& r : rows)
                for (int c = 0; c < cols.size(); ++c) r.cells[c] = QString::number(6 + c);
            state.ResumeTiming();
            if (!savePriceUpdater(db, plids, heads, rows)) {
                state.SkipWithError("the second save was refused");
                return;
            }
        }
        state.PauseTiming();
        outer.rollback();
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
}

} // namespace

BENCHMARK_CAPTURE(BM_PriceUpdaterSaveAllItems, SQLite, db::Engine::SQLite)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PriceUpdaterSaveAllItems, PostgreSQL, db::Engine::PostgreSQL)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PriceUpdaterSaveAllItems, SQLite_floor, db::Engine::SQLite, true)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PriceUpdaterSaveAllItems, PostgreSQL_floor, db::Engine::PostgreSQL, true)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
