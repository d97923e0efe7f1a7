// Bill-wise outstanding, ageing, the voucher-type summary and the debtors
// statements.

#include "BooksFixture.h"

#include "reportwindow/AccountsBooks.h"
#include "reportwindow/GridHelpers.h"

using namespace reportwindow;

class PartyStatementsTest : public BooksTest {
protected:
    static constexpr qint64 kOther = 202;
    void SetUp() override
    {
        BooksTest::SetUp();
        if (IsSkipped()) return;
        gSettings().gAmtFormat = "#0.00";
        addLedger(kOther, "D", "CUSTOMER", 10);
    }
    // The grid row of a bill by its number (column 3), or -1.
    static int billRow(const ReportGrid& g, const QString& vchNo) { return rowOf(g, 3, vchNo); }
};

TEST_P(PartyStatementsTest, PaymentsSettleTheOldestBillsFirst)
{
    const QDate to = workDate;
    post("Sales", to.addDays(-30), kCustomer, 1, 100, 11);
    post("Sales", to.addDays(-20), kCustomer, 1, 100, 12);
    post("Receipt", to.addDays(-10), 3, kCustomer, 150, 13);
    // An advance without bills, and a customer whose bill is of today.
    post("Receipt", to.addDays(-5), 3, kOther, 80, 14);
    ReportState s;
    FillOutstanding(s, 0, to, {}, 0, " Customer : <ALL>", false, nullptr, 0);
    const ReportGrid& g = s.grid;
    EXPECT_EQ(s.displayType, "OUTSTANDINGBILL");
    EXPECT_EQ(billRow(g, "V11"), -1);
    const int r = billRow(g, "V12");
    ASSERT_GT(r, 0);
    EXPECT_EQ(g.text(r, 6), "100.00");
    EXPECT_EQ(g.text(r, 7), "50.00");
    EXPECT_EQ(g.text(r, 8), "50.00");
    EXPECT_EQ(g.text(r, 5), "20");
    // The advance: a total line of 0 bills, 80 unapplied, -80 outstanding.
    const int party = rowOf(g, 0, "D()");
    ASSERT_GT(party, 0);
    const int total = rowOf(g, 0, "Total", party);
    ASSERT_GT(total, 0);
    EXPECT_EQ(g.text(total, 6), "0.00");
    EXPECT_EQ(g.text(total, 8), "-80.00");
    EXPECT_TRUE(g.text(total, 10).startsWith("Receipt"));
    // The report table holds the one open bill.
    const auto rows = db.rows("SELECT LedgerID, BillNo, Amount, paidamount, Balance, DelayDays FROM tblOutStandingForReport");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toInt(rows[0][0]), kCustomer);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][4]), 50);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][5]), 20);
}

TEST_P(PartyStatementsTest, BillsOfTheDayAreShownButNotReported)
{
    post("Sales", workDate, kCustomer, 1, 40, 21);
    ReportState s;
    FillOutstanding(s, kCustomer, workDate, {}, 0, " Customer : C", false, nullptr, 0);
    const int r = billRow(s.grid, "V21");
    ASSERT_GT(r, 0);
    EXPECT_EQ(s.grid.text(r, 5), "0");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblOutStandingForReport")), 0);
}

TEST_P(PartyStatementsTest, DelayPeriodsTakeEachBillOnce)
{
    struct Case { QString period; int days; bool in; };
    const Case cases[] = {{"0-45", 0, false},   {"0-45", 1, true},      {"0-45", 45, true},
                          {"0-45", 46, false},  {"45-60", 45, false},   {"45-60", 46, true},
                          {"180-More", 180, false}, {"180-More", 181, true}, {"180-More", 5000, true}};
    for (const Case& c : cases)
        EXPECT_EQ(inDelayPeriod(c.period, c.days), c.in) << c.period.toStdString() << " " << c.days;

    post("Sales", workDate.addDays(-45), kCustomer, 1, 10, 31);
    post("Sales", workDate.addDays(-46), kCustomer, 1, 20, 32);
    std::vector<ListEntry> periods{{"180-More", false}, {"120-180", false}, {"90-120", false},
                                   {"60-90", false},    {"45-60", true},    {"0-45", true}};
    ReportState s;
    FillOutstanding(s, 0, workDate, {}, 0, " Customer : C", false, &periods, 0);
    const ReportGrid& g = s.grid;
    const int p4560 = rowOf(g, 0, "Period 45-60");
    const int p045 = rowOf(g, 0, "Period 0-45");
    ASSERT_GT(p4560, 0);
    ASSERT_GT(p045, p4560);
    int n31 = 0, n32 = 0;
    for (int r = 1; r < g.rows(); ++r) {
        if (g.text(r, 3) == "V31") {
            ++n31;
            EXPECT_GT(r, p045);
        }
        if (g.text(r, 3) == "V32") {
            ++n32;
            EXPECT_GT(r, p4560);
            EXPECT_LT(r, p045);
        }
    }
    EXPECT_EQ(n31, 1);
    EXPECT_EQ(n32, 1);
}

