// Purchase bills on a generated year of a wholesaler (DataGenerator):
//   PurchaseCalcAmounts200  CalcAmounts over a 200-line bill (no database)
//   PurchaseSaveNew100      saving a new 100-line bill: checks, header, lines,
//                           the items' rates, 100 new batches in, order-free,
//                           purchase and tax postings, one transaction
//   PurchaseResave100       saving that bill again as a stored bill (its rows
//                           and postings removed and written anew)
//   PurchasePlainInserts100 the rows of such a bill (header, 100 lines, 100
//                           stock-ledger rows, 100 batch rows, 4 posting rows)
//                           by plain inserts with ids known beforehand
// Each database benchmark runs on SQLite and, when a server is configured,
// PostgreSQL. The bills are removed again after each run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "purchase/PurchaseCalc.h"
#include "purchase/PurchaseStore.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Measures the purchase calculation alone, then storing a bill through PurchaseStore against bare
// inserts of similar rows. benchBill and benchLine derive the same bill from the line index on
// every call, so runs are comparable. The database benchmarks first call benchDb, which sets the
// global login and settings, and take their bill out through removeBill. That cleanup finds
// batches and log entries by the texts PB, Bench supplier and BENCH-1, so these must stay the same
// in the builders and in the deletes.
constexpr int kLines = 100;

purchase::PurchaseLine benchLine(int i, int items)
{
    static const double rates[] = {0, 2.5, 6, 9, 14};
    purchase::PurchaseLine l;
    l.itemId = 1 + (qint64(i) * 7919) % items;
    l.nameText = QString("Item %1").arg(l.itemId);
    l.batch = QString("PB%1").arg(i);
    l.expiry = "30/Jun/27";
    l.mfgDate = "01/Jan/25";
    l.qty = 1 + i % 9;
    l.free = i % 7 == 0 ? 1 : 0;
    l.prate = 10 + i % 37 + 0.35;
    l.mrp = l.prate * 1.6;
    l.ptr = l.prate * 1.2;
    l.srate = l.prate * 1.4;
    l.cgstPer = l.sgstPer = rates[i % 5];
    l.rateInclusive = i % 2;
    if (i % 4 == 0) l.discount = 2;
    return l;
}

purchase::PurchaseBill benchBill(int lines, int items, qint64 supplier, const QDate& date)
{
    purchase::PurchaseBill b;
    b.invNo = "BENCH-1";
    b.invDate = b.stockDate = date;
    b.mop = "Credit";
    b.party = "Bench supplier";
    b.ledgerId = supplier;
    // The same 32 goes into CalcSettings and gStateCode; keep them alike, or the bill's state no
    // longer matches the settings.
    b.stateId = 32;
    b.discPer = 2;
    for (int i = 0; i < lines; ++i) b.lines.push_back(benchLine(i, items));
    return b;
}

void PurchaseCalcAmounts200(benchmark::State& state)
{
    purchase::PurchaseBill b = benchBill(200, 5000, 500, QDate(2025, 4, 1));
    const purchase::PurchaseCalc calc(purchase::CalcSettings{2, 32});
    for (auto _ : state) {
        calc.CalcAmounts(b);
        benchmark::DoNotOptimize(b.balance);
    }
}
BENCHMARK(PurchaseCalcAmounts200)->Unit(benchmark::kMicrosecond);

using BenchDb = bench::OpenedDb;

const BenchDb* benchDb(benchmark::State& state, db::Engine engine)
{
    // Static because setPrompter is given its address, which must stay valid after this function
    // returns.
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const BenchDb* o = bench::openedDatabase(state, engine);
    if (!o) return nullptr;
    // These globals are shared by both engines' runs, so each database benchmark has to come
    // through here before it touches the store.
    gLogin().gAdoConnection = o->db;
    gLogin().gAccessLevel.clear();
    gSettings().gStateCode = 32;
    return o;
}

// Removes a bench bill with everything it wrote, and the batches it made.
void removeBill(const db::Database& db, qint64 invId)
{
    db::Transaction t(db);
    purchase::PurchaseStore::removeStoredBill(db, invId, "Purchase", true);
    // Matches by text and not by invId, so it clears the batches of any bench bill; the supplier
    // name keeps other batches that start with PB.
    db.exec("DELETE FROM tblStock WHERE Batch LIKE 'PB%' AND SupplierName = 'Bench supplier'");
    db.exec("DELETE FROM tbluserLogs WHERE Action LIKE '%BENCH-1%'");
    t.commit();
    // Comes after the commit because PostgreSQL refuses VACUUM inside a transaction. It clears the
    // dead rows the deletes leave, which would otherwise pile up and slow later passes.
    if (db.engine() == db::Engine::PostgreSQL)
        db.exec("VACUUM tblStockHistory, tblVoucher, tblStock, tblPurchase, tblPurchaseItem");
}

