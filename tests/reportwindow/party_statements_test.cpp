// Bill-wise outstanding, ageing, the voucher-type summary and the debtors
// statements.

#include "BooksFixture.h"

#include "reportwindow/AccountsBooks.h"
#include "reportwindow/GridHelpers.h"
#include "printing/report/DocumentPrints.h"

#include <array>
#include <vector>

using namespace reportwindow;

// Posts a few bills and receipts with known amounts, fills a statement from them and compares grid
// cells with figures worked out by hand or summed by plain SQL. The outstanding tests also read
// tblOutStandingForReport, which FillOutstanding writes for printing beside the grid it fills. The
// base fixture's books must be open before a ledger or posting is added. Rows are found by their
// text, since their position depends on the parties and bills listed above them.
// MonthlySummaryTest builds on this fixture with a larger set of documents.
class PartyStatementsTest : public BooksTest {
protected:
    static constexpr qint64 kOther = 202;
    void SetUp() override
    {
        BooksTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // lines below would use a database that was not opened.
        if (IsSkipped()) return;
        // The tests compare amounts as text, such as "1000.00", so the format is fixed here
        // without digit grouping.
        gSettings().gAmtFormat = "#0.00";
        addLedger(kOther, "D", "CUSTOMER", 10);
    }
    // The grid row of a bill by its number (column 3), or -1.
    static int billRow(const ReportGrid& g, const QString& vchNo) { return rowOf(g, 3, vchNo); }
};

// The receipt of 150 pays V11's 100 in full and 50 of V12, which leaves V12 open at 50 after 20
// days. V11 therefore drops out of the list.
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
    // The search starts at D's own line, because customer C has a total line too and a search from
    // the top could find that one.
    const int total = rowOf(g, 0, "Total", party);
    ASSERT_GT(total, 0);
    EXPECT_EQ(g.text(total, 6), "0.00");
    EXPECT_EQ(g.text(total, 8), "-80.00");
    EXPECT_TRUE(g.text(total, 10).startsWith("Receipt"));
    // Every column, "Last Transaction Details" the last, fits the grid's width.
    double widths = 0;
    for (double w : g.colWidths()) widths += w;
    EXPECT_LE(widths, g.width());
    // The report table holds the one open bill.
    const auto rows = db.rows("SELECT LedgerID, BillNo, Amount, paidamount, Balance, DelayDays FROM tblOutStandingForReport");
    // Neither the settled bill V11 nor D's advance is stored, so one row remains of the three
    // sales and receipts that touch bills or credit.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toInt(rows[0][0]), kCustomer);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][4]), 50);
    EXPECT_DOUBLE_EQ(db::toDouble(rows[0][5]), 20);
}

// The bill dates from 15 days before the working date and its receipt from 7 days before it. A
// statement for 10 days before must ignore that receipt, although it is already in the books.
TEST_P(PartyStatementsTest, OutstandingAsOnAPastDateKeepsBillsPaidLater)
{
    // A bill of 1,000 paid after the date: open on the date, settled today.
    const QDate asOn = workDate.addDays(-10);
    post("Sales", asOn.addDays(-5), kCustomer, 1, 1000, 81);
    post("Receipt", asOn.addDays(3), 3, kCustomer, 1000, 82);
    ReportState s;
    FillOutstanding(s, 0, asOn, {}, 0, " Customer : <ALL>", false, nullptr, 0);
    const int r = billRow(s.grid, "V81");
    ASSERT_GT(r, 0);
    EXPECT_EQ(s.grid.text(r, 8), "1000.00");
    // The balance on the date by a plain sum.
    EXPECT_DOUBLE_EQ(sumOf(kCustomer, QDate(2000, 1, 1), asOn), 1000);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Balance) FROM tblOutStandingForReport WHERE Station = ?",
                                            {outstandingStation()})),
                     1000);
    // Today the bill is settled and the customer is not listed.
    FillOutstanding(s, 0, workDate, {}, 0, " Customer : <ALL>", false, nullptr, 0);
    EXPECT_EQ(billRow(s.grid, "V81"), -1);
    EXPECT_EQ(rowOf(s.grid, 0, "C()"), -1);
}

