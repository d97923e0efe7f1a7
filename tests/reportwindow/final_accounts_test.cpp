// Profit and loss account, balance sheet, receipts and payments, bank
// reconciliation, day book, cash and fund flow and ratios on the small
// company's books.

#include "BooksFixture.h"

#include "core/Dates.h"

#include <array>
#include <cmath>
#include <map>
#include <tuple>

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

// Books without a posting: the totals read nought as every other figure does.
TEST_P(FinalAccountsTest, BalanceSheetOfEmptyBooksTotalsNought)
{
    ReportState s;
    BalanceSheet(s, fyStart, workDate);
    const int totals = s.grid.lastRow() - 1;
    EXPECT_EQ(s.grid.text(totals, 2), "0.00");
    EXPECT_EQ(s.grid.text(totals, 7), "0.00");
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

// The day book's lines of one day: the rows from the day's opening line to
// its closing line.
struct DayBlock {
    QDate date;
    int open = -1, close = -1;
    double debit = 0, credit = 0;   // the day's total line
    QString closing;                // the cash balance carried out
};

static std::vector<DayBlock> dayBlocks(const ReportGrid& g)
{
    std::vector<DayBlock> out;
    for (int r = 1; r < g.rows(); ++r) {
        if (g.text(r, 1) == "Opening Balance" && !g.text(r, 0).isEmpty()) {
            DayBlock b;
            b.date = Dates::parse(g.text(r, 0));
            b.open = r;
            out.push_back(b);
        } else if (g.text(r, 1) == "Closing Balance" && !out.empty() && out.back().close < 0) {
            out.back().close = r;
            out.back().closing = g.text(r, 8);
            out.back().debit = val(g.text(r - 2, 6));
            out.back().credit = val(g.text(r - 2, 7));
        }
    }
    return out;
}

TEST_P(FinalAccountsTest, DayBookBalancesAndFollowsTheCashLedger)
{
    postFixture();
    // Two cash sales of one kind and number order on one day: the posting's
    // own id orders them.
    post("Sales", QDate(2024, 5, 13), 3, 1, 40, 7);
    post("Sales", QDate(2024, 5, 13), 3, 1, 60, 8);
    const QDate from(2024, 5, 10), to(2024, 5, 14);
    ReportState s;
    s.detailPressed = true;
    prompts->expect("Do you want to Summarise Duplicate Ledger", ui::No);
    FillDayBook(s, from, to);
    EXPECT_EQ(s.displayType, "FillDayBook");
    const ReportGrid& g = s.grid;
    const auto days = dayBlocks(g);
    ASSERT_EQ(days.size(), 4u);   // the pending receipt's day has no posting
    const QString d = db.dialect().dateParam();
    for (const DayBlock& b : days) {
        // Each day's debit total equals its credit total, and both equal the
        // day's postings by a plain sum.
        const auto sums = db.rows("SELECT SUM(AmountD), SUM(AmountC) FROM tblVoucher WHERE Optional = 0 AND "
                                  "TrType <> 'Opening' AND TrDate = " + d, {b.date}).at(0);
        EXPECT_DOUBLE_EQ(b.debit, b.credit) << b.date.toString().toStdString();
        EXPECT_DOUBLE_EQ(b.debit, db::toDouble(sums[0]));
        EXPECT_DOUBLE_EQ(b.credit, db::toDouble(sums[1]));
        // The cash carried out is the cash ledger's balance on that day.
        const double cash = sumOf(3, QDate(2000, 1, 1), b.date);
        EXPECT_EQ(b.closing, amt(std::abs(cash)) + (cash >= 0 ? " Dr" : " Cr")) << b.date.toString().toStdString();
    }
    // The first day opens with the cash brought forward (1,000 from before the year).
    EXPECT_EQ(g.text(days[0].open, 8), "1000.00 Dr");
    EXPECT_EQ(g.text(days[0].open, 0), dateText(from));
    // Each posting on its own side: the cash sale debits CASH and credits SALES;
    // the credit purchase debits PURCHASE and credits the supplier.
    const auto sideOf = [&](int first, int last, const QString& name) {
        for (int r = first; r < last; ++r)
            if (g.text(r, 1) == name) return QString(!g.text(r, 6).isEmpty() ? "Dr " : "Cr ") + (g.text(r, 6) + g.text(r, 7));
        return QString("missing");
    };
    EXPECT_EQ(sideOf(days[0].open, days[0].close, "CASH"), "Dr 500.00");
    EXPECT_EQ(sideOf(days[0].open, days[0].close, "Sales"), "Cr 500.00");
    EXPECT_EQ(sideOf(days[2].open, days[2].close, "PURCHASE"), "Dr 600.00");
    EXPECT_EQ(sideOf(days[2].open, days[2].close, "S"), "Cr 600.00");
    // The running balance follows every cash line.
    const int cashLine = rowOf(g, 1, "CASH", days[0].open);
    EXPECT_EQ(g.text(cashLine, 8), "1500.00 Dr");
    // The two sales of the 13th in the order they were posted, each debit
    // line before its credit line.
    QStringList order;
    for (int r = days[3].open; r < days[3].close; ++r)
        if (g.text(r, 2) == "Sales") order << g.text(r, 1) + " " + g.text(r, 6) + g.text(r, 7);
    EXPECT_EQ(order, (QStringList{"CASH 40.00", "Sales 40.00", "CASH 60.00", "Sales 60.00"}));
    // The period's foot: equal totals, the closing cash.
    const int total = rowOf(g, 1, "Total");
    ASSERT_GT(total, 0);
    EXPECT_EQ(g.text(total, 6), g.text(total, 7));
    EXPECT_EQ(g.text(rowOf(g, 1, "Closing Balance", total), 8), days.back().closing);
}

TEST_P(FinalAccountsTest, DayBookOfARolledOverCompanyOpensWithItsOpeningCash)
{
    // The new year's opening postings are dated its first day.
    post("Opening", fyStart, 3, 0, 197235.97, 0);
    post("Sales", fyStart, 3, 1, 500, 1);
    ReportState s;
    prompts->expect("Do you want to Summarise Duplicate Ledger", ui::No);
    FillDayBook(s, fyStart, fyStart);
    const auto days = dayBlocks(s.grid);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(s.grid.text(days[0].open, 8), "197235.97 Dr");
    EXPECT_EQ(days[0].closing, "197735.97 Dr");
    EXPECT_EQ(rowOf(s.grid, 1, "OPENING BALANCE"), -1);
    // A day without postings: the opening and the closing cash alike.
    FillDayBook(s, fyStart.addDays(1), fyStart.addDays(1));
    EXPECT_EQ(s.grid.text(1, 1), "Opening Balance");
    EXPECT_EQ(s.grid.text(1, 8), "197735.97 Dr");
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 1, "Closing Balance"), 8), "197735.97 Dr");
    // Cash received the day before counts; a pending receipt does not.
    post("Receipt", fyStart.addDays(1), 3, kCustomer, 100, 2);
    post("Receipt", fyStart.addDays(1), 3, kCustomer, 300, 3, 1);
    FillDayBook(s, fyStart.addDays(2), fyStart.addDays(2));
    EXPECT_EQ(s.grid.text(1, 8), "197835.97 Dr");
}

