// The stock and stock value kinds of the stock selector: the movement
// statement, the value statements and grids, one item's purchases, negative
// stock and the stock without free goods, each with the filters it shows.

#include "StockFixture.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportRequest.h"
#include "reports/stocksel/CalcQtyWoFree.h"
#include "reportwindow/GridHelpers.h"

using namespace reports::selector;
using reportwindow::ReportState;
using reportwindow::val;

namespace {

using Kind = RunOutput::Kind;

// An empty subclass gives these tests a suite of their own while they reuse the selector fixture.
// The tests share one path: add items, batches and ledger rows, open the selector, choose a kind,
// pick its filters, then run it. A grid kind is read through into() as a ReportState, a printed
// kind through its design name, heading and printedRows().
class StockValueTest : public StockSelectorTest {};

// Rows by their first column's text: column name -> value.
std::map<QString, db::Row> byFirst(const std::vector<db::Row>& rows)
{
    // Rows are keyed by the text of column 0, and a later row with the same text replaces the
    // earlier one. The size of the map therefore counts distinct names or codes, not rows, so a
    // duplicated line does not show here.
    std::map<QString, db::Row> out;
    for (const db::Row& r : rows) out[db::toText(r[0])] = r;
    return out;
}

// Runs the statement directly first, to check its columns and its nulls, then through the selector
// kind, to check the manufacturer filter and the caption.
TEST_P(StockValueTest, WithoutFreeSplitsPaidAndFreeQuantities)
{
    item(1, kAlpha, kTablets);
    item(2, kBeta, kTablets);
    item(3, kBeta, kTablets);   // no movement: no row
    // The free quantity is part of the quantity: 12 in with 2 free is expected as 10 paid and 2
    // free.
    hist(1, QDate(2024, 5, 10), "Purchase", 12, 0, 2, 0);
    // Dated before the financial year, so it belongs to the opening columns: 6 with 1 free gives
    // an opening of 5 paid and 1 free.
    hist(2, QDate(2024, 3, 1), "Purchase", 6, 0, 1, 0);
    // A return and a sale on one day are two groups: one in, one out.
    hist(2, QDate(2024, 6, 1), "Sales Return", 1, 0);
    hist(2, QDate(2024, 6, 1), "Sales", 0, 4, 0, 1);
    hist(2, QDate(2025, 5, 1), "Sales", 0, 1);   // after the period
    // The SQL and its parameters come from two calls with the same arguments. They have to stay
    // the same, because the values are bound to the placeholders of that very statement.
    const auto rows = byFirst(db.rows(reports::stocksel::CalcQTYWOFREE(db.dialect(), fy, working).sql,
                                      reports::stocksel::CalcQTYWOFREE(db.dialect(), fy, working).params));
    ASSERT_EQ(rows.size(), 2u);
    // ItemCode, ItemName, OPQTY, OpFree, QtyInwards, FreeInwards, QtyOutwards, FreeOutwards, BalanceqTY, BalFree
    const db::Row& a = rows.at("I1");
    // Item 1 has neither an opening nor an outward movement, and such columns are null rather than
    // 0.
    for (int col : {2, 3, 6, 7}) EXPECT_TRUE(a[col].isNull()) << col;
    EXPECT_DOUBLE_EQ(a[4].toDouble(), 10);
    EXPECT_DOUBLE_EQ(a[5].toDouble(), 2);
    EXPECT_DOUBLE_EQ(a[8].toDouble(), 10);
    EXPECT_DOUBLE_EQ(a[9].toDouble(), 2);
    const db::Row& b = rows.at("I2");
    // Item 2, columns 2 to 9. Outward quantities carry a minus sign, so the sale of 4 with 1 free
    // is -3 and -1, and each balance is a plain sum: 5 + 1 - 3 = 3 paid, 1 - 1 = 0 free. The sale
    // of May 2025 lies after the period and changes nothing.
    const double expect[] = {5, 1, 1, 0, -3, -1, 3, 0};
    for (int col = 2; col < 10; ++col) {
        // The sales return brought in no free goods, so this column is null. The 0 at its place in
        // the expected values only keeps the index aligned and is not compared.
        if (col == 5) EXPECT_TRUE(b[col].isNull());
        else EXPECT_DOUBLE_EQ(b[col].toDouble(), expect[col - 2]) << col;
    }
    // Two periods at once: each statement answers for its own.
    const auto april = reports::stocksel::CalcQTYWOFREE(db.dialect(), fy, QDate(2024, 5, 31));
    // The fourth argument limits the statement to one manufacturer, which is why item 1 is missing
    // from its result.
    const auto june = reports::stocksel::CalcQTYWOFREE(db.dialect(), QDate(2024, 6, 1), QDate(2024, 6, 30), kBeta);
    const auto r1 = byFirst(db.rows(april.sql, april.params));
    const auto r2 = byFirst(db.rows(june.sql, june.params));
    EXPECT_DOUBLE_EQ(r1.at("I1")[4].toDouble(), 10);
    // Both June movements lie after 31 May, so the first statement has no outward figure for item
    // 2, while the June statement below has -3.
    EXPECT_TRUE(r1.at("I2")[6].isNull());
    ASSERT_EQ(r2.size(), 1u);
    EXPECT_DOUBLE_EQ(r2.at("I2")[6].toDouble(), -3);

    // The kind: the manufacturer after "<ALL>" filters; the title names it.
    auto m = open();
    // Choosing a kind puts From back on the start of the financial year, although the selector
    // opened on the first movement of March 2024. The caption below depends on that.
    m->chooseKind("Stock Report Excluding Free Qty");
    // Pick after choosing the kind, since choosing it refills the lists and sets their selection
    // anew.
    pick(*m, "cboSelect", "BETA");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s)) << s.lastError.toStdString();
    EXPECT_EQ(s.caption, "Stock & Sales Daybook Without Free From 01-Apr-2024 To 31-Mar-2025 Manufacturer - : BETA");
    EXPECT_EQ(rowText(s.grid, 1).section('|', 0, 1), "I2|ITEM 2");
    // rowOf gives -1 when no row has the text, so this proves that the ALPHA item is filtered out.
    EXPECT_EQ(rowOf(s.grid, 0, "I1"), -1);
    pick(*m, "cboSelect", "<ALL>");
    ReportState all;
    ASSERT_TRUE(into(run(*m), all));
    // Row 0 holds the column titles, so a data row is found at 1 or later.
    EXPECT_GE(rowOf(all.grid, 0, "I1"), 1);
}