// The report table is shared by the computers, so rows carry a Station and the day they were made.
// Filling a statement replaces this station's rows, leaves those COUNTER2 made today and clears
// the ones left three days ago.
TEST_P(PartyStatementsTest, EachStationPrintsItsOwnOutstanding)
{
    post("Sales", workDate.addDays(-20), kCustomer, 1, 300, 91);
    post("Sales", workDate.addDays(-20), kOther, 1, 70, 92);
    // Another counter's statement of party D, made today, and one left
    // behind by a session days ago.
    db.exec("INSERT INTO tblOutStandingForReport (LedgerID, BillNo, Vchtype, Vchdate, Amount, paidamount, Balance, "
            "DelayDays, Station, MadeOn) VALUES (?, 'V92', 'Sales', ?, 70, 0, 70, 20, 'COUNTER2', ?), "
            "(?, 'OLD', 'Sales', ?, 5, 0, 5, 90, 'GONE', ?)",
            {kOther, workDate.addDays(-20), QDate::currentDate(), kOther, workDate.addDays(-90),
             QDate::currentDate().addDays(-3)});
    ReportState s;
    // The statement is for customer C alone. V92 belongs to D, so it can be in the table just as
    // COUNTER2's row.
    FillOutstanding(s, kCustomer, workDate, {}, 0, " Customer : C", false, nullptr, 0, {}, 0);
    // Runs the child query of the print request as the printout would and takes the bill number
    // from its second column, so the station filter tested is the one used for printing.
    const auto printed = [&](const QString& station) {
        const printing::report::ReportRequest r = printing::report::outstandingRequest(0, "x", station);
        QStringList bills;
        for (const db::Row& row : db.rows(r.children[0].sql, r.children[0].values)) bills << db::toText(row[1]);
        return bills;
    };
    EXPECT_EQ(printed(outstandingStation()), QStringList{"V91"});
    EXPECT_EQ(printed("COUNTER2"), QStringList{"V92"});
    // The age of a stored row is judged by the computer's date, not by the working date, which is
    // why MadeOn was set from currentDate above.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblOutStandingForReport WHERE Station = 'GONE'")), 0);
}

// A bill dated on the statement's day has a delay of 0. The grid lists it, while the report table
// takes bills with a delay of at least a day.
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
    // A period leaves out its lower end and includes its upper end, so 45 days belong to 0-45 and
    // 46 days to 45-60, and no bill can fall in two periods. A delay of 0 is in none of them, and
    // "More" has no upper end.
    struct Case { QString period; int days; bool in; };
    const Case cases[] = {{"0-45", 0, false},   {"0-45", 1, true},      {"0-45", 45, true},
                          {"0-45", 46, false},  {"45-60", 45, false},   {"45-60", 46, true},
                          {"180-More", 180, false}, {"180-More", 181, true}, {"180-More", 5000, true}};
    for (const Case& c : cases)
        EXPECT_EQ(inDelayPeriod(c.period, c.days), c.in) << c.period.toStdString() << " " << c.days;

    post("Sales", workDate.addDays(-45), kCustomer, 1, 10, 31);
    post("Sales", workDate.addDays(-46), kCustomer, 1, 20, 32);
    // The flag tells whether the period is ticked. The list runs from the oldest period to the
    // newest and the grid keeps that order, so 45-60 stands above 0-45.
    std::vector<ListEntry> periods{{"180-More", false}, {"120-180", false}, {"90-120", false},
                                   {"60-90", false},    {"45-60", true},    {"0-45", true}};
    ReportState s;
    FillOutstanding(s, 0, workDate, {}, 0, " Customer : C", false, &periods, 0);
    const ReportGrid& g = s.grid;
    const int p4560 = rowOf(g, 0, "Period 45-60");
    const int p045 = rowOf(g, 0, "Period 0-45");
    ASSERT_GT(p4560, 0);
    ASSERT_GT(p045, p4560);
    // Each bill is counted as well as placed: a missing bill would pass the position checks inside
    // the loop unnoticed, and one listed twice could pass them too.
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
    // The last argument is the smallest outstanding to list. With 100, the customer owing 500
    // stays and the one owing 50 goes.
    FillOutstanding(s, 0, workDate, {}, 0, " Customer : <ALL>", false, nullptr, 100);
    EXPECT_GT(billRow(s.grid, "V41"), 0);
    EXPECT_EQ(billRow(s.grid, "V42"), -1);
}

