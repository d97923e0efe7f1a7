// The accounts books and the party accounts over a generated year of a
// wholesaler, on SQLite and, when a server is configured, PostgreSQL:
//   LedgerStatementBusiest  the statement of the busiest customer for the year
//   TrialBalanceYear        the trial balance drawn into the report window
//   ProfitAndLossYear       the profit and loss account of the year; _floor: its
//                           figures by plain statements on the same connection:
//                           the year's opening and closing stock valued from the
//                           stock ledger's totals per batch and year (with the
//                           batches' rates they carry) of the active items, and
//                           the year's sum of each group of a profit and loss
//                           nature from the ledgers' day totals
//   BalanceSheetYear        the balance sheet at the year's end; _floor: the stock
//                           before the year (opening kinds only, and with the
//                           years before), at its end, each group's balance to the
//                           year's end with its sums of the year and before it
//                           from the day totals, and the opening balances' difference
//   OutstandingBusiest      the bill-wise outstanding of the busiest customer
//   CustomerWiseAll         "Customer Wise": the open bills of every customer
//   MonthlySummaryYear      the monthly summary of the voucher kinds
//   JournalSave50           saving a new 50-line journal (deleted after each run)
//   DayBookMonth            the day book of the busiest month (by postings; the
//                           earliest of tied months), the user answering the
//                           question "Do you want to Summarise Duplicate Ledger":
//                           _yes / _no in the condensed form, _detail_yes in the
//                           detailed form; _floor: the rows the condensed form reads
//                           (the postings summed per pair of ledgers, narration and
//                           day, both names joined, in its order) by one plain
//                           statement, read whole; _window_yes / _window_no:
//                           the same day book as the user opens it (the window made
//                           by the main window's factory, shown and painted, with
//                           the question answered); _first: the first report of a
//                           session: each run starts the benchmark program again
//                           (its database and month given), which opens the
//                           database and runs the report once, the report alone
//                           timed (not the start nor the opening)
//   TaxSplitDateWise        the GST split of sales by date for the busiest month
//                           and for the year; _floor: the month's (the year's) line
//                           sums per day and rate by one plain statement
// The memory counter is the process's peak resident size after the run.

#include "BenchSupport.h"
#include "DataGenerator.h"

#include "core/Globals.h"
#include "core/shell/WindowRegistry.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"
#include "reportwindow/AccountsBooks.h"
#include "reportwindow/ReportState.h"
#include "reportwindow/Statements.h"
#include "reports/Filter.h"
#include "reports/TaxStatements.h"
#include "core/db/Dialect.h"
#include "vouchers/AccountsVoucher.h"
#include "vouchers/VoucherStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The company the books are read from, as the program's login leaves it.
void useForBooks(const db::Database& db)
{
    gLogin().gAdoConnection = db;
    gLogin().gAccessLevel.clear();
    gSettings().gStateCode = 32;
    gSettings().gQtyFormat = "#0";
    gSettings().gAmtFormat = "#0.00";
}

const bench::OpenedDb* booksDb(benchmark::State& state, db::Engine engine)
{
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return nullptr;
    useForBooks(o->db);
    return o;
}

enum class Book {
    Ledger, Trial, PandL, PandLFloor, Balance, BalanceFloor, Outstanding, CustomerWise, Monthly,
    DayBookYes, DayBookNo, DayBookDetailYes, DayBookFloor, DayBookWindowYes, DayBookWindowNo, TaxSplitMonth,
    TaxSplitYear, TaxSplitFloor, TaxSplitYearFloor
};

// Answers the day book's question as the benchmark says; everything else as
// the console prompter does.
class AnsweringPrompter : public bench::ConsolePrompter {
public:
    AnsweringPrompter() : bench::ConsolePrompter(true) {}
    int answer = ui::Yes;
    int ask(const ui::PromptRequest& req) override
    {
        if (req.text == "Do you want to Summarise Duplicate Ledger") return answer;
        return bench::ConsolePrompter::ask(req);
    }
};

// The first day of the month with the most postings; of tied months the earliest.
QDate busiestMonth(const db::Database& db)
{
    std::map<QDate, qint64> months;
    for (const db::Row& r : db.rows("SELECT TrDate, COUNT(*) FROM tblVoucher WHERE Optional = 0 GROUP BY TrDate")) {
        const QDate d = db::toDate(r[0]);
        if (d.isValid()) months[QDate(d.year(), d.month(), 1)] += db::toInt(r[1]);
    }
    QDate best;
    qint64 most = -1;
    for (const auto& [month, n] : months)
        if (n > most) {
            most = n;
            best = month;
        }
    return best;
}

