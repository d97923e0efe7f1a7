// Building a user report's statement, its inputs, and running it read only.

#include "DesignerFixture.h"

#include "core/db/Dialect.h"
#include "reports/designer/ReportQuery.h"

using namespace reports::designer;

namespace {
// Checks the SQL a field grid turns into, the conditions its inputs add, and the finished grid and
// caption of a report that is run. The fixture builds a DesignerLogic from prepared rows, inputs
// are filled in by field name, and show() runs the statement into a ReportState that was given the
// database connection. Statements are compared with their whitespace collapsed, so line breaks in
// the SQL do not matter. A refusal comes back as the returned text, while a database error during
// the run ends up in the state's lastError.
QString simple(const QString& s) { return s.simplified(); }
} // namespace

class DesignerQueryTest : public UserReportTest {
protected:
    // A logic holding the rows and the wizard's name and heading.
    DesignerLogic logic(const QString& type, const FieldRows& rows, const QString& heading = "My Sales") {
        DesignerLogic w(db);
        w.setReportType(type);
        w.rows = rows;
        w.name = "Mine";
        w.heading = heading;
        // The statement and the input rows are derived here, so the field rows have to be complete
        // before the call and inputs can be filled in only after it.
        w.buildReportQuery();
        return w;
    }
    void setInput(DesignerLogic& w, const QString& field, const QString& value, QDate from = {}, QDate to = {}) {
        // All three values are overwritten, so a call with just a blank text also removes a date
        // range set before. A field that is not an input changes nothing.
        for (InputRow& in : w.inputs)
            if (in.field == field) {
                in.value = value;
                in.from = from;
                in.to = to;
            }
    }
};