// Checks the same stock in two grids: one row per item and batch, then grouped by tax rate. Both
// must reach the same total.
TEST_P(StockValueTest, ValueGridValuesEachBatchAtItsRate)
{
    item(1, kAlpha, kTablets);
    item(2, kBeta, kTablets);
    batch(1, "B1", 5);
    batch(2, "X9", 2.5);
    hist(1, QDate(2024, 5, 1), "Purchase", 12, 0, 2, 0);
    hist(1, QDate(2024, 5, 2), "Sales", 0, 4);
    hist(1, QDate(2024, 5, 3), "Sales", 0, 1, 0, 0, "B1", 1);   // not saleable: not stock
    hist(2, QDate(2024, 5, 1), "Purchase", 4, 0, 0, 0, "X9");
    hist(2, QDate(2025, 4, 2), "Purchase", 9, 0, 0, 0, "X9");   // after To
    auto m = open();
    m->chooseKind("Stock Report value All Items Excel");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s)) << s.lastError.toStdString();
    EXPECT_EQ(s.caption, "STOCK VALUE STATEMENT FROM 01-APR-2024 TO 31-MAR-2025");
    EXPECT_EQ(s.grid.text(0, 0), "ItemCode");
    const int r = rowOf(s.grid, 0, "I1");
    ASSERT_GE(r, 1);
    // 12 bought less 4 sold. The 2 free units are already within the 12 and count as stock; the
    // non-saleable unit sold on 3 May is left out. At the batch rate of 5 this gives 40.00.
    EXPECT_DOUBLE_EQ(val(s.grid.text(r, 2)), 8);
    EXPECT_EQ(s.grid.text(r, 3), "B1");
    EXPECT_EQ(s.grid.text(r, 4), "31-Dec-2026");
    EXPECT_EQ(s.grid.text(r, 5), "5.00");
    EXPECT_EQ(s.grid.text(r, 6), "40.00");
    const int total = rowOf(s.grid, 0, "Total:");
    ASSERT_GT(total, r);
    // The same total worked out straight from the ledger, with each movement valued at the
    // purchase rate of its own batch. Joining on item and batch together matters, because a batch
    // name alone may belong to several items.
    const double sum = db.scalar("SELECT SUM(h.QtyIN * s.PRate) - SUM(h.QtyOut * s.PRate) FROM tblStockHistory h "
                                 "JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch "
                                 "WHERE h.blnNonSaleable = 0 AND h.VchDate <= " + d(),
                                 {working}).toDouble();
    EXPECT_DOUBLE_EQ(val(s.grid.text(total, 6)), sum);
    // The hand-worked figure guards against the grid and the SQL above being wrong in the same
    // way: 8 at 5 plus 4 at 2.5 is 40 + 10 = 50.
    EXPECT_DOUBLE_EQ(sum, 50);

    // By tax group: the rate shows once per group.
    m->chooseKind("Stock Report value TAX WISE Items Excel");
    ReportState t;
    ASSERT_TRUE(into(run(*m), t));
    EXPECT_EQ(t.grid.text(0, 0), "Tax Group");
    EXPECT_DOUBLE_EQ(val(t.grid.text(1, 0)), 12);
    EXPECT_EQ(t.grid.text(2, 0), "");
    // The total is read from column 7 here and from column 6 in the plain grid; the label is still
    // found in column 0.
    EXPECT_DOUBLE_EQ(val(t.grid.text(rowOf(t.grid, 0, "Total:"), 7)), 50);
}