void PurchaseSaveNew100(benchmark::State& state, db::Engine engine)
{
    const BenchDb* b = benchDb(state, engine);
    if (!b) return;
    purchase::PurchaseStore store(b->db, purchase::CalcSettings{2, 32});
    for (auto _ : state) {
        // Built anew in each pass: a bill that has been saved counts as stored, so saving it again
        // would measure the resave instead.
        purchase::PurchaseBill bill = benchBill(kLines, b->sizes.items, b->sizes.firstSupplier(), b->sizes.yearEnd());
        const bool saved = store.save(bill).saved;
        // Stops the clock before the cleanup, so only building and saving the bill are timed.
        state.PauseTiming();
        if (!saved) {
            state.SkipWithError("not saved");
            break;
        }
        removeBill(b->db, bill.invId);
        state.ResumeTiming();
    }
}
// A fixed 30 passes also limits the untimed removals, which the library would not count if it
// chose the number itself.
BENCHMARK_CAPTURE(PurchaseSaveNew100, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(PurchaseSaveNew100, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(30);

void PurchaseResave100(benchmark::State& state, db::Engine engine)
{
    const BenchDb* b = benchDb(state, engine);
    if (!b) return;
    purchase::PurchaseStore store(b->db, purchase::CalcSettings{2, 32});
    purchase::PurchaseBill bill = benchBill(kLines, b->sizes.items, b->sizes.firstSupplier(), b->sizes.yearEnd());
    // This untimed first save turns the bill into a stored one, so every timed save below replaces
    // existing rows.
    if (!store.save(bill).saved) {
        state.SkipWithError("not saved");
        return;
    }
    for (auto _ : state) {
        const bool saved = store.save(bill).saved;   // bill is now a stored bill
        if (!saved) {
            state.SkipWithError("not saved again");
            break;
        }
    }
    // One removal is enough, since the passes save the same bill over and over; a failed pass
    // breaks out of the loop and also ends here.
    removeBill(b->db, bill.invId);
}
BENCHMARK_CAPTURE(PurchaseResave100, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(PurchaseResave100, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(30);

void PurchasePlainInserts100(benchmark::State& state, db::Engine engine)
{
    const BenchDb* b = benchDb(state, engine);
    if (!b) return;
    const db::Database& db = b->db;
    const purchase::PurchaseBill bill = benchBill(kLines, b->sizes.items, b->sizes.firstSupplier(), b->sizes.yearEnd());
    for (auto _ : state) {
        // The next ids are read once per pass and then counted up in memory, which holds only
        // while nothing else writes to these tables.
        const qint64 invId = db::toInt(db.scalar("SELECT MAX(InvId) FROM tblPurchase")) + 1;
        qint64 his = db::toInt(db.scalar("SELECT MAX(StockHisId) FROM tblStockHistory"));
        qint64 stock = db::toInt(db.scalar("SELECT MAX(StockId) FROM tblStock"));
        const qint64 mainId = db::toInt(db.scalar("SELECT MAX(MainID) FROM tblVoucher"));
        {
            // The block ends the transaction before removeBill opens its own on the same
            // connection.
            db::Transaction t(db);
            db.exec("INSERT INTO tblPurchase (InvId, InvNo, AutoNumber, InvDate, VchType, MOP, Party, LedgerId, "
                    "Tax, BillAmount, StockDate) VALUES (?, ?, ?, ?, 'Purchase', 'Credit', ?, ?, 10, 100, ?)",
                    {invId, bill.invNo, invId, bill.invDate, bill.party, bill.ledgerId, bill.stockDate});
            int sl = 0;
            for (const purchase::PurchaseLine& l : bill.lines) {
                ++sl;
                // The tax and amount columns get constants such as 1.0 and 10.0, as this bill
                // never goes through the calculation; only the number and kind of rows matter
                // here.
                db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Qty, Free, Batch, MfgDate, Expiry, "
                        "Prate, PTR, Srate, MRP, TaxPer, TaxAmount, Amount, Conversion, RateInclusive, "
                        "RateInclusiveSales, TaxOnMRP, AddTaxTovalue, DisPer, Discount, MRPTaxInclusive, "
                        "CGSTTaxPer, CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, itaxableamt) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {sl, invId, l.itemId, l.qty, l.free, l.batch, QDate(2025, 1, 1), QDate(2027, 6, 30),
                         l.prate, l.ptr, l.srate, l.mrp, l.cgstPer, 1.0, 10.0, 1, 0, 0, 0, 0, 0, 0, 0,
                         l.cgstPer, 1.0, l.sgstPer, 1.0, 0, 0, 10.0});
                db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Qty, Prate, Srate, MRP, PTR, Expiry, "
                        "SupplierName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Bench supplier')",
                        {++stock, l.itemId, l.batch, l.qty + l.free, l.prate, l.srate, l.mrp, l.ptr,
                         QDate(2027, 6, 30)});
                db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, Expiry, "
                        "QtyIN, QtyOut, PvalueIN, SValueIN, MrpValueIN, FreeQtyIn, FreeQtyOut, blnNonSaleable) "
                        "VALUES (?, ?, 'Purchase', ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0)",
                        {++his, bill.stockDate, invId, l.itemId, l.batch, QDate(2027, 6, 30), l.qty + l.free,
                         l.prate * l.qty, l.srate * l.qty, l.mrp * l.qty, l.free});
            }
            // Two pairs of rows: k 0 and 1 share mainId + 1, k 2 and 3 share mainId + 2. The even
            // row debits 90 to the supplier's ledger against ledger 2, and the odd row swaps the
            // ledgers and credits 90, so each pair balances.
            for (int k = 0; k < 4; ++k)
                db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, "
                        "AmountD, AmountC, RefNo, VchNo) VALUES (?, ?, 'Purchase', ?, ?, ?, ?, ?, ?, ?, ?)",
                        {mainId + 1 + k / 2, mainId + 1 + k / 2, bill.stockDate, k % 2 ? qint64(2) : bill.ledgerId,
                         k % 2 ? bill.ledgerId : qint64(2), QString::number(invId), k % 2 ? 0.0 : 90.0,
                         k % 2 ? 90.0 : 0.0, invId, bill.invNo});
            t.commit();
        }
        state.PauseTiming();
        removeBill(db, invId);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(PurchasePlainInserts100, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(PurchasePlainInserts100, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
