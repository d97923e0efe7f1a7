// The report grid's shared operations, the query runner and the remembered
// column widths.

#include "BooksFixture.h"
#include "reportwindow/GridHelpers.h"

using namespace reportwindow;

namespace {

// Fills small report grids by hand and reads the cells back, then runs the query runner and the
// stored column widths against a test database. Row 0 of a grid is its heading and the data starts
// at row 1, so reset(4) gives rows 1 to 4. The grid tests work on local grids alone. The database
// tests check what is left in the tables as well: a refused query must not change tblVoucher, and
// widths are kept in tblSettings by a key and a computer name.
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
        // The four data rows are followed by a rule in row 5, the total in row 6 and a closing
        // rule in row 7. The empty cell counts as nothing, so the total is 12 + 0 + 3.5 = 15.50.
        const int total = 6;
        EXPECT_EQ(g.text(total, 0), "Total:");
        EXPECT_EQ(g.text(total, 5), c.total);
        EXPECT_EQ(g.text(5, 0), ruleText());
        EXPECT_EQ(g.text(7, 3), ruleText());
        // Summing also rewrites the figures it adds with two decimals: 12 becomes 12.00 and 3.5
        // becomes 3.50.
        EXPECT_EQ(g.text(2, 5), "12.00");
        EXPECT_EQ(g.text(4, 5), "3.50");
        // SumupCols leaves the empty cell and the 0; the list form writes 0.00.
        EXPECT_EQ(g.text(1, 5), c.strList ? "0.00" : "");
        EXPECT_EQ(g.text(3, 5), c.strList ? "0.00" : "0");
        // SumupCols leaves 100 as the total row's data and the list form leaves 0, so row data
        // alone does not find both kinds of total.
        EXPECT_EQ(g.rowData(total), c.strList ? 0 : 100);
    }

    ReportGrid g;
    g.setCols(2);
    g.reset(5);
    const char* values[5] = {"A", "A", "B", "B", "A"};
    for (int r = 0; r < 5; ++r) g.setText(r + 1, 1, values[r]);
    // A value is blanked where it repeats the run above it. The last A stays because the B rows
    // end the first run of A.
    Console(g, 1, "1");
    QStringList after;
    for (int r = 1; r <= 5; ++r) after << g.text(r, 1);
    EXPECT_EQ(after, QStringList({"A", "", "B", "", "A"}));

    g.setWidth(10000);
    g.setCols(3);
    g.setColWidth(1, 777);
    // A positive entry is a share of the grid's width, 0.1 of 10000 being 1000 and 0.5 being 5000.
    // The entry -1 leaves its column at 777.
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

