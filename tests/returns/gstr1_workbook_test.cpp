// The workbook for the offline tool: sheets by name, headings in row 4, data
// from row 5 with identifiers as text and figures as numbers; never half a file.
#include "Gstr1Fixture.h"

#include "core/ui/XlsxReader.h"
#include "core/ui/XlsxWriter.h"
#include "returns/GovtWorkbook.h"
#include "returns/GstTexts.h"

#include <QDir>
#include <QFile>

using returns::Section;

// Exports the filled month and opens the file again with xlsx::Reader, so the checks fall on what
// the cells hold. Reader rows and columns count from 1 while the section's columns count from 0,
// hence the c + 1.
TEST_P(Gstr1Test, WorkbookReadBack)
{
    fillMonth();
    const QVector<Section> all = run(request());
    const QString path = returns::workbookPath("GSTR1", from, to);
    EXPECT_TRUE(path.endsWith("SQLBK/GSTR1_20240801_20240831.xlsx")) << path.toStdString();
    const returns::ExportResult r = returns::ExportToGovtTemplate(all, path);
    ASSERT_TRUE(r.written) << r.error.toStdString();

    xlsx::Reader book;
    ASSERT_TRUE(book.open(path)) << book.errorText().toStdString();
    // cdnur and exemp have tabs in the returns window but get no sheet for this month.
    EXPECT_EQ(book.sheetNames(), QStringList({"b2b,sez,de", "b2cl", "b2cs", "cdnr", "exp", "hsn", "docs"}));

    ASSERT_TRUE(book.selectSheet("b2b,sez,de"));
    for (int c = 0; c < 13; ++c) EXPECT_EQ(book.text(4, c + 1), section(all, "b2b,sez,de").columns[c].heading);
    // The stored type is checked as well as the text: a GSTIN, invoice number or HSN code held as
    // a number could lose leading zeros or be shown in another form.
    EXPECT_EQ(book.value(5, 1).typeId(), QMetaType::QString);
    EXPECT_EQ(book.value(5, 1).toString(), "32AAACR1234A1Z5");
    EXPECT_EQ(book.text(5, 2), "RAVI MEDICALS");                    // the party's name, not its code
    EXPECT_EQ(book.value(5, 3).typeId(), QMetaType::QString);       // the invoice number
    EXPECT_EQ(book.value(5, 4).toString(), "05-Aug-2024");          // the date as text
    EXPECT_EQ(book.value(5, 5).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(book.value(5, 5).toDouble(), 1128.0);
    EXPECT_DOUBLE_EQ(book.value(6, 11).toDouble(), 18.0);
    // Data ends at row 6: the month's one b2b invoice fills rows 5 and 6.
    EXPECT_TRUE(book.isEmpty(7, 1));
    // The summary: recipients, invoices, the invoice value once per invoice.
    EXPECT_EQ(book.text(1, 1), "Summary For B2B, SEZ, DE (4A, 4B, 6B, 6C)");
    EXPECT_EQ(book.text(2, 5), "Total Invoice Value");
    EXPECT_DOUBLE_EQ(book.value(3, 1).toDouble(), 1);
    EXPECT_DOUBLE_EQ(book.value(3, 3).toDouble(), 1);
    // Adding column 5 over both rows would count the invoice twice (2256.00); the taxable value in
    // column 12 does add up over the rows, to 1000.00.
    EXPECT_DOUBLE_EQ(book.value(3, 5).toDouble(), 1128.0);
    EXPECT_DOUBLE_EQ(book.value(3, 12).toDouble(), 1000.0);

    ASSERT_TRUE(book.selectSheet("hsn"));
    EXPECT_EQ(book.value(5, 1).typeId(), QMetaType::QString);
    EXPECT_EQ(book.value(5, 1).toString(), "3004");
    EXPECT_EQ(book.value(5, 3).toString(), "OTH-OTHERS");
    ASSERT_TRUE(book.selectSheet("docs"));
    EXPECT_EQ(book.text(5, 1), "Invoices for outward supply");
    EXPECT_DOUBLE_EQ(book.value(5, 4).toDouble(), 7);
    EXPECT_DOUBLE_EQ(book.value(5, 5).toDouble(), 1);

    // One section alone gives a workbook of one sheet.
    const returns::ExportResult one = returns::ExportToGovtTemplate({section(all, "b2cl")}, path);
    ASSERT_TRUE(one.written);
    xlsx::Reader again;
    ASSERT_TRUE(again.open(path));
    // The second export went to the same path, so a sheet left from the first workbook would show
    // up here.
    EXPECT_EQ(again.sheetNames(), QStringList({"b2cl"}));
}

// Each refusal must come back as written == false with a reason in error: sections without rows, a
// folder standing at the target path, and a parent folder that cannot be created.
TEST_P(Gstr1Test, NothingToExportAndFilesThatCannotBeWritten)
{
    const QVector<Section> empty = returns::Gstr1::layout(to);
    const QString path = returns::workbookPath("GSTR1", from, to);
    returns::ExportResult r = returns::ExportToGovtTemplate(empty, path);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.error, "There is nothing to export for this period.");
    // This has to run before the folder is made at the same path, because QFile::exists is true
    // for a folder too.
    EXPECT_FALSE(QFile::exists(path));

    fillMonth();
    const QVector<Section> all = run(request());
    // A folder where the file should go: the reason, and no file left behind.
    QDir().mkpath(path);
    r = returns::ExportToGovtTemplate(all, path);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(r.error.isEmpty());
    // The filter counts files only, hidden ones included: the folder at the path is not counted,
    // but a partly written temporary file would be.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    QDir(path).removeRecursively();

    // A folder that cannot be made (a file stands in its way).
    const QString blocked = tmp->filePath("blocked");
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    r = returns::ExportToGovtTemplate(all, blocked + "/GSTR1.xlsx");
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(r.error.isEmpty());
}

