// The report grid's shared operations, the query runner and the remembered
// column widths.

#include "BooksFixture.h"
#include "reportwindow/GridHelpers.h"

using namespace reportwindow;

namespace {

class GridHelpersTest : public UiTest {};

TEST_F(GridHelpersTest, TotalsRulesAndRepeatedValues)
{
    struct Case { bool strList; const char* cells[4]; const char* total; };
    for (const Case& c : {Case{false, {"", "12", "0", "3.5"}, "15.50"}, Case{true, {"", "12", "0", "3.5"}, "15.50"}}) {
        ReportGrid g;
        g.setCols(6);
        g.reset(4);
        for (int r = 0; r < 4; ++r) g.setText(r + 1, 5, c.cells[r]);
        if (c.strList) SumupColsStr(g, 1, "0,5");
        else SumupCols(g, 1, {5});
        const int total = 6;
        EXPECT_EQ(g.text(total, 0), "Total:");
        EXPECT_EQ(g.text(total, 5), c.total);
        EXPECT_EQ(g.text(5, 0), ruleText());
        EXPECT_EQ(g.text(7, 3), ruleText());
        EXPECT_EQ(g.text(2, 5), "12.00");
        EXPECT_EQ(g.text(4, 5), "3.50");
        // SumupCols leaves the empty cell and the 0; the list form writes 0.00.
        EXPECT_EQ(g.text(1, 5), c.strList ? "0.00" : "");
        EXPECT_EQ(g.text(3, 5), c.strList ? "0.00" : "0");
        EXPECT_EQ(g.rowData(total), c.strList ? 0 : 100);
    }

    ReportGrid g;
    g.setCols(2);
    g.reset(5);
    const char* values[5] = {"A", "A", "B", "B", "A"};
    for (int r = 0; r < 5; ++r) g.setText(r + 1, 1, values[r]);
    Console(g, 1, "1");
    QStringList after;
    for (int r = 1; r <= 5; ++r) after << g.text(r, 1);
    EXPECT_EQ(after, QStringList({"A", "", "B", "", "A"}));

    g.setWidth(10000);
    g.setCols(3);
    g.setColWidth(1, 777);
    MangeColumnWidth(g, true, {0.1, -1, 0.5});
    EXPECT_EQ(g.colWidth(0), 1000);
    EXPECT_EQ(g.colWidth(1), 777);
    EXPECT_EQ(g.colWidth(2), 5000);

    DrawLineOnGrid(g, 1, 5);                  // beyond the last column: nothing
    EXPECT_EQ(g.text(1, 2), "");
    ReportGrid two;                           // heading and one row: nothing shaded
    two.setCols(2);
    two.setColWidth(0, 1000);
    FillStyletoFlexGrid(two);
    EXPECT_FALSE(two.cell(1, 0).back.isValid());
}

class ReportQueryTest : public BooksTest {};

TEST_P(ReportQueryTest, RunsReadOnlyQueriesAndFlattensParentAndChildRows)
{
    postFixture();
    ReportState s;
    const int before = db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher"));
    for (const char* bad : {"DELETE FROM tblVoucher", "SELECT 1; DELETE FROM tblVoucher",
                            "WITH x AS (DELETE FROM tblVoucher RETURNING *) SELECT * FROM x"}) {
        prompts->expect("SELECT");
        EXPECT_FALSE(FillExcelReport(s, {bad, {}}, "Report", "frmX_1", QVariant(), QVariant())) << bad;
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher")), before);
    EXPECT_TRUE(isReadOnlyQuery("SELECT 'DELETE' AS Word FROM tblLedger"));

    // A parent query of ledgers and a child query of their postings: one row
    // per child with its parent's columns.
    ASSERT_TRUE(FillExcelReport(
        s, {"SELECT LID, LAliasName FROM tblLedger WHERE LID IN (?, ?) ORDER BY LID", {kCustomer, kSupplier}},
        "Ledgers", "frmX_2", QVariant(), "not a date", {}, false,
        {"SELECT DrLID, TrType, AmountD, AmountC FROM tblVoucher WHERE DrLID IN (?, ?) ORDER BY MainID",
         {kCustomer, kSupplier}},
        "LID", "DrLID"));
    EXPECT_EQ(s.displayType, "frmX_2");
    EXPECT_EQ(s.caption, "Ledgers");
    EXPECT_EQ(s.to, workDate);                 // not a date: the working date
    EXPECT_EQ(s.from, QDate::currentDate());   // null: today
    EXPECT_FALSE(s.showPickers);
    EXPECT_EQ(s.grid.text(0, 1).toLower(), "laliasname");
    EXPECT_EQ(s.grid.text(0, 3).toLower(), "trtype");
    QStringList rows;
    for (int r = 1; r < s.grid.rows(); ++r) rows << s.grid.text(r, 1) + " " + s.grid.text(r, 3);
    EXPECT_EQ(rows, QStringList({"C Sales", "C Receipt", "S Purchase"}));
}

TEST_P(ReportQueryTest, ColumnWidthsPerReportAndComputer)
{
    ReportGrid g;
    g.setCols(5);
    for (int c = 0; c < 5; ++c) g.setColWidth(c, 100 * (c + 1));
    const QString key = widthsKey("VarnokTest", "TrialBalance");
    // First run on a computer: an empty row is stored and nothing changes.
    MemGridListColPos("VarnokTest", g, "TrialBalance", false);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {key})), 1);
    EXPECT_EQ(g.colWidth(0), 100);
    db.exec("UPDATE tblSettings SET valueName = ':1500:0:2000' WHERE KeyName = ?", {key});
    MemGridListColPos("VarnokTest", g, "TrialBalance", false);
    EXPECT_EQ(g.colWidths(), QVector<double>({1500, 200, 2000, 400, 500}));

    gLogin().gSystemName = "DESK2";
    MemGridListColPos("VarnokTest", g, "TrialBalance", true);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {key})), 2);
    EXPECT_EQ(db::toText(db.scalar("SELECT valueName FROM tblSettings WHERE KeyName = ? AND SystemName = 'DESK2'",
                                   {key})), ":1500:200:2000:400:500");
    ReportState s;
    s.displayType = "TrialBalance";
    ResetControlLayout(s);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {key})), 1);
}

VARNOK_DB_TEST(ReportQueryTest);

} // namespace