// Of the two notes, the one of 120 has no cheque number and an unknown status, and the one of 75
// has a number and is being held. The party line shows 75.00, not 195.00, and nothing once that
// cheque is collected.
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

// The balance is spread over the debits from the newest back. Of C's 1000, the sale of two days
// ago takes 300 and the sale of 100 days ago the other 700.
TEST_P(PartyStatementsTest, AgeingPlacesTheBalanceOnRecentDebitsFirst)
{
    // Balance 1000: 300 of it in the last 8 days, nothing in the 15 before.
    post("Sales", workDate.addDays(-100), kCustomer, 1, 700, 61);
    post("Sales", workDate.addDays(-2), kCustomer, 1, 300, 62);
    // A credit balance.
    post("Receipt", workDate.addDays(-4), 3, kOther, 90, 63);
    // Builds the list of age columns with their ticks; the two runs differ in the "8" column
    // alone.
    auto list = [](bool eight) {
        return std::vector<ListEntry>{{"45", true}, {"30", true}, {"15", true}, {"8", eight}, {"Rest", true},
                                      {"Credit", true}};
    };
    ReportState s;
    FillColumnAgeing(s, 0, list(true), fyStart, workDate, "ALL", "frmSalesReport_Ageing");
    const ReportGrid& g = s.grid;
    EXPECT_TRUE(s.caption.startsWith("SALES AGEING ANALYSIS ON 15/Sep/2024"));
    // The row is found by its balance in column 1. Columns 2 to 6 hold the ages from the oldest to
    // the newest, and column 7 the credit balances.
    const int c = rowOf(g, 1, "1000.00");
    ASSERT_GT(c, 0);
    EXPECT_EQ(g.text(c, 6), "300.00");   // " Rest "
    EXPECT_EQ(g.text(c, 5), "");         // " >8 "
    EXPECT_EQ(g.text(c, 2), "700.00");   // " >45"
    const int d = rowOf(g, 1, "-90.00");
    ASSERT_GT(d, 0);
    // A credit balance is shown without its sign in the Credit column and has no age, so the age
    // columns of the row stay empty.
    EXPECT_EQ(g.text(d, 7), "90.00");
    for (int col = 2; col <= 6; ++col) EXPECT_EQ(g.text(d, col), "");
    // The totals line holds the column sums.
    const int totals = rowOf(g, 1, "910.00");
    ASSERT_GT(totals, d);
    EXPECT_EQ(g.text(totals, 7), "90.00");

    // "8" not ticked: the last 15 days go under " Rest ", " >8 " is hidden and empty.
    post("Sales", workDate.addDays(-12), kCustomer, 1, 40, 64);
    FillColumnAgeing(s, 0, list(false), fyStart, workDate, "ALL", "frmSalesReport_Ageing");
    // The sale of 12 days ago lifts the balance to 1040. With no column for more than 8 days it
    // joins the newest one: 300 + 40 = 340.
    const int c2 = rowOf(s.grid, 1, "1040.00");
    ASSERT_GT(c2, 0);
    EXPECT_EQ(s.grid.text(c2, 6), "340.00");
    EXPECT_EQ(s.grid.text(c2, 5), "");
    EXPECT_EQ(s.grid.colWidth(5), 0);
    // The ages must add up to the whole balance, 700 + 340 = 1040, so hiding a column may neither
    // lose its amount nor count it twice. An empty cell counts as 0.
    double ages = 0;
    for (int col = 2; col <= 6; ++col) ages += val(s.grid.text(c2, col));
    EXPECT_DOUBLE_EQ(ages, 1040);
}

