// Non-moving stock: which items count as moving, the batches in hand, the
// purchase-date checks, the manufacturer and category filters, totals.

#include "TaxFixture.h"
#include "reports/NonMovingStock.h"
#include "reportwindow/GridHelpers.h"

using namespace reports;
using reportwindow::ReportState;
using reportwindow::ruleText;
using reportwindow::val;

namespace {

// Checks the two non-moving stock reports against nine items, most of them there to show one
// reason for being listed or left out. SetUp writes them through batch, which stores a stock row
// together with its purchase movement, and hist, which adds single movements. An item stays off
// the list when it was sold or returned by a customer within the period, or when its total stock
// is nil. The quantities come from the movement history, while the purchase dates, rates and bill
// numbers come from the stock row, so both must be filled for a batch to appear properly.
class NonMovingTest : public TaxTest {
protected:
    const QDate from{2024, 4, 1}, to{2024, 4, 30};
    // Running keys for the two tables, shared by all the inserts of a test; a new fixture object
    // starts them at 1 again.
    qint64 nextHist = 1, nextStock = 1;
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped()) return;
        // The expected cells are compared as text, so the amount format must be fixed to two
        // decimals.
        gSettings().gAmtFormat = "#0.00";
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'ALPHA', 'ALP'), (2, 'BETA', 'BET')");
        // The doubled quote stores Baby's Care, a name that the category filter must cope with.
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (5, 'Tablets'), (6, 'Baby''s Care')");
        // 1: in stock, not sold; its second batch was bought after the period.
        addItem(1, "3004", 12, 1, 5, 1);
        batch(1, "B1", "05-Mar-2024", {2024, 3, 1}, 10);
        // Bought ten days after the period ends, so FillNon_Moving leaves this batch out although
        // its item is listed through B1. The purchase-date report can still reach it with a range
        // up to 10 May.
        batch(1, "B2", "10-May-2024", {2024, 5, 10}, 4);
        // 2: sold on a cash bill in the period; 3: its stock is 0 overall.
        addItem(2, "3004", 12, 1, 5, 1);
        batch(2, "B1", "05-Mar-2024", {2024, 3, 1}, 10);
        hist(2, "B1", {2024, 4, 10}, "SalesCash", 0, 1);
        addItem(3, "3004", 12, 1, 5, 1);
        batch(3, "B1", "05-Mar-2024", {2024, 3, 1}, 5);
        // Takes 5 out of B2 while the 5 came in on B1. Batch B1 alone still shows 5, but the item
        // adds up to 5 - 5 = 0 and is not listed.
        hist(3, "B2", {2024, 3, 2}, "Delivery Note", 0, 5);
        // 4: in the category with a quote; 5, 6: returned by a customer in
        // the period, in either spelling; 7: sold only before the period.
        addItem(4, "3004", 12, 1, 6, 1);
        // A rate of 2 in place of the default 5, which gives a value of 3 x 2 = 6.00.
        batch(4, "B4", "02-Apr-2024", {2024, 4, 2}, 3, 2);
        addItem(5, "3004", 12, 1, 5, 1);
        batch(5, "B1", "05-Mar-2024", {2024, 3, 1}, 10);
        hist(5, "B1", {2024, 4, 3}, "SalesReturn", 1, 0);
        addItem(6, "3004", 12, 1, 5, 1);
        batch(6, "B1", "05-Mar-2024", {2024, 3, 1}, 10);
        // Dated on the last day of the period, so it also proves that the end date counts as
        // inside.
        hist(6, "B1", {2024, 4, 30}, "Sales Return", 1, 0);
        addItem(7, "3004", 12, 1, 5, 1);
        batch(7, "B7", "05-Mar-2024", {2024, 3, 1}, 10);
        // Sold one day before the period starts, so the item is still non-moving, with 10 - 4 = 6
        // left.
        hist(7, "B7", {2024, 3, 31}, "Sales", 0, 4);
        // 8: another manufacturer; 9: a batch without a purchase date.
        addItem(8, "3004", 12, 1, 5, 2);
        batch(8, "B8", "06-Mar-2024", {2024, 3, 1}, 2);
        addItem(9, "3004", 12, 1, 5, 1);
        // The null QString becomes a NULL purchase date; the list then shows neither the date nor
        // the days.
        batch(9, "B9", QString(), {2024, 3, 1}, 1);
    }
    void hist(qint64 item, const QString& b, const QDate& date, const QString& kind, double in, double out) {
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, Expiry, QtyIN, "
                "QtyOut) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)",
                {nextHist++, date, kind, item, b, QDate(2026, 1, 31), in, out});
    }
    // A batch row bought on purchDate (as the purchase stores it) and its stock.
    void batch(qint64 item, const QString& b, const QString& purchDate, const QDate& date, double qty,
               double prate = 5) {
        // The purchase date is stored here as text and can differ from the date of the movement
        // below: item 8 has 06-Mar-2024 here and 1 March in the history. The bill number is made
        // from the item, so both batches of item 1 carry P1.
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Prate, Mrp, SupplierName, PurchDate, "
                "PurchInvNo, LastPurchaseQty) VALUES (?, ?, ?, ?, ?, 8, 'PHARMA DIST', ?, ?, ?)",
                {nextStock++, item, b, QDate(2026, 1, 31), prate, purchDate.isNull() ? QVariant() : QVariant(purchDate),
                 "P" + QString::number(item), qty});
        // This movement is what gives the batch its stock. LastPurchaseQty does not: item 7 keeps
        // 10 there but is listed with 6.00.
        hist(item, b, date, "Purchase", qty, 0);
    }
};

