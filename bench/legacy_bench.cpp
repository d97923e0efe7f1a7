// The once-only conversion of stored data made by an older version (run by the
// upkeep's long stage the first time a database is opened), on a company
// database holding 50,000 postings with the documents and stock rows that go
// with them. The conversion's time must grow with the size of the tables, not
// with its square (target: under 10 s). On SQLite in a temporary folder and,
// when a server is configured (VARNOK_BENCH_PG, else VARNOK_TEST_PG), on
// PostgreSQL.

#include "core/db/Database.h"
#include "core/db/DatabaseServer.h"
#include "core/schema/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<db::DatabaseServer> serverFor(db::Engine engine) {
    static QTemporaryDir dir;
    if (engine == db::Engine::SQLite)
        return std::make_unique<db::DatabaseServer>(db::ServerConfig::sqlite(dir.path()));
    QString desc = qEnvironmentVariable("VARNOK_BENCH_PG");
    if (desc.trimmed().isEmpty()) desc = qEnvironmentVariable("VARNOK_TEST_PG");
    const db::ServerConfig c = db::ServerConfig::fromDescription(desc);
    if (desc.trimmed().isEmpty() || c.isSqlite()) return nullptr;
    return std::make_unique<db::DatabaseServer>(c);
}

// Rows 1..n of a numbers table, made by the database itself.
QString numbers(int n) {
    return QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ").arg(n);
}

// Older data: postings without narration, documents, batches and stock rows
// without the values later versions keep.
void fillOlderData(const db::Database& d, int postings) {
    const int docs = postings / 4;          // each document has two postings (two rows each)
    const int items = 2000, batches = 5000;
    const QDate day(2024, 4, 1);
    db::Transaction t(d);
    d.exec(numbers(items) + "INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, RateInclusive, Conversion) "
           "SELECT i, 'IT' || i, 'ITEM ' || i, i % 2, 1 FROM s");
    d.exec(numbers(batches) + "INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp) "
           "SELECT i, 1 + i % ?, 'B' || i, ?, 10, 5, 8, 10 FROM s", {items, QDate(2030, 6, 30)});
    d.exec(numbers(postings) + "INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, "
           "QtyIN, QtyOut) SELECT i, ?, CASE WHEN i % 2 = 0 THEN 'Sales' ELSE 'Purchase' END, i, "
           "1 + (i % ?) % ?, 'B' || (i % ?), CASE WHEN i % 2 = 0 THEN 0 ELSE 5 END, "
           "CASE WHEN i % 2 = 0 THEN 2 ELSE 0 END FROM s", {day, batches, items, batches});
    d.exec(numbers(docs) + "INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, narration) "
           "SELECT i, 'N' || i, ?, 3, 102, 100, CASE WHEN i % 2 = 0 THEN 'Receipt' ELSE 'Payment' END, "
           "'note ' || i FROM s", {day});
    d.exec(numbers(docs) + "INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId, VchNarration) "
           "SELECT i, 'P' || i, ?, 'Purchase', 102, 'bill ' || i FROM s", {day});
    d.exec(numbers(docs) + "INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, LedgerId) "
           "SELECT i, 'S' || i, ?, 'Sales', 102 FROM s", {day});
    d.exec(numbers(docs) + "INSERT INTO tblSalesItem (InvID, ItemId, Batch, Rate, Qty) "
           "SELECT i, 1 + i % ?, 'B' || (i % ?), 8, 2 FROM s", {items, batches});
    // Postings: a note's or a purchase bill's id in Particulars, two rows each.
    d.exec(numbers(postings) + "INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, "
           "AmountD, AmountC) SELECT i, (i + 1) / 2, CASE WHEN (i + 1) / 2 <= ? THEN "
           "CASE WHEN ((i + 1) / 2) % 2 = 0 THEN 'Receipt' ELSE 'Payment' END ELSE 'Purchase' END, ?, 3, 102, "
           "CAST(CASE WHEN (i + 1) / 2 <= ? THEN (i + 1) / 2 ELSE (i + 1) / 2 - ? END AS TEXT), "
           "CASE WHEN i % 2 = 0 THEN 100 ELSE 0 END, CASE WHEN i % 2 = 0 THEN 0 ELSE 100 END FROM s",
           {docs, day, docs, docs});
    // The conversion has not run on this database yet.
    d.exec("DELETE FROM tblAppSettings WHERE KeyName = ?", {QString::fromLatin1(schema::kDataConvertedKey)});
    t.commit();
}

void BM_ConvertOlderData(benchmark::State& state, db::Engine engine) {
    const auto server = serverFor(engine);
    if (!server) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return;
    }
    const int postings = int(state.range(0));
    const QString name = QStringLiteral("vkbench_legacy_%1").arg(QCoreApplication::applicationPid());
    try {
        for (auto _ : state) {
            server->drop(name);
            server->create(name);
            db::Database d = server->open(name);
            schema::buildCompanySchema(d);
            fillOlderData(d, postings);
            QElapsedTimer timer;
            timer.start();
            const schema::UpkeepResult r = schema::UpkeepLongStage(d);
            state.SetIterationTime(timer.nsecsElapsed() / 1e9);
            if (!r.dataConverted) state.SkipWithError("the conversion did not run");
            const qint64 named = db::toInt(d.scalar("SELECT COUNT(*) FROM tblVoucher WHERE UserNarration IS NOT NULL"));
            state.counters["narrated"] = double(named);
            d.close();
        }
        server->drop(name);
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_ConvertOlderData, SQLite, db::Engine::SQLite)
    ->Arg(12500)->Arg(50000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertOlderData, PostgreSQL, db::Engine::PostgreSQL)
    ->Arg(12500)->Arg(50000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
