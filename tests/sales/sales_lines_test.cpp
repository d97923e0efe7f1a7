// The sales bill's lines as read once from the grid: figures as numbers,
// dates as dates, the item as its id; the arithmetic works on them alone.

#include "sales/SalesBillCalc.h"
#include "sales/SalesColumns.h"
#include "sales/SalesLines.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// Checks the step that turns a table's cell texts into typed lines, and that the bill arithmetic
// gives the same result on those lines as on the table itself. The tests share one two-line bill
// from twoLines(), and alter single cells where they need odd input. For the comparison, the bill
// is worked out twice from equal settings and boxes, once on each form. Results on the typed lines
// stay in them until showLines() writes them to the table.
CalcSettings calcSettings()
{
    CalcSettings s;
    s.roundOffMode = 1;
    s.companyStateCode = 32;
    return s;
}

// The state code equals the company's in calcSettings(), in keeping with lines that carry CGST and
// SGST and no IGST. The 5 % discount is on the whole bill and lowers the taxable value of its
// lines.
BillBoxes billBoxes()
{
    BillBoxes b;
    b.stateCode = 32;
    b.billDate = QDate(2025, 4, 1);
    b.discPer = 5;
    return b;
}

// Two lines (one at an inclusive rate) and the entry row.
MemoryLineTable twoLines()
{
    // Only rows 1 and 2 are filled below; row 3 stays empty to serve as the entry row.
    MemoryLineTable t(3);
    // The last figure is used for CGST and for SGST alike, so 6 stands for 12 % in all and 9 for
    // 18 %.
    const struct { const char* code; const char* qty; const char* rate; const char* incl; const char* gst; } in[] = {
        {"PCM500", "1,000", "2.35", "No", "6"}, {"AMOX", "3", "118.50", "Yes", "9"}};
    for (int r = 1; r <= 2; ++r) {
        const auto& l = in[r - 1];
        t.setItemId(r, 40 + r);
        t.setCell(r, ColItemCode, QLatin1String(l.code));
        t.setCell(r, ColItemName, QLatin1String(l.code));
        t.setCell(r, ColBatch, QStringLiteral("B1"));
        t.setCell(r, ColQty, QLatin1String(l.qty));
        t.setCell(r, ColRate, QLatin1String(l.rate));
        t.setCell(r, ColMrp, QStringLiteral("150"));
        t.setCell(r, ColRateIncl, QLatin1String(l.incl));
        t.setCell(r, ColCgstPer, QLatin1String(l.gst));
        t.setCell(r, ColSgstPer, QLatin1String(l.gst));
    }
    return t;
}

} // namespace

// The cells are made awkward on purpose: spaces around the code must be trimmed, and a lower-case
// yes must count as an inclusive rate.
TEST(SalesLines, ReadsEachCellAsWhatItHolds)
{
    MemoryLineTable t = twoLines();
    t.setCell(1, ColExpiry, QStringLiteral("01/Mar/27"));
    t.setCell(1, ColItemCode, QStringLiteral(" PCM500 "));
    t.setCell(2, ColRateIncl, QStringLiteral("yes"));
    const SalesLines lines = readLines(t);
    ASSERT_EQ(lines.billed(), 2);
    // The blank entry row is kept as a row but not counted as billed, so row numbers agree between
    // the lines and the table.
    ASSERT_EQ(lines.rowCount(), t.rowCount());
    const SalesLine& first = lines.row(1);
    EXPECT_EQ(first.itemId, 41);
    EXPECT_EQ(first.code, "PCM500");
    EXPECT_EQ(first[ColQty], 1000);   // "1,000" is a thousand
    EXPECT_EQ(first[ColRate], 2.35);
    EXPECT_EQ(first.expiry, QDate(2027, 3, 1));
    // No manufacturing date was entered, and an empty cell reads as an invalid date without being
    // reported as a bad figure.
    EXPECT_FALSE(first.mfgDate.isValid());
    EXPECT_FALSE(first.rateInclusive);
    EXPECT_TRUE(lines.row(2).rateInclusive);
    EXPECT_FALSE(first.blank);
    EXPECT_TRUE(first.badFigure.isEmpty());
    EXPECT_TRUE(lines.row(3).blank);   // the entry row
}