// Rows without any style keep their texts alone; a style on one cell keeps the
// row's texts, and both kinds of row behave alike through every operation.
TEST_F(GridHelpersTest, PlainAndStyledRowsKeepTextsAndStyles)
{
    ReportGrid g;
    g.setCols(4);
    g.reset(3);
    g.setFormatString("<Name|>Qty|>Value");
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 3; ++c) g.setText(r, c, QString("r%1c%2").arg(r).arg(c));
    // The bold is set before the text of the same cell changes, so the setText below must keep a
    // style that is already there.
    g.setBold(2, 1);
    g.setBack(3, 0, Qt::yellow);
    if (GridCell* cell = g.cellRef(3, 2)) cell->fontName = "Tahoma";
    g.setText(2, 1, "bold text");
    g.setText(1, 3, "");

    struct Case { int row, col; const char* text; bool bold; bool back; const char* font; };
    // Reads each cell by three ways that must agree: text(), the cell() copy and the model roles
    // that a view draws from. A style must show in its own role and an unstyled cell must give no
    // font or background at all.
    const auto check = [&](const ReportGrid& grid, std::initializer_list<Case> cases, const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(when) + " row " + std::to_string(c.row) + " col " + std::to_string(c.col));
            EXPECT_EQ(grid.text(c.row, c.col), c.text);
            const GridCell cell = grid.cell(c.row, c.col);
            EXPECT_EQ(cell.text, c.text);
            EXPECT_EQ(cell.bold, c.bold);
            EXPECT_EQ(cell.back.isValid(), c.back);
            EXPECT_EQ(cell.fontName, c.font);
            // The model leaves out the heading row, so grid row 1 is model row 0; columns are the
            // same in both.
            const QModelIndex i = grid.index(c.row - 1, c.col);
            EXPECT_EQ(grid.data(i, Qt::DisplayRole).toString(), c.text);
            // The first character of an empty font name is zero, so a font is expected for a bold
            // cell or a named font and for nothing else.
            EXPECT_EQ(grid.data(i, Qt::FontRole).isValid(), c.bold || *c.font);
            EXPECT_EQ(grid.data(i, Qt::BackgroundRole).isValid(), c.back);
            EXPECT_EQ(grid.data(i, Qt::TextAlignmentRole).toInt(),
                      int(grid.colAlignment(c.col) | Qt::AlignVCenter));
        }
    };
    check(g, {{1, 0, "r1c0", false, false, ""}, {1, 3, "", false, false, ""}, {2, 0, "r2c0", false, false, ""},
              {2, 1, "bold text", true, false, ""}, {3, 0, "r3c0", false, true, ""},
              {3, 2, "r3c2", false, false, "Tahoma"}, {3, 3, "", false, false, ""}},
          "drawn");
    // The alignment mark of the format string is taken off the heading: ">Qty" shows as "Qty".
    EXPECT_EQ(g.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Qty");
    EXPECT_EQ(g.text(4, 0), "");                       // outside the grid
    EXPECT_EQ(g.cellRef(1, 4), nullptr);

    // Columns added and taken away, a row removed, rows added: the same cells.
    g.setCols(6);
    // Column 5 is written in a styled row and in a plain one, then cut off by setCols(3), so both
    // kinds of row have to drop their extra cells.
    g.setText(2, 5, "new");
    g.setText(1, 5, "new too");
    g.setCols(3);
    // Removing row 1 moves the rows up with their styles: the bold cell of row 2 is now in row 1
    // and the yellow one of row 3 in row 2.
    g.removeRow(1);
    const int added = g.addRow();
    g.setText(added, 2, "last");
    check(g, {{1, 0, "r2c0", false, false, ""}, {1, 1, "bold text", true, false, ""},
              {2, 0, "r3c0", false, true, ""}, {2, 2, "r3c2", false, false, "Tahoma"},
              {added, 0, "", false, false, ""}, {added, 2, "last", false, false, ""}},
          "changed");
    EXPECT_EQ(g.text(1, 5), "");

    // A copy of a cell written back, as the sorting helpers do, and a reset.
    const GridCell copied = g.cell(2, 0);
    // The added row had no styles until now. Writing a styled cell into it must bring the yellow
    // background along and leave "last" in column 2.
    if (GridCell* cell = g.cellRef(added, 0)) *cell = copied;
    check(g, {{added, 0, "r3c0", false, true, ""}, {added, 2, "last", false, false, ""}}, "copied");
    // A reset has to clear styles as well as texts, or the next report would show the bold and
    // yellow of the last one.
    g.reset(2);
    check(g, {{1, 0, "", false, false, ""}, {1, 1, "", false, false, ""}, {2, 2, "", false, false, ""}}, "reset");

    // Backgrounds of rows without styles (the shading of every other row): one
    // colour over several columns, a second colour on the same row, a style
    // added afterwards, columns taken away and added again.
    ReportGrid s;
    s.setCols(4);
    s.reset(3);
    s.setText(1, 0, "a");
    s.setBack(1, 0, Qt::lightGray);
    s.setBack(1, 2, Qt::lightGray);
    s.setBack(2, 1, Qt::lightGray);
    s.setBack(2, 3, Qt::yellow);
    s.setBack(3, 1, Qt::lightGray);
    // The bold comes after the shading of a plain row; the grey of column 1 must survive and must
    // not spread to column 0.
    s.setBold(3, 0);
    struct Back { int row, col; QColor back; };
    const auto backs = [&](std::initializer_list<Back> cases, const char* when) {
        for (const Back& c : cases) {
            SCOPED_TRACE(std::string(when) + " row " + std::to_string(c.row) + " col " + std::to_string(c.col));
            EXPECT_EQ(s.cell(c.row, c.col).back, c.back);
            // An unset background gives an empty QVariant, whose value is an invalid QColor equal
            // to QColor(), so the same comparison serves shaded and unshaded cells.
            EXPECT_EQ(s.data(s.index(c.row - 1, c.col), Qt::BackgroundRole).value<QColor>(), c.back);
        }
    };
    backs({{1, 0, Qt::lightGray}, {1, 1, QColor()}, {1, 2, Qt::lightGray}, {2, 1, Qt::lightGray},
           {2, 3, Qt::yellow}, {2, 0, QColor()}, {3, 1, Qt::lightGray}, {3, 0, QColor()}},
          "set");
    EXPECT_EQ(s.text(1, 0), "a");
    EXPECT_TRUE(s.cell(3, 0).bold);
    // Cutting to two columns must forget the backgrounds of columns 2 and 3; otherwise the grey
    // and the yellow would come back with setCols(4).
    s.setCols(2);
    s.setCols(4);
    backs({{1, 0, Qt::lightGray}, {1, 2, QColor()}, {2, 1, Qt::lightGray}, {2, 3, QColor()}, {3, 1, Qt::lightGray}},
          "columns taken away and added");
}