TEST_P(PartyStatementsTest, MonthlySummaryRunsInDateOrderWithinThePeriod)
{
    const QDate from(2024, 4, 1), to(2025, 3, 31);
    // Stores the bill and its posting together, because the summary takes its dates from the
    // postings and the sales amounts from the bills.
    auto sale = [&](qint64 id, const QDate& d, double amount, const QString& kind) {
        db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, BillAmt, Cancelled, LedgerID, MOP) "
                "VALUES (?, ?, ?, ?, ?, 0, ?, 'CREDIT')",
                {id, QString::number(id), d, kind, amount, kCustomer});
        post(kind, d, kCustomer, 1, amount, id);
    };
    // This bill is in March too, but of the year before. Grouping by month name alone would add
    // its 1000 to the 300 of March 2025.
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
    // March 2025 ends this financial year, so date order puts it after April; an order by month
    // number would put it first.
    ASSERT_EQ(months.size(), 2);
    EXPECT_TRUE(months[0].startsWith("April"));
    EXPECT_TRUE(months[1].startsWith("March"));
    const int april = rowOf(g, 0, months[0]);
    const int march = rowOf(g, 0, months[1]);
    // Column 1 holds sales, column 2 petty sales and column 7 receipts, so the petty bill of 15
    // must not be added to the 200.
    EXPECT_EQ(g.text(april, 1), "200.00");
    EXPECT_EQ(g.text(april, 2), "15.00");
    EXPECT_EQ(g.text(april, 7), "120.00");
    EXPECT_EQ(g.text(march, 1), "300.00");
    // The total line against a plain sum over the period.
    const double sales = db::toDouble(db.scalar("SELECT SUM(BillAmt) FROM tblSales WHERE VchType = 'Sales' AND InvDate >= " +
                                                    db.dialect().dateParam() + " AND InvDate <= " + db.dialect().dateParam(),
                                                {from, to}));
    bool found = false;
    // The total line has no period name, so it is found by an empty column 0 and the expected sum
    // of 200 + 300 in column 1.
    for (int r = 1; r < g.rows(); ++r)
        if (g.text(r, 0).isEmpty() && g.text(r, 1) == amt(sales)) found = true;
    EXPECT_TRUE(found);
}

// Awkward books for the voucher-type summary: both spellings of each kind and
// kinds in other letter case, a cancelled bill, a pending receipt, bills on the
// first and last day of the year and just outside it, a month with nothing, a
// month with only a journal and a purchase bill that was never posted.
class MonthlySummaryTest : public PartyStatementsTest {
protected:
    // The financial year, with both ends included; the documents below lie on these two days and
    // on the days just outside them.
    const QDate from{2024, 4, 1}, to{2025, 3, 31};