TEST(DesignerBuilder, StatementsFromTheFieldGrid) {
    struct Case {
        const char* what;
        std::vector<UserReportTest::Tick> view;
        QStringList sort;
        QString sql;
    };
    // With nothing but functions shown there is no GROUP BY, and the sort on the plain column Area
    // is dropped, since it has no single value for the one result row. In a grouped statement a
    // sort field that is not shown joins the GROUP BY instead. A quote in a display name is
    // doubled, so it stays part of the quoted name.
    const std::vector<Case> cases = {
        {"grouped and sorted", {{"ItemName", "Item"}, {"ItemQty", "Qty", "Sum"}}, {"ItemName"},
         R"(SELECT ItemName AS "Item", SUM(ItemQty) AS "Qty" FROM Sales AS MasterTable GROUP BY ItemName ORDER BY ItemName)"},
        {"Avr is the average", {{"ItemName", ""}, {"ItemRate", "Rate", "Avr"}}, {},
         R"(SELECT ItemName AS "ItemName", AVG(ItemRate) AS "Rate" FROM Sales AS MasterTable GROUP BY ItemName)"},
        {"every field with a function", {{"ItemQty", "Qty", "Sum"}, {"ItemRate", "Top", "Max"}}, {"Area"},
         R"(SELECT SUM(ItemQty) AS "Qty", MAX(ItemRate) AS "Top" FROM Sales AS MasterTable)"},
        {"a sort field not shown is grouped", {{"ItemName", "Item"}, {"ItemQty", "Qty", "Sum"}}, {"Area"},
         R"(SELECT ItemName AS "Item", SUM(ItemQty) AS "Qty" FROM Sales AS MasterTable GROUP BY ItemName, Area ORDER BY Area)"},
        {"a summed sort field orders by its sum", {{"ItemName", "Item"}, {"ItemQty", "Qty", "Sum"}}, {"ItemQty"},
         R"(SELECT ItemName AS "Item", SUM(ItemQty) AS "Qty" FROM Sales AS MasterTable GROUP BY ItemName ORDER BY SUM(ItemQty))"},
        {"a function on a text field is none", {{"Party", "P", "Sum"}}, {},
         R"(SELECT Party AS "P" FROM Sales AS MasterTable GROUP BY Party)"},
        {"quotes in a display name", {{"ItemQty", "Qty\"); DROP TABLE tblSales; --", "Sum"}}, {},
         R"(SELECT SUM(ItemQty) AS "Qty""); DROP TABLE tblSales; --" FROM Sales AS MasterTable)"},
        {"nothing shown", {}, {"ItemName"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Statement st = buildStatement("Sales", UserReportTest::rowsWith("Sales", c.view, c.sort));
        EXPECT_EQ(simple(st.sql()), c.sql);
    }
    // Names from elsewhere never reach the statement.
    FieldRows rows = UserReportTest::rowsWith("Sales", {{"ItemName", ""}});
    // Row 0 is ticked but its name is no column of Sales, so it is left out and ItemName alone
    // remains. An unknown report type gives no statement at all.
    rows[0].field = "InvId); DELETE FROM tblSales; --";
    rows[0].view = true;
    EXPECT_EQ(simple(buildStatement("Sales", rows).sql()),
              R"(SELECT ItemName AS "ItemName" FROM Sales AS MasterTable GROUP BY ItemName)");
    EXPECT_TRUE(buildStatement("tblSales; DROP TABLE tblSales", rows).isEmpty());
}

TEST_P(DesignerQueryTest, SameRowsOnBothEnginesWithAnUnshownSortField) {
    addBills();
    DesignerLogic w = logic("Sales", rowsWith("Sales", {{"ItemName", "Item"}, {"ItemQty", "Qty", "Sum"}}, {"Area", "ItemName"}));
    EXPECT_EQ(simple(w.statement.groupText() + w.statement.orderText()), "GROUP BY ItemName, Area ORDER BY Area, ItemName");
    reportwindow::ReportState s;
    s.db = db;
    ASSERT_EQ(w.show(s), "");
    // Grouped by item and area: Ravi's and O'Neil's areas make two Paracetamol rows.
    EXPECT_EQ(lines(s.grid).mid(0, 4),
              QStringList({"Item|Qty", "Paracetamol|5.00", "Cough Syrup|2.00", "Paracetamol|17.00"}));
    EXPECT_TRUE(lines(s.grid).contains("Total:|24.00"));
}

TEST_P(DesignerQueryTest, InputsAreBoundValues) {
    addBills();
    const FieldRows rows = rowsWith("Sales", {{"Party", ""}, {"ItemQty", "Qty", "Sum"}}, {"Party"},
                                    {"InvDate", "Party", "ItemQty"});
    struct Case {
        const char* what;
        QString party, qty;
        QDate from, to;
        QStringList grid;       // data rows before the totals
        QString caption;        // "" when refused
        QString refusal;
    };
    // The number applies to the lines before they are summed: 7 keeps Ravi's one line of 7, though
    // his sum without inputs is 12 + 7 = 19. The April range keeps his bill of 12 and drops the
    // May one of 7.
    const std::vector<Case> cases = {
        {"text as typed", "O'Neil", "", {}, {}, {"O'Neil|5.00"}, "  Party : O'Neil", ""},
        {"dates", "", "", QDate(2024, 4, 1), QDate(2024, 4, 30), {"O'Neil|5.00", "RAVI MEDICALS|12.00"},
         "From : 01/Apr/2024 - 30/Apr/2024", ""},
        {"no inputs", "", "", {}, {}, {"O'Neil|5.00", "RAVI MEDICALS|19.00"}, "", ""},
        {"a number", "", "7", {}, {}, {"RAVI MEDICALS|7.00"}, "  ItemQty : 7", ""},
        {"not a number", "", "1 or 1=1", {}, {}, {}, "", "Enter a number for ItemQty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerLogic w = logic("Sales", rows);
        ASSERT_EQ(w.inputs.size(), 3);
        setInput(w, "Party", c.party);
        setInput(w, "ItemQty", c.qty);
        setInput(w, "InvDate", "", c.from, c.to);
        // Asked for directly as well, since the grid alone would not show whether blank inputs
        // leave the condition empty.
        const Conditions cond = buildConditions(db, "Sales", w.inputs);
        if (c.refusal.isEmpty())
            EXPECT_EQ(cond.where.isEmpty(), c.party.isEmpty() && c.qty.isEmpty() && !c.from.isValid());
        else
            EXPECT_EQ(cond.error, c.refusal);
        reportwindow::ReportState s;
        s.db = db;
        QString caption;
        EXPECT_EQ(w.show(s, &caption), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(s.grid.text(0, 0), "");
            continue;
        }
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(s.caption, "My Sales " + c.caption);
        EXPECT_EQ(lines(s.grid).mid(1, c.grid.size()), c.grid);
    }
}

TEST_P(DesignerQueryTest, DisplayNameCannotReachTheData) {
    addBills();
    const QString evil = "Qty\"); DROP TABLE tblSales; --";
    DesignerLogic w = logic("Sales", rowsWith("Sales", {{"ItemName", "Item"}, {"ItemQty", evil, "Sum"}}, {"ItemName"}));
    reportwindow::ReportState s;
    s.db = db;
    ASSERT_EQ(w.show(s), "");
    // The heading is the display name unchanged, quote and semicolons included; it stayed a column
    // name in the statement.
    EXPECT_EQ(s.grid.text(0, 1), evil);
    EXPECT_EQ(lines(s.grid).mid(1, 2), QStringList({"Cough Syrup|2.00", "Paracetamol|22.00"}));
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales")), 3);
}

TEST_P(DesignerQueryTest, ReadOnlyRunRefusesWrites) {
    // The delete must fail inside runReadOnly, and the count shows the ledger row is still there.
    EXPECT_THROW(runReadOnly(db, [&] { db.exec("DELETE FROM tblLedger WHERE LID = ?", {kRavi}); }), db::DbError);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE LID = ?", {kRavi})), 1);
    // The connection writes again afterwards.
    db.exec("UPDATE tblLedger SET Area = 'X' WHERE LID = ?", {kRavi});
    EXPECT_EQ(db::toText(db.scalar("SELECT Area FROM tblLedger WHERE LID = ?", {kRavi})), "X");
}

TEST_P(DesignerQueryTest, ShowFormatsDatesAndTotalsButNotTheFirstColumn) {
    addBills();
    // A numeric first column is neither reformatted nor summed.
    FieldRows rows = rowsWith("Sales", {{"AutoNum", "No"}, {"InvDate", "Date"}, {"ItemQty", "Qty", "Sum"}}, {"AutoNum"});
    // Column 0 is treated apart by show(), so the numeric AutoNum is brought there from index 3.
    moveRow(rows, 3, 0);   // AutoNum first
    ASSERT_EQ(rows[0].field, "AutoNum");
    DesignerLogic w = logic("Sales", rows);
    reportwindow::ReportState s;
    s.db = db;
    ASSERT_EQ(w.show(s), "");
    EXPECT_EQ(w.cols.dateCols, "1");
    // Column 0 is still listed as numeric; it is show() that leaves it out, which is why the
    // numbers read 1, 2, 3 and not 1.00.
    EXPECT_EQ(w.cols.numericCols, "0,2");
    EXPECT_EQ(lines(s.grid).mid(1, 3), QStringList({"1|03-Apr-2024|12.00", "2|20-Apr-2024|5.00", "3|02-May-2024|7.00"}));
    // Row 0 has the headings, rows 1 to 3 the data and row 4 the rule, so the total is in row 5.
    // With the two parties below it is row 4.
    EXPECT_EQ(s.grid.text(5, 0), "Total:");
    EXPECT_EQ(s.grid.text(5, 2), "24.00");
    EXPECT_EQ(s.caption, "My Sales ");

    // Without a numeric field the rule and the "Total:" row still come.
    DesignerLogic t = logic("Sales", rowsWith("Sales", {{"Party", ""}}, {"Party"}));
    // The same state is used again; show() replaces what the earlier report left in it.
    ASSERT_EQ(t.show(s), "");
    EXPECT_EQ(lines(s.grid).mid(0, 3), QStringList({"Party", "O'Neil", "RAVI MEDICALS"}));
    EXPECT_EQ(s.grid.text(4, 0), "Total:");

    // An empty result still has its headings.
    setInput(t, "Party", "");
    DesignerLogic e = logic("Sales", rowsWith("Sales", {{"Party", "Who"}}, {}, {"Party"}));
    setInput(e, "Party", "NOBODY");
    ASSERT_EQ(e.show(s), "");
    EXPECT_EQ(s.grid.text(0, 0), "Who");

    // Nothing shown: refused before anything runs.
    DesignerLogic none = logic("Sales", rowsWith("Sales", {}));
    EXPECT_EQ(none.show(s), "Select fields to proceed");
    EXPECT_EQ(none.preview(s), "Select fields to proceed");
}

TEST_P(DesignerQueryTest, BatchChoicesFollowTheItemInput) {
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch) VALUES (1, 1, 'P2'), (2, 1, 'P1'), (3, 2, 'C1')");
    addBills();
    QVector<InputRow> in = {{"ItemCode", kText, "para", {}, {}}, {"Batch", kText, "", {}, {}}};
    EXPECT_EQ(itemIdOf(db, in), 1);
    // The batches of item 1 come sorted although P2 was stored first, and C1 of item 2 is left
    // out.
    EXPECT_EQ(inputChoices(db, "Sales", "Batch", itemIdOf(db, in)), QStringList({"P1", "P2"}));
    in[0].value = "O'Brien";
    // A text that matches no item gives 0, and with 0 there are no batches to choose from.
    EXPECT_EQ(itemIdOf(db, in), 0);
    EXPECT_TRUE(inputChoices(db, "Sales", "BATCH", 0).isEmpty());
    EXPECT_EQ(inputChoices(db, "Sales", "Party", 0), QStringList({"O'Neil", "RAVI MEDICALS"}));
}

TEST_P(DesignerQueryTest, RefusedStatementLeavesAnEmptyWindow) {
    addBills();
    DesignerLogic w = logic("Sales", rowsWith("Sales", {{"Party", ""}, {"ItemQty", "Qty", "Sum"}}));
    reportwindow::ReportState s;
    s.db = db;
    ASSERT_EQ(w.show(s), "");
    ASSERT_GT(s.grid.rows(), 2);
    db.dialect().dropViewIfExists(db, "Sales");
    // The view is gone, yet show() returns an empty text: that result is kept for refusals before
    // the run, and the database error goes to lastError and to a prompt.
    ASSERT_EQ(w.show(s), "");
    EXPECT_FALSE(s.lastError.isEmpty());
    EXPECT_EQ(prompts->last(), s.lastError);
    EXPECT_EQ(lines(s.grid).join("/"), "/");   // the heading row and one empty row, no totals
    EXPECT_EQ(s.caption, "My Sales ");
}

// BillAmt stands on every line of a bill in the Sales view: its sum counts
// each bill once (Ravi's two-line bill of 100 is 100, not 200), also among the
// lines an input keeps; by a column of the lines it is refused.
TEST_P(DesignerQueryTest, ABillFigureIsSummedOncePerBill) {
    addBills();
    const FieldRows rows = rowsWith("Sales", {{"Party", ""}, {"BillAmt", "Bills", "Sum"}, {"ItemQty", "Qty", "Sum"}},
                                    {"Party"}, {"InvDate", "ItemName"});
    DesignerLogic w = logic("Sales", rows);
    // ItemName is a column of the lines but just an input here, so the bill sum is allowed;
    // showing it is what gets refused below.
    EXPECT_TRUE(w.statement.refusal.isEmpty());
    reportwindow::ReportState s;
    s.db = db;
    ASSERT_EQ(w.show(s), "");
    // Ravi has two bills of 100 on three lines: 200 and not 300. The quantities still add up over
    // the lines, 12 + 7 = 19.
    EXPECT_EQ(lines(s.grid).mid(1, 2), QStringList({"O'Neil|100.00|5.00", "RAVI MEDICALS|200.00|19.00"}));
    EXPECT_TRUE(lines(s.grid).contains("Total:|300.00|24.00")) << lines(s.grid).join("/").toStdString();
    // Only the April bills' lines: Ravi's first bill once.
    setInput(w, "InvDate", "", QDate(2024, 4, 1), QDate(2024, 4, 30));
    ASSERT_EQ(w.show(s), "");
    EXPECT_EQ(lines(s.grid).mid(1, 2), QStringList({"O'Neil|100.00|5.00", "RAVI MEDICALS|100.00|12.00"}));
    // Only the cough syrup lines: a bill whose first line is another item still counts once.
    setInput(w, "InvDate", "");
    setInput(w, "ItemName", "Cough Syrup");
    ASSERT_EQ(w.show(s), "");
    // The bill of 100 counts in full although just one of its two lines is kept.
    EXPECT_EQ(lines(s.grid).mid(1, 1), QStringList({"RAVI MEDICALS|100.00|2.00"}));

    DesignerLogic byItem = logic("Sales", rowsWith("Sales", {{"ItemName", ""}, {"BillAmt", "Bills", "Sum"}}));
    reportwindow::ReportState t;
    t.db = db;
    // One bill can have lines of several items, so its amount cannot be given to one item's group.
    const QString refusal = byItem.show(t);
    EXPECT_TRUE(refusal.startsWith("BillAmt is a figure of the whole bill")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("ItemName"));
    EXPECT_EQ(byItem.showRefusal(), refusal);
}

VARNOK_DB_TEST(DesignerQueryTest);
