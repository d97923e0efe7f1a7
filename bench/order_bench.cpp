// Orders on a generated year of a wholesaler (DataGenerator):
//   OrderReorderProposal20Mnf  the reorder proposal for a supplier of the 20
//                              manufacturers with the most items (50,000 items)
//   OrderSaveNew100            saving a new 100-line purchase order (checks,
//                              ids, header, lines, activity log, one transaction)
// Each runs on SQLite and, when a server is configured, PostgreSQL. Saved
// orders are removed again after each run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "purchase/OrderQueries.h"
#include "purchase/OrderStore.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr qint64 kBenchSupplier = 990001;
constexpr qint64 kBenchSalesman = 990001;

void removeBenchRows(const db::Database& db)
{
    db.exec("DELETE FROM tblLedger WHERE LID = ?", {kBenchSupplier});
    db.exec("DELETE FROM tblEmployeeMaster WHERE Empid = ?", {kBenchSalesman});
}

struct OrderBenchDb {
    db::Database db;
    bench::GenSizes sizes;
    qint64 supplier = 0;
    qint64 salesman = 1;
};

OrderBenchDb* orderDb(benchmark::State& state, db::Engine engine)
{
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    // Its rows are removed again before the program ends.
    static bench::PerEngine<OrderBenchDb> open([](OrderBenchDb& b) {
        try {
            removeBenchRows(b.db);
        } catch (const db::DbError&) {
        }
    });
    OrderBenchDb* b = open.get(state, engine, [engine] {
        OrderBenchDb b;
        b.sizes = bench::GenSizes::fromEnvironment();
        b.db = bench::benchDatabase(engine, b.sizes);
        // A supplier of its own (the generated database is shared by other
        // benchmarks and stays as it was) dealing in the 20 manufacturers
        // with the most items, and a salesman; both removed at the end.
        b.supplier = kBenchSupplier;
        b.salesman = kBenchSalesman;
        removeBenchRows(b.db);
        QString ids;
        for (const db::Row& r : b.db.rows("SELECT MnfID, COUNT(*) FROM tblItemMaster GROUP BY MnfID "
                                          "ORDER BY COUNT(*) DESC, MnfID LIMIT 20"))
            ids += QString::number(db::toInt(r[0])) + ",";
        b.db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Address, MnfIds) "
                  "VALUES (?, 'BENCH ORDER SUPPLIER', 'BENCHORD', 'SUPPLIER', 11, 'MG ROAD', ?)",
                  {kBenchSupplier, ids + "-1"});
        b.db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode) VALUES (?, 'BENCHORD')", {kBenchSalesman});
        return b;
    });
    if (!b) return nullptr;
    gLogin().gAdoConnection = b->db;
    gLogin().gAccessLevel.clear();
    return b;
}

void OrderReorderProposal20Mnf(benchmark::State& state, db::Engine engine)
{
    OrderBenchDb* b = orderDb(state, engine);
    if (!b) return;
    size_t lines = 0;
    for (auto _ : state) {
        const purchase::ReorderProposal p = purchase::reorderProposal(b->db, b->supplier);
        lines = p.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.counters["items"] = double(db::toInt(b->db.scalar(
        "SELECT COUNT(*) FROM tblItemMaster WHERE MnfID IN (SELECT MnfID FROM tblItemMaster GROUP BY MnfID "
        "ORDER BY COUNT(*) DESC, MnfID LIMIT 20)")));
}
BENCHMARK_CAPTURE(OrderReorderProposal20Mnf, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(OrderReorderProposal20Mnf, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(10);

purchase::Order benchOrder(const OrderBenchDb& b)
{
    purchase::Order o;
    o.kind = "PurchaseOrder";
    o.invNo = "BENCH-ORDER";
    o.date = b.sizes.yearEnd();
    o.mop = "Credit";
    o.ledgerId = b.supplier;
    o.party = "Bench supplier\r\nMG ROAD";
    o.salesManId = b.salesman;
    for (int i = 0; i < 100; ++i) {
        purchase::OrderLine l;
        l.itemId = 1 + (qint64(i) * 7919) % b.sizes.items;
        l.code = QString("ITEM%1").arg(l.itemId);
        l.qty = 1 + i % 9;
        l.rate = 10 + i % 37 + 0.35;
        l.amount = purchase::lineAmount(l.qty, l.rate);
        o.lines.push_back(l);
    }
    return o;
}

void removeOrder(const db::Database& db, qint64 invId)
{
    db::Transaction t(db);
    db.exec("DELETE FROM tblOrderItem WHERE InvID = ?", {invId});
    db.exec("DELETE FROM tblOrder WHERE InvId = ?", {invId});
    db.exec("DELETE FROM tbluserLogs WHERE Action LIKE '%BENCH-ORDER%'");
    t.commit();
}

void OrderSaveNew100(benchmark::State& state, db::Engine engine)
{
    OrderBenchDb* b = orderDb(state, engine);
    if (!b) return;
    purchase::OrderStore store(b->db);
    for (auto _ : state) {
        purchase::Order o = benchOrder(*b);
        const bool saved = store.trySave(o).saved;
        state.PauseTiming();
        if (!saved) {
            state.SkipWithError("not saved");
            break;
        }
        removeOrder(b->db, o.invId);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(OrderSaveNew100, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(OrderSaveNew100, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