    void SetUp() override
    {
        PartyStatementsTest::SetUp();
        if (IsSkipped()) return;
        // One document of the books. The table letter decides where it is stored, and posted
        // decides whether it gets a voucher posting as well, so that a bill without a posting can
        // be made.
        struct Doc {
            const char* table;   // "S" sales, "P" purchase, "J" stock journal, "" postings only
            const char* kind;
            QDate date;
            double amount;
            int flag;            // sales: cancelled; postings: pending
            bool posted;
        };
        const std::vector<Doc> docs = {
            {"S", "Sales", {2024, 3, 31}, 1000, 0, true},   // the day before
            {"S", "Sales", {2024, 4, 1}, 100, 0, true},
            {"S", "SALES", {2024, 4, 15}, 40, 0, true},
            {"S", "Sales", {2024, 4, 20}, 999, 1, false},   // cancelled
            {"S", "SalesCash", {2024, 4, 21}, 300, 0, true},  // cash and credit bills are sales too
            {"S", "SalesCredit", {2024, 6, 12}, 50, 0, true}, // the month's only bill
            {"S", "Petty Sales", {2024, 5, 3}, 15, 0, true},
            {"S", "PettySales", {2024, 5, 3}, 25, 0, true},
            {"S", "pettysales", {2024, 5, 4}, 5, 0, true},
            {"P", "Purchase", {2024, 7, 10}, 600, 0, true},
            {"P", "purchase", {2024, 7, 10}, 50, 0, true},
            {"P", "Local Purchase", {2024, 7, 11}, 70, 0, true},
            {"P", "LocalPurchase", {2024, 7, 31}, 30, 0, true},
            {"J", "Sales Return", {2024, 8, 5}, 20, 0, true},
            {"J", "SalesReturn", {2024, 8, 6}, 10, 0, true},
            {"J", "sales return", {2024, 8, 6}, 3, 0, true},
            {"J", "Purchase Return", {2024, 8, 7}, 60, 0, true},
            {"J", "PurchaseReturn", {2024, 8, 31}, 8, 0, true},
            {"", "Receipt", {2024, 9, 1}, 120, 0, true},
            {"", "Receipt", {2024, 9, 2}, 80, 1, true},      // pending cheque
            {"", "RECEIPT", {2024, 9, 3}, 7, 0, true},
            {"", "Payment", {2024, 10, 31}, 200, 0, true},
            {"", "payment", {2024, 10, 31}, 11, 0, true},
            {"", "Journal", {2024, 11, 15}, 500, 0, true},
            {"P", "Purchase", {2024, 12, 5}, 400, 0, false},  // never posted
            {"S", "Sales", {2025, 3, 31}, 300, 0, true},
            {"S", "Sales", {2025, 4, 1}, 2000, 0, true},     // the day after
        };
        qint64 id = 100;
        for (const Doc& d : docs) {
            // The numbers run on across all kinds of document, so no two of them share an id.
            ++id;
            const QString t = QLatin1String(d.table);
            if (t == "S")
                db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, BillAmt, Cancelled, LedgerID, MOP) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, 'CREDIT')",
                        {id, QString::number(id), d.date, d.kind, d.amount, d.flag, kCustomer});
            else if (t == "P")
                db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, BillAmount, LedgerId) "
                        "VALUES (?, ?, ?, ?, ?, ?)",
                        {id, QString::number(id), d.date, d.kind, d.amount, kSupplier});
            else if (t == "J")
                db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, Amount, LedgerID) "
                        "VALUES (?, ?, ?, ?, ?, ?)",
                        {id, QString::number(id), d.kind, d.date, d.amount, kCustomer});
            // Receipts debit the cash, payments credit it.
            const bool payment = QString(d.kind).compare("Payment", Qt::CaseInsensitive) == 0;
            // The flag means cancelled for a sale and pending for a bare posting, so it is handed
            // to post only when there is no document table. A cancelled sale must not turn into a
            // pending posting.
            if (d.posted)
                post(d.kind, d.date, payment ? 23 : 3, payment ? 3 : kCustomer, d.amount, id, t.isEmpty() ? d.flag : 0);
        }
    }

    // The grid's period rows: the text of column 0 and the eight totals.
    static std::vector<std::pair<QString, std::array<double, 8>>> periods(const ReportGrid& g)
    {
        std::vector<std::pair<QString, std::array<double, 8>>> out;
        for (int r = 1; r < g.rows(); ++r) {
            if (g.text(r, 0).isEmpty()) continue;
            std::array<double, 8> t{};
            for (int c = 0; c < 8; ++c) t[size_t(c)] = val(g.text(r, c + 1));
            out.emplace_back(g.text(r, 0), t);
        }
        return out;
    }
    // The line of the grand totals.
    static std::array<double, 8> totalLine(const ReportGrid& g)
    {
        // The total line has an empty column 0 and a figure in column 1. A rule can have an empty
        // column 0 as well, so texts that start with an underscore are passed over.
        for (int r = 1; r < g.rows(); ++r)
            if (g.text(r, 0).isEmpty() && !g.text(r, 1).isEmpty() && !g.text(r, 1).startsWith("_")) {
                std::array<double, 8> t{};
                for (int c = 0; c < 8; ++c) t[size_t(c)] = val(g.text(r, c + 1));
                return t;
            }
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded here and the zeros returned let the caller go on.
        ADD_FAILURE() << "no total line";
        return {};
    }
    // The eight totals of the days from a to b by plain sums over the documents.
    std::array<double, 8> plainSums(const QDate& a, const QDate& b)
    {
        const QString d = db.dialect().dateParam();
        // One source for each grid column, in the grid's order. Receipts are summed on the debit
        // side and payments on the credit side, both without pending postings.
        const struct {
            const char* table;
            const char* amount;
            const char* date;
            const char* where;
        } cols[8] = {
            {"tblSales", "BillAmt", "InvDate", "Cancelled = 0 AND VchType IN ('Sales', 'SalesCash', 'SalesCredit')"},
            {"tblSales", "BillAmt", "InvDate", "Cancelled = 0 AND VchType IN ('PettySales', 'Petty Sales')"},
            {"tblStockJournal", "Amount", "VchDate", "VchType IN ('Sales Return', 'SalesReturn')"},
            {"tblPurchase", "BillAmount", "InvDate", "VchType = 'Purchase'"},
            {"tblPurchase", "BillAmount", "InvDate", "VchType IN ('Local Purchase', 'LocalPurchase')"},
            {"tblStockJournal", "Amount", "VchDate", "VchType IN ('Purchase Return', 'PurchaseReturn')"},
            {"tblVoucher", "AmountD", "TrDate", "Optional = 0 AND TrType = 'Receipt'"},
            {"tblVoucher", "AmountC", "TrDate", "Optional = 0 AND TrType = 'Payment'"},
        };
        std::array<double, 8> out{};
        // Place 3, the date column, is used twice and both days are included. A column without
        // documents sums to NULL, which has to read as 0 to match the empty cells of the grid.
        for (int c = 0; c < 8; ++c)
            out[size_t(c)] = db::toDouble(
                db.scalar(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3 >= %4 AND %3 <= %4 AND %5")
                              .arg(cols[c].amount, cols[c].table, cols[c].date, d, cols[c].where),
                          {a, b}));
        return out;
    }
};