TEST(SalesLines, AFigureThatIsNoNumberIsNamedWithItsLine)
{
    // A negative free quantity is refused although it is a number, while a quantity of 2.5 passes.
    // An empty problem text means that no complaint is expected.
    const struct { int col; const char* text; const char* problem; } cases[] = {
        {ColQty, "5abc", "\"5abc\" in the quantity of line 2 (AMOX) is not a number. Please correct it."},
        {ColFree, "-1", "free quantity of line 2 (AMOX)"},
        {ColRate, "12.5.1", "\"12.5.1\" in the rate of line 2 (AMOX) is not a number."},
        {ColDiscPer, "5%", "\"5%\" in the discount % of line 2 (AMOX) is not a number."},
        {ColQty, "2.5", ""},
    };
    for (const auto& c : cases) {
        MemoryLineTable t = twoLines();
        t.setCell(2, c.col, QLatin1String(c.text));
        const SalesLines lines = readLines(t);
        EXPECT_TRUE(lines.row(1).badFigure.isEmpty()) << c.text;
        if (*c.problem == 0) EXPECT_TRUE(lines.row(2).badFigure.isEmpty()) << c.text;
        else EXPECT_TRUE(lines.row(2).badFigure.contains(QLatin1String(c.problem))) << lines.row(2).badFigure.toStdString();
    }
}

TEST(SalesLines, TheArithmeticOnTheLinesShowsWhatTheGridWorksOut)
{
    // Worked out on the grid (read, worked out, shown) and on lines read
    // once: the same cells, and each figure the number its text shows.
    MemoryLineTable grid = twoLines();
    BillBoxes onGrid = billBoxes();
    CalcAmounts(grid, onGrid, calcSettings());

    MemoryLineTable shownTo = twoLines();
    SalesLines lines = readLines(shownTo);
    BillBoxes onLines = billBoxes();
    CalcAmounts(lines, onLines, calcSettings());
    // The cells worked out wait here to be written; showLines() below writes them to the table and
    // leaves this empty.
    EXPECT_FALSE(lines.shown.empty());
    // Compared before anything is written back, so the figures must already be held in the lines
    // themselves.
    for (int r = 1; r <= 2; ++r) {
        EXPECT_EQ(lines.value(r, ColSlNo), r);
        for (int c : {ColAmount, ColDiscAmt, ColBillDisc, ColTaxable, ColCgstAmt, ColSgstAmt, ColNet})
            EXPECT_EQ(lines.value(r, c), grid.value(r, c)) << "line " << r << " column " << c;
    }
    showLines(shownTo, lines);
    EXPECT_TRUE(lines.shown.empty());
    // Every column is compared, not just the amounts, so a cell that showLines() missed or wrote
    // in a different format would fail.
    for (int r = 1; r < grid.rowCount(); ++r)
        for (int c = 0; c < ColCount; ++c) EXPECT_EQ(shownTo.cell(r, c), grid.cell(r, c)) << r << "," << c;
    EXPECT_EQ(onLines.netAmt, onGrid.netAmt);
    EXPECT_EQ(onLines.balance, onGrid.balance);
    EXPECT_EQ(onLines.totals.balance, onGrid.totals.balance);
    EXPECT_EQ(onLines.taxSplit, onGrid.taxSplit);
    EXPECT_EQ(GetTaxSplitString(lines), GetTaxSplitString(grid));
    // 1000 × 2.35 less 5 %, then 12 % GST; 3 at 118.50 with 18 % in it.
    EXPECT_EQ(grid.cell(1, ColTaxable), "2232.50");
    // The 5 % takes 117.50 off 2350.00. On the 2232.50 left, 6 % twice is 133.95 + 133.95 =
    // 267.90, which brings the line to 2500.40.
    EXPECT_EQ(grid.cell(1, ColNet), "2500.40");
}