TEST_P(NonMovingTest, OneManufacturerWithPurchaseBillsAndDays)
{
    ReportState s;
    FillNon_Moving(s, {from, to, "Non-Moving Items Report ALPHA", 1});
    EXPECT_EQ(s.caption, "Non-Moving Items Report ALPHA");
    EXPECT_EQ(s.displayType, "Non-Moving Items Report ALPHA");
    EXPECT_EQ(s.from, from);
    // Items 2, 5 and 6 moved in the period, 3 has no stock and 8 belongs to another manufacturer.
    // Days run from the purchase date to the end of the period: 2 April to 30 April is 28, 5 March
    // to 30 April is 56. The value is quantity times rate, 6 x 5 = 30.00 for I7, and the total is
    // 6 + 50 + 30 + 5 = 91.00.
    const QStringList expected{
        "Itemname|QOH |Batch  |Expiry  |QOH |Party  |InvDate  |InvNo|Value|Days",
        "I4||B4|Jan/26|3.00|PHARMA DIST|02-Apr-2024|P4|6.00|28",
        "I1||B1|Jan/26|10.00|PHARMA DIST|05-Mar-2024|P1|50.00|56",
        "I7||B7|Jan/26|6.00|PHARMA DIST|05-Mar-2024|P7|30.00|56",
        "I9||B9|Jan/26|1.00|PHARMA DIST||P9|5.00",
        "",
        ruleText("_") + "|" + QStringList(9, ruleText("_")).join('|'),
        "Total:||||20.00||||91.00",
    };
    const QStringList got = lines(s.grid);
    // The grid has further rows below the total; only the rows up to it are compared, and the loop
    // must not run past the end.
    ASSERT_GE(got.size(), expected.size()) << got.join('\n').toStdString();
    for (int k = 0; k < expected.size(); ++k) EXPECT_EQ(got[k], expected[k]) << "row " << k;
    // The total is what the ledger holds for the listed batches.
    const double held = db::toDouble(db.scalar(
        "SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE (ItemID IN (4, 1, 7, 9) AND Batch <> 'B2')"));
    // The listed batches hold 3 + 10 + 6 + 1 = 20, and row 7 is the total, after the header, four
    // items, a blank row and the rule.
    EXPECT_EQ(s.grid.text(7, 4), reportwindow::amt(held));
    // Every second row shaded.
    EXPECT_TRUE(s.grid.cell(2, 0).back.isValid());
    EXPECT_FALSE(s.grid.cell(1, 0).back.isValid());
}