// Stock comes from the saleable ledger rows up to To, not from the quantity stored with the batch.
TEST_P(StockValueTest, HsnGridTakesTheLedgerQuantityAtTo)
{
    item(1, kAlpha, kTablets);
    batch(1, "B1", 5, 50);   // the batch row's own quantity is not the stock
    hist(1, QDate(2024, 5, 1), "Purchase", 10, 0);
    hist(1, QDate(2024, 5, 2), "Sales", 0, 4);
    hist(1, QDate(2024, 5, 3), "Physical Stock", 0, 2, 0, 0, "B1", 1);
    hist(1, QDate(2025, 4, 3), "Sales", 0, 3);
    auto m = open();
    m->chooseKind("Stock Report All Items With Hsncode");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s)) << s.lastError.toStdString();
    EXPECT_EQ(s.caption, "STOCK REPORT ALL ITEM WITH HSNCODE ON 31-MAR-2025");
    ASSERT_GE(s.grid.rows(), 2);
    EXPECT_EQ(s.grid.text(1, 2), "3004");
    // 10 bought less 4 sold is 6. The non-saleable 2 and the sale after To are left out, and the
    // batch row's 50 is ignored; at 5 each the value is 30.
    EXPECT_DOUBLE_EQ(val(s.grid.text(1, 5)), 6);
    EXPECT_DOUBLE_EQ(val(s.grid.text(1, 8)), 30);
}

// Unlike the value grids, this kind also counts non-saleable movements. An item is listed when its
// balance at To is below zero, so item 2 with 1 in stock does not appear.
TEST_P(StockValueTest, NegativeStockAtTo)
{
    item(1, kAlpha, kTablets);
    item(2, kAlpha, kTablets);
    hist(1, QDate(2024, 5, 1), "Sales", 0, 2);
    hist(1, QDate(2024, 5, 2), "Physical Stock", 0, 1, 0, 0, "B1", 1);   // counts, though not saleable
    hist(1, QDate(2025, 4, 5), "Purchase", 10, 0);                       // after To
    hist(2, QDate(2024, 5, 1), "Purchase", 1, 0);
    auto m = open();
    m->chooseKind("Stock Negative");
    const RunOutput out = run(*m);
    ASSERT_EQ(int(out.kind), int(Kind::Printed));
    EXPECT_EQ(out.printed.design, "rptStockValueSimple");
    EXPECT_EQ(heading(out), "STOCK NEGATIVE STATEMENT AS ON 31-MAR-2025");
    const auto rows = printedRows(out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toText(rows[0][3]), "ITEM 1");
    // -2 from the sale and -1 from the physical stock row. The purchase of 10 in April 2025 would
    // lift the item to 7, but it comes after To. At 5 a unit the value is -15.
    EXPECT_DOUBLE_EQ(rows[0][6].toDouble(), -3);
    EXPECT_DOUBLE_EQ(rows[0][8].toDouble(), -15);
}