TEST_P(FinalAccountsTest, DayBookSummarisedShowsEachNameOfADayAsAPlainSumDoes)
{
    postFixture();
    addLedger(202, "D", "CUSTOMER", 10);
    // Busy days: cash and credit sales, receipts from the customers who bought
    // that day, payments; one customer credited before being debited.
    for (int day = 0; day < 3; ++day) {
        const QDate date(2024, 6, 3 + day);
        qint64 ref = 100 + day * 100;
        post("Receipt", date, 3, 202, 70 + day, ref++);
        for (int k = 0; k < 9; ++k) {
            post("Sales", date, 3, 1, 10.25 * (k + 1) + day, ref++);
            post("Sales", date, k % 2 ? kCustomer : 202, 1, 33.1 + k, ref++);
            if (k % 3 == 0) post("Receipt", date, 3, kCustomer, 12.5 + k, ref++);
        }
        post("Payment", date, 23, 3, 45.35, ref++);
        post("Payment", date, 23, 3, 4.65, ref++);
    }
    const QString d = db.dialect().dateParam();
    for (const bool detailed : {true, false}) {
        SCOPED_TRACE(detailed ? "detailed" : "condensed");
        ReportState s;
        s.detailPressed = detailed;
        prompts->expect("Do you want to Summarise Duplicate Ledger", ui::Yes);
        FillDayBook(s, QDate(2024, 5, 10), QDate(2024, 6, 30));
        const ReportGrid& g = s.grid;
        const auto days = dayBlocks(g);
        ASSERT_EQ(days.size(), 7u);
        for (const DayBlock& b : days) {
            SCOPED_TRACE(b.date.toString().toStdString());
            // The visible lines of each name against the day's postings summed
            // per debited ledger; a name shows at most one debit and one credit line.
            std::map<QString, std::pair<double, double>> shown;
            std::map<QString, int> linesOf;
            for (int r = b.open + 1; r < b.close - 3; ++r) {
                if (g.isRowHidden(r) || blank(g.text(r, 1))) continue;
                shown[g.text(r, 1)].first += val(g.text(r, 6));
                shown[g.text(r, 1)].second += val(g.text(r, 7));
                ++linesOf[g.text(r, 1)];
            }
            std::map<QString, std::pair<double, double>> summed;
            for (const db::Row& r : db.rows("SELECT l.LAliasName, SUM(v.AmountD), SUM(v.AmountC) FROM tblVoucher v "
                                            "JOIN tblLedger l ON l.LID = v.DrLID WHERE v.Optional = 0 AND "
                                            "v.TrType <> 'Opening' AND v.TrDate = " + d + " GROUP BY l.LAliasName",
                                            {b.date}))
                summed[db::toText(r[0])] = {std::round(db::toDouble(r[1]) * 100) / 100,
                                            std::round(db::toDouble(r[2]) * 100) / 100};
            ASSERT_EQ(shown.size(), summed.size());
            for (const auto& [name, sums] : summed) {
                SCOPED_TRACE(name.toStdString());
                EXPECT_NEAR(shown[name].first, sums.first, 0.001);
                EXPECT_NEAR(shown[name].second, sums.second, 0.001);
                EXPECT_LE(linesOf[name], 2);
            }
            // The day's totals and cash stay as they were drawn.
            EXPECT_DOUBLE_EQ(b.debit, b.credit);
        }
    }
}

