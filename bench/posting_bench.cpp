// Stock and ledger posting on a generated year of a wholesaler (DataGenerator):
//   PostDocument   a 100-line sales document: 100 stock lines out and two ledger
//                  postings, in one transaction, through UpdateStock and PostVoucher
//                  called line by line
//   PostDocumentAtOnce  the same document through posting::DocumentPosting
//   PlainInserts   the same rows (100 stock-ledger rows, 4 posting rows) written
//                  by plain inserts with ids known beforehand, in one transaction:
//                  one INSERT per row or pair, or ("one_statement") one per table;
//                  "with_batches" also lowers the 100 batch rows' quantities (by
//                  their known ids) in one more statement, as the document does
//   StockQtyOfItem VwStockQty for one item: its batches with quantity on hand
//   LedgerBalance  GetLedgerBalanceText for the busiest party
// Each benchmark runs on SQLite and, when a server is configured, PostgreSQL.
// Rows the benchmarks add are removed again afterwards, and the batch rows they
// lower get their quantities back, so that repeated runs on the cached database
// measure the same data.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/mdlStock.h"
#include "core/ui/Prompt.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <array>
#include <map>
#include <set>
#include <random>

namespace {

using BenchDb = bench::OpenedDb;

// Measures what posting one sales document costs by taking the same sampled batches through
// several write paths, and times two reads: batches on hand and a party's balance. benchDb
// installs the prompter and returns the opened database with its sizes, or null, on which a
// benchmark returns without measuring. The writing benchmarks share an order that must hold:
// sample batches, tidy, read Marks and BatchRows, post and commit in the timed loop, then restore.
// The snapshots must precede the first posting, because they are the record of what to delete and
// put back.
const BenchDb* benchDb(benchmark::State& state, db::Engine engine) {
    static bench::ConsolePrompter console;
    ui::setPrompter(&console);
    return bench::openedDatabase(state, engine);
}

// Values of one tblStock row, read before timing starts, so that filling a document line costs no
// query inside the measured loop.
struct BatchRef {
    qint64 stockId;
    qint32 itemId;
    QString batch;
    double prate, srate, mrp;
    QDate expiry;
};

// Batches of random items, as a bill would take them.
std::vector<BatchRef> sampleBatches(const db::Database& db, int count, quint64 seed) {
    // Ids are drawn from 1 to this highest id, which is also the divisor below, so the table must
    // hold batches.
    const qint64 maxId = db::toInt(db.scalar("SELECT MAX(StockId) FROM tblStock"));
    // A fixed seed repeats the same draws on the same data. The three posting benchmarks pass 7
    // and so sell the same batches in the same order.
    std::mt19937_64 rng(seed);
    std::vector<BatchRef> out;
    while (int(out.size()) < count) {
        const qint64 id = qint64(rng() % quint64(maxId)) + 1;
        const auto rs = db.rows("SELECT ItemID, Batch, Prate, SRate, Mrp, Expiry FROM tblStock WHERE StockId = ?",
                                {id});
        // Ids may have gaps; a draw that hits one is dropped and another is made. Draws are not
        // checked against earlier ones, so a batch can appear more than once in the result.
        if (rs.empty()) continue;
        const db::Row& r = rs.front();
        out.push_back({id, qint32(db::toInt(r[0])), db::toText(r[1]), db::toDouble(r[2]), db::toDouble(r[3]),
                       db::toDouble(r[4]), db::toDate(r[5])});
    }
    return out;
}

// Highest ids before a benchmark; the rows above them are removed afterwards.
struct Marks {
    qint64 stockHis, mainId;
    static Marks read(const db::Database& db) {
        return {db::toInt(db.scalar("SELECT MAX(StockHisId) FROM tblStockHistory")),
                db::toInt(db.scalar("SELECT MAX(MainID) FROM tblVoucher"))};
    }
    void restore(const db::Database& db) const {
        // Deletes by id alone, so it relies on nothing else adding rows to these tables between
        // read and restore.
        db.exec("DELETE FROM tblStockHistory WHERE StockHisId > ?", {stockHis});
        db.exec("DELETE FROM tblVoucher WHERE MainID > ?", {mainId});
        tidy(db);
    }
    // PostgreSQL: removes the dead rows the benchmarks leave, which the next
    // "highest id" look-up would otherwise step over until autovacuum runs.
    static void tidy(const db::Database& db) {
        // PostgreSQL refuses VACUUM inside a transaction block, so tidy has to be called with no
        // transaction open, as it is before the marks are read and after the last commit.
        if (db.engine() == db::Engine::PostgreSQL) db.exec("VACUUM tblStockHistory, tblVoucher, tblStock");
    }
};

// The batch rows a benchmark's sales lower (quantity, purchase rate and last
// quantity), put back afterwards.
struct BatchRows {
    // Column order is StockId, Qty, Prate, LastPurchaseQty. The restore binds indexes 1, 2, 3 and
    // then 0, because the id comes last in its UPDATE; a change to the SELECT must be carried over
    // there.
    std::vector<std::array<QVariant, 4>> rows;
    static BatchRows read(const db::Database& db, const std::vector<BatchRef>& lines) {
        BatchRows b;
        std::set<qint64> ids;
        // The set drops repeated batches, so a batch sold on several lines is read and put back
        // once.
        for (const BatchRef& l : lines) ids.insert(l.stockId);
        for (qint64 id : ids) {
            const auto rs = db.rows("SELECT StockId, Qty, Prate, LastPurchaseQty FROM tblStock WHERE StockId = ?", {id});
            for (const db::Row& r : rs) b.rows.push_back({r[0], r[1], r[2], r[3]});
        }
        return b;
    }
    void restore(const db::Database& db) const {
        // One transaction spares a commit per row. The saved values are written as they were, not
        // added back, so the result does not depend on how many documents were posted.
        db::Transaction t(db);
        for (const auto& r : rows)
            db.exec("UPDATE tblStock SET Qty = ?, Prate = ?, LastPurchaseQty = ? WHERE StockId = ?",
                    {r[1], r[2], r[3], r[0]});
        t.commit();
    }
};

constexpr int kLines = 100;

void BM_PostDocument(benchmark::State& state, db::Engine engine) {
    const BenchDb* b = benchDb(state, engine);
    if (!b) return;
    const db::Database& db = b->db;
    // 1,600 lines make 16 documents of 100 before the sample starts again.
    const auto lines = sampleBatches(db, kLines * 16, 7);
    Marks::tidy(db);
    const Marks marks = Marks::read(db);
    const BatchRows batches = BatchRows::read(db, lines);
    // Starts ten million above the highest sales reference in stock history, so new documents do
    // not collide with generated ones. With a highest of 50,000 the first is 10,050,000. The other
    // two writers use offsets of twenty and thirty million.
    qint64 ref = 10000000 + db::toInt(db.scalar("SELECT MAX(RefId) FROM tblStockHistory WHERE VchType = 'Sales'"));
    const QDate date = b->sizes.yearEnd();
    // The ledger id after the busiest party's takes the postings, so the busiest party's own
    // account stays out of them.
    const qint64 party = b->sizes.busyParty() + 1;
    size_t next = 0;
    for (auto _ : state) {
        db::Transaction t(db);
        double goods = 0;
        mdlStock::StockLine l;
        for (int k = 0; k < kLines; ++k) {
            const BatchRef& br = lines[next++ % lines.size()];
            l.ItemID = br.itemId;
            l.Batch = br.batch;
            l.Qty = 2;
            l.PRate = br.prate;
            l.SRate = br.srate;
            l.MRP = br.mrp;
            l.Expiry = br.expiry;
            goods += 2 * br.srate;
            if (!mdlStock::UpdateStock(db, "Sales", mdlStock::StockOut, ref, {}, l, date, true)) {
                state.SkipWithError("UpdateStock failed");
                return;
            }
        }
        const QString no = QString::number(ref);
        // One voucher for the goods and one for 12 percent of them, against accounts 1 and 35. A
        // hundred lines with a selling rate of 50 give goods of 10,000 and a second amount of
        // 1,200.
        mdlAccounts::PostVoucher(db, "Sales", date, party, 1, no, goods, ref, 1, no, {}, 0);
        mdlAccounts::PostVoucher(db, "Sales", date, party, 35, no, goods * 0.12, ref, 1, no, {}, 0);
        // The commit is inside the timed loop, so its cost counts towards the document.
        t.commit();
        ++ref;
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    // Batch rows go back first because marks.restore ends with the VACUUM, which then also clears
    // the dead tblStock rows that these updates leave on PostgreSQL.
    batches.restore(db);
    marks.restore(db);
}

// The same document through DocumentPosting: collected, then written at once.
void BM_PostDocumentAtOnce(benchmark::State& state, db::Engine engine) {
    const BenchDb* b = benchDb(state, engine);
    if (!b) return;
    const db::Database& db = b->db;
    const auto lines = sampleBatches(db, kLines * 16, 7);
    Marks::tidy(db);
    const Marks marks = Marks::read(db);
    const BatchRows batches = BatchRows::read(db, lines);
    qint64 ref = 30000000 + db::toInt(db.scalar("SELECT MAX(RefId) FROM tblStockHistory WHERE VchType = 'Sales'"));
    const QDate date = b->sizes.yearEnd();
    const qint64 party = b->sizes.busyParty() + 1;
    size_t next = 0;
    for (auto _ : state) {
        db::Transaction t(db);
        // A new collector for each document, created inside the transaction that its write() runs
        // in. Lines and vouchers are added without a check; success is tested once, at write(),
        // before the commit.
        posting::DocumentPosting post(db);
        double goods = 0;
        mdlStock::StockLine l;
        for (int k = 0; k < kLines; ++k) {
            const BatchRef& br = lines[next++ % lines.size()];
            l.ItemID = br.itemId;
            l.Batch = br.batch;
            l.Qty = 2;
            l.PRate = br.prate;
            l.SRate = br.srate;
            l.MRP = br.mrp;
            l.Expiry = br.expiry;
            goods += 2 * br.srate;
            post.addStock("Sales", mdlStock::StockOut, ref, {}, l, date);
        }
        const QString no = QString::number(ref);
        post.addVoucher("Sales", date, party, 1, no, goods, ref, 1, no, {}, 0);
        post.addVoucher("Sales", date, party, 35, no, goods * 0.12, ref, 1, no, {}, 0);
        if (!post.write()) {
            state.SkipWithError("DocumentPosting::write failed");
            return;
        }
        t.commit();
        ++ref;
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    batches.restore(db);
    marks.restore(db);
}

// oneStatement: every stock-ledger row in one INSERT and both postings in
// another; else one INSERT per stock-ledger row and per posting. withBatches:
// the batch rows' quantity, purchase rate and last quantity set in one UPDATE
// more (with oneStatement).
void BM_PlainInserts(benchmark::State& state, db::Engine engine, bool oneStatement, bool withBatches = false) {
    const BenchDb* b = benchDb(state, engine);
    if (!b) return;
    const db::Database& db = b->db;
    const auto lines = sampleBatches(db, kLines * 16, 7);
    Marks::tidy(db);
    const Marks marks = Marks::read(db);
    const BatchRows batches = BatchRows::read(db, lines);
    QStringList batchRows;
    // PostgreSQL would take bare parameters in a VALUES list as text, which cannot be added to a
    // quantity or compared with an id, so each is cast there. SQLite needs no cast.
    for (int k = 0; k < kLines; ++k) batchRows << (db.engine() == db::Engine::PostgreSQL
                                                      ? QStringLiteral("(CAST(? AS BIGINT), CAST(? AS DOUBLE PRECISION), "
                                                                       "CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION))")
                                                      : QStringLiteral("(?, ?, ?, ?)"));
    // v.q is a change, not a new quantity: 10 on hand with -2 becomes 8, and a null quantity
    // counts as 0. Purchase rate and last quantity are overwritten.
    const QString batchAll = "WITH v(id, q, p, l) AS (VALUES " + batchRows.join(", ") +
                             ") UPDATE tblStock SET Qty = COALESCE(tblStock.Qty, 0) + v.q, Prate = v.p, "
                             "LastPurchaseQty = v.l FROM v WHERE tblStock.StockId = v.id";
    // Both counters are raised before use, so the first new row is one above its mark and falls
    // within what marks.restore deletes.
    qint64 hisId = marks.stockHis, mainId = marks.mainId;
    qint64 trId = db::toInt(db.scalar("SELECT MAX(TrID) FROM tblVoucher WHERE TrType = 'Sales'"));
    qint64 ref = 20000000 + db::toInt(db.scalar("SELECT MAX(RefId) FROM tblStockHistory WHERE VchType = 'Sales'"));
    const QDate date = b->sizes.yearEnd();
    const qint64 party = b->sizes.busyParty() + 1;
    const QString his = QStringLiteral(
        "INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, AdnlRefID, ItemID, Batch, Expiry, "
        "QtyIN, QtyOut, PvalueIN, PvalueOut, SValueIN, SValueOut, MrpValueIN, MrpValueOut, FreeQtyIn, "
        "FreeQtyOut, blnNonSaleable, SrateWOTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Fifteen bound values for sixteen columns: the literal 0 is SortOrder, so the parameter after
    // the empty UserNarration is SalesManID.
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
    const QString vch = QStringLiteral(
        "INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, Narration, AmountD, "
        "AmountC, UserNarration, SortOrder, SalesManID, Optional, RefNo, VchNo) VALUES ") + row + ", " + row;
    // his already ends with one group of marks, so the loop from 1 adds 99 for 100 rows and 2,000
    // bound values. vch holds two rows and gets two more, for 60 values.
    QString hisAll = his, vchAll = vch;
    for (int k = 1; k < kLines; ++k)
        hisAll += QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    vchAll += ", " + row + ", " + row;
    size_t next = 0;
    for (auto _ : state) {
        db::Transaction t(db);
        double goods = 0;
        db::Params all, batchValues;
        for (int k = 0; k < kLines; ++k) {
            const BatchRef& br = lines[next++ % lines.size()];
            goods += 2 * br.srate;
            // Same order as v(id, q, p, l) in batchAll. The values are gathered in every variant
            // but bound only with withBatches.
            batchValues << br.stockId << -2.0 << br.prate << 2.0;
            const db::Params p{++hisId, date, "Sales", ref, "", br.itemId, br.batch, br.expiry, 0.0, 2.0, 0.0,
                               2 * br.prate, 0.0, 2 * br.srate, 0.0, 2 * br.mrp, 0.0, 0.0, 0, br.srate};
            if (oneStatement)
                all << p;
            else
                db.exec(his, p);
        }
        if (oneStatement) db.exec(hisAll, all);
        if (withBatches) db.exec(batchAll, batchValues);
        const QString no = QString::number(ref);
        // The list is used again for the voucher rows, so the stock values already written must go
        // first.
        all.clear();
        for (const auto& [cr, amount] : {std::pair<qint64, double>{1, goods}, {35, goods * 0.12}}) {
            ++mainId;
            ++trId;
            // Two mirrored rows under one MainID and TrID: the party debited with the amount, then
            // the accounts swapped and the amount in AmountC. The two amounts thus make four rows.
            const db::Params p{mainId, trId, "Sales", date, party, cr, no, no, amount, 0.0, "", 1, 0, ref, no,
                               mainId, trId, "Sales", date, cr, party, no, no, 0.0, amount, "", 1, 0, ref, no};
            if (oneStatement)
                all << p;
            else
                db.exec(vch, p);
        }
        if (oneStatement) db.exec(vchAll, all);
        t.commit();
        ++ref;
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    batches.restore(db);
    marks.restore(db);
}

// typical: a random item each time; busiest: the best-selling item.
void BM_StockQtyOfItem(benchmark::State& state, db::Engine engine, bool busiest) {
    const BenchDb* b = benchDb(state, engine);
    if (!b) return;
    const db::Database& db = b->db;
    std::mt19937_64 rng(11);
    qint64 batches = 0;
    for (auto _ : state) {
        // The remainder plus one stays within 1 to items. The generator's fixed seed gives
        // repeated runs the same sequence of items.
        const qint64 item = busiest ? 1 : qint64(rng() % quint64(b->sizes.items)) + 1;
        const auto rs = db.rows("SELECT Batch, Expiry, QOH, SRate, Mrp, StockId FROM VwStockQty "
                                "WHERE ItemID = ? AND QOH > 0 ORDER BY Expiry",
                                {item});
        batches += qint64(rs.size());
        benchmark::DoNotOptimize(rs);
    }
    // Average number of batches returned per look-up; the lower bound of 1 keeps the divisor from
    // being zero.
    state.counters["batches"] = benchmark::Counter(double(batches) / double(std::max<qint64>(1, state.iterations())));
}

void BM_LedgerBalance(benchmark::State& state, db::Engine engine, bool excludeDocument) {
    const BenchDb* b = benchDb(state, engine);
    if (!b) return;
    const db::Database& db = b->db;
    const qint64 party = b->sizes.busyParty();
    // In mirrored rows such as BM_PlainInserts writes, the party stands in CrLID in one row of the
    // two, so counting that column counts a posting once.
    const qint64 postings = db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher WHERE CrLID = ?", {party}));
    const qint64 doc = db::toInt(db.scalar("SELECT MAX(RefNo) FROM tblVoucher WHERE CrLID = ? AND TrType = 'Sales'", {party}));
    QString text;
    for (auto _ : state) {
        // The document number is looked up before timing and passed in both variants; they differ
        // in the voucher type, "Sales" or an empty string.
        text = mdlAccounts::GetLedgerBalanceText(db, party, b->sizes.yearEnd(),
                                                 excludeDocument ? QStringLiteral("Sales") : QString(), doc);
        benchmark::DoNotOptimize(text);
    }
    state.counters["postings"] = double(postings);
    state.SetLabel(text.toStdString());
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

// MinTime asks for at least two seconds of measured time. The library may call the function
// several times with growing iteration counts to reach it, so sampling, snapshots and restore run
// again on each call, outside the timing.
BENCHMARK_CAPTURE(BM_PostDocument, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PostDocumentAtOnce, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->MinTime(2);
// withBatches keeps its default of false here, so this variant leaves tblStock quantities alone
// and does less work than the document benchmarks.
BENCHMARK_CAPTURE(BM_PlainInserts, SQLite, kSQLite, false)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PlainInserts, SQLite_one_statement, kSQLite, true)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PlainInserts, SQLite_one_statement_with_batches, kSQLite, true, true)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PostDocument, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PostDocumentAtOnce, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PlainInserts, PostgreSQL, kPg, false)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PlainInserts, PostgreSQL_one_statement, kPg, true)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_PlainInserts, PostgreSQL_one_statement_with_batches, kPg, true, true)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_StockQtyOfItem, SQLite_typical, kSQLite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StockQtyOfItem, SQLite_busiest, kSQLite, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StockQtyOfItem, PostgreSQL_typical, kPg, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StockQtyOfItem, PostgreSQL_busiest, kPg, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LedgerBalance, SQLite, kSQLite, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LedgerBalance, SQLite_excluding_bill, kSQLite, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LedgerBalance, PostgreSQL, kPg, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LedgerBalance, PostgreSQL_excluding_bill, kPg, true)->Unit(benchmark::kMicrosecond);

} // namespace
