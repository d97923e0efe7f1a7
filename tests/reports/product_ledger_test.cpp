// The product ledger: balance brought forward, the party and number of each
// kind of document, the running balance, one batch alone.

#include "TaxFixture.h"
#include "core/shell/WindowRegistry.h"
#include "reportwindow/frmAccDisplay.h"

#include <QTableView>
#include "reports/StockLedgers.h"
#include "reportwindow/GridHelpers.h"

using namespace reports;
using reportwindow::ReportState;
using reportwindow::ruleText;

namespace {

// Builds stock history for a single item by hand, with bills and vouchers beside it from which the
// ledger takes party and number.
class ProductLedgerTest : public TaxTest {
protected:
    const QDate from{2024, 4, 1}, to{2024, 4, 30};
    qint64 nextHist = 1;
    void SetUp() override {
        TaxTest::SetUp();
        if (IsSkipped()) return;
        gSettings().gAmtFormat = "#0.00";
        addItem(1, "3004", 12);
    }
    // Writes only the movement. Nothing checks that ref belongs to an existing document, which
    // lets a test leave one dangling.
    void hist(const QDate& date, const QString& kind, qint64 ref, double in, double out, const QString& batch) {
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut) "
                "VALUES (?, ?, ?, ?, 1, ?, ?, ?)",
                {nextHist++, date, kind, ref, batch, in, out});
    }
    // Each voucher is dated at the start of the period, whatever the date of its movement; the
    // ledger shows the movement's date, as DN9 on 6 April proves. A null ledger stands for a
    // voucher without a party.
    void voucher(qint64 id, const QString& kind, const QString& no, const QVariant& ledger) {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID) VALUES (?, ?, ?, ?, ?)",
                {id, no, kind, from, ledger});
    }
};

TEST_P(ProductLedgerTest, OpeningMovementsAndClosingOfOneBatch)
{
    // The apostrophe makes sure that a batch name reaches the queries as plain data.
    const QString b = "A'1";
    // Before the period this batch has 10 in and 15 out. The shortfall of 5 is brought forward in
    // the Minus column and marked (-).
    hist({2024, 3, 1}, "Opening Stock", 1, 10, 0, b);
    hist({2024, 3, 2}, "Delivery Note", 2, 0, 15, b);
    hist({2024, 3, 2}, "Opening Stock", 1, 100, 0, "B1");      // another batch
    addPurchase({7, {2024, 4, 5}, {{1, 12, 100, false, false, -1, b, 12}}});
    hist({2024, 4, 5}, "Purchase", 7, 12, 0, b);
    addSale({8, {2024, 4, 6}, {{1, 12, 30, false, false, -1, b, 3}}, "SalesCash"});
    hist({2024, 4, 6}, "SalesCash", 8, 0, 3, b);
    // The row must stay, with party and number blank, and its quantity still counts.
    hist({2024, 4, 6}, "Sales", 99, 0, 1, b);                  // its bill is gone
    voucher(9, "Delivery Note", "DN9", QVariant());
    hist({2024, 4, 6}, "Delivery Note", 9, 0, 2, b);
    voucher(10, "Sales Return", "SR10", kParty);
    hist({2024, 4, 7}, "Sales Return", 10, 1, 0, b);
    hist({2024, 4, 8}, "Purchase", 7, 50, 0, "B1");
    ReportState s;
    ProductLedger(s, {from, to, 1, b, "ITEM 1", "frmStockReport_Product Ledger"});
    const auto& g = s.grid;
    EXPECT_EQ(s.caption, "Product Ledger ITEM 1 From : 01-Apr-2024 To 30-Apr-2024");
    EXPECT_EQ(s.displayType, "frmStockReport_Product Ledger");
    // The balance runs from the opening: -5 + 12 = 7, then 4, 3, 1 and finally 2 after the return.
    // A voucher without a ledger shows "-" as its party, unlike the blank for a lost bill.
    const QStringList expected{
        "VchDate|Particulars  |VchType  |VchNo  |SkipX||Plus  |Minus|Balance",
        "01-Apr-2024|Opening|||||0|5|5 (-)",
        "05-Apr-2024|PHARMA DIST|Purchase|P7|Purchase|Opening|12.00|0.00|7 (+)",
        "06-Apr-2024|RAVI MEDICALS|SalesCash|S8|Purchase|Opening|0.00|3.00|4 (+)",
        "06-Apr-2024||Sales||Purchase|Opening|0.00|1.00|3 (+)",
        "06-Apr-2024|-|Delivery Note|DN9|Purchase|Opening|0.00|2.00|1 (+)",
        "07-Apr-2024|RAVI MEDICALS|Sales Return|SR10|Purchase|Opening|1.00|0.00|2 (+)",
    };
    const QStringList got = lines(g);
    // The three further rows are a rule, the closing balance and a second rule. Stopping on a
    // wrong count keeps the loop below within the list.
    ASSERT_EQ(got.size(), expected.size() + 3) << got.join('\n').toStdString();
    for (int k = 0; k < expected.size(); ++k) EXPECT_EQ(got[k], expected[k]) << "row " << k;
    // Each row carries the id of its document, which the drill-down needs.
    EXPECT_EQ(g.rowData(2), 7);
    EXPECT_EQ(g.rowData(6), 10);
    EXPECT_EQ(g.text(expected.size(), 6), ruleText("_"));
    EXPECT_EQ(rowText(g, expected.size() + 1), "|Closing Balance|||||||2 (+)");
    EXPECT_EQ(g.text(expected.size() + 2, 8), ruleText("_"));

    // Every batch: the other batch's 100 brought forward and its purchase.
    ReportState all;
    // A batch of blanks counts as none given. The opening becomes 10 - 15 + 100 = 95, and the
    // closing 95 + 12 - 3 - 1 - 2 + 1 + 50 = 152.
    ProductLedger(all, {from, to, 1, "  ", "ITEM 1", "x"});
    EXPECT_EQ(rowText(all.grid, 1), "01-Apr-2024|Opening|||||95|0|95 (+)");
    EXPECT_EQ(rowText(all.grid, all.grid.rows() - 2), "|Closing Balance|||||||152 (+)");
}