// The day book of the month as the benchmark names it (the condensed or the
// detailed form, the question answered) into `s`; the grid's rows.
int dayBook(reportwindow::ReportState& s, Book book, const QDate& month, const QDate& monthEnd)
{
    static AnsweringPrompter answering;
    answering.answer = book == Book::DayBookNo ? ui::No : ui::Yes;
    ui::setPrompter(&answering);
    s.detailPressed = book == Book::DayBookDetailYes;
    reportwindow::FillDayBook(s, month, monthEnd);
    return s.grid.rows();
}

// The postings summed per pair of ledgers, narration and day with both
// ledgers' names, in the report's order: the rows the condensed day book
// reads (the grid adds each day's lines). The rows read.
int dayBookFloor(const db::Database& db, const QDate& month, const QDate& monthEnd)
{
    const QString d = db.dialect().dateParam();
    return int(db.rows("SELECT g.TrDate, g.AmountD, g.DrLID, g.CrLID, g.AmountC, lD.LAliasName, "
                       "lC.LAliasName, g.UserNarration FROM (SELECT v.TrDate, SUM(v.AmountD) AS AmountD, "
                       "v.DrLID, v.CrLID, SUM(v.AmountC) AS AmountC, v.UserNarration, MIN(v.MainID) AS "
                       "MainID FROM tblVoucher v WHERE v.Optional = 0 AND v.TrType <> 'Opening' AND "
                       "v.TrDate BETWEEN " + d + " AND " + d + " GROUP BY v.DrLID, v.CrLID, "
                       "v.UserNarration, v.TrDate) g JOIN tblLedger lD ON g.DrLID = lD.LID JOIN tblLedger "
                       "lC ON g.CrLID = lC.LID ORDER BY g.TrDate, g.MainID, CASE WHEN g.AmountD <> 0 "
                       "THEN 0 ELSE 1 END, g.DrLID, g.CrLID, g.UserNarration",
                       {month, monthEnd}).size());
}

// The first report of a process (`_first`), in the process runInChild
// starts: arguments the engine ("SQLite" / "PostgreSQL"), the book (as a
// number) and the month's first day; the line "<nanoseconds> <rows> <peak MB>".
const bool firstBookStep = bench::registerChildStep("FirstBook", [](const QStringList& a) -> QString {
    if (a.size() < 3) return {};
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    const db::Engine engine = a[0] == "PostgreSQL" ? db::Engine::PostgreSQL : db::Engine::SQLite;
    const Book book = Book(a[1].toInt());
    const QDate month = QDate::fromString(a[2], Qt::ISODate), monthEnd = month.addMonths(1).addDays(-1);
    db::Database db = bench::benchDatabase(engine, bench::GenSizes::fromEnvironment());
    useForBooks(db);
    int rows = 0;
    QElapsedTimer timer;
    timer.start();
    {
        reportwindow::ReportState s;
        s.db = db;
        rows = book == Book::DayBookFloor ? dayBookFloor(db, month, monthEnd) : dayBook(s, book, month, monthEnd);
    }
    const qint64 ns = timer.nsecsElapsed();
    gLogin().gAdoConnection = db::Database();
    db.close();
    return QString("%1 %2 %3").arg(ns).arg(rows).arg(peakMegabytes());
});