// A kind that lacks its required choice must refuse with its own message and icon instead of
// running with an empty filter. The wording and the icon differ between kinds, so each is listed.
TEST_P(StockValueTest, MissingChoicesRefuse)
{
    struct Case {
        const char* key;
        const char* message;
        ui::Icon icon;
    };
    const std::vector<Case> cases = {
        {"Stock Report Item Wise", "Please select the item properly", ui::Icon::Warning},
        {"Stock Report value Item Wise", "Please select the item properly", ui::Icon::Warning},
        {"Stock Report Manufacturer Wise", "Select the manufacturer properly", ui::Icon::Warning},
        {"Stock Report Supplier Wise", "Select a Manufacturer", ui::Icon::Information},
        {"Stock Report Category Wise", "Select a Category", ui::Icon::Warning},
        {"Stock Value Report Category Wise", "Select a Category", ui::Icon::Warning},
        {"Stock Report Category Manufacturer", "Select a Category", ui::Icon::Warning},
    };
    // No manufacturers and no categories to choose from.
    db.exec("DELETE FROM tblManufacturers");
    // With both tables empty the selector has no entry to preselect. Otherwise a kind such as the
    // manufacturer one would start on the first name and run.
    db.exec("DELETE FROM tblCategories");
    auto m = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m->chooseKind(c.key);
        // A typed text that is no item leaves the id empty.
        m->boxText = "I1";
        // The text is set after the kind is chosen, and boxTag, which holds the chosen item's id,
        // stays empty. Typed text alone does not count as a choice.
        const RunOutput out = run(*m);
        ASSERT_EQ(int(out.kind), int(Kind::Refused));
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(int(out.icon), int(c.icon));
    }
}

// Lists the item's purchases, each with the present stock of its batch. The period appears in the
// heading but does not limit the purchases.
TEST_P(StockValueTest, PurchasesOfOneItemWithTheBatchStock)
{
    item(1, kAlpha, kTablets);
    addPurchase({1, QDate(2023, 6, 1), {{1, 12, 50, false, false, -1, "B1", 10}}});
    addPurchase({2, QDate(2024, 6, 1), {{1, 12, 60, false, false, -1, "B2", 10}}});
    db.exec("UPDATE tblPurchaseItem SET MRP = 100");
    hist(1, QDate(2023, 6, 1), "Purchase", 10, 0, 0, 0, "B1");
    // A sale within the period against a batch bought the year before, so the stock must reach
    // back before From to come out right.
    hist(1, QDate(2024, 6, 2), "Sales", 0, 3, 0, 0, "B1");
    auto m = open();
    m->chooseKind("Stock Report value Item Wise");
    m->boxText = "I1";
    m->boxTag = "1";
    const RunOutput out = run(*m);
    ASSERT_EQ(int(out.kind), int(Kind::Printed));
    EXPECT_EQ(out.printed.design, "rptStockValueItemWise");
    EXPECT_EQ(heading(out), "Stock Value Purchase Report of Item : I1\r\n from 01-Apr-2024 To 31-Mar-2025");
    const auto rows = printedRows(out);
    ASSERT_EQ(rows.size(), 2u);   // every purchase, whatever its date
    EXPECT_EQ(db::toText(rows[0][5]), "B1");
    EXPECT_DOUBLE_EQ(rows[0][8].toDouble(), 104);
    // Batch B1: 10 in during 2023 less 3 sold in June 2024 leaves 7. Batch B2 has a purchase but
    // no ledger rows, so its stock below is null.
    EXPECT_DOUBLE_EQ(rows[0][9].toDouble(), 7);
    EXPECT_TRUE(rows[1][9].isNull());
}

