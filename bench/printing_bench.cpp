// Bill printing: a 100-line bill (4 pages at 25 lines) rendered to preview
// pages and to a PDF file, a scheme file read and written, and a 200-line text
// bill (built-in text layout, 25 lines a page) to printer bytes.
#include "printing/BuiltInLayouts.h"
#include "printing/Cp1252.h"
#include "printing/GraphicPrinter.h"
#include "printing/GraphicRenderer.h"
#include "printing/GraphicScheme.h"
#include "printing/TextBillRenderer.h"
#include "printing/TextScheme.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace printing;

namespace {

// Times the print paths on fixed inputs: benchScheme and benchBill build a scheme and a filled
// bill record before the timed loop, and each pass then renders or converts them anew. Renderers
// and targets are created inside the loop, so their construction counts in the figures. The three
// bill benchmarks also check the page count or the render result, so a broken layout shows as an
// error instead of an odd timing.
GraphicScheme benchScheme()
{
    GraphicScheme s;
    s.setSchemeText(fillCompanyPlaceholders(builtInLayout("Sales", "RETAIL-WINDOWS.txt").text,
                                            "Sree Medicals", "MG Road, Kochi"));
    s.noOfItems = "25";
    s.paperWidth = "8.25";
    s.paperHeight = "11.25";
    return s;
}

BillPrintRecord benchBill(int lines)
{
    BillPrintRecord b;
    // Must come before the rows are filled. For 100 lines it is passed 300, well above the highest
    // index written below.
    b.reset(lines + 200);
    b.PartyName = "Ravi Medicals";
    b.InvNo = "4711";
    b.InvDate = "14/Dec/26";
    b.BillAmount = "12345.00";
    b.Inwords = "Rupees Twelve Thousand Three Hundred Forty Five Only";
    // Rows are numbered from 1, so slot 0 stays unfilled and the last index equals the ItemCount
    // set below.
    for (int i = 1; i <= lines; ++i) {
        b.SlNo[i] = QString::number(i);
        b.MnfCode[i] = "CIP";
        b.ItemName[i] = QString("Paracetamol 500 mg tablet %1").arg(i);
        b.BatchCode[i] = "B1234";
        b.ExpiryDate[i] = "05/27";
        b.MRP[i] = "45.00";
        b.UNIT[i] = "10s";
        b.Qty[i] = "2";
        b.Rate[i] = "40.18";
        b.NetVal[i] = "80.36";
        b.TaxAmt[i] = "9.64";
        b.Total[i] = "90.00";
    }
    b.ItemCount = lines;
    return b;
}

void BM_RenderPreview100Lines(benchmark::State& state)
{
    const GraphicScheme s = benchScheme();
    const BillPrintRecord b = benchBill(100);
    for (auto _ : state) {
        PictureTarget t;
        GraphicRenderer r(s, b, RenderSettings::fromScheme(s, 1.0));
        r.render(t);
        benchmark::DoNotOptimize(t.pages.size());
        // noOfItems is 25, so 100 lines need 100 / 25 = 4 pages; change the scheme or the line
        // count and this number must follow.
        if (t.pages.size() != 4) state.SkipWithError("expected 4 pages");
    }
}
BENCHMARK(BM_RenderPreview100Lines)->Unit(benchmark::kMillisecond);

void BM_RenderPdf100Lines(benchmark::State& state)
{
    // Made outside the loop, so creating and deleting the folder is not timed; each pass writes to
    // the same file name in it.
    QTemporaryDir dir;
    const GraphicScheme s = benchScheme();
    const BillPrintRecord b = benchBill(100);
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("bill.pdf"));
        // Puts the painter's origin at the paper's corner instead of the printable area's.
        printer.setFullPage(true);
        PrinterTarget t(&printer);
        GraphicRenderer r(s, b, RenderSettings::fromScheme(s, 1.0));
        if (!r.render(t)) state.SkipWithError("PDF failed");
    }
}
BENCHMARK(BM_RenderPdf100Lines)->Unit(benchmark::kMillisecond);

void BM_SchemeFileLoadSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("db_RETAIL-WINDOWS-Sales.txt");
    // The first pass reads this file, so it has to exist before the loop starts.
    writeSchemeBytes(path, cp1252::encode(benchScheme().schemeText()), nullptr);
    for (auto _ : state) {
        QByteArray bytes;
        readSchemeBytes(path, &bytes, nullptr);
        GraphicScheme s;
        s.setSchemeText(cp1252::decode(bytes));
        writeSchemeBytes(path, cp1252::encode(s.schemeText()), nullptr);
    }
}
BENCHMARK(BM_SchemeFileLoadSave)->Unit(benchmark::kMicrosecond);

} // namespace

void BM_TextBill200LinesToBytes(benchmark::State& state)
{
    // The template holds several sections parted by the byte 0xA2; index 1 below takes the text
    // after the first separator, so the template needs at least one.
    const QList<QByteArray> sections = FillTemplateStrValue().split(char(0xA2));
    TextSchemeSettings settings;
    settings.itemLines = "25";
    settings.footerLines = "28";
    settings.fontName = "DRAFT";
    settings.fontSize = "10";
    const BillPrintRecord b = benchBill(200);
    for (auto _ : state) {
        const TextBillRenderer r(sections[1], settings, b);
        const QByteArray bytes = r.printStream();
        benchmark::DoNotOptimize(bytes.size());
        // itemLines is 25, so 200 / 25 = 8 pages.
        if (r.pageCount() != 8) state.SkipWithError("expected 8 pages");
    }
}
BENCHMARK(BM_TextBill200LinesToBytes)->Unit(benchmark::kMillisecond);
