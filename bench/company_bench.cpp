// Administration repairs on the generated year of a wholesaler (DataGenerator),
// each on a fresh copy of the cached database (the copy is not timed):
//   ClearAllData             every transaction deleted, in one transaction
//   RebuildPurchasePostings  the postings of every purchase bill written again
//                            (run twice: first on books without purchase
//                            postings, then on the correct books)
//   RollOver                 the year-end roll-over into a new company (copy,
//                            emptying, every ledger balance and batch carried);
//                            the time of each step is printed; checked after
//                            the timing: old_company_changed counts the figures
//                            of the old company (rows of its tables, sums of its
//                            postings and stock ledger) that differ afterwards,
//                            batches_off the batches whose carried stock differs
//                            from their closing stock in the old company,
//                            ledgers_off the balance-sheet ledgers whose opening
//                            differs from their closing balance (by 0.01 or more);
//                            peak_MB is the process's peak resident size during
//                            the roll-over (start_MB its size before it)
// Each runs on SQLite and, when a server is configured, PostgreSQL.

#include "DataGenerator.h"

#include "company/DataRepairs.h"
#include "company/PurchaseVerification.h"
#include "company/YearEnd.h"
#include "core/schema/Schema.h"
#include "core/db/DatabaseServer.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cmath>
#include <functional>
#include <map>
#include <vector>
#include <QFile>
#include <cstring>