// The movement columns of the statement, and the items it lists.
TEST_P(StockValueTest, MovementStatementColumns)
{
    item(1, kAlpha, kTablets, "D'Souza Pharma");
    item(2, kBeta, kSyrups);
    item(3, kBeta, kSyrups);
    item(4, kBeta, kSyrups);
    db.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = 4");
    // Before From and of kind Purchase: it counts in the balance but in none of the movement
    // columns.
    hist(1, QDate(2024, 3, 1), "Purchase", 7, 0);
    hist(1, QDate(2024, 4, 1), "Opening Stock", 5, 0);
    hist(1, QDate(2024, 5, 1), "Purchase", 10, 0);
    hist(1, QDate(2024, 5, 2), "Sales", 0, 4);
    hist(1, QDate(2024, 5, 3), "SalesCash", 0, 1);
    hist(1, QDate(2024, 5, 4), "Sales Return", 1, 0);
    hist(1, QDate(2024, 5, 5), "Purchase Return", 0, 2);
    hist(1, QDate(2024, 5, 6), "Physical Stock", 1, 2, 0, 0, "B1", 1);
    hist(1, QDate(2024, 5, 7), "Delivery Note", 0, 3);
    hist(1, QDate(2024, 5, 8), "Receipt Note", 2, 0);
    hist(1, QDate(2025, 4, 8), "Sales", 0, 9);
    hist(2, QDate(2024, 5, 1), "Purchase", 3, 0, 0, 0, "B1", 1);   // only non-saleable rows: not listed
    hist(3, QDate(2023, 5, 1), "Purchase", 6, 0);                  // listed, no movement in the period
    hist(4, QDate(2024, 5, 1), "Purchase", 6, 0);                  // inactive
    auto m = open();
    // Choosing the kind the selector already opened on still matters: it moves From off the first
    // movement, here May 2023, to the start of the financial year.
    m->chooseKind("Stock Report All Items");
    RunOutput out = run(*m);
    ASSERT_EQ(int(out.kind), int(Kind::Printed));
    EXPECT_EQ(out.printed.design, "rptStock");
    EXPECT_EQ(heading(out), "Stock Report from 01-Apr-2024 To 31-Mar-2025");
    auto rows = byFirst(printedRows(out));
    ASSERT_EQ(rows.size(), 2u);
    // ItemName, Itemid, Balance, Opening, Sales, PurchaseReturn, DeliveryNote, QtyOut, Purchase, SalesReturn,
    // ReceiptNote, QtyIN
    const db::Row& a = rows.at("ITEM 1 TAB");
    // The balance counts everything up to To, non-saleable rows included: 7 + 5 + 10 - 4 - 1 + 1 -
    // 2 + 1 - 2 - 3 + 2 = 14. The columns take the period only and net to 7; the other 7 are the
    // March purchase. Sales joins "Sales" and "SalesCash", 4 + 1 = 5.
    const double expect[] = {14, 5, 5, 2, 3, 2, 10, 1, 2, 1};
    for (int col = 2; col < 12; ++col) EXPECT_DOUBLE_EQ(a[col].toDouble(), expect[col - 2]) << col;
    const db::Row& c = rows.at("ITEM 3 TAB");
    EXPECT_DOUBLE_EQ(c[2].toDouble(), 6);
    for (int col = 3; col < 12; ++col) EXPECT_TRUE(c[col].isNull()) << col;

    // One item: only its saleable rows of the period list it; no footer totals.
    struct Case {
        const char* tag;
        size_t rows;
    } items[] = {{"1", 1}, {"3", 0}};
    // Item 3 shows the difference from the statement of all items: there it is listed for its old
    // stock, here it gives no row because nothing moved in the period.
    m->chooseKind("Stock Report Item Wise");
    for (const auto& i : items) {
        // The tag selects the item, while the text only feeds the heading. "I" is no item code and
        // still appears there as typed.
        m->boxText = "I";
        m->boxTag = i.tag;
        out = run(*m);
        EXPECT_EQ(printedRows(out).size(), i.rows) << i.tag;
        // The default of true means that the section must have been switched off explicitly; a
        // missing entry fails the check.
        EXPECT_FALSE(out.printed.sectionVisible.value(5, true));
    }
    EXPECT_EQ(heading(out), "Stock Report of Item : I\r\n from 01-Apr-2024 To 31-Mar-2025");

    // A marketing company with a quote in its name.
    m->chooseKind("Stock Report MarketedBy");
    pick(*m, "cboMarket", "D'Souza Pharma");
    out = run(*m);
    rows = byFirst(printedRows(out));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.count("ITEM 1 TAB"), 1u);
    EXPECT_EQ(heading(out), "Stock Report MarketedBy : D'Souza Pharma\r\n from 01-Apr-2024 To 31-Mar-2025");

    // By category, by manufacturer.
    m->chooseKind("Stock Report Category Wise");
    pick(*m, "cboVchType", "SYRUPS");
    EXPECT_EQ(byFirst(printedRows(run(*m))).count("ITEM 3 TAB"), 1u);
    // Counts the raw rows, since byFirst would hide a duplicate. Items 2 and 4 are syrups too, but
    // one has no saleable row and the other is inactive.
    EXPECT_EQ(printedRows(run(*m)).size(), 1u);
    m->chooseKind("Stock Report Manufacturer Wise");
    pick(*m, "cboSelect", "ALPHA");
    out = run(*m);
    EXPECT_EQ(printedRows(out).size(), 1u);
    EXPECT_EQ(heading(out), "Stock Report of Manufacturer : ALPHA\r\n from 01-Apr-2024 To 31-Mar-2025");
}