// Rows past the limit are dropped with a message, yet the export still counts as written. Data
// starts in row 5 and the last row used is 64999, so 64995 of the 65010 rows fit and 15 are lost.
TEST(Gstr1WorkbookRows, StopsAtTheRowLimit)
{
    ScopedPrompter prompts;
    QTemporaryDir dir;
    Section s;
    s.name = "hsn";
    returns::Column hsn;
    hsn.heading = "HSN";
    s.columns = {hsn};
    for (int i = 0; i < 65010; ++i) s.rows << QStringList{QString::number(1000 + i)};
    const QString path = dir.filePath("big.xlsx");
    ASSERT_TRUE(returns::ExportToGovtTemplate({s}, path).written);
    EXPECT_EQ(prompts->texts(), QStringList({"Maximum row limit exceeded."}));
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    ASSERT_TRUE(book.selectSheet(0));
    EXPECT_EQ(book.rowCount(), 64999);
    // Row 5 holds i = 0, so row 64999 holds i = 64994, whose text is 65994.
    EXPECT_EQ(book.text(64999, 1), QString::number(1000 + 64999 - 5));
}

TEST(Gstr1Texts, UnitsAsTheToolsCodes)
{
    struct Case {
        const char* unit;
        const char* uqc;
    };
    // Case does not matter, an empty unit counts as numbers, a complete code passes unchanged, and
    // a unit without a code of its own, such as JAR, becomes OTH-OTHERS.
    for (const Case& c : {Case{"", "NOS-NUMBERS"}, Case{"Nos", "NOS-NUMBERS"}, Case{"BOTTLE", "BTL-BOTTLES"},
                          Case{"box", "BOX-BOX"}, Case{"TAB", "TBS-TABLETS"}, Case{"TUBE", "TUB-TUBES"},
                          Case{"STRIP", "OTH-OTHERS"}, Case{"ML", "MLT-MILILITRE"}, Case{"KG", "KGS-KILOGRAMS"},
                          Case{"VIAL", "NOS-NUMBERS"}, Case{"Vials", "NOS-NUMBERS"}, Case{"VIA", "NOS-NUMBERS"},
                          Case{"AMPOULE", "NOS-NUMBERS"}, Case{"BTL-BOTTLES", "BTL-BOTTLES"},
                          Case{"mtr", "MTR-METERS"}, Case{"JAR", "OTH-OTHERS"}})
        EXPECT_EQ(returns::uqcFor(c.unit), c.uqc) << c.unit;
    // Whatever the unit, the code is one of the official list.
    EXPECT_EQ(returns::officialUqcCodes().size(), 45);
    // Only membership of the list is checked here, not which code each spelling gets.
    for (const char* unit : {"", "x", "VIALS", "sachet", "NOS", "OTHERS", "KGS.", "tabs"})
        EXPECT_TRUE(returns::officialUqcCodes().contains(returns::uqcFor(unit))) << unit;
    EXPECT_EQ(returns::toolDateText("06/Aug/24"), "06-Aug-2024");
    EXPECT_EQ(returns::toolDateText("2024-08-06"), "06-Aug-2024");
    // Text that is not a date comes back unchanged.
    EXPECT_EQ(returns::toolDateText("SB date"), "SB date");
    // The month ends on both sides of the change: up to April 2025 there is one hsn table, from
    // May 2025 hsn(b2b) and hsn(b2c).
    EXPECT_FALSE(returns::splitHsn(QDate(2025, 4, 30)));
    EXPECT_TRUE(returns::splitHsn(QDate(2025, 5, 31)));
    EXPECT_EQ(returns::paiseText(-1205), "-12.05");
    // In binary the sum is slightly more than 0.30; it must still come out as exactly 30 paise.
    EXPECT_EQ(returns::toPaise(0.1 + 0.2), 30);
}