TEST_P(PartyStatementsTest, AmountLimitKeepsTheLargerOutstanding)
{
    post("Sales", workDate.addDays(-3), kCustomer, 1, 500, 41);
    post("Sales", workDate.addDays(-3), kOther, 1, 50, 42);
    ReportState s;
    FillOutstanding(s, 0, workDate, {}, 0, " Customer : <ALL>", false, nullptr, 100);
    EXPECT_GT(billRow(s.grid, "V41"), 0);
    EXPECT_EQ(billRow(s.grid, "V42"), -1);
}

TEST_P(PartyStatementsTest, PendingChequesShowOnThePartyLine)
{
    post("Sales", workDate.addDays(-3), kCustomer, 1, 500, 51);
    db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum, ChequeNo, ChequeStatus) "
            "VALUES (1, '1', ?, 4, ?, 120, 'Receipt', 1, '', '<UNKNOWN>'), "
            "(2, '2', ?, 4, ?, 75, 'Receipt', 2, '5511', 'Holding')",
            {workDate, kCustomer, workDate, kCustomer});
    ReportState s;
    FillOutstanding(s, kCustomer, workDate, {}, 0, " Customer : C", false, nullptr, 0);
    const int party = rowOf(s.grid, 0, "C()");
    ASSERT_GT(party, 0);
    EXPECT_EQ(s.grid.text(party, 7), "Cheque Pending:75.00");
    db.exec("UPDATE tblNotes SET ChequeStatus = 'Collected' WHERE VchId = 2");
    FillOutstanding(s, kCustomer, workDate, {}, 0, " Customer : C", false, nullptr, 0);
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "C()"), 7), "");
}

TEST_P(PartyStatementsTest, AgeingPlacesTheBalanceOnRecentDebitsFirst)
{
    // Balance 1000: 300 of it in the last 8 days, nothing in the 15 before.
    post("Sales", workDate.addDays(-100), kCustomer, 1, 700, 61);
    post("Sales", workDate.addDays(-2), kCustomer, 1, 300, 62);
    // A credit balance.
    post("Receipt", workDate.addDays(-4), 3, kOther, 90, 63);
    auto list = [](bool eight) {
        return std::vector<ListEntry>{{"45", true}, {"30", true}, {"15", true}, {"8", eight}, {"Rest", true},
                                      {"Credit", true}};
    };
    ReportState s;
    FillColumnAgeing(s, 0, list(true), fyStart, workDate, "ALL", "frmSalesReport_Ageing");
    const ReportGrid& g = s.grid;
    EXPECT_TRUE(s.caption.startsWith("SALES AGEING ANALYSIS ON 15/Sep/2024"));
    const int c = rowOf(g, 1, "1000.00");
    ASSERT_GT(c, 0);
    EXPECT_EQ(g.text(c, 6), "300.00");   // " Rest "
    EXPECT_EQ(g.text(c, 5), "");         // " >8 "
    EXPECT_EQ(g.text(c, 2), "700.00");   // " >45"
    const int d = rowOf(g, 1, "-90.00");
    ASSERT_GT(d, 0);
    EXPECT_EQ(g.text(d, 7), "90.00");
    for (int col = 2; col <= 6; ++col) EXPECT_EQ(g.text(d, col), "");
    // The totals line holds the column sums.
    const int totals = rowOf(g, 1, "910.00");
    ASSERT_GT(totals, d);
    EXPECT_EQ(g.text(totals, 7), "90.00");

    // "8" not ticked: the last 15 days go under " Rest ", " >8 " is hidden and empty.
    post("Sales", workDate.addDays(-12), kCustomer, 1, 40, 64);
    FillColumnAgeing(s, 0, list(false), fyStart, workDate, "ALL", "frmSalesReport_Ageing");
    const int c2 = rowOf(s.grid, 1, "1040.00");
    ASSERT_GT(c2, 0);
    EXPECT_EQ(s.grid.text(c2, 6), "340.00");
    EXPECT_EQ(s.grid.text(c2, 5), "");
    EXPECT_EQ(s.grid.colWidth(5), 0);
    double ages = 0;
    for (int col = 2; col <= 6; ++col) ages += val(s.grid.text(c2, col));
    EXPECT_DOUBLE_EQ(ages, 1040);
}

