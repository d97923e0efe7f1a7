// Supplier-invoice import on a generated year of a wholesaler (DataGenerator):
//   ImportRead1000   reading a 1,000-line .xlsx invoice through its template
//                    into the import window's grid (file parsed, dates and
//                    numbers converted, supplier looked up, grid filled)
//   ImportWrite1000  importing those 1,000 lines as one purchase bill: items
//                    found by code or name, then the purchase save (header,
//                    lines, rates, 1,000 new batches in, postings, one
//                    transaction); the bill is removed again after each run
// Run with --benchmark_repetitions=5 for the median of five.

#include "BenchSupport.h"
#include "DataGenerator.h"
#include "purchase/ImportFixtures.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "purchase/PurchaseImport.h"
#include "purchase/PurchaseStore.h"
#include "purchase/frmExcelTempl.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kLines = 1000;

struct ImportBench {
    db::Database db;
    QString invoice;   // the .xlsx file
};

ImportBench* importBench(benchmark::State& state, db::Engine engine)
{
    static bench::ConsolePrompter quiet(true);
    ui::setPrompter(&quiet);
    static QTemporaryDir dir;
    static bench::PerEngine<ImportBench> open;
    ImportBench* b = open.get(state, engine, [engine] {
        ImportBench b;
        const bench::GenSizes sizes = bench::GenSizes::fromEnvironment();
        b.db = bench::benchDatabase(engine, sizes);
        // An invoice of 1,000 lines of items spread over the catalogue: codes
        // on most lines, only the name on every tenth.
        importtest::Cells c = importtest::sampleInvoice();
        for (auto k = c.begin(); k != c.end();) k = k->first.first >= 12 ? c.erase(k) : std::next(k);
        const int step = std::max(1, sizes.items / kLines);
        const auto items = b.db.rows("SELECT ItemCode, ItemName FROM tblItemMaster WHERE ItemID % ? = 0 "
                                     "ORDER BY ItemID LIMIT ?", {step, kLines});
        int r = 12;
        for (const auto& item : items) {
            const QString n = QString::number(r);
            importtest::set(c, "A" + n, r % 10 == 0 ? QString() : db::toText(item[0]));
            importtest::set(c, "B" + n, db::toText(item[1]));
            importtest::set(c, "C" + n, QString("IB%1").arg(r));
            importtest::set(c, "D" + n, QString("%1/28").arg(1 + r % 12, 2, 10, QChar('0')));
            importtest::set(c, "E" + n, double(1 + r % 9));
            importtest::set(c, "F" + n, double(r % 7 == 0));
            importtest::set(c, "G" + n, 10 + r % 37 + 0.35);
            importtest::set(c, "H" + n, (10 + r % 37) * 1.6);
            importtest::set(c, "I" + n, 6.0);
            importtest::set(c, "J" + n, 6.0);
            importtest::set(c, "K" + n, r % 4 == 0 ? 2.0 : 0.0);
            ++r;
        }
        b.invoice = dir.filePath(engine == db::Engine::SQLite ? "invoice-sqlite.xlsx" : "invoice-pg.xlsx");
        if (!importtest::writeXlsx(b.invoice, c)) throw db::DbError("the invoice could not be written");
        return b;
    });
    if (!b) return nullptr;
    gLogin().gAdoConnection = b->db;
    gLogin().gAccessLevel.clear();
    gSettings().gStateCode = 32;
    return b;
}

void ImportRead1000(benchmark::State& state, db::Engine engine)
{
    ImportBench* b = importBench(state, engine);
    if (!b) return;
    purchase::frmExcelTempl w;
    w.LoadWindow();
    w.showTemplate(importtest::sampleTemplate());
    for (auto _ : state) {
        if (!w.readFile(b->invoice) || w.lines().size() != size_t(kLines)) {
            state.SkipWithError("the invoice was not read");
            break;
        }
    }
}
BENCHMARK_CAPTURE(ImportRead1000, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(5);

void ImportWrite1000(benchmark::State& state, db::Engine engine)
{
    ImportBench* b = importBench(state, engine);
    if (!b) return;
    QString error;
    const auto sheet = purchase::openInvoiceSheet(b->invoice, &error);
    const purchase::InvoiceRead read = purchase::readInvoice(*sheet, importtest::sampleTemplate(), {}, b->db);
    purchase::PurchaseImporter importer(b->db, purchase::CalcSettings{2, 32});
    for (auto _ : state) {
        purchase::ImportLines lines = read.lines;
        const purchase::ImportResult r = importer.run(read.header, lines, {});
        state.PauseTiming();
        if (r.status != purchase::ImportResult::Imported) {
            state.SkipWithError("not imported");
            break;
        }
        {
            db::Transaction t(b->db);
            purchase::PurchaseStore::removeStoredBill(b->db, r.invId, "Purchase", true);
            b->db.exec("DELETE FROM tblStock WHERE Batch LIKE 'IB%'");
            b->db.exec("DELETE FROM tbluserLogs WHERE Action LIKE '%VoucherNo : 1234 %'");
            t.commit();
        }
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(ImportWrite1000, SQLite, db::Engine::SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ImportWrite1000, PostgreSQL, db::Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
