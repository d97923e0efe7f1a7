// Profit and loss account, balance sheet, receipts and payments, bank
// reconciliation, day book, cash and fund flow and ratios on the small
// company's books.

#include "BooksFixture.h"

using namespace reportwindow;

namespace {

class FinalAccountsTest : public BooksTest {
protected:
    // An item with one batch and one stock-history row.
    void addStock(qint64 item, int active, const QString& kind, const QDate& date, double qty, double prate,
                  int nonSaleable) {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (?, ?, ?, ?)",
                {item, "I" + QString::number(item), "ITEM " + QString::number(item), active});
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Qty, Prate) VALUES (?, ?, 'B1', ?, ?)",
                {item, item, qty, prate});
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "blnNonSaleable) VALUES (?, ?, ?, 1, ?, 'B1', ?, 0, ?)",
                {item, date, kind, item, qty, nonSaleable});
    }
};

TEST_P(FinalAccountsTest, ProfitAndLossCarriesTheGrossProfitDownToTheNetProfit)
{
    postFixture();
    addStock(1, 0, "Purchase", QDate(2024, 5, 1), 10, 7, 0);    // inactive item
    addStock(2, 1, "Purchase", QDate(2024, 5, 1), 4, 9, 1);     // non-saleable stock
    ReportState s;
    double gross = 0;
    const double net = PandLAccount(s, fyStart, workDate, &gross);
    EXPECT_EQ(s.displayType, "PandLAccount");
    EXPECT_DOUBLE_EQ(net, 500);
    EXPECT_DOUBLE_EQ(gross, 700);
    const auto amountBeside = [&](int labelCol, const QString& label) {
        const int r = rowOf(s.grid, labelCol, label);
        return r < 0 ? QString("missing") : s.grid.text(r, labelCol + 2);
    };
    EXPECT_EQ(amountBeside(0, "OpeningStock"), "0.00");
    EXPECT_EQ(amountBeside(5, "CLOSING STOCK"), "0.00");
    EXPECT_EQ(amountBeside(0, "Gross Profit"), "700.00");
    EXPECT_EQ(amountBeside(5, "Gross Profit"), "700.00");
    EXPECT_EQ(amountBeside(0, "Net Profit"), "500.00");
    EXPECT_EQ(amountBeside(0, "Purchase"), "600.00");
    EXPECT_EQ(amountBeside(5, "Sales"), "1300.00");
    EXPECT_EQ(amountBeside(0, "InDirect Expense"), "200.00");

    // Saleable stock of an active item at the batch's current rate: 3 x 20.
    addStock(3, 1, "Opening Stock", QDate(2024, 6, 1), 3, 20, 0);
    PandLAccount(s, fyStart, workDate, &gross);
    EXPECT_EQ(amountBeside(0, "OpeningStock"), "60.00");   // an opening kind counts whatever its date
    EXPECT_EQ(amountBeside(5, "CLOSING STOCK"), "60.00");
    EXPECT_DOUBLE_EQ(gross, 700);
    // Ledger lines while Detail is pressed.
    s.detailPressed = true;
    PandLAccount(s, fyStart, workDate);
    EXPECT_GT(rowOf(s.grid, 0, "OTHER EXPENSES"), 0);
}

