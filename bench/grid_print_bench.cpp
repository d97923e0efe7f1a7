// Printing a report grid: the statement of the busiest customer of the
// generated wholesaler (every posting on the customer's ledger, a running
// balance) paginated for the print dialog, rendered to a PDF file, and made
// into text pages for a dot-matrix printer (bytes only, nothing sent).
#include "BenchSupport.h"

#include "core/Numbers.h"
#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "printing/GraphicRenderer.h"
#include "printing/GridPrintEngine.h"
#include "printing/GridText.h"
#include "printing/ModelGrid.h"

#include <QPainter>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace printing;

namespace {

// Lays out one customer's ledger statement as a grid and times three ways of printing it. The
// statement is read from the database once, on first use, and shared by the benchmarks, so no
// timed loop includes the queries. Paginating and PDF rendering both set up a new engine through
// prepare(), then measure and count pages; only the PDF run goes on to render. The text run
// bypasses the engine and turns the same grid straight into byte arrays. The grid points at the
// model beside it, so the two must live together.
struct Statement {
    QStandardItemModel model;
    std::unique_ptr<ModelGrid> grid;
};

// The statement rows of the customer with the most postings.
const Statement* statement(benchmark::State& state)
{
    // Stays null when the database can't be opened, so the next benchmark tries again; once
    // filled, it is kept until the program ends.
    static std::unique_ptr<Statement> s;
    if (s) return s.get();
    const bench::OpenedDb* o = bench::openedDatabase(state, db::Engine::SQLite);
    if (!o) return nullptr;
    const db::Database& db = o->db;
    // Customers with equally many postings are ordered by DrLID, so the same data gives the same
    // customer on each run.
    const QVariant lid = db.scalar(
        "SELECT v.DrLID FROM tblVoucher v JOIN tblLedger l ON l.LID = v.DrLID WHERE l.GroupName = 'CUSTOMER' "
        "GROUP BY v.DrLID ORDER BY COUNT(*) DESC, v.DrLID LIMIT 1", {});
    // The running balance depends on this order; MainID settles the order of postings on the same
    // date.
    const auto rows = db.rows("SELECT TrDate, TrType, VchNo, Particulars, AmountD, AmountC FROM tblVoucher "
                              "WHERE DrLID = ? ORDER BY TrDate, MainID", {lid});
    s = std::make_unique<Statement>();
    s->model.setColumnCount(7);
    s->model.setHorizontalHeaderLabels({"Date", "Type", "No", "Particulars", "Debit", "Credit", "Balance"});
    double balance = 0;
    for (const auto& r : rows) {
        const double d = r[4].toDouble(), c = r[5].toDouble();
        // A debit raises the balance and a credit lowers it: a debit of 100 and then a credit of
        // 40 give 100 and 60.
        balance += d - c;
        QList<QStandardItem*> items;
        // A zero debit or credit is left blank, while the balance is written even when it is zero.
        items << new QStandardItem(r[0].toDate().toString("dd-MMM-yyyy")) << new QStandardItem(r[1].toString())
              << new QStandardItem(r[2].toString()) << new QStandardItem(r[3].toString())
              << new QStandardItem(d ? Numbers::Format(d, "#0.00") : QString())
              << new QStandardItem(c ? Numbers::Format(c, "#0.00") : QString())
              << new QStandardItem(Numbers::Format(balance, "#0.00"));
        // Columns 4 to 6 are the amounts: Debit, Credit and Balance.
        for (int k = 4; k < 7; ++k) items[k]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        s->model.appendRow(items);
    }
    s->grid = std::make_unique<ModelGrid>(&s->model);
    // One width for each of the seven columns, 10000 in total; a column added to the model needs
    // its width here too.
    s->grid->setColumnWidths({1300, 1200, 900, 2600, 1300, 1300, 1400});
    return s.get();
}

// Brings a new engine to the point where measure() can follow. The engine is handed pointers to
// the grid and the printer, so both must outlive its use. The margins come last, after the
// options, measuring device and page geometry are set.
void prepare(GridPrintEngine& e, const GridSource& g, const QPrinter& printer)
{
    e.setGrid(&g);
    e.options.ApplyDefaultSettings(1631, "Sree Medicals", 1, g.font());
    e.options.subHeadings = "Ledger Statement";
    e.options.readBitSets(true, false);
    e.setMeasureDevice(&printer);
    e.setGeometry(PageGeometry::fromLayout(printer.pageLayout()));
    e.setupMargins();
}

void BM_GridPrintPaginate(benchmark::State& state)
{
    const Statement* s = statement(state);
    if (!s) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int pages = 0;
    for (auto _ : state) {
        // A new engine for each run, so no page count is carried over from the run before.
        GridPrintEngine e;
        prepare(e, *s->grid, printer);
        e.measure();
        e.CountPages();
        pages = e.pageCount();
    }
    state.counters["rows"] = s->model.rowCount();
    state.counters["pages"] = pages;
}

void BM_GridPrintPdf(benchmark::State& state)
{
    const Statement* s = statement(state);
    if (!s) return;
    // Removes the folder and the PDF in it when the benchmark returns.
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        // Made anew in each run, so its setup is part of the time; each run writes to the same
        // file name.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("statement.pdf"));
        GridPrintEngine e;
        prepare(e, *s->grid, printer);
        e.measure();
        e.CountPages();
        PrinterTarget target(&printer);
        QString error;
        if (!e.render(target, &error)) state.SkipWithError(qPrintable(error));
        pages = e.PrintProgress();
    }
    state.counters["rows"] = s->model.rowCount();
    state.counters["pages"] = pages;
}

void BM_GridPrintTextPages(benchmark::State& state)
{
    const Statement* s = statement(state);
    if (!s) return;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QList<QByteArray> jobs = mdlReports::GridTextJobs(*s->grid, "Ledger Statement", 59, 1, {});
        // Set back for each run, so the counter gives the size of one printout and not the sum of
        // them all.
        bytes = 0;
        for (const QByteArray& j : jobs) bytes += j.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = s->model.rowCount();
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_GridPrintPaginate)->Unit(benchmark::kMillisecond);
// The count is fixed at two here, while the other two benchmarks leave it to the library.
BENCHMARK(BM_GridPrintPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridPrintTextPages)->Unit(benchmark::kMillisecond);