namespace {

// The process's resident size and its peak since the last resetPeak(), in MB
// (Linux: /proc/self/status).
double statusMegabytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
// Starts the peak afresh from the current size (Linux: writing 5 to
// /proc/self/clear_refs), so that the peak is the roll-over's alone.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

constexpr db::Engine kSQLite = db::Engine::SQLite;
constexpr db::Engine kPg = db::Engine::PostgreSQL;

// Copies the cached database, runs `work` on the copy (timed), drops the copy.
void onCopy(benchmark::State& state, db::Engine engine, const QString& suffix,
            const std::function<void(const db::Database&)>& prepare,
            const std::function<void(const db::Database&)>& work,
            const std::function<void(const db::Database&)>& check = {})
{
    if (engine == kPg && !bench::havePgServer()) {
        state.SkipWithError("no PostgreSQL server (VARNOK_BENCH_PG / VARNOK_TEST_PG)");
        return;
    }
    try {
        db::Database source = bench::benchDatabase(engine, bench::GenSizes::fromEnvironment());
        const db::DatabaseServer server(source.server());
        const QString from = source.name();
        source.close();
        for (auto _ : state) {
            const QString scratch = from + suffix;
            server.drop(scratch);
            server.copy(from, scratch);
            db::Database d = server.open(scratch);
            if (prepare)
                prepare(d);
            QElapsedTimer clock;
            clock.start();
            work(d);
            state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
            if (check)
                check(d);
            d.close();
            server.drop(scratch);
        }
    } catch (const db::DbError& e) {
        state.SkipWithError(qPrintable(e.text()));
    }
}

void BM_ClearAllData(benchmark::State& state, db::Engine engine)
{
    onCopy(state, engine, "_w18clear", {}, [&](const db::Database& d) {
        company::clearAllData(d, "BENCH");
    });
}

void BM_RebuildPurchasePostings(benchmark::State& state, db::Engine engine, bool correctBooks)
{
    auto prepare = [&](const db::Database& d) {
        if (correctBooks) {
            company::rebuildPurchasePostings(d);   // books as the purchase save writes them
        } else {
            db::Transaction t(d);
            d.exec("DELETE FROM tblVoucher WHERE TrType = 'Purchase'");
            t.commit();
        }
    };
    onCopy(state, engine, "_w18purch", prepare, [&](const db::Database& d) {
        const int bills = int(db::toInt(d.scalar("SELECT COUNT(*) FROM tblPurchase")));
        const int changed = company::rebuildPurchasePostings(d);
        state.counters["bills"] = bills;
        state.counters["changed"] = changed;
    });
}

// The figures of a company that a roll-over must leave as they were.
std::vector<QString> companyFigures(const db::Database& d)
{
    std::vector<QString> out;
    for (const char* t : {"tblSales", "tblSalesItem", "tblPurchase", "tblPurchaseItem", "tblStock", "tblStockHistory",
                          "tblStockJournal", "tblVoucher", "tblLedgerDayTotal", "tblOrder", "tblLedger"})
        out.push_back(QString::number(db::toInt(d.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t))));
    for (const db::Row& r : d.rows("SELECT SUM(AmountD), SUM(AmountC) FROM tblVoucher"))
        out.push_back(QString::number(db::toDouble(r[0]), 'f', 2) + "/" + QString::number(db::toDouble(r[1]), 'f', 2));
    out.push_back(QString::number(db::toDouble(d.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory")), 'f', 3));
    out.push_back(QString::number(db::toDouble(d.scalar("SELECT SUM(Qty) FROM tblStock")), 'f', 3));
    return out;
}

// Each batch's stock (saleable or not), without the batches at nil.
std::map<QString, double> stockByBatch(const db::Database& d)
{
    std::map<QString, double> m;
    for (const db::Row& r : d.rows("SELECT ItemID, Batch, COALESCE(blnNonSaleable, 0), SUM(QtyIN - QtyOut) FROM "
                                   "tblStockHistory GROUP BY ItemID, Batch, COALESCE(blnNonSaleable, 0)"))
        if (std::abs(db::toDouble(r[3])) > 1e-6)
            m[db::toText(r[0]) + "/" + db::toText(r[1]).toUpper() + "/" + db::toText(r[2])] = db::toDouble(r[3]);
    return m;
}

// Each balance-sheet ledger's balance (debit less credit, not pending).
std::map<qint64, double> sheetBalances(const db::Database& d)
{
    std::map<qint64, double> m;
    for (const db::Row& r : d.rows("SELECT v.DrLID, SUM(v.AmountD) - SUM(v.AmountC) FROM tblVoucher v JOIN tblLedger l "
                                   "ON l.LID = v.DrLID JOIN tblAccountGroup a ON a.AccountGroupID = l.AccountGroupID "
                                   "WHERE v.Optional = 0 AND a.Nature IN ('Current Asset', 'Fixed Asset', "
                                   "'Current Liability', 'LongTerm Liability', 'Capital') AND v.DrLID <> 30 "
                                   "GROUP BY v.DrLID"))
        if (std::abs(db::toDouble(r[1])) >= 0.005)
            m[db::toInt(r[0])] = db::toDouble(r[1]);
    return m;
}

// A startup database beside the company `d`, naming it, as the roll-over
// needs one; and the options of a roll-over into the next year.
db::Database startupFor(const db::Database& d, const QString& name)
{
    const db::DatabaseServer server(d.server());
    server.drop(name);
    server.create(name);
    db::Database startup = server.open(name);
    schema::buildStartupSchema(startup);
    startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, "
                 "ACTIVE) VALUES (11, ?, 'Bench', 'Varnok36', 6, '1')",
                 {d.name()});
    return startup;
}

company::yearend::Options nextYear()
{
    company::yearend::Options o;
    o.periodDate = bench::GenSizes::fromEnvironment().yearEnd().addDays(1);
    o.destination = "BENCH_NEXT";
    return o;
}

void BM_RollOver(benchmark::State& state, db::Engine engine)
{
    // Only a few figures are read before (the peak memory counts the roll-over
    // alone); the old company's batches and balances, unchanged as those
    // figures show, are read after it.
    std::vector<QString> oldFigures;
    QString newCompany;
    auto prepare = [&](const db::Database& d) {
        oldFigures = companyFigures(d);
        // The pages those counts read leave the connection's cache again.
        if (d.engine() == db::Engine::SQLite)
            d.exec("PRAGMA shrink_memory");
    };
    auto check = [&](const db::Database& d) {
        const std::vector<QString> now = companyFigures(d);
        int changed = 0;
        for (size_t k = 0; k < now.size(); ++k) changed += now[k] != oldFigures[k];
        state.counters["old_company_changed"] = changed;
        if (newCompany.isEmpty()) return;
        const std::map<QString, double> oldStock = stockByBatch(d);
        const std::map<qint64, double> oldBalances = sheetBalances(d);
        const db::DatabaseServer server(d.server());
        db::Database nd = server.open(newCompany);
        const std::map<QString, double> carried = stockByBatch(nd);
        int off = 0;
        for (const auto& [batch, qty] : oldStock) {
            const auto it = carried.find(batch);
            if (it == carried.end() || std::abs(it->second - qty) > 1e-6) ++off;
        }
        for (const auto& [batch, qty] : carried) off += oldStock.count(batch) == 0;
        state.counters["batches"] = double(carried.size());
        state.counters["batches_off"] = off;
        const std::map<qint64, double> opened = sheetBalances(nd);
        int ledgersOff = 0;
        for (const auto& [lid, balance] : oldBalances) {
            const auto it = opened.find(lid);
            if (it == opened.end() || std::abs(it->second - balance) >= 0.01) ++ledgersOff;
        }
        for (const auto& [lid, balance] : opened) ledgersOff += oldBalances.count(lid) == 0;
        state.counters["ledgers_off"] = ledgersOff;
        nd.close();
        server.drop(newCompany);
        newCompany.clear();
    };
    onCopy(state, engine, "_w46roll", prepare, [&](const db::Database& d) {
        const db::DatabaseServer server(d.server());
        const QString startupName = d.name() + "_st";
        db::Database startup = startupFor(d, startupName);
        const company::yearend::Options o = nextYear();
        QElapsedTimer step;
        resetPeak();
        const double before = statusMegabytes("VmRSS:");
        step.start();
        QString last = "start";
        // Each step's time, and the resident size and peak at its end.
        const auto print = [&] {
            std::fprintf(stderr, "  %-60s %8.2f s %7.0f MB (peak %4.0f)\n", qPrintable(last),
                         double(step.nsecsElapsed()) / 1e9, statusMegabytes("VmRSS:"), statusMegabytes("VmHWM:"));
        };
        const auto r = company::yearend::rollOver(startup, d, o, [&](const QString& s, int) {
            print();
            step.restart();
            last = s;
        });
        print();
        if (!r.ok)
            state.SkipWithError(qPrintable(r.message));
        state.counters["peak_MB"] = statusMegabytes("VmHWM:");
        state.counters["start_MB"] = before;
        startup.close();
        server.drop(startupName);
        newCompany = r.database;
    }, check);
}


// "Prev Yr Balance" after a roll-over: the old year's closing balances, stock
// and pending cheques carried again into its new company (made by the
// roll-over first, not timed). Counts the ledgers and batches that open
// otherwise than the old year closed.
void BM_CarryForward(benchmark::State& state, db::Engine engine)
{
    QString newCompany, startupName;
    auto prepare = [&](const db::Database& d) {
        startupName = d.name() + "_st";
        db::Database startup = startupFor(d, startupName);
        const auto r = company::yearend::rollOver(startup, d, nextYear());
        startup.close();
        if (!r.ok)
            state.SkipWithError(qPrintable(r.message));
        newCompany = r.database;
    };
    onCopy(state, engine, "_w46carry", prepare, [&](const db::Database& d) {
        if (newCompany.isEmpty())
            return;
        const db::DatabaseServer server(d.server());
        db::Database nd = server.open(newCompany);
        company::yearend::Options o;
        o.periodDate = bench::GenSizes::fromEnvironment().yearEnd();
        const auto c = company::yearend::carryForward(nd, d.name(), o);
        nd.close();
        if (!c.ok)
            state.SkipWithError(qPrintable(c.message));
    }, [&](const db::Database& d) {
        const db::DatabaseServer server(d.server());
        if (!newCompany.isEmpty()) {
            db::Database nd = server.open(newCompany);
            const std::map<QString, double> oldStock = stockByBatch(d), carried = stockByBatch(nd);
            int off = 0;
            for (const auto& [batch, qty] : oldStock) {
                const auto it = carried.find(batch);
                if (it == carried.end() || std::abs(it->second - qty) > 1e-4) ++off;
            }
            state.counters["batches"] = double(carried.size());
            state.counters["batches_off"] = off;
            const std::map<qint64, double> oldBalances = sheetBalances(d), opened = sheetBalances(nd);
            int ledgersOff = 0;
            for (const auto& [lid, balance] : oldBalances) {
                const auto it = opened.find(lid);
                if (it == opened.end() || std::abs(it->second - balance) >= 0.01) ++ledgersOff;
            }
            state.counters["ledgers_off"] = ledgersOff;
            nd.close();
            server.drop(newCompany);
            newCompany.clear();
        }
        server.drop(startupName);
    });
}

} // namespace

BENCHMARK_CAPTURE(BM_RollOver, SQLite, kSQLite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RollOver, PostgreSQL, kPg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CarryForward, SQLite, kSQLite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CarryForward, PostgreSQL, kPg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClearAllData, SQLite, kSQLite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClearAllData, PostgreSQL, kPg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RebuildPurchasePostings, SQLite_without_postings, kSQLite, false)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RebuildPurchasePostings, SQLite_correct_books, kSQLite, true)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RebuildPurchasePostings, PostgreSQL_without_postings, kPg, false)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RebuildPurchasePostings, PostgreSQL_correct_books, kPg, true)
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