TEST_P(FinalAccountsTest, BalanceSheetBalancesAndKeepsItsFromDateOnRefresh)
{
    postFixture();
    ReportState s;
    BalanceSheet(s, fyStart, workDate);
    EXPECT_EQ(s.displayType, "BalanceSheet");
    const auto left = [&](const QString& label) {
        const int r = rowOf(s.grid, 0, label);
        return r < 0 ? QString("missing") : s.grid.text(r, 2);
    };
    const auto right = [&](const QString& label) {
        const int r = rowOf(s.grid, 5, label);
        return r < 0 ? QString("missing") : s.grid.text(r, 7);
    };
    EXPECT_EQ(left("SUPPLIER"), "600.00");
    EXPECT_EQ(left("Profit [Current Year]"), "500.00");
    EXPECT_EQ(left("Diff In Op Balance (Stock : 0,  Ledger :1000)"), "1000.00");
    EXPECT_EQ(right("CASH"), "1300.00");
    EXPECT_EQ(right("CUSTOMER"), "800.00");
    EXPECT_EQ(right("CLOSING STOCK"), "0.00");
    const int totals = s.grid.lastRow() - 1;
    EXPECT_EQ(s.grid.text(totals, 2), "2,100.00");
    EXPECT_EQ(s.grid.text(totals, 7), "2,100.00");

    // An expense two days before the year: Refresh runs again with the same From.
    post("Payment", fyStart.addDays(-2), 23, 3, 50, 2);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(RunStatement(s, s.displayType, s.from, s.to));
        EXPECT_EQ(s.from, fyStart);
        EXPECT_EQ(left("Profit [Current Year]"), "500.00") << run;
    }
}

TEST_P(FinalAccountsTest, ReceiptsAndPaymentsOfCash)
{
    postFixture();
    ReportState s;
    ReceiptPayment(s, fyStart, workDate);
    EXPECT_EQ(s.displayType, "ReceiptandPayment");
    const int opening = rowOf(s.grid, 0, "CASH");
    ASSERT_GT(opening, 0);
    EXPECT_EQ(s.grid.text(opening - 1, 0), "Opening Balance");
    EXPECT_EQ(s.grid.text(opening, 1), "1000.00");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Sales"), 1), "500.00");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 2, "OTHER EXPENSES"), 3), "200.00");
    const int closing = rowOf(s.grid, 2, "CASH");
    ASSERT_GT(closing, 0);
    EXPECT_EQ(s.grid.text(closing - 1, 2), "Closing Balance");
    EXPECT_EQ(s.grid.text(closing, 3), "1300.00");
    const int total = rowOf(s.grid, 0, "Total");
    ASSERT_GT(total, 0);
    EXPECT_EQ(s.grid.text(total, 1), "1500.00");
    EXPECT_EQ(s.grid.text(total, 3), "1500.00");

    // Dates the wrong way round: only the message.
    prompts->expect("Fromdate is greater than todate");
    ReceiptPayment(s, workDate, fyStart);
    EXPECT_EQ(s.grid.text(total, 1), "1500.00");
}

TEST_P(FinalAccountsTest, BankReconciliationTakesTheUnclearedChequesOff)
{
    postFixture();
    ReportState s;
    const auto figure = [&](const QString& label) {
        const int r = rowOf(s.grid, 0, label);
        return r < 0 ? QString("missing") : s.grid.text(r, 6);
    };
    BankReconciliation(s, fyStart, workDate);
    EXPECT_EQ(figure("Closing Balance as per Books"), "300.00");
    const int heading = rowOf(s.grid, 0, "Entries that Decreases Bank Balance");
    ASSERT_GT(heading, 0);
    const int cheque = rowOf(s.grid, 0, "C", heading);
    ASSERT_GT(cheque, 0);
    EXPECT_EQ(s.grid.text(cheque, 5), "Pending");
    EXPECT_EQ(s.grid.text(cheque, 6), "300.00");
    EXPECT_EQ(figure("Bank Balance"), "0.00");

    // A cleared contra from cash into the bank: the bank balance is the
    // statement's closing line, the books its balance with the uncleared amount.
    post("Contra", QDate(2024, 6, 5), 4, 3, 1000, 1);
    BankReconciliation(s, fyStart, workDate);
    EXPECT_EQ(figure("Closing Balance as per Books"), "1300.00");
    EXPECT_EQ(figure("Bank Balance"), "1000.00");
    ReportState bank;
    QString alias;
    FillLedger(bank, 4, fyStart, workDate, alias, false, {});
    EXPECT_EQ(bank.grid.text(rowOf(bank.grid, 7, "Balance"), 8), "1000.00Dr");
    EXPECT_EQ(bank.grid.text(rowOf(bank.grid, 1, "Total Uncleared Balance"), 8), "1300.00Dr");
}