// April is 100 + 40 + 300 = 440: the cancelled 999 and the 1000 of 31 March stay out. May is 15 +
// 25 + 5 = 45, July's purchases 600 + 50 = 650, and September's receipts 120 + 7 = 127 without the
// pending 80.
TEST_P(MonthlySummaryTest, MonthsMatchTheBooks)
{
    ReportState s;
    MonthlySummary(s, from, to, false);
    EXPECT_TRUE(s.lastError.isEmpty()) << s.lastError.toStdString();
    using T = std::array<double, 8>;
    // June has only a credit bill, November only a journal, December only an
    // unposted bill.
    const std::vector<std::pair<QString, T>> expected = {
        {"April 2024", T{440, 0, 0, 0, 0, 0, 0, 0}},
        {"May 2024", T{0, 45, 0, 0, 0, 0, 0, 0}},
        {"June 2024", T{50, 0, 0, 0, 0, 0, 0, 0}},
        {"July 2024", T{0, 0, 0, 650, 100, 0, 0, 0}},
        {"August 2024", T{0, 0, 33, 0, 0, 68, 0, 0}},
        {"September 2024", T{0, 0, 0, 0, 0, 0, 127, 0}},
        {"October 2024", T{0, 0, 0, 0, 0, 0, 0, 211}},
        {"March 2025", T{300, 0, 0, 0, 0, 0, 0, 0}},
    };
    const auto got = periods(s.grid);
    // The counts must agree before the loop uses one index for both lists.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].first);
        for (int c = 0; c < 8; ++c)
            EXPECT_DOUBLE_EQ(got[i].second[size_t(c)], expected[i].second[size_t(c)])
                << got[i].first.toStdString() << " column " << c + 1;
    }
    // Each month against plain sums over its days.
    for (const auto& [name, totals] : got) {
        const QDate month = QDate::fromString("1 " + name, "d MMMM yyyy");
        ASSERT_TRUE(month.isValid()) << name.toStdString();
        // The last day of a month is the day before the first of the next, for example 30 April
        // from 1 May.
        const T plain = plainSums(month, month.addMonths(1).addDays(-1));
        for (int c = 0; c < 8; ++c)
            EXPECT_DOUBLE_EQ(totals[size_t(c)], plain[size_t(c)]) << name.toStdString() << " column " << c + 1;
    }
    const T total = totalLine(s.grid);
    // Sales are 440 + 50 + 300 = 790. Purchases are 650 and not 1050, since December's bill was
    // not posted.
    const T want{790, 45, 33, 650, 100, 68, 127, 211};
    for (int c = 0; c < 8; ++c) EXPECT_DOUBLE_EQ(total[size_t(c)], want[size_t(c)]) << "column " << c + 1;
}

