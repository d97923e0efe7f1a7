// Sales by manufacturer, the monthly analysis, the daily sales sheet, the
// supplier purchase day book with its folding blocks and the VAT statement.

#include "TaxFixture.h"
#include "core/posting/mdlAccounts.h"
#include "reports/Analyses.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/frmAccDisplay.h"

#include <QTableView>

using namespace reports;
using reportwindow::ReportState;
using reportwindow::ruleText;
using reportwindow::val;

namespace {

// Adds to the tax fixture what these reports read beyond bills: manufacturers, returns in the
// stock journal and posted vouchers. The shared day equals the login's application date.
class AnalysesTest : public TaxTest {
protected:
    const QDate day{2024, 4, 1};
    // The code is the first three letters of the name, which is why the monthly analysis shows
    // "ALP" for ALPHA.
    void addMnf(qint64 id, const QString& name) {
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (?, ?, ?)", {id, name, name.left(3)});
    }
    // A return is a stock journal header with a single line of quantity 1. The kind is passed as
    // text, so a test can use either spelling of a sales return.
    void addReturn(qint64 id, const QString& kind, const QDate& date, qint64 item, double amount) {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID) VALUES (?, ?, ?, ?, ?)",
                {id, QString::number(id), kind, date, kParty});
        db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN, Amount) VALUES (?, 1, ?, 'B1', 1, ?)",
                {id, item, amount});
    }
    // The debit ledger comes before the credit ledger: a receipt debits ledger 3 and credits the
    // party. PostVoucher runs inside a transaction that is committed here, before the report is
    // filled.
    void post(const QString& kind, const QDate& date, qint64 dr, qint64 cr, double amount, qint64 ref) {
        db::Transaction t(db);
        mdlAccounts::PostVoucher(db, kind, date, dr, cr, QString::number(ref), amount, ref, 0, "V" + QString::number(ref), {}, 0);
        t.commit();
    }
};

TEST_P(AnalysesTest, ManufacturerSalesByModeWithReturns)
{
    // Items 1 and 2 belong to ALPHA and BETA. ALPHA gets a cash bill of 112, a credit bill of 56
    // and a return of 12, so its net is 168 - 12 = 156.
    addMnf(1, "ALPHA");
    addMnf(2, "BETA");
    addItem(1, "3004", 12, 1, 0, 1);
    addItem(2, "3005", 12, 1, 0, 2);
    addSale({1, day, {{1, 12, 100}}});
    Bill credit{2, day, {{1, 12, 50}}};
    credit.mop = "CREDIT";
    addSale(credit);
    // Would add 1120 to ALPHA's cash column if cancelled bills were counted.
    addSale({3, day, {{1, 12, 1000}}, "Sales", 1});    // cancelled
    addReturn(1, "Sales Return", day, 1, 12);
    // Spelled without the space, unlike the return above; both have to reach the returns column.
    addReturn(2, "SalesReturn", day, 2, 50);
    ReportState s;
    FillManufacturersMOPWiseSales(s, {day, day, Filter::salesKinds(0, {}), "frmSalesReport_Manufacturer MOP wise detail"});
    const auto& g = s.grid;
    EXPECT_EQ(s.caption, "Manufacturer Wise Sales From 01-Apr-2024 to 01-Apr-2024");
    EXPECT_FALSE(s.showRefresh);
    EXPECT_EQ(rowText(g, 1), "ALPHA|112.00|56.00|168.00|12.00|156.00");
    // A manufacturer with returns only still gets a row: its sales cells stay blank and the net
    // goes negative.
    EXPECT_EQ(rowText(g, 2), "BETA||||50.00|-50.00");
    EXPECT_EQ(g.text(3, 0), ruleText());
    EXPECT_EQ(rowText(g, 4), "Total:|112.00|56.00|168.00|62.00|106.00");
    EXPECT_EQ(g.rowData(4), 100);
    EXPECT_EQ(g.colWidth(0), 2500);

    // No bill falls on this later day, yet the grid is left with two rows, not emptied.
    ReportState none;
    FillManufacturersMOPWiseSales(none, {day.addDays(5), day.addDays(5), {}, "x"});
    EXPECT_EQ(none.grid.rows(), 2);
}