TEST_P(FinalAccountsTest, DayBookCarriesTheCashBalanceFromDayToDay)
{
    post("Opening", fyStart.addDays(-1), 3, 0, 1000, 0);
    post("Sales", QDate(2024, 5, 10), 3, 1, 500, 1);
    ReportState s;
    FillDayBook(s, QDate(2024, 5, 10), QDate(2024, 5, 10));
    EXPECT_EQ(s.displayType, "FillDayBook");
    const int open = rowOf(s.grid, 1, "Opening Balance");
    ASSERT_EQ(open, 1);
    EXPECT_EQ(s.grid.text(open, 0), dateText(QDate(2024, 5, 10)));
    EXPECT_EQ(s.grid.text(open, 6), "1000.00");
    EXPECT_EQ(s.grid.text(2, 1), "Sales");
    EXPECT_EQ(s.grid.text(2, 6), "500.00");
    EXPECT_EQ(s.grid.text(2, 8), "1500.00 Dr");
    EXPECT_EQ(s.grid.text(4, 6), "1500.00");
    EXPECT_EQ(s.grid.text(4, 7), "0.00");
    EXPECT_EQ(s.grid.text(6, 6), "1500.00");

    // The next day opens with the day before's closing balance.
    post("Sales", QDate(2024, 5, 11), 3, 1, 20, 2);
    FillDayBook(s, QDate(2024, 5, 11), QDate(2024, 5, 11));
    EXPECT_EQ(s.grid.text(1, 1), "Opening Balance ");
    EXPECT_EQ(s.grid.text(1, 6), "1500.00");
    EXPECT_EQ(s.grid.text(2, 8), "1520.00 Dr");

    // Two days in one run: the first day's closing carries into the second.
    prompts->expect("Do you want to Summarise Duplicate Ledger", ui::No);
    FillDayBook(s, QDate(2024, 5, 10), QDate(2024, 5, 11));
    const int second = rowOf(s.grid, 1, "Opening Balance", 3);
    ASSERT_GT(second, 0);
    EXPECT_EQ(s.grid.text(second, 6), "1500.00");
    EXPECT_EQ(s.grid.text(second, 0), dateText(QDate(2024, 5, 11)));
}

TEST_P(FinalAccountsTest, CashAndFundFlowOfTheCurrentAssetLedgers)
{
    addLedger(210, "DEPOSIT", "Current Asset", 2);
    post("Payment", QDate(2024, 5, 2), 210, 3, 400, 1);     // into the deposit from cash
    post("Receipt", QDate(2024, 6, 2), 4, 210, 150, 2);     // out of it into the bank
    ReportState s;
    FillCashFlow(s, fyStart, workDate);
    EXPECT_EQ(s.displayType, "CashFlow");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "CASH"), 1), "400.00");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "BANK"), 1), "150.00");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Net Flow   [ Inflow - Outflow ]"), 2), "250.00");
    FillFundFlow(s, fyStart, workDate);
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "Increase of Working Capital"), 2), "250.00");
}

TEST_P(FinalAccountsTest, RatiosWithoutSalesBillsLeaveTheSalesRatiosOpen)
{
    postFixture();
    addLedger(220, "FURNITURE", "Fixed Asset", 8);
    post("Payment", QDate(2024, 5, 3), 220, 3, 250, 3);
    ReportState s;
    FillRatioz(s, fyStart, workDate);
    EXPECT_EQ(s.displayType, "RatioAnalysis");
    const auto result = [&](int n) { return s.grid.text(n, 4); };
    EXPECT_EQ(s.grid.text(1, 1), "GROSS PROFIT RATIO");
    for (int n : {1, 2, 3}) EXPECT_EQ(result(n), "") << n;
    for (int n : {5, 6, 10}) EXPECT_EQ(result(n), "   ") << n;
    EXPECT_EQ(result(7), "0.00 ");
    EXPECT_EQ(s.grid.text(12, 1), "INVENTORY TURN OVER RATIO");
}

VARNOK_DB_TEST(FinalAccountsTest);

} // namespace