TEST_P(MonthlySummaryTest, DaysMatchPlainSums)
{
    ReportState s;
    MonthlySummary(s, from, to, true);
    EXPECT_TRUE(s.lastError.isEmpty()) << s.lastError.toStdString();
    // The days listed: those with postings of the summary's kinds, in date order.
    const QString d = db.dialect().dateParam();
    QStringList days;
    QList<QDate> dates;
    // The days come from the postings and not from the bills, so the cancelled sale of 20 April
    // and the unposted purchase of 5 December give no day. The journal of 15 November is not among
    // the kinds.
    for (const db::Row& r : db.rows("SELECT DISTINCT TrDate FROM tblVoucher WHERE TrDate >= " + d + " AND TrDate <= " +
                                        d + " AND TrType IN ('Sales', 'SalesCash', 'SalesCredit', 'Petty Sales', "
                                        "'PettySales', 'Purchase', "
                                        "'Local Purchase', 'LocalPurchase', 'Purchase Return', 'PurchaseReturn', "
                                        "'Sales Return', 'SalesReturn', 'Receipt', 'Payment') ORDER BY TrDate",
                                    {from, to})) {
        dates << db::toDate(r[0]);
        days << dateText(dates.last());
    }
    // The books have bills on both ends of the year; these checks make sure that the comparison
    // below covers the two end days.
    ASSERT_EQ(dates.first(), from);
    ASSERT_EQ(dates.last(), to);
    const auto got = periods(s.grid);
    QStringList gotDays;
    for (const auto& p : got) gotDays << p.first;
    // Once the lists are equal in length and order, one index serves the dates, the names and the
    // totals.
    ASSERT_EQ(gotDays, days);
    for (int i = 0; i < dates.size(); ++i) {
        const auto plain = plainSums(dates[i], dates[i]);
        for (int c = 0; c < 8; ++c)
            EXPECT_DOUBLE_EQ(got[size_t(i)].second[size_t(c)], plain[size_t(c)])
                << days[i].toStdString() << " column " << c + 1;
    }
    // The pending receipt's day is listed with nothing received.
    const int pending = days.indexOf(dateText(QDate(2024, 9, 2)));
    ASSERT_GE(pending, 0);
    EXPECT_DOUBLE_EQ(got[size_t(pending)].second[6], 0);
    // The grand totals by day are those by month. Receipts come to 127; with the pending cheque
    // they would be 207.
    const auto total = totalLine(s.grid);
    EXPECT_DOUBLE_EQ(total[0], 790);
    EXPECT_DOUBLE_EQ(total[6], 127);
}