TEST_P(NonMovingTest, PurchaseDateRangeManufacturersAndCategories)
{
    // Manufacturer 0 and -1 both stand for all of them, and the "<ALL>" category is accepted in
    // either case. The second range starts on the purchase date of I8 and ends on that of I1's
    // batch B2, so both ends count as inside. I9 has no purchase date and is never listed here.
    const struct {
        qint64 mnf;
        QString category;
        QDate pFrom, pTo;
        QStringList items;     // column 2 of the rows, in order
        // A column is given width 0 when the filter fixes its value, and 2000 otherwise; -1 means
        // that the widths are not checked.
        double categoryWidth, mnfWidth;
    } cases[] = {
        {0, "<ALL>", {2024, 3, 1}, {2024, 3, 31}, {"I1", "I7", "I8"}, 2000, 2000},
        {-1, "<all>", {2024, 3, 6}, {2024, 5, 10}, {"I4", "I1", "I8"}, 2000, 2000},
        {1, "Baby's Care", {2024, 1, 1}, {2024, 12, 31}, {"I4"}, 0, 0},
        {2, "<ALL>", {2024, 3, 6}, {2024, 3, 6}, {"I8"}, 2000, 0},
        {2, "Baby's Care", {2024, 1, 1}, {2024, 12, 31}, {}, -1, -1},
    };
    for (const auto& c : cases) {
        ReportState s;
        s.grid.setCols(11);
        // Starts both widths at -1, so that a 0 or 2000 found later must have been set by the
        // report.
        s.grid.setColWidth(0, -1);
        s.grid.setColWidth(1, -1);
        FillNon_MovingFilterPdate(s, {from, to, "Non-Moving", c.mnf, c.pFrom, c.pTo, c.category});
        const auto& g = s.grid;
        QStringList items;
        // The blank row above the rule has no item name and ends the list.
        for (int r = 1; r < g.rows() && !g.text(r, 2).isEmpty(); ++r) items << g.text(r, 2);
        EXPECT_EQ(items, c.items) << c.mnf << " " << c.category.toStdString();
        const int total = rowOf(g, 0, "Total:");
        ASSERT_GT(total, 0);
        double qoh = 0, value = 0;
        // Adds up the displayed cells, so the totals must agree with what the reader sees; with no
        // items both sums stay 0.
        for (int r = 1; r <= c.items.size(); ++r) qoh += val(g.text(r, 6)), value += val(g.text(r, 9));
        EXPECT_EQ(g.text(total, 6), reportwindow::amt(qoh));
        EXPECT_EQ(g.text(total, 9), reportwindow::amt(value));
        if (c.categoryWidth >= 0) {
            EXPECT_EQ(g.colWidth(0), c.categoryWidth);
            EXPECT_EQ(g.colWidth(1), c.mnfWidth);
        }
    }

    ReportState s;
    // Only I4 was bought in April. Its manufacturer cell holds the code ALP under the MnfName
    // heading, and PQty is the last purchase quantity, kept in a column of width 0.
    FillNon_MovingFilterPdate(s, {from, to, "Non-Moving", -1, {2024, 4, 1}, {2024, 4, 30}, "<ALL>"});
    EXPECT_EQ(rowText(s.grid, 0), "Category|MnfName|Itemname           |Composition       |Batch  |Expiry  |QOH |MRP  "
                                  "|InvDate  |Value|PQty");
    EXPECT_EQ(rowText(s.grid, 1), "Baby's Care|ALP|I4||B4|Jan/26|3.00|8.00|02-Apr-2024|6.00|3.00");
    EXPECT_EQ(s.grid.colWidth(10), 0);
}

TEST_P(NonMovingTest, NothingQualifiesGivesTotalsOfZero)
{
    ReportState s;
    // No item has manufacturer 99, yet the blank row, the rule and the total are still written.
    FillNon_Moving(s, {from, to, "Non-Moving", 99});
    const QStringList got = lines(s.grid);
    ASSERT_EQ(got.size(), 6) << got.join('\n').toStdString();
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(s.grid.text(2, 0), ruleText("_"));
    EXPECT_EQ(got[3], "Total:||||0.00||||0.00");
}

TEST_P(NonMovingTest, FailureShowsTheTextAndLeavesNoTotals)
{
    // Without the table the query fails; PostgreSQL refuses to drop a table that other objects
    // depend on unless CASCADE is given.
    db.exec(isPg() ? "DROP TABLE tblStock CASCADE" : "DROP TABLE tblStock");
    ReportState s;
    FillNon_Moving(s, {from, to, "Non-Moving", 1});
    EXPECT_FALSE(s.lastError.isEmpty());
    EXPECT_TRUE(prompts->wasShown(s.lastError));
    // The fill stops before the rule and the total, so a failed report cannot be taken for one
    // with totals of zero.
    EXPECT_EQ(s.grid.rows(), 2);
    EXPECT_EQ(rowOf(s.grid, 0, "Total:"), -1);
}

} // namespace

VARNOK_DB_TEST(NonMovingTest);