TEST_P(AnalysesTest, MonthlyAnalysisHasAColumnPerMonth)
{
    addMnf(1, "ALPHA");
    addItem(1, "3004", 12, 1, 0, 1);
    // Rate 0 makes each amount equal to its taxable value, so the month cells show the plain
    // numbers given here.
    addSale({1, QDate(2020, 4, 5), {{1, 0, 100}}});
    addSale({2, QDate(2021, 1, 10), {{1, 0, 40}}});
    // Lies on the last day of the range, which must still count.
    addSale({3, QDate(2021, 3, 31), {{1, 0, 20}}});
    addSale({4, QDate(2021, 2, 1), {{1, 0, 900}}, "Sales", 1});     // cancelled
    // Same size as the cancelled bill; an Estimate is no sale for this report, so neither 900 may
    // appear.
    addSale({5, QDate(2021, 2, 2), {{1, 0, 900}}, "Estimate"});
    ReportState s;
    SalesMonthlyAnalysisMfgWise(s, {QDate(2020, 4, 1), QDate(2021, 3, 31)});
    const auto& g = s.grid;
    EXPECT_EQ(s.displayType, "MonthlyAnalysisItem");
    ASSERT_EQ(g.cols(), 20);
    // Months start in column 7 with April, so January is 7 + 9 = 16 and March 7 + 11 = 18.
    EXPECT_EQ(g.text(0, 7), "Apr-2020");
    EXPECT_EQ(g.text(0, 16), "Jan-2021");
    EXPECT_EQ(g.text(0, 18), "Mar-2021");
    // The total in column 4 is 100 + 40 + 20 = 160, and months without sales stay blank, not zero.
    EXPECT_EQ(rowText(g, 1), "OpenHistory|1|ALPHA|ALP|160.00|0||100.00|||||||||40.00||20.00");
    // The manufacturer's id is kept in the grid but hidden by a zero width.
    EXPECT_EQ(g.colWidth(1), 0);
}

TEST_P(AnalysesTest, DailySalesSheetAndCashPosition)
{
    addItem(1, "3004", 12);
    addSale({1, day, {{1, 12, 100}}});
    Bill credit{2, day, {{1, 12, 50}}};
    credit.mop = "Credit";
    addSale(credit);
    // Credits ledger 3, the one the receipt below debits, while the payment goes through ledger 4.
    // That difference matters for the cash figures at the end.
    post("CreditNote", day, kParty, 3, 30, 1);
    post("Payment", day, kSupplier, 4, 200, 2);
    post("Receipt", day, 3, kParty, 70, 3);
    ReportState s;
    FillSalesCashFlow(s, {day, day});
    const auto& g = s.grid;
    EXPECT_EQ(s.caption, "Daily Sales Sheet 01-Apr-2024 - 01-Apr-2024");
    EXPECT_EQ(rowText(g, 1), "01-Apr-2024|S1|RAVI MEDICALS|Cash|112.00|0.00|112.00|-40.00");
    EXPECT_EQ(g.text(3, 4), ruleText());
    EXPECT_EQ(g.text(4, 3), "Total :");
    EXPECT_EQ(g.text(4, 6), "168.00");
    const int note = rowOf(g, 2, "CreditNote");
    // rowOf gives -1 for a missing heading, and note + 1 would then read row 0, so the test stops
    // here first.
    ASSERT_GT(note, 0);
    EXPECT_EQ(g.text(note + 1, 6), "-30.00");
    const int pay = rowOf(g, 2, "Payment");
    ASSERT_GT(pay, 0);
    EXPECT_EQ(g.text(pay + 1, 2), "PHARMA DIST");
    EXPECT_EQ(g.text(pay + 1, 6), "-200.00");
    EXPECT_EQ(g.text(rowOf(g, 5, "Cash Sales :"), 6), "112.00");
    EXPECT_EQ(g.text(rowOf(g, 5, "Credit Sales :"), 6), "56.00");
    EXPECT_EQ(g.text(rowOf(g, 5, "Receipt:"), 6), "70.00");
    // The payment of 200 through ledger 4 is listed above but does not count as cash paid out.
    EXPECT_EQ(g.text(rowOf(g, 5, "Payment:"), 6), "0.00");
    // Cash sales 112 plus receipt 70 less payments 0; the credit note of 30 does not lower it.
    EXPECT_EQ(g.text(rowOf(g, 5, "Cash Balance:"), 6), "182.00");
}