// C has debits of 500 and credits of 200, which leaves 300. D's receipt settles its bill of 90 in
// full, so D is left out even though it had postings in the period.
TEST_P(PartyStatementsTest, DebtorsLeaveOutCustomersAtZero)
{
    post("Sales", QDate(2024, 6, 1), kCustomer, 1, 500, 71);
    post("Receipt", QDate(2024, 6, 2), 3, kCustomer, 200, 72);
    post("Sales", QDate(2024, 6, 1), kOther, 1, 90, 73);
    post("Receipt", QDate(2024, 6, 3), 3, kOther, 90, 74);
    ReportState s;
    PartyAnalysis(s, fyStart, workDate);
    EXPECT_EQ(s.displayType, "StockValue");
    // Customers are found by name in column 1. Columns 4 and 5 hold the debits and credits, and
    // columns 6 and 7 both show 300 here because C has nothing from before the period.
    const int c = rowOf(s.grid, 1, "C");
    ASSERT_GT(c, 0);
    EXPECT_EQ(s.grid.text(c, 4), "500.00");
    EXPECT_EQ(s.grid.text(c, 5), "200.00");
    EXPECT_EQ(s.grid.text(c, 6), "300.00");
    EXPECT_EQ(s.grid.text(c, 7), "300.00");
    EXPECT_EQ(rowOf(s.grid, 1, "D"), -1);
    // The sum starts five years before the period, so it would also take in an older balance, and
    // it still comes to 300.
    EXPECT_DOUBLE_EQ(sumOf(kCustomer, fyStart.addYears(-5), workDate), 300);
}

// Which customers "Customer Wise" lists: those whose kept postings do not come
// to 0, and of those the ones with a balance as on the date, pending postings
// included; a posting after the date counts only in the first test.
TEST_P(PartyStatementsTest, CustomerWiseListsThePartiesWithABalanceOnTheDate)
{
    // The flag says whether the party is expected in the list. The two tests applied to a party
    // use different postings, so the five parties cover the ways in which they can disagree.
    struct Party { qint64 id; const char* name; bool listed; };
    const std::vector<Party> parties = {
        {kCustomer, "C", true},   // a bill, part paid
        {kOther, "D", false},     // settled; only a pending bill is left open
        {203, "E", false},        // its only bill comes after the date
        {204, "F", true},         // part paid, and a pending bill on top
        {205, "G", false},        // nothing kept: only a pending bill
    };
    for (const Party& p : parties)
        if (p.id > kOther) addLedger(p.id, p.name, "CUSTOMER", 10);
    const QDate to = workDate;
    post("Sales", to.addDays(-9), kCustomer, 1, 300, 81);
    post("Receipt", to.addDays(-4), 3, kCustomer, 120, 82);
    post("Sales", to.addDays(-8), kOther, 1, 70, 83);
    post("Receipt", to.addDays(-7), 3, kOther, 70, 84);
    // The last argument marks the posting as pending. D's kept postings come to 70 - 70 = 0, so
    // this open 25 does not bring D into the list.
    post("Sales", to.addDays(-6), kOther, 1, 25, 85, 1);
    // E passes the first test with its 60, but the bill comes three days after the date, so the
    // balance on the date is 0 and E is left out.
    post("Sales", to.addDays(3), 203, 1, 60, 86);
    post("Sales", to.addDays(-8), 204, 1, 50, 87);
    post("Receipt", to.addDays(-7), 3, 204, 40, 88);
    // F keeps 50 - 40 = 10, which passes the first test, and has 10 + 35 = 45 on the date with the
    // pending bill.
    post("Sales", to.addDays(-5), 204, 1, 35, 89, 1);
    // G has a balance of 45 on the date, but all of it is pending. Its kept postings come to 0, so
    // the first test already drops it.
    post("Sales", to.addDays(-5), 205, 1, 45, 90, 1);
    ReportState s;
    FillOutstanding(s, 0, to, {}, 0, " Customer : <ALL>", false, nullptr, 0);
    for (const Party& p : parties) {
        SCOPED_TRACE(p.name);
        // rowOf gives -1 for a party that is not there, and row 0 is the heading, so a row above 0
        // means that the party is listed.
        EXPECT_EQ(rowOf(s.grid, 0, QString(p.name) + "()") > 0, p.listed);
    }
}

VARNOK_DB_TEST(PartyStatementsTest);
// A derived fixture is a test suite of its own in GoogleTest, so it needs its own line here beside
// the one for its base.
VARNOK_DB_TEST(MonthlySummaryTest);