// Over many items of every kind of movement, the statement's columns add up
// to plain sums over the ledger: the balance at To and each kind's movements
// in the period of the active items that have a saleable row.
TEST_P(StockValueTest, MovementStatementTotalsAgreeWithTheLedger)
{
    const char* kinds[] = {"Opening Stock", "Sales",         "SalesCredit",  "Purchase Return", "Delivery Note",
                           "Physical Stock", "Purchase",     "Sales Return", "Receipt Note",    "PettySales"};
    // Twelve rows per item run through all ten kinds. The dates spread from late March 2024 into
    // April 2025, so rows fall before, within and after the period.
    for (int id = 1; id <= 24; ++id) {
        item(id, id % 2 ? kAlpha : kBeta, id % 3 ? kTablets : kSyrups);
        for (int n = 0; n < 12; ++n) {
            const QDate date = QDate(2024, 3, 20).addDays((id * 7 + n * 37) % 400);
            // Every fifth item has non-saleable rows only and must not be listed. Odd items get a
            // single one at n = 3, which must still count in their figures.
            const int nonSaleable = id % 5 == 0 || (n == 3 && id % 2) ? 1 : 0;
            // Quantities are multiples of 2.5 and whole numbers, which add up exactly in a double.
            // One row may have both an in and an out quantity, so a column that forgets to net
            // them is caught.
            hist(id, date, kinds[(id + n) % 10], (id + n) % 4 * 2.5, (id * n) % 3, 0, 0, "B" + QString::number(n % 2),
                 nonSaleable);
        }
    }
    db.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID IN (7, 8)");
    auto num = [&](const QString& sql, const db::Params& p = {}) { return db::toDouble(db.scalar(sql, p)); };
    auto m = open();
    m->chooseKind("Stock Report All Items");
    const auto rows = printedRows(run(*m));
    // The condition applies to items, not to rows: once an item has one saleable row, its
    // non-saleable rows count as well. Of the 24 items, the four multiples of 5 and the inactive 7
    // and 8 drop out, leaving 18.
    const QString listed = "h.ItemID IN (SELECT i.ItemID FROM tblItemMaster i WHERE i.ActiveStatus = 1 AND EXISTS "
                           "(SELECT 1 FROM tblStockHistory s WHERE s.ItemID = i.ItemID AND s.blnNonSaleable = 0))";
    EXPECT_EQ(double(rows.size()),
              num("SELECT COUNT(DISTINCT h.ItemID) FROM tblStockHistory h WHERE " + listed));
    auto total = [&](int col) {
        double t = 0;
        for (const db::Row& r : rows) t += db::toDouble(r[col]);
        return t;
    };
    const QDate from = fy, to = fy.addYears(1).addDays(-1);
    EXPECT_DOUBLE_EQ(total(2), num("SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h WHERE h.VchDate <= ? AND " +
                                       listed, {to}));
    // Each column is net in its own direction, so it can go negative: item 1 has a purchase return
    // with 7.5 in and 2 out, which adds -5.5 to column 5. Physical stock is the exception, with
    // its gross out and in quantities in columns 7 and 11.
    struct Column {
        int col;
        const char* kinds;
        const char* expr;
    } columns[] = {{3, "'Opening Stock'", "h.QtyIN - h.QtyOut"},
                   {4, "'Sales', 'PettySales', 'SalesCash', 'SalesCredit'", "h.QtyOut - h.QtyIN"},
                   {5, "'Purchase Return'", "h.QtyOut - h.QtyIN"},
                   {6, "'Delivery Note'", "h.QtyOut - h.QtyIN"},
                   {7, "'Repaking', 'Physical Stock'", "h.QtyOut"},
                   {8, "'Purchase'", "h.QtyIN - h.QtyOut"},
                   {9, "'Sales Return'", "h.QtyIN - h.QtyOut"},
                   {10, "'Receipt Note'", "h.QtyIN - h.QtyOut"},
                   {11, "'Repaking', 'Physical Stock'", "h.QtyIN"}};
    for (const Column& c : columns)
        EXPECT_DOUBLE_EQ(total(c.col), num(QString("SELECT SUM(%1) FROM tblStockHistory h WHERE h.VchType IN (%2) "
                                                   "AND h.VchDate BETWEEN ? AND ? AND ")
                                                   .arg(c.expr, c.kinds) + listed,
                                           {from, to}))
            << c.col;
}

