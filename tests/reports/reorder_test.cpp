// Re-order and excess stock from the period's sales, with the days question.

#include "TaxFixture.h"
#include "reports/StockLedgers.h"

using namespace reports;
using reportwindow::ReportState;

namespace {

// Works the re-order and excess stock report on one item whose figures can be checked by hand.
// SetUp stores 10 in stock and April sales of 40 and 20, with a cancelled bill and an estimate of
// 500 each that must not count. The tests script an answer to the days question, call
// ReOrderStockReport on a ReportState and read grid and caption back. The answer has to be
// scripted first, because the call itself asks.
class ReOrderTest : public TaxTest {
protected:
    const QDate from{2024, 4, 1}, to{2024, 4, 30};
    void SetUp() override {
        TaxTest::SetUp();
        // A skip raised in the base SetUp ends that function alone, so the inserts below need
        // their own way out.
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'ALPHA', 'ALP')");
        db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (5, 'Tablets')");
        addItem(1, "3004", 12, 1, 5, 1);
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Prate) VALUES (1, 1, 'B1', 5)");
        // Dated before the period, yet its 10 must still be the stock in the rows expected below.
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "blnNonSaleable) VALUES (1, ?, 'Opening Stock', 1, 1, 'B1', 10, 0, 0)",
                {QDate(2024, 3, 1)});
        addSale({1, {2024, 4, 5}, {{1, 12, 100, false, false, -1, "B1", 40}}, "SalesCash"});
        addSale({2, {2024, 4, 9}, {{1, 12, 100, false, false, -1, "B1", 20}}, "Sales"});
        addSale({3, {2024, 4, 9}, {{1, 12, 100, false, false, -1, "B1", 500}}, "Sales", 1});   // cancelled
        addSale({4, {2024, 4, 9}, {{1, 12, 100, false, false, -1, "B1", 500}}, "Estimate"});
    }
};

TEST_P(ReOrderTest, BelowTheLevelForTheDaysIsListedForReOrder)
{
    prompts->expectInput("Please enter number of days stock to be maintained", "7");
    ReportState s;
    ReOrderStockReport(s, {from, to, true});
    EXPECT_EQ(s.displayType, "ReOrderStockReport");
    EXPECT_EQ(s.caption, "Re Order report based on sales between 01-Apr-2024 to 30-Apr-2024  Re order qty assumed for 7days ");
    EXPECT_EQ(s.grid.text(0, 7).trimmed(), "Sales for 30 Days");
    // 60 sold in 30 days is 2 a day, so 7 days need 14, and 10 less 14 is -4. The -4 stands in
    // column 8, which is hidden but still read by rowText.
    EXPECT_EQ(rowText(s.grid, 1), "ITEM 1|I1||Tablets|ALPHA|14|10|60|-4");
    EXPECT_EQ(s.grid.colWidth(8), 0);

    prompts->expectInput("Please enter number of days", "7");
    ReportState excess;
    ReOrderStockReport(excess, {from, to, false});
    EXPECT_EQ(excess.displayType, "ExcessStockReport");
    // 10 in stock is under the 14 needed, so there is no excess: the heading and one empty row
    // remain.
    EXPECT_EQ(excess.grid.rows(), 2);
    EXPECT_EQ(rowText(excess.grid, 1), "");

    // 7.5 days are 8; one day is a period of 1.
    prompts->expectInput("Please enter number of days", "7.5");
    ReportState eight;
    ReOrderStockReport(eight, {from, to, true});
    EXPECT_TRUE(eight.caption.endsWith(" 8days ")) << eight.caption.toStdString();
    prompts->expectInput("Please enter number of days", "1");
    ReportState oneDay;
    ReOrderStockReport(oneDay, {QDate(2024, 4, 5), QDate(2024, 4, 5), true});
    EXPECT_EQ(oneDay.grid.text(0, 7).trimmed(), "Sales for 1 Days");
    // Only the 40 sold on 5 April fall in this period: 40 for the 1 day, against 10, gives -30.
    EXPECT_EQ(rowText(oneDay.grid, 1), "ITEM 1|I1||Tablets|ALPHA|40|10|40|-30");
}

TEST_P(ReOrderTest, InvalidDaysChangeNothing)
{
    // The last answer is a good number in a cancelled box, and is refused like the bad ones.
    const struct { QString answer; bool ok; } cases[] = {{"abc", true}, {"0", true}, {"", true}, {"7", false}};
    for (const auto& c : cases) {
        prompts->expectInput("Please enter number of days", c.answer, c.ok);
        prompts->expect("Please choose a valid number");
        ReportState s;
        s.displayType = "before";
        s.grid.setCols(3);
        s.grid.reset(1);
        // A report that cleared the grid before checking the answer would lose this text.
        s.grid.setText(1, 0, "kept");
        ReOrderStockReport(s, {from, to, true});
        EXPECT_EQ(s.grid.text(1, 0), "kept") << c.answer.toStdString();
        EXPECT_TRUE(s.caption.isEmpty());
    }
    prompts->verifyAllShown();
}

} // namespace

VARNOK_DB_TEST(ReOrderTest);