TEST_P(AnalysesTest, SupplierDayBookFoldsItsBills)
{
    addItem(1, "3004", 12);
    addItem(2, "3005", 12);
    // The lines come to 112 and 56, so the bill is 168. The apostrophe in the batch name would
    // break SQL that pasted it in unescaped.
    addPurchase({1, day, {{1, 12, 100, false, false, -1, "A'1", 10}, {2, 12, 50, false, false, -1, "B2", 5}}});
    addPurchase({2, day.addDays(1), {{2, 12, 20, false, false, -1, "B3", 2}}});
    // Writes stock movements directly, since addPurchase and addSale leave tblStockHistory alone.
    const auto history = [&](qint64 id, const QString& kind, qint64 item, const QString& batch, double in, double out) {
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut) "
                "VALUES (?, ?, ?, 1, ?, ?, ?, ?)", {id, day, kind, item, batch, in, out});
    };
    history(1, "Purchase", 1, "A'1", 10, 0);
    history(2, "Sales", 1, "A'1", 0, 3);
    // The batch is in lower case on purpose: it must still be matched to A'1, giving a balance of
    // 10 - 3 + 1 = 8.
    history(3, "Sales Return", 1, "a'1", 1, 0);
    addSale({1, day, {{1, 12, 30, false, false, -1, "A'1", 3}}});
    reportwindow::frmAccDisplay w;
    ReportState& s = w.state();
    PurchaseDayBookDetailSupplier(s, {kSupplier, day, day.addDays(1), "Supplier day book"});
    // The report only fills the state; this brings it into the window's view before the drill-down
    // is tried.
    w.applyState();
    const auto& g = s.grid;
    EXPECT_EQ(s.displayType, "PurchaseDayBookDetailSupplier");
    EXPECT_EQ(rowText(g, 1), "1|P1|01-Apr-2024|0.00|0.00|168.00");
    EXPECT_EQ(rowText(g, 2), "SlNo|ItemCode|ItemName|BatchCode|Rate|Qty|Sales|Oth Adj|Balance");
    EXPECT_EQ(rowText(g, 3), "1|I1|ITEM 1|A'1|10.00|10.00|3.00|1.00|8.00");
    // Bought 5, yet the balance is 0.00, because this batch has no stock history.
    EXPECT_EQ(rowText(g, 4), "2|I2|ITEM 2|B2|10.00|5.00|0.00|0.00|0.00");
    EXPECT_EQ(rowText(g, 5), "|Total:||||15.00|3.00|1.00|8.00");
    // Rows 2 to 6 are the first bill's folded block: headings, two items, its total and a closing
    // row. Row 7 is the next bill and stays visible.
    for (int r = 2; r <= 6; ++r) EXPECT_TRUE(g.isRowHidden(r)) << r;
    EXPECT_EQ(g.text(7, 1), "P2");
    EXPECT_FALSE(g.isRowHidden(7));
    // Starting at 11 passes the bills' own "Total:" rows, 5 and 10, to reach the grand total of
    // 168 + 22.40 = 190.40.
    const int grand = rowOf(g, 1, "Total:", 11);
    EXPECT_EQ(g.text(grand - 1, 0), ruleText());
    EXPECT_EQ(g.text(grand, 5), "190.40");
    // A double click opens the bill's block, a second one closes it.
    w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
    // The model has no heading row, so its row 0 is grid row 1, the first bill. Row 9 belongs to
    // the second bill and must stay folded.
    w.drillDown();
    for (int r = 2; r <= 6; ++r) EXPECT_FALSE(g.isRowHidden(r)) << r;
    EXPECT_TRUE(g.isRowHidden(9));
    w.drillDown();
    for (int r = 2; r <= 6; ++r) EXPECT_TRUE(g.isRowHidden(r)) << r;
}

TEST_P(AnalysesTest, VatStatementOfLiveBills)
{
    addItem(1, "3004", 5);
    addItem(2, "3005", 5);
    // Tax on top: 5 percent of 100 is 5 a unit, so the two units sold carry 10 of input tax.
    db.exec("UPDATE tblItemMaster SET PRate = 100, PSTPER = 5, RateInclusivePurchase = 0 WHERE ItemID = 1");
    // Tax inside the price: 105 holds 100 plus 5, so one unit carries 5.
    db.exec("UPDATE tblItemMaster SET PRate = 105, PSTPER = 5, RateInclusivePurchase = 1 WHERE ItemID = 2");
    Bill vat{1, day, {{1, 5, 100, false, false, -1, "B1", 2}, {2, 5, 100}}};
    vat.taxType = "VAT";
    addSale(vat);
    Bill cancelled{2, day, {{1, 5, 100}}, "Sales", 1};
    cancelled.taxType = "VAT";
    addSale(cancelled);
    // Keeps the default tax type GST and must stay out of the VAT statement, as must the cancelled
    // bill.
    addSale({3, day, {{1, 5, 100}}});
    ReportState s;
    VatStatement(s, {day, day, {}});
    const auto& g = s.grid;
    EXPECT_EQ(s.caption, "VAT Statement from :01-Apr-2024  To   01-Apr-2024");
    EXPECT_EQ(g.text(0, 10), "TaxPayable");
    // The fourth cell is the party's Fax value. Tax collected is 5 + 5 = 10 and input tax 10 + 5 =
    // 15, so payable is -5.
    EXPECT_EQ(rowText(g, 1), "01-Apr-2024|S1|RAVI MEDICALS|32AAAAA0000A1Z5|1|200.00|0.00|210.00|10.00|15.00|-5.00");
    EXPECT_EQ(g.text(2, 5), ruleText());
    EXPECT_EQ(rowText(g, 3), "|||||200|0|210|10|15|-5");
}

} // namespace

VARNOK_DB_TEST(AnalysesTest);