// With no history at all only the heading and the closing block remain, and a balance of zero is
// marked (-).
TEST_P(ProductLedgerTest, NoHistoryBeforeThePeriodNoOpeningRow)
{
    ReportState s;
    ProductLedger(s, {from, to, 1, {}, "ITEM 1", "x"});
    const QStringList got = lines(s.grid);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(s.grid.text(1, 6), ruleText("_"));
    EXPECT_EQ(got[2], "|Closing Balance|||||||0 (-)");
}

TEST_P(ProductLedgerTest, DoubleClickOpensTheRowsDocumentUnderTheSelectorsDisplayType)
{
    addPurchase({7, {2024, 4, 5}, {{1, 12, 100, false, false, -1, "B1", 12}}});
    hist({2024, 4, 5}, "Purchase", 7, 12, 0, "B1");
    shell::WindowRequest seen;
    // The factory records the request and opens nothing. It holds seen by reference, so the
    // registry is cleared before this test ends.
    shell::registerWindow("frmPurchase", [&](const shell::WindowRequest& r, QWidget*) -> QWidget* {
        seen = r;
        return nullptr;
    });
    auto* w = new reportwindow::frmAccDisplay;
    ProductLedger(w->state(), {from, to, 1, {}, "ITEM 1", "frmStockReport_Product Ledger"});
    w->applyState();
    // The model does not count the heading, so its row 0 is grid row 1; with no opening row that
    // is the purchase.
    w->grid()->setCurrentIndex(w->grid()->model()->index(0, 0));   // the purchase row
    w->drillDown();
    EXPECT_EQ(seen.vchType, "Purchase");
    EXPECT_EQ(seen.refId, 7);
    delete w;
    shell::clearRegistry();
}

// Both purchase lines share bill and batch and merge into one row, and free goods count: 10 + 5 +
// 2 + 2 = 19.
TEST_P(ProductLedgerTest, BatchPurchasesAndSalesOneRowPerBillAndBatch)
{
    addPurchase({7, {2024, 4, 5}, {{1, 12, 100, false, false, -1, "A'1", 10}, {1, 12, 50, false, false, -1, "A'1", 5}}});
    db.exec("UPDATE tblPurchaseItem SET Free = 2, Expiry = ? WHERE InvID = 7", {QDate(2026, 3, 31)});
    addSale({8, {2024, 4, 6}, {{1, 12, 30, false, false, -1, "A'1", 3}, {1, 12, 20, false, false, -1, "B2", 2}},
             "SalesCredit"});
    addSale({9, {2024, 4, 7}, {{1, 12, 30, false, false, -1, "A'1", 4}}, "Sales", 1});     // cancelled
    addSale({10, {2024, 4, 7}, {{1, 12, 30, false, false, -1, "A'1", 6}}, "Estimate"});
    ReportState s;
    ShowItemBatch(s, {from, to, 1, {}, "ITEM 1", "frmStockReport_ItemBatchWiseMovement"});
    EXPECT_EQ(s.caption, "ItemBatch wise Purchase and Sales ITEM 1  From : 01-Apr-2024 To 30-Apr-2024");
    const QStringList got = lines(s.grid);
    const QStringList expected{
        "Itemname|Batch |Expiry  |Party  |SkipX||InvNo  |Qty",
        "",
        "Purchase",
        "ITEM 1|A'1|31-Mar-2026|PHARMA DIST|||P7|19",
    };
    ASSERT_EQ(got.size(), 10) << got.join('\n').toStdString();
    for (int k = 0; k < expected.size(); ++k) EXPECT_EQ(got[k], expected[k]) << "row " << k;
    EXPECT_EQ(s.grid.text(4, 6), ruleText("_"));
    EXPECT_EQ(got[5], "");
    EXPECT_EQ(got[6], "Sales");
    // One row per bill and batch; the cancelled bill and the estimate are left out.
    EXPECT_EQ(got[7].section('|', 0, 1) + "|" + got[7].section('|', 6), "ITEM 1|A'1|S8|3");
    EXPECT_EQ(got[8].section('|', 0, 1) + "|" + got[8].section('|', 6), "ITEM 1|B2|S8|2");
    EXPECT_EQ(got[9], "");

    ReportState one;
    ShowItemBatch(one, {from, to, 1, "B2", "ITEM 1", "x"});
    const QStringList b2 = lines(one.grid);
    // Batch B2 was never purchased, so the rule follows the Purchase title directly and the single
    // sales row stands at index 6.
    ASSERT_EQ(b2.size(), 8) << b2.join('\n').toStdString();
    EXPECT_EQ(one.grid.text(3, 6), ruleText("_"));
    EXPECT_EQ(b2[6].section('|', 1, 1), "B2");
}

} // namespace

VARNOK_DB_TEST(ProductLedgerTest);
