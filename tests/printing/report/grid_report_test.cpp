// The plain print of a grid: captions, column shares, orientation, total rows
// in place and bold, rule rows left out, pages numbered; prints kept apart.

#include "printing/FakeGrid.h"
#include "core/Globals.h"
#include "printing/report/GridReport.h"
#include "printing/report/ReportLayout.h"
#include <QFontMetricsF>
#include "printing/report/ReportTestHelpers.h"
#include "support/DbTest.h"

using namespace printing::report;

namespace {

// Builds small fake grids in memory, turns them into report documents with prepareGridReport, and
// checks either the resulting design or the text read back from its PDF. TotalsGrid adds row marks
// to the fake grid, and grid() fills one with cells whose text tells their row and column. The
// fixture sets the company name and amount format before each grid test, since headings and
// numeric columns are compared with them. Tests that read the PDF skip themselves when pdftotext
// is absent. The last test builds its own design and rows and asks ReportLayout directly.
class TotalsGrid : public testprint::FakeGrid {
public:
    using FakeGrid::FakeGrid;
    // Keyed by grid row, heading row included. The tests put 100 on a row to mark it as a total.
    QHash<int, int> rowMarks;
    // A row without a mark answers with an invalid QVariant rather than 0, so "no mark" stays
    // distinct from a mark of zero.
    QVariant rowData(int r) const override { return rowMarks.contains(r) ? QVariant(rowMarks[r]) : QVariant(); }
};

// Heading row "Col1".."ColN" and `rows` rows "r<i>c<j>".
TotalsGrid grid(int rows, int cols, double width = 1000)
{
    // One row more than asked for, because row 0 holds the captions; the data rows therefore run
    // from 1 to `rows`.
    TotalsGrid g(rows + 1, cols, width);
    for (int c = 0; c < cols; ++c) {
        g.set(0, c, QString("Col%1").arg(c + 1));
        for (int r = 1; r <= rows; ++r) g.set(r, c, QString("r%1c%2").arg(r).arg(c + 1));
    }
    return g;
}

} // namespace

class GridReportTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        gLogin().gCompanyName = "Sree Medicals";
        // Numeric columns take this format, so a cell holding "12.5" is expected in print as
        // "12.50".
        gSettings().gAmtFormat = "#0.00";
    }
};

TEST_F(GridReportTest, SharesAndPortraitPlaces)
{
    auto g = grid(2, 3);
    g.widths = {1000, 2000, 1000};
    // Shares are whole percentages of the total width: 1000 of 4000 gives 25 and 2000 of 4000
    // gives 50.
    EXPECT_EQ(gridColumnShares({1000, 2000, 1000}), (QList<int>{25, 50, 25}));
    auto doc = prepareGridReport(g, "", "Trial Balance");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->design().name, "rptVerticalprint");
    // Each share is 100 units wide per percent, with a gap of 100 between columns. The second
    // column starts at 0 + 2500 + 100 = 2600 and the third at 2600 + 5000 + 100 = 7700.
    const double lefts[] = {0, 2600, 7700}, widths[] = {2500, 5000, 2500};
    for (int k = 1; k <= 3; ++k) {
        const ReportControl* c = doc->design().control(QString("txtField%1").arg(k));
        EXPECT_DOUBLE_EQ(c->rect.left(), lefts[k - 1]) << k;
        EXPECT_DOUBLE_EQ(c->rect.width(), widths[k - 1]) << k;
        EXPECT_EQ(doc->design().control(QString("Label%1").arg(k))->caption, QString("Col%1").arg(k));
    }
    // The design has more caption labels than this grid has columns; those left over must be
    // hidden, or their design-time text would print.
    EXPECT_FALSE(doc->design().control("Label4")->visible) << "no placeholder captions";
}

