// A bill written to a spreadsheet: title block, visible grid columns from row
// 11, totals after the grid, zero cells empty and amounts with two decimals.

#include "core/ui/Desktop.h"
#include "core/ui/XlsxReader.h"
#include "printing/BillExport.h"
#include "support/DbTest.h"

#include <QProcess>
#include <QStandardPaths>

using namespace printing;

// Adds nothing to UiTest. It gives these tests their own suite name and the temporary directory
// `tmp`.
class BillExportTest : public UiTest {};

TEST_F(BillExportTest, ThreeLineBillLayout)
{
    ExportGrid g;
    // A width of 0 hides a column, but -1 does not: "No" is still expected in sheet column 1. The
    // five visible columns land in sheet columns 1 to 5.
    g.columnTwips = {-1, 0, 1500, 1500, 1500, 1200};
    // Row 0 holds the headings and goes to sheet row 11, so grid row n is found at sheet row 11 +
    // n.
    g.rows = {
        {"No", "hidden", "Item", "Qty", "Amount", "Rate"},
        {"1", "h1", "Paracetamol", "2", "12.5", "1.05"},
        {"2", "h2", "Crocin", "0", "0", "_____"},
        {"3", "h3", "  Dolo  ", "1", "100", "x"},
        {"", "", "", "", "", ""},
    };
    BillPrintRecord b;
    b.reset(3);
    b.InvNo = "42";
    b.InvDate = "14/Dec/26";
    b.CashBill = "CASH";
    b.PartyName = "Ravi";
    b.PartyGSTIN = "32ABC";
    b.GrossAmount = "112.50";
    b.BillAmount = "112.50";
    const QString path = tmp->filePath("bill.xlsx");
    ASSERT_TRUE(ExportTransToExcel(g, "SERVER1", "Sales", {}, b, path));

    // The workbook is read back from disk, so the checks cover what was written and not what the
    // exporter held in memory.
    xlsx::Reader r;
    ASSERT_TRUE(r.open(path)) << r.errorText().toStdString();
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_EQ(r.sheetNames().value(0), "sheet1");
    EXPECT_EQ(r.text(1, 1), "SERVER1");
    EXPECT_TRUE(r.isEmpty(2, 1));
    EXPECT_EQ(r.text(3, 1), "Sales");
    EXPECT_EQ(r.text(4, 1), " InvoiceNo : 42");
    EXPECT_EQ(r.text(7, 11), " Part GSTIN : 32ABC");
    // Grid rows 11..15; the hidden column is left out without a gap.
    EXPECT_EQ(r.text(11, 1), "No");
    EXPECT_EQ(r.text(11, 2), "Item");
    EXPECT_EQ(r.text(12, 2), "Paracetamol");
    // Grid column 4 is also sheet column 4: the sheet counts from 1, and the hidden column takes
    // that one away again.
    EXPECT_EQ(r.value(12, 4).toDouble(), 12.5);
    EXPECT_EQ(r.value(12, 5).toDouble(), 1.05);
    EXPECT_TRUE(r.isEmpty(13, 3)) << "a zero quantity is empty";
    EXPECT_TRUE(r.isEmpty(13, 4));
    EXPECT_TRUE(r.isEmpty(13, 5)) << "a rule of underscores is empty";
    EXPECT_EQ(r.text(14, 2), "Dolo");
    // The blank last row still takes up a sheet row, which is why the totals start at 11 + 5 = 16.
    EXPECT_TRUE(r.isEmpty(15, 1));
    // Totals from row 16.
    EXPECT_EQ(r.text(16, 1), " GrossAmount : 112.50");
    EXPECT_EQ(r.text(26, 1), " Bill Amount : 112.50");

    // 12.5 carries the two-decimal format, 1.05 (holding ".0") keeps its own.
    if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
        // An .xlsx file is a zip archive, so the style sheet can be read straight from it. Where
        // unzip is not installed this check is left out and the test can still pass.
        QProcess p;
        p.start("unzip", {"-p", path, "xl/styles.xml"});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_TRUE(p.readAllStandardOutput().contains("formatCode=\"#0.00\""));
    }
}

TEST_F(BillExportTest, ExportOpensTheWorkbook)
{
    QString opened;
    // Notes the file that the export asks to have opened. The handler holds a reference to the
    // local `opened`, so it must be cleared before this test ends.
    ui::setOpenHandler([&](const QUrl& u) { opened = u.toLocalFile(); return true; });
    ExportGrid g;
    g.columnTwips = {1000};
    g.rows = {{"No"}};
    BillPrintRecord b;
    const QString path = ExportBillToSpreadsheet(g, "S", "Sales", b);
    ui::setOpenHandler({});
    EXPECT_FALSE(path.isEmpty());
    EXPECT_EQ(opened, path);
    // With no path passed in, the export picks its own, and it has to lie below the test's
    // temporary directory.
    EXPECT_TRUE(path.startsWith(tmp->path()));
}