class ReportQueryTest : public BooksTest {};

TEST_P(ReportQueryTest, RunsReadOnlyQueriesAndFlattensParentAndChildRows)
{
    postFixture();
    ReportState s;
    const int before = db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher"));
    for (const char* bad : {"DELETE FROM tblVoucher", "SELECT 1; DELETE FROM tblVoucher",
                            "WITH x AS (DELETE FROM tblVoucher RETURNING *) SELECT * FROM x"}) {
        // The runner has to refuse a plain DELETE, one behind a semicolon and one inside WITH, and
        // tell the user with a message that holds "SELECT". The count below shows that no row
        // went.
        prompts->expect("SELECT");
        EXPECT_FALSE(FillExcelReport(s, {bad, {}}, "Report", "frmX_1", QVariant(), QVariant())) << bad;
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher")), before);
    // The word DELETE inside a quoted text does not make a query a writing one.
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
    // Heading names are compared in lower case since databases differ in how they fold unquoted
    // column names. The parent's two columns come first, so the child's TrType is column 3.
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
    // Widths are stored as a colon before each column's width. A 0 leaves the column as it is, and
    // columns past the end of the list keep theirs: column 1 stays 200, columns 3 and 4 stay 400
    // and 500.
    db.exec("UPDATE tblSettings SET valueName = ':1500:0:2000' WHERE KeyName = ?", {key});
    MemGridListColPos("VarnokTest", g, "TrialBalance", false);
    EXPECT_EQ(g.colWidths(), QVector<double>({1500, 200, 2000, 400, 500}));

    // The computer name is part of what identifies a stored row, so saving under DESK2 adds a
    // second row for the same key.
    gLogin().gSystemName = "DESK2";
    MemGridListColPos("VarnokTest", g, "TrialBalance", true);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {key})), 2);
    EXPECT_EQ(db::toText(db.scalar("SELECT valueName FROM tblSettings WHERE KeyName = ? AND SystemName = 'DESK2'",
                                   {key})), ":1500:200:2000:400:500");
    ReportState s;
    s.displayType = "TrialBalance";
    // The reset finds the report by displayType and removes one of the two rows; another
    // computer's widths stay.
    ResetControlLayout(s);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {key})), 1);
}

VARNOK_DB_TEST(ReportQueryTest);

} // namespace