TEST_F(GridReportTest, OrientationByVisibleColumns)
{
    // Ten visible columns are the most that still print upright. With 25, visibleColumns still
    // counts them all, but a detail row stores only the first 20 cells.
    struct Case { int cols; const char* design; int stored; } cases[] = {
        {10, "rptVerticalprint", 10}, {11, "rptHorizontalprint", 11}, {25, "rptHorizontalprint", 20}};
    for (const auto& c : cases) {
        // One column more than the case asks for, so that hiding column 0 leaves exactly c.cols
        // visible.
        auto withHidden = grid(1, c.cols + 1);
        withHidden.widths[0] = 0;   // a hidden column is neither stored nor printed
        const GridPrintRows rows = gridPrintRows(withHidden);
        EXPECT_EQ(rows.visibleColumns, c.cols);
        EXPECT_EQ(rows.detail.value(0).size(), c.stored);
        EXPECT_EQ(rows.detail.value(0).value(0), "r1c2") << "the next visible column moves up";
        auto doc = prepareGridReport(withHidden, "", "h");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->design().name, c.design) << c.cols;
        EXPECT_EQ(doc->design().landscape, c.cols > 10);
    }
}

TEST_F(GridReportTest, TotalRowsPrintInPlaceAndRulesAreLeftOut)
{
    if (!testreport::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    // Row 0 is the heading, rows 1 to 6 are a sale, its total, a rule, a second sale, its total
    // and a long text.
    TotalsGrid g(7, 2);
    g.widths = {3000, 1500};
    g.set(0, 0, "Particulars"); g.set(0, 1, "Amount");
    g.set(1, 0, "Sales 5%"); g.set(1, 1, "12.5");
    // The mark, not the word "Total:", is set apart from the cell text here. Two marked rows with
    // the same caption show that a later total does not replace an earlier one.
    g.set(2, 0, "Total:"); g.set(2, 1, "12.50"); g.rowMarks[2] = 100;
    // A row holding nothing but underscores is a drawn rule on screen; it must not reach the
    // paper.
    g.set(3, 0, QString(81, '_'));
    g.set(4, 0, "Sales 12%"); g.set(4, 1, "20");
    g.set(5, 0, "Total:"); g.set(5, 1, "20.00"); g.rowMarks[5] = 100;
    // Long like the rule above but made of letters, so length alone must not cause a row to be
    // dropped or cut.
    g.set(6, 0, QString(60, 'x'));
    auto doc = prepareGridReport(g, "Report", "Tax by rate");
    ASSERT_TRUE(doc);
    // The second column holds numbers in its total rows, so it gets alignment 1 and the amount
    // format; the text column keeps alignment 0.
    EXPECT_EQ(doc->design().control("txtField2")->align, 1);
    EXPECT_EQ(doc->design().control("txtField2")->format, "#0.00");
    EXPECT_EQ(doc->design().control("txtField1")->align, 0);
    const QString p = testreport::pdfPages(*doc, tmp->path()).join("\f");
    // The cell holds "12.5", so finding "12.50" beside "Sales 5%" shows that the format reaches
    // detail rows as well as totals.
    EXPECT_FALSE(testreport::lineWith(p, {"Sales 5%", "12.50"}).isEmpty()) << p.toStdString();
    EXPECT_FALSE(testreport::lineWith(p, {"Total:", "12.50"}).isEmpty());
    EXPECT_FALSE(testreport::lineWith(p, {"Total:", "20.00"}).isEmpty()) << "both totals print";
    EXPECT_TRUE(p.contains(QString(60, 'x'))) << "a long first cell prints whole";
    EXPECT_FALSE(p.contains("____")) << "rule rows are left out";
    EXPECT_FALSE(p.contains("Field1:"));
    EXPECT_TRUE(p.contains("Tax by rate"));
    EXPECT_TRUE(p.contains("Report"));
    EXPECT_TRUE(p.contains("Sree Medicals"));
}

TEST_F(GridReportTest, TotalCellZeroOrTextLeavesTheColumnLeft)
{
    // A column becomes numeric only through a total cell with a nonzero number. "0" and "TOTAL"
    // both fail that, so alignment stays 0 and no format is set.
    for (const char* cell : {"0", "TOTAL"}) {
        TotalsGrid g(2, 2);
        g.set(0, 0, "A"); g.set(0, 1, "B");
        g.set(1, 0, "Total"); g.set(1, 1, cell); g.rowMarks[1] = 100;
        auto doc = prepareGridReport(g, "", "h");
        EXPECT_EQ(doc->design().control("txtField2")->align, 0) << cell;
        EXPECT_TRUE(doc->design().control("txtField2")->format.isEmpty()) << cell;
    }
}

TEST_F(GridReportTest, TwoPagesNumberedWithCaptionsOnBoth)
{
    if (!testreport::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    // 80 data rows are too many for one page but fit on two; a change in row height or margins can
    // move this count.
    auto g = grid(80, 3);
    const QStringList pages = testreport::pdfPages(*prepareGridReport(g, "", "Ledger"), tmp->path());
    ASSERT_EQ(pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(pages[i].contains(QString("Page %1 of 2").arg(i + 1))) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains("Col1")) << i;
    }
    EXPECT_TRUE(pages[0].contains("r1c1"));
    // The last cell of the last row, so nothing was lost at the page break.
    EXPECT_TRUE(pages[1].contains("r80c3"));
}

TEST_F(GridReportTest, TwoPrintsAtOnceKeepTheirOwnRows)
{
    if (!testreport::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    TotalsGrid a(2, 1), b(2, 1);
    a.set(0, 0, "Name"); a.set(1, 0, "Only in A");
    b.set(0, 0, "Name"); b.set(1, 0, "Only in B");
    auto docA = prepareGridReport(a, "A", "first");
    // Both documents exist before either is rendered. If rows were kept in a shared place, this
    // call would overwrite those of A and the first PDF would show B.
    auto docB = prepareGridReport(b, "B", "second");   // prepared before A is printed
    QTemporaryDir da, dbb;
    const QString pa = testreport::pdfPages(*docA, da.path()).join("\f");
    const QString pb = testreport::pdfPages(*docB, dbb.path()).join("\f");
    EXPECT_TRUE(pa.contains("Only in A"));
    EXPECT_FALSE(pa.contains("Only in B"));
    EXPECT_TRUE(pb.contains("Only in B"));
    EXPECT_FALSE(pb.contains("Only in A"));
}

// A name too long for its one-line box goes on to the next line where the
// band has room for it whole; only where it has none is it cut with a mark.
TEST(ReportLayoutNames, ANameWrapsWhereTheBandHoldsItWhole)
{
    using namespace printing::report;
    const QString name = QStringLiteral("SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS");
    // The box is 240 high. A band of 600 has room for a second line of that height (480), while
    // 260 has not.
    for (const double band : {600.0, 260.0}) {
        ReportDesign d;
        d.name = QStringLiteral("names");
        ReportSection detail;
        detail.kind = SectionKind::Detail;
        detail.height = band;
        ReportControl c;
        c.name = QStringLiteral("txtName");
        c.kind = ControlKind::Text;
        c.field = QStringLiteral("Name");
        // The box gets 60% of the name's measured width, so the name overflows one line whatever
        // font the machine supplies, yet fits on two.
        c.rect = QRectF(0, 0, QFontMetricsF(c.font()).horizontalAdvance(name) * 0.6, 240);
        detail.controls << c;
        d.sections << detail;
        // The row refers to its column names through a shared pointer, and values match names by
        // position.
        auto cols = std::make_shared<db::RowColumns>();
        cols->names << QStringLiteral("Name");
        RowSet data;
        DataRow r;
        r.row.columns = cols;
        r.row.values << name;
        data.rows.push_back(r);
        const ReportLayout l(d, data);
        const std::vector<PlacedText> texts = l.placedTexts(0);
        // The name must come out as one placed text even when it wraps; the index 0 below depends
        // on this.
        ASSERT_EQ(texts.size(), 1u);
        if (band == 600) {
            EXPECT_EQ(texts[0].text, name) << "whole, on two lines";
            // Wrapping is left to the drawing flags: the text itself stays unbroken.
            EXPECT_TRUE(texts[0].flags & Qt::TextWordWrap);
        } else {
            // In the low band the text is shortened and ends with the cut mark '~'.
            EXPECT_TRUE(texts[0].text.endsWith(u'~')) << texts[0].text.toStdString();
        }
    }
}