TEST_P(PartyStatementsTest, MonthlySummaryRunsInDateOrderWithinThePeriod)
{
    const QDate from(2024, 4, 1), to(2025, 3, 31);
    auto sale = [&](qint64 id, const QDate& d, double amount, const QString& kind) {
        db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, BillAmt, Cancelled, LedgerID, MOP) "
                "VALUES (?, ?, ?, ?, ?, 0, ?, 'CREDIT')",
                {id, QString::number(id), d, kind, amount, kCustomer});
        post(kind, d, kCustomer, 1, amount, id);
    };
    sale(1, QDate(2024, 3, 20), 1000, "Sales");     // before the period
    sale(2, QDate(2024, 4, 5), 200, "Sales");
    sale(3, QDate(2025, 3, 7), 300, "Sales");
    sale(4, QDate(2024, 4, 9), 15, "Petty Sales");
    post("Receipt", QDate(2024, 4, 10), 3, kCustomer, 120, 5);
    ReportState s;
    MonthlySummary(s, from, to, false);
    const ReportGrid& g = s.grid;
    QStringList months;
    for (int r = 1; r < g.rows(); ++r)
        if (!g.text(r, 0).isEmpty()) months << g.text(r, 0);
    ASSERT_EQ(months.size(), 2);
    EXPECT_TRUE(months[0].startsWith("April"));
    EXPECT_TRUE(months[1].startsWith("March"));
    const int april = rowOf(g, 0, months[0]);
    const int march = rowOf(g, 0, months[1]);
    EXPECT_EQ(g.text(april, 1), "200.00");
    EXPECT_EQ(g.text(april, 2), "15.00");
    EXPECT_EQ(g.text(april, 7), "120.00");
    EXPECT_EQ(g.text(march, 1), "300.00");
    // The total line against a plain sum over the period.
    const double sales = db::toDouble(db.scalar("SELECT SUM(BillAmt) FROM tblSales WHERE VchType = 'Sales' AND InvDate >= " +
                                                    db.dialect().dateParam() + " AND InvDate <= " + db.dialect().dateParam(),
                                                {from, to}));
    bool found = false;
    for (int r = 1; r < g.rows(); ++r)
        if (g.text(r, 0).isEmpty() && g.text(r, 1) == amt(sales)) found = true;
    EXPECT_TRUE(found);
}

TEST_P(PartyStatementsTest, DebtorsLeaveOutCustomersAtZero)
{
    post("Sales", QDate(2024, 6, 1), kCustomer, 1, 500, 71);
    post("Receipt", QDate(2024, 6, 2), 3, kCustomer, 200, 72);
    post("Sales", QDate(2024, 6, 1), kOther, 1, 90, 73);
    post("Receipt", QDate(2024, 6, 3), 3, kOther, 90, 74);
    ReportState s;
    PartyAnalysis(s, fyStart, workDate);
    EXPECT_EQ(s.displayType, "StockValue");
    const int c = rowOf(s.grid, 1, "C");
    ASSERT_GT(c, 0);
    EXPECT_EQ(s.grid.text(c, 4), "500.00");
    EXPECT_EQ(s.grid.text(c, 5), "200.00");
    EXPECT_EQ(s.grid.text(c, 6), "300.00");
    EXPECT_EQ(s.grid.text(c, 7), "300.00");
    EXPECT_EQ(rowOf(s.grid, 1, "D"), -1);
    EXPECT_DOUBLE_EQ(sumOf(kCustomer, fyStart.addYears(-5), workDate), 300);
}

VARNOK_DB_TEST(PartyStatementsTest);
