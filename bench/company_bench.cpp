// Administration repairs on the generated year of a wholesaler (DataGenerator),
// each on a fresh copy of the cached database (the copy is not timed):
//   ClearAllData             every transaction deleted, in one transaction
//   RebuildPurchasePostings  the postings of every purchase bill written again
//                            (run twice: first on books without purchase
//                            postings, then on the correct books)
//   RollOver                 the year-end roll-over into a new company (copy,
//                            emptying, every ledger balance and batch carried);
//                            the time of each step is printed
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
#include <functional>
#include <sys/resource.h>

namespace {

constexpr db::Engine kSQLite = db::Engine::SQLite;
constexpr db::Engine kPg = db::Engine::PostgreSQL;

// Copies the cached database, runs `work` on the copy (timed), drops the copy.
void onCopy(benchmark::State& state, db::Engine engine, const QString& suffix,
            const std::function<void(const db::Database&)>& prepare,
            const std::function<void(const db::Database&)>& work)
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

void BM_RollOver(benchmark::State& state, db::Engine engine)
{
    onCopy(state, engine, "_w46roll", {}, [&](const db::Database& d) {
        const db::DatabaseServer server(d.server());
        const QString startupName = d.name() + "_st";
        server.drop(startupName);
        server.create(startupName);
        db::Database startup = server.open(startupName);
        schema::buildStartupSchema(startup);
        startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, "
                     "ACTIVE) VALUES (11, ?, 'Bench', 'Varnok36', 6, '1')",
                     {d.name()});
        company::yearend::Options o;
        o.periodDate = bench::GenSizes::fromEnvironment().yearEnd().addDays(1);
        o.destination = "BENCH_NEXT";
        QElapsedTimer step;
        step.start();
        QString last = "start";
        const auto r = company::yearend::rollOver(startup, d, o, [&](const QString& s, int) {
            std::fprintf(stderr, "  %-60s %8.2f s\n", qPrintable(last), double(step.nsecsElapsed()) / 1e9);
            step.restart();
            last = s;
        });
        std::fprintf(stderr, "  %-60s %8.2f s\n", qPrintable(last), double(step.nsecsElapsed()) / 1e9);
        if (!r.ok)
            state.SkipWithError(qPrintable(r.message));
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        state.counters["peak_MB"] = double(use.ru_maxrss) / 1024.0;
        startup.close();
        server.drop(startupName);
        if (!r.database.isEmpty())
            server.drop(r.database);
    });
}

} // namespace

BENCHMARK_CAPTURE(BM_RollOver, SQLite, kSQLite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RollOver, PostgreSQL, kPg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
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