// The summarising rules on a drawn grid: rows of name, debit, credit; "=" ends
// a day. Expected: the visible rows afterwards as "name debit credit".
TEST(DayBookSummary, JoinsLinesOfOneNameWithinADay)
{
    struct Case {
        const char* what;
        std::vector<std::array<QString, 3>> rows;
        QStringList visible;
    };
    const std::vector<Case> cases{
        {"debits and later credits join the first debit line",
         {{"A", "10.00", ""}, {"A", "5.50", ""}, {"A", "", "2.25"}, {"B", "", "1.00"}, {"A", "1.00", ""}},
         {"A 16.50 2.25", "B  1.00"}},
        {"a credit line takes later credits; a later debit line stays and takes later debits",
         {{"A", "", "3.00"}, {"A", "4.00", ""}, {"A", "", "2.00"}, {"A", "6.00", ""}},
         {"A  5.00", "A 10.00 "}},
        {"a day's end stops the joining",
         {{"A", "1.00", ""}, {"", "=", "="}, {"A", "2.00", ""}, {"A", "3.00", ""}},
         {"A 1.00 ", " = =", "A 5.00 "}},
        {"lines reading 0 are hidden below a line with an amount",
         {{"A", "0.00", ""}, {"B", "1.00", ""}, {"C", "0.00", "0"}, {"A", "2.00", ""}},
         {"A 0.00 ", "B 1.00 ", "A 2.00 "}},
        {"a line with a debit and a credit gives both to the debit line it joins",
         {{"A", "1.00", ""}, {"A", "2.00", "7.00"}, {"A", "", "3.00"}},
         {"A 3.00 10.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportGrid g;
        g.setCols(10);
        g.reset(int(c.rows.size()));
        for (int i = 0; i < int(c.rows.size()); ++i) {
            g.setText(i + 1, 1, c.rows[i][0]);
            g.setText(i + 1, 6, c.rows[i][1]);
            g.setText(i + 1, 7, c.rows[i][2]);
        }
        SummariseDuplicateLedgers(g);
        QStringList visible;
        for (int r = 1; r < g.rows(); ++r)
            if (!g.isRowHidden(r)) visible << g.text(r, 1) + " " + g.text(r, 6) + " " + g.text(r, 7);
        EXPECT_EQ(visible, c.visible);
    }
}

TEST_P(FinalAccountsTest, BalanceSheetFromADateInsideTheYearCarriesTheResultBeforeIt)
{
    postFixture();
    // April: a cash sale of 250 and 50 of expenses.
    post("Sales", QDate(2024, 4, 15), 3, 1, 250, 11);
    post("Payment", QDate(2024, 4, 20), 23, 3, 50, 12);
    const auto totals = [&](const QDate& from) {
        ReportState s;
        BalanceSheet(s, from, workDate);
        const int t = s.grid.lastRow() - 1;
        const int b = rowOf(s.grid, 0, "Profit [Before " + dateText(from) + "]");
        return std::make_tuple(s.grid.text(t, 2), s.grid.text(t, 7), b < 0 ? QString("none") : s.grid.text(b, 2));
    };
    const auto [yearLeft, yearRight, none] = totals(fyStart);
    EXPECT_EQ(yearLeft, yearRight);
    EXPECT_EQ(none, "none");
    const auto [mayLeft, mayRight, before] = totals(QDate(2024, 5, 1));
    EXPECT_EQ(mayLeft, mayRight);
    EXPECT_EQ(mayLeft, yearLeft);
    // April's result by a plain sum over its income and expense postings.
    const double april = -(sumOf(1, fyStart, QDate(2024, 4, 30)) + sumOf(23, fyStart, QDate(2024, 4, 30)));
    EXPECT_EQ(before, amt(april));
    EXPECT_EQ(before, "200.00");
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

// The day book's Balance column row by row, on a month of cash and credit
// bills, purchases, receipts and payments (one customer paid back in cash on
// the day he paid, so a condensed line carries a debit and a credit): each
// entry's balance is the balance above it plus its own cash, from the cash
// brought forward; each day's closing and the period's are the cash ledger's
// balance. Summarised or not, detailed or condensed.
TEST_P(FinalAccountsTest, DayBookBalanceIsTheRunningCashLineByLine)
{
    postFixture();
    addLedger(202, "D", "CUSTOMER", 10);
    qint64 ref = 500;
    for (int day = 0; day < 4; ++day) {
        const QDate date(2024, 7, 2 + day * 7);
        post("Sales", date, 3, 1, 120.5 + day, ref++);
        post("Sales", date, kCustomer, 1, 300 + day, ref++);
        post("Receipt", date, 3, kCustomer, 448, ref++);
        post("Payment", date, kCustomer, 3, 48, ref++);      // paid back in cash
        post("Purchase", date, 2, kSupplier, 250, ref++);
        post("Payment", date, kSupplier, 3, 400 + day, ref++);
        post("Sales", date, 3, 1, 77.25, ref++);
        post("Receipt", date, 3, 202, 3077, ref++);
        post("Payment", date, 23, 3, 35.44, ref++);
    }
    const QString cashName = db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = 3"));
    const QDate from(2024, 7, 1), to(2024, 7, 31);
    const double opening = sumOf(3, QDate(2000, 1, 1), from.addDays(-1));
    const double closing = sumOf(3, QDate(2000, 1, 1), to);
    const auto cashText = [](double v) { return amt(std::abs(v)) + (v >= 0 ? " Dr" : " Cr"); };
    for (const bool detailed : {true, false})
        for (const int answer : {ui::No, ui::Yes}) {
            SCOPED_TRACE(std::string(detailed ? "detailed" : "condensed") + (answer == ui::Yes ? ", summarised" : ""));
            ReportState s;
            s.detailPressed = detailed;
            prompts->expect("Do you want to Summarise Duplicate Ledger", answer);
            FillDayBook(s, from, to);
            const ReportGrid& g = s.grid;
            double running = opening;
            int entries = 0, cashLines = 0;
            for (int r = 1; r < g.rows(); ++r) {
                const QString name = g.text(r, 1).trimmed();
                if (name == "Opening Balance" || name == "Closing Balance") {
                    EXPECT_EQ(g.text(r, 8), cashText(running)) << r << " " << name.toStdString();
                    continue;
                }
                if (name.isEmpty() || name == "Total" || name.startsWith('_') || g.isRowHidden(r)) continue;
                ++entries;
                if (name == cashName) {
                    ++cashLines;
                    running += val(g.text(r, 6)) - val(g.text(r, 7));
                }
                EXPECT_EQ(g.text(r, 8), cashText(running)) << r << " " << name.toStdString();
            }
            EXPECT_GT(entries, 20);
            EXPECT_GT(cashLines, 3);
            EXPECT_NEAR(running, closing, 0.005);
            EXPECT_EQ(g.text(rowOf(g, 1, "Total") + 2, 8), cashText(closing));
        }
}

VARNOK_DB_TEST(FinalAccountsTest);

} // namespace