void BM_Book(benchmark::State& state, db::Engine engine, Book book, bool first = false)
{
    const bench::OpenedDb* b = booksDb(state, engine);
    if (!b) return;
    const QDate from = b->sizes.yearStart, to = b->sizes.yearEnd();
    static std::map<db::Engine, QDate> busiest;
    if (!busiest.count(engine)) busiest[engine] = busiestMonth(b->db);
    const QDate month = busiest[engine], monthEnd = month.addMonths(1).addDays(-1);
    state.SetLabel(month.toString("MMM yyyy").toStdString());
    int rows = 0;
    if (first) {
        double peak = 0;
        for (auto _ : state) {
            const QString engineName = engine == db::Engine::PostgreSQL ? "PostgreSQL" : "SQLite";
            const QStringList out =
                bench::runInChild("FirstBook", {engineName, QString::number(int(book)), month.toString(Qt::ISODate)})
                    .split(u' ');
            if (out.size() < 3) {
                state.SkipWithError("the report's own process failed");
                return;
            }
            state.SetIterationTime(out[0].toDouble() / 1e9);
            rows = out[1].toInt();
            peak = std::max(peak, out[2].toDouble());
        }
        state.counters["rows"] = rows;
        state.counters["peak_MB"] = peak;
        return;
    }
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
        case Book::PandLFloor:
        case Book::BalanceFloor: {
            const bool sheet = book == Book::BalanceFloor;
            const QString d = b->db.dialect().dateParam();
            const int year = from.month() < 4 ? from.year() - 1 : from.year();
            // The stock: with the years before (the account's and the sheet's
            // opening), at the year's end, and for the sheet opening kinds
            // only (its profit opens the day before the year, where only the
            // opening stock lies).
            const QString value = "SUM(t.Qty * t.Prate) FILTER (WHERE ";
            const db::Row stock =
                s.db.rows("SELECT " + value + "t.Opening = 1 OR (t.FyYear > 0 AND t.FyYear < ?)), " + value +
                          "t.FyYear > 0)" + (sheet ? ", " + value + "t.Opening = 1)" : QString()) +
                          " FROM tblStockTotal t JOIN tblItemMaster i ON i.ItemID = t.ItemID AND i.ActiveStatus = 1",
                          {year})
                    .at(0);
            rows = stock.values.size();
            if (!sheet) {
                rows += int(s.db.rows("SELECT g.AccountGroup, g.Nature, SUM(t.AmountD) - SUM(t.AmountC) FROM "
                                      "tblLedgerDayTotal t JOIN tblLedger l ON l.LID = t.LID JOIN tblAccountGroup g ON "
                                      "g.AccountGroupID = l.AccountGroupID WHERE t.Optional = 0 AND t.TrDate >= " + d +
                                      " AND t.TrDate <= " + d + " AND g.Nature IN ('Direct Expense', 'Direct Income', "
                                      "'InDirect Expense', 'InDirect Income') GROUP BY g.AccountGroupID, "
                                      "g.AccountGroup, g.Nature ORDER BY g.AccountGroup",
                                      {from, to})
                                .size());
                continue;
            }
            rows += int(s.db.rows("SELECT g.AccountGroup, g.Nature, v.* FROM (SELECT l.AccountGroupID, "
                                  "SUM(t.AmountD) - SUM(t.AmountC) AS Balance, SUM(CASE WHEN t.TrDate >= " + d +
                                  " THEN t.AmountD - t.AmountC ELSE 0 END) AS Year, SUM(CASE WHEN t.TrDate < " + d +
                                  " THEN t.AmountD - t.AmountC ELSE 0 END) AS Before FROM tblLedgerDayTotal t JOIN tblLedger l ON "
                                  "l.LID = t.LID WHERE t.Optional = 0 AND t.TrDate <= " + d + " GROUP BY "
                                  "l.AccountGroupID) v JOIN tblAccountGroup g ON g.AccountGroupID = v.AccountGroupID "
                                  "ORDER BY g.AccountGroup",
                                  {from.addDays(-1), from.addDays(-1), to})
                            .size());
            rows += int(s.db.rows("SELECT SUM(AmountC - AmountD) FROM tblVoucher WHERE Optional = 0 AND TrType = "
                                  "'Opening' AND DrLID = 0 AND TrDate <= " + d, {to})
                            .size());
            continue;
        }
        case Book::Outstanding:
            reportwindow::FillOutstanding(s, b->sizes.busyParty(), to, {}, 0, " Customer : ", false, nullptr, 0);
            break;
        case Book::CustomerWise:
            reportwindow::FillOutstanding(s, 0, to, {}, 0, " Customer : <ALL>", false, nullptr, 0);
            break;
        case Book::Monthly: reportwindow::MonthlySummary(s, from, to, false); break;
        case Book::DayBookYes:
        case Book::DayBookNo:
        case Book::DayBookDetailYes: dayBook(s, book, month, monthEnd); break;
        case Book::DayBookWindowYes:
        case Book::DayBookWindowNo: {
            // As the day book's menu entry opens it: the window's factory runs
            // the statement, the window is shown and painted.
            static AnsweringPrompter answering;
            answering.answer = book == Book::DayBookWindowNo ? ui::No : ui::Yes;
            ui::setPrompter(&answering);
            static const bool registered = [] {
                reportwindow::registerWindows();
                return true;
            }();
            (void)registered;
            shell::WindowRequest req;
            req.key = "DayBook";
            req.statement = "FillDayBook";
            req.fromDate = month;
            req.toDate = monthEnd;
            QWidget* w = (*shell::windowFactory("frmAccDisplay"))(req, nullptr);
            w->show();
            QApplication::processEvents();
            state.PauseTiming();
            if (auto* report = qobject_cast<reportwindow::frmAccDisplay*>(w)) rows = report->state().grid.rows();
            delete w;
            QApplication::processEvents();
            state.ResumeTiming();
            continue;
        }
        case Book::DayBookFloor:
            rows = dayBookFloor(b->db, month, monthEnd);
            continue;
        case Book::TaxSplitMonth:
        case Book::TaxSplitYear: {
            reports::TaxSplitArgs a;
            a.from = book == Book::TaxSplitMonth ? month : from;
            a.to = book == Book::TaxSplitMonth ? monthEnd : to;
            a.kinds = reports::Filter::salesKinds(0, {});
            a.caption = "Tax Split";
            a.displayType = "frmSalesReport_TaxSplitDateWise";
            reports::FillTaxSplitDateWiseSales(s, a);
            break;
        }
        case Book::TaxSplitFloor:
        case Book::TaxSplitYearFloor: {
            const bool year = book == Book::TaxSplitYearFloor;
            const QString d = b->db.dialect().dateParam();
            rows = int(b->db.rows("SELECT b.InvDate, l.CGSTTaxPer, l.SGSTTaxPer, l.IGSTTaxPer, SUM(l.CGSTTaxAmt), "
                                  "SUM(l.SGSTTaxAmt), SUM(l.IGSTTaxAmt), SUM(l.iTaxableAmt) FROM tblSales b "
                                  "JOIN tblSalesItem l ON l.InvID = b.InvId WHERE b.Cancelled = 0 AND b.InvDate "
                                  "BETWEEN " + d + " AND " + d + " GROUP BY b.InvDate, l.CGSTTaxPer, l.SGSTTaxPer, "
                                  "l.IGSTTaxPer", {year ? from : month, year ? to : monthEnd}).size());
            continue;
        }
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
        for (const auto& r : aliases) v.lines.push_back({db::toInt(r[0]), r[1].toString(), 10});
        // The year's first journal asks for its starting number, as the window does.
        v.startingNumber = 1;
        const bool saved = store.save(v).saved;
        state.PauseTiming();
        if (!saved) {
            state.SkipWithError("not saved");
            break;
        }
        store.deleteVoucher(v);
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
BOOK(ProfitAndLossYear_floor, PandLFloor)
BOOK(BalanceSheetYear, Balance)
BOOK(BalanceSheetYear_floor, BalanceFloor)
BOOK(OutstandingBusiest, Outstanding)
BOOK(CustomerWiseAll, CustomerWise)
BOOK(MonthlySummaryYear, Monthly)
BOOK(DayBookMonth_yes, DayBookYes)
BOOK(DayBookMonth_no, DayBookNo)
BOOK(DayBookMonth_detail_yes, DayBookDetailYes)
BOOK(DayBookMonth_floor, DayBookFloor)
BOOK(DayBookMonth_window_yes, DayBookWindowYes)
BOOK(DayBookMonth_window_no, DayBookWindowNo)
// A process of its own per run: the time is the report's, measured there.
#define FIRST_BOOK(name, which)                                                                            \
    BENCHMARK_CAPTURE(BM_Book, name##_SQLite, kSQLite, Book::which, true)                                 \
        ->Unit(benchmark::kMillisecond)->UseManualTime();                                                  \
    BENCHMARK_CAPTURE(BM_Book, name##_PostgreSQL, kPg, Book::which, true)                                  \
        ->Unit(benchmark::kMillisecond)->UseManualTime();

FIRST_BOOK(DayBookMonth_yes_first, DayBookYes)
FIRST_BOOK(DayBookMonth_floor_first, DayBookFloor)
BOOK(TaxSplitDateWiseMonth, TaxSplitMonth)
BOOK(TaxSplitDateWiseYear, TaxSplitYear)
BOOK(TaxSplitDateWiseMonth_floor, TaxSplitFloor)
BOOK(TaxSplitDateWiseYear_floor, TaxSplitYearFloor)

BENCHMARK_CAPTURE(BM_JournalSave50, SQLite, kSQLite)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(BM_JournalSave50, PostgreSQL, kPg)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