// The value statements: items with their batches, read by the design.
TEST_P(StockValueTest, ValueStatementsItemsAndBatches)
{
    item(1, kAlpha, kTablets, "ACME");
    item(2, kBeta, kSyrups, "ZEN");
    batch(1, "B1", 5);
    batch(2, "C1", 2);
    hist(1, QDate(2024, 5, 1), "Purchase", 12, 0, 2, 0);
    hist(1, QDate(2024, 5, 2), "Sales", 0, 4);
    hist(2, QDate(2024, 5, 1), "Purchase", 3, 0, 0, 0, "C1");
    auto m = open();
    auto parents = [&](const RunOutput& out) {
        QStringList names;
        for (const db::Row& r : printedRows(out)) names << db::toText(r[0]);
        return names;
    };
    struct Case {
        const char* key;
        const char* list;
        const char* choice;
        QStringList items;
        const char* heading;
    };
    const std::vector<Case> cases = {
        {"Stock Report value All Items", "", "", {"ITEM 1 TAB", "ITEM 2 TAB"},
         "Stock Value Statement from 01-Apr-2024 To 31-Mar-2025"},
        // "<ALL>" is every manufacturer.
        {"Stock Report Supplier Wise", "cboSelect", "<ALL>", {"ITEM 1 TAB", "ITEM 2 TAB"},
         "Stock Value Statement Manufacturer wise from 01-Apr-2024 To 31-Mar-2025\r\n Manufacturer : <ALL>"},
        {"Stock Report Supplier Wise", "cboSelect", "BETA", {"ITEM 2 TAB"},
         "Stock Value Statement Manufacturer wise from 01-Apr-2024 To 31-Mar-2025\r\n Manufacturer : BETA"},
        // A statement of the stock's value: as on To.
        {"Stock Value MarketedBy", "cboMarket", "ACME", {"ITEM 1 TAB"},
         "Stock Value MarketedBy Statement as on 31-Mar-2025\r\n MarketedBy : ACME"},
        {"Stock Value MarketedBy", "cboMarket", "<ALL>", {"ITEM 1 TAB", "ITEM 2 TAB"},
         "Stock Value MarketedBy Statement as on 31-Mar-2025"},
        {"Stock Value Report Category Wise", "cboVchType", "TABLETS", {"ITEM 1 TAB"},
         "Stock Value Statement Category wise from 01-Apr-2024 To 31-Mar-2025\r\n Category : TABLETS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.choice);
        m->chooseKind(c.key);
        // An empty list name means that the kind has no filter to pick.
        if (*c.list) pick(*m, c.list, c.choice);
        const RunOutput out = run(*m);
        ASSERT_EQ(int(out.kind), int(Kind::Printed));
        EXPECT_EQ(out.printed.design, "rptStockValue");
        EXPECT_EQ(heading(out), c.heading);
        EXPECT_EQ(parents(out), c.items);
        // Preparing the report against the database checks that the design can work with this
        // output, beyond the row and heading checks above.
        QString error;
        EXPECT_TRUE(printing::report::prepareReport(db, out.printed, &error)) << error.toStdString();
    }
    // The batch line of item 1: 8 at 5.00.
    m->chooseKind("Stock Report value All Items");
    const RunOutput out = run(*m);
    ASSERT_EQ(out.printed.children.size(), 1);
    const auto& ch = out.printed.children[0];
    // The batch lines come from a second query with its own values. Run by itself it returns the
    // lines of both items, one for each batch.
    const auto lines = db.rows(ch.sql, ch.values);
    ASSERT_EQ(lines.size(), 2u);
    // 12 bought, free goods included, less 4 sold.
    EXPECT_DOUBLE_EQ(lines[0][2].toDouble(), 8);
    EXPECT_DOUBLE_EQ(lines[0][4].toDouble(), 40);
}

// The stock value by marketer is the stock as on To with its opening: for
// every marketer it adds up to the statement of all items.
TEST_P(StockValueTest, MarketedByValueIncludesTheOpeningStock)
{
    item(1, kAlpha, kTablets, "ACME");
    item(2, kBeta, kSyrups, "ZEN");
    batch(1, "B1", 5);
    batch(2, "C1", 2);
    hist(1, QDate(2024, 3, 31), "Opening Stock", 100, 0);
    hist(1, QDate(2024, 5, 1), "Purchase", 12, 0);
    hist(1, QDate(2024, 5, 2), "Sales", 0, 4);
    hist(2, QDate(2024, 3, 31), "Opening Stock", 30, 0, 0, 0, "C1");
    hist(2, QDate(2025, 4, 2), "Purchase", 50, 0, 0, 0, "C1");   // after To
    auto m = open();
    auto value = [&](const RunOutput& out) {
        double sum = 0;
        const auto& ch = out.printed.children.at(0);
        // The child query returns lines for several items, so a line counts only under the parent
        // whose item id in column 1 matches. Without that test each line would be added once per
        // parent, and items outside the filter could slip in.
        for (const db::Row& parent : printedRows(out)) {
            db::Params p = ch.values;
            const QString sql = ch.sql;
            for (const db::Row& line : db.rows(sql, p))
                if (line[1].toLongLong() == parent[1].toLongLong()) sum += line[4].toDouble();
        }
        return sum;
    };
    m->chooseKind("Stock Report value All Items");
    const double all = value(run(*m));
    // Item 1 holds 100 + 12 - 4 = 108 at 5, item 2 its opening 30 at 2, which makes 600. The
    // purchase of 50 after To is not included.
    EXPECT_DOUBLE_EQ(all, 108 * 5 + 30 * 2);
    m->chooseKind("Stock Value MarketedBy");
    pick(*m, "cboMarket", "<ALL>");
    EXPECT_DOUBLE_EQ(value(run(*m)), all);
    pick(*m, "cboMarket", "ACME");
    EXPECT_DOUBLE_EQ(value(run(*m)), 108 * 5);
}

// The last argument of item() is the rate these grids value at; it differs from the batch rate of
// 5 on purpose of the check, so the two cannot be confused.
TEST_P(StockValueTest, GroupGridsByCategoryAndManufacturer)
{
    item(1, kAlpha, kTablets, "ACME", 4);
    item(2, kAlpha, kSyrups, "ACME", 6);
    item(3, kBeta, kTablets, "ACME", 2);
    batch(1, "B1", 5);
    batch(2, "B1", 5);
    batch(3, "B1", 5);
    hist(1, QDate(2024, 5, 1), "Purchase", 10, 0);
    hist(2, QDate(2024, 5, 1), "Purchase", 5, 0);
    hist(3, QDate(2024, 5, 1), "Purchase", 3, 0);
    auto m = open();
    m->chooseKind("Stock Value Manufacturer Category");
    pick(*m, "cboVchType", "ALPHA");
    ReportState s;
    ASSERT_TRUE(into(run(*m), s)) << s.lastError.toStdString();
    EXPECT_EQ(s.caption, "STOCK VALUE STATEMENT MANUFACTURER CATEGORY WISE FROM 01-APR-2024 TO 31-MAR-2025\r\n "
                         "MANUFACTURER : ALPHA");
    EXPECT_EQ(s.grid.text(1, 3), "SYRUPS");
    // 5 units at the item's 6 give 30; the batch rate would give 25.
    EXPECT_DOUBLE_EQ(val(s.grid.text(1, 8)), 30);
    EXPECT_EQ(s.grid.text(2, 3), "TABLETS");
    EXPECT_DOUBLE_EQ(val(s.grid.text(2, 6)), 10);
    m->chooseKind("Stock Report Category Manufacturer");
    pick(*m, "cboVchType", "TABLETS");
    ReportState t;
    ASSERT_TRUE(into(run(*m), t)) << t.lastError.toStdString();
    EXPECT_EQ(t.grid.text(1, 3), "ALPHA");
    EXPECT_EQ(t.grid.text(2, 3), "BETA");
    // Tablets of both manufacturers: 10 at 4 plus 3 at 2 is 46. The syrups of item 2 are filtered
    // out.
    EXPECT_DOUBLE_EQ(val(t.grid.text(rowOf(t.grid, 0, "Total:"), 8)), 46);
}

} // namespace

// TEST_P bodies run only for a suite that has been instantiated, so a further suite in this style
// needs such a line under its own name.
VARNOK_DB_TEST(StockValueTest);
