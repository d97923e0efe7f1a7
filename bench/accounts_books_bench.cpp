// The accounts books and the party accounts over a generated year of a
// wholesaler, on SQLite and, when a server is configured, PostgreSQL:
//   LedgerStatementBusiest  the statement of the busiest customer for the year
//   TrialBalanceYear        the trial balance drawn into the report window
//   ProfitAndLossYear       the profit and loss account of the year
//   BalanceSheetYear        the balance sheet at the year's end
//   OutstandingBusiest      the bill-wise outstanding of the busiest customer
//   CustomerWiseAll         "Customer Wise": the open bills of every customer
//   MonthlySummaryYear      the monthly summary of the voucher kinds
//   JournalSave50           saving a new 50-line journal (deleted after each run)
// The memory counter is the process's peak resident size after the run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "reportwindow/AccountsBooks.h"
#include "reportwindow/ReportState.h"
#include "reportwindow/Statements.h"
#include "vouchers/AccountsVoucher.h"
#include "vouchers/VoucherStore.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

const bench::OpenedDb* booksDb(benchmark::State& state, db::Engine engine)
{
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return nullptr;
    gLogin().gAdoConnection = o->db;
    gLogin().gAccessLevel.clear();
    gSettings().gStateCode = 32;
    gSettings().gQtyFormat = "#0";
    gSettings().gAmtFormat = "#0.00";
    return o;
}

enum class Book { Ledger, Trial, PandL, Balance, Outstanding, CustomerWise, Monthly };

void BM_Book(benchmark::State& state, db::Engine engine, Book book)
{
    const bench::OpenedDb* b = booksDb(state, engine);
    if (!b) return;
    const QDate from = b->sizes.yearStart, to = b->sizes.yearEnd();
    int rows = 0;
    for (auto _ : state) {
        reportwindow::ReportState s;
        s.db = b->db;
        switch (book) {
        case Book::Ledger: {
            QString alias;
            reportwindow::FillLedger(s, b->sizes.busyParty(), from, to, alias, false);
            break;
        }
        case Book::Trial: reportwindow::TrialBalance(s, from, to); break;
        case Book::PandL: reportwindow::PandLAccount(s, from, to); break;
        case Book::Balance: reportwindow::BalanceSheet(s, from, to); break;
        case Book::Outstanding:
            reportwindow::FillOutstanding(s, b->sizes.busyParty(), to, {}, 0, " Customer : ", false, nullptr, 0);
            break;
        case Book::CustomerWise:
            reportwindow::FillOutstanding(s, 0, to, {}, 0, " Customer : <ALL>", false, nullptr, 0);
            break;
        case Book::Monthly: reportwindow::MonthlySummary(s, from, to, false); break;
        }
        rows = s.grid.rows();
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_JournalSave50(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* b = booksDb(state, engine);
    if (!b) return;
    vouchers::VoucherStore store(b->db, 32);
    const auto aliases = b->db.rows("SELECT LID, LAliasName FROM tblLedger WHERE LID BETWEEN ? AND ? ORDER BY LID",
                                    {b->sizes.kFirstCustomer, b->sizes.kFirstCustomer + 49});
    const qint64 header = b->sizes.firstSupplier();
    const qint64 salesman = db::toInt(b->db.scalar("SELECT MAX(Empid) FROM tblEmployeeMaster"));
    for (auto _ : state) {
        vouchers::AccountsVoucher v;
        v.kind = "Journal";
        v.vchId = store.nextVchId();
        v.vchNo = QString::number(store.nextAutoNum(v.kind));
        v.vchDate = b->sizes.yearEnd();
        v.drCr = "Dr";
        v.headerLedger = header;
        v.headerText = b->db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {header}).toString();
        v.chequeDate = v.vchDate;
        v.stateId = 32;
        v.salesManId = salesman;
        for (const auto& r : aliases) v.lines.push_back({db::toInt(r[0]), r[1].toString(), "10.00"});
        const bool saved = store.save(v).saved;
        state.PauseTiming();
        if (!saved) {
            state.SkipWithError("not saved");
            break;
        }
        store.deleteEntry(v);
        state.ResumeTiming();
    }
}

const auto kSQLite = db::Engine::SQLite;
const auto kPg = db::Engine::PostgreSQL;

#define BOOK(name, which)                                                                                  \
    BENCHMARK_CAPTURE(BM_Book, name##_SQLite, kSQLite, Book::which)->Unit(benchmark::kMillisecond);        \
    BENCHMARK_CAPTURE(BM_Book, name##_PostgreSQL, kPg, Book::which)->Unit(benchmark::kMillisecond);

BOOK(LedgerStatementBusiest, Ledger)
BOOK(TrialBalanceYear, Trial)
BOOK(ProfitAndLossYear, PandL)
BOOK(BalanceSheetYear, Balance)
BOOK(OutstandingBusiest, Outstanding)
BOOK(CustomerWiseAll, CustomerWise)
BOOK(MonthlySummaryYear, Monthly)

BENCHMARK_CAPTURE(BM_JournalSave50, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(BM_JournalSave50, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
