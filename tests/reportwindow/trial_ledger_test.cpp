// The trial balance, ledger statements and negative ledgers on the small
// company's books, checked against plain sums of the postings.

#include "BooksFixture.h"

using namespace reportwindow;

namespace {

// Each test posts the same small fixture books and then draws a statement into a ReportState.
// rowOf looks a line up by its trimmed text and gives -1 when there is none; since row 0 holds no
// statement line, a found line is asserted as greater than 0 before its cells are read.
class TrialLedgerTest : public BooksTest {};

TEST_P(TrialLedgerTest, TrialBalanceListsEachGroupOnItsSideWithUnformattedTotals)
{
    postFixture();
    ReportState s;
    TrialBalance(s, fyStart.addDays(-1), workDate);
    ASSERT_EQ(s.displayType, "TrialBalance");
    // col is the side the balance belongs on, 1 for debit and 2 for credit. The expected lines
    // balance: 1300 + 800 + 600 + 200 = 2900 in debit and 1300 + 600 + 1000 = 2900 in credit.
    struct Line { const char* name; int col; const char* amount; };
    for (const Line& l : {Line{"CASH", 1, "1300.00"}, Line{"CUSTOMER", 1, "800.00"}, Line{"PURCHASE", 1, "600.00"},
                          Line{"INDIRECT EXPENSE", 1, "200.00"}, Line{"SALES", 2, "1300.00"},
                          Line{"SUPPLIER", 2, "600.00"}, Line{"OPENING BALANCE", 2, "1000.00"}}) {
        const int r = rowOf(s.grid, 0, l.name);
        ASSERT_GT(r, 0) << l.name;
        EXPECT_EQ(s.grid.text(r, 4), "GROUP") << l.name;
        EXPECT_EQ(s.grid.text(r, l.col), l.amount) << l.name;
    }
    EXPECT_EQ(rowOf(s.grid, 0, "BANK"), -1);   // only an uncleared cheque
    // Ledger lines under their group, with the ledger id for the drill-down.
    const int c = rowOf(s.grid, 0, "C");
    ASSERT_GT(c, 0);
    // The ledger's name is indented by five spaces under its group, and rowOf finds it all the
    // same.
    EXPECT_EQ(s.grid.text(c, 0), "     C");
    EXPECT_EQ(s.grid.text(c, 3), QString::number(kCustomer));
    EXPECT_EQ(s.grid.text(c, 4), "LEDGER");
    // The totals stand on the last row but one and are plain numbers, "2900", while the group
    // lines carry two decimals.
    const int totals = s.grid.lastRow() - 1;
    EXPECT_EQ(s.grid.text(totals, 1), "2900");
    EXPECT_EQ(s.grid.text(totals, 2), "2900");

    // Each group line equals the plain sum of its ledgers' postings.
    for (const db::Row& r : db.rows("SELECT UPPER(COALESCE(l.GroupName, 'NONE')), SUM(v.AmountD) - SUM(v.AmountC) "
                                    "FROM tblVoucher v JOIN tblLedger l ON l.LID = v.DrLID WHERE v.Optional = 0 "
                                    "GROUP BY UPPER(COALESCE(l.GroupName, 'NONE'))")) {
        QString name = db::toText(r[0]);
        // Ledgers without a group name come out of the query as NONE, but the statement prints
        // them as OPENING BALANCE, so the name is translated before the lookup.
        if (name == "NONE") name = "OPENING BALANCE";
        const int line = rowOf(s.grid, 0, name);
        ASSERT_GT(line, 0) << name.toStdString();
        const double b = db::toDouble(r[1]);
        // The sign of debits less credits picks the column and the amount is printed without it:
        // SUPPLIER at -600 is expected as "600.00" in column 2.
        EXPECT_EQ(s.grid.text(line, b > 0 ? 1 : 2), amt(std::abs(b))) << name.toStdString();
    }

    // Groups in the order of their names, each with its ledgers in name order.
    addLedger(202, "B", "CUSTOMER", 10);
    // A gets the higher id and the later posting, so neither id order nor posting order could give
    // the expected A, B, C.
    addLedger(203, "A", "CUSTOMER", 10);
    post("Sales", QDate(2024, 6, 1), 202, 1, 70, 31);
    post("Sales", QDate(2024, 6, 2), 203, 1, 30, 32);
    TrialBalance(s, fyStart.addDays(-1), workDate);
    QStringList shown, named;
    for (int r = 1; r < s.grid.rows(); ++r)
        if (s.grid.text(r, 4) == "GROUP") shown << s.grid.text(r, 0);
    // If CUSTOMER is missing, rowOf gives -1 and r starts at 0, so the loop ends at once and the
    // comparison below fails on an empty list.
    for (int r = rowOf(s.grid, 0, "CUSTOMER") + 1; r > 0 && s.grid.text(r, 4) == "LEDGER"; ++r)
        named << s.grid.text(r, 0).trimmed();
    // The database sorts on NONE and the name is changed only afterwards, so OPENING BALANCE is
    // expected at the place where NONE sorts.
    QStringList groups;
    for (const db::Row& r : db.rows("SELECT UPPER(COALESCE(l.GroupName, 'NONE')) FROM tblVoucher v JOIN tblLedger l "
                                    "ON l.LID = v.DrLID WHERE v.Optional = 0 GROUP BY UPPER(COALESCE(l.GroupName, "
                                    "'NONE')) ORDER BY 1"))
        groups << (db::toText(r[0]) == "NONE" ? QString("OPENING BALANCE") : db::toText(r[0]));
    EXPECT_EQ(shown, groups);
    EXPECT_EQ(named, QStringList({"A", "B", "C"}));
    // The two new sales join the 800 already there: 800 + 70 + 30 = 900.
    EXPECT_EQ(s.grid.text(rowOf(s.grid, 0, "CUSTOMER"), 1), "900.00");

    // The condensed form: group lines only; a period without postings: totals 0 and 0.
    s.detailPressed = true;
    TrialBalance(s, fyStart.addDays(-1), workDate);
    EXPECT_EQ(rowOf(s.grid, 0, "C"), -1);
    TrialBalance(s, QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_EQ(s.grid.text(s.grid.lastRow() - 1, 1), "0");
    EXPECT_EQ(s.grid.text(s.grid.lastRow() - 1, 2), "0");
}

TEST_P(TrialLedgerTest, StatementsFollowTheDayTotalsAfterAResaveAndADelete)
{
    postFixture();
    // The check draws fresh statements on every call, so nothing is carried over from the step
    // before. An ASSERT that fails in here leaves only the lambda; the later steps of the test
    // still run.
    const auto check = [&](const char* when) {
        ReportState s;
        TrialBalance(s, fyStart.addDays(-1), workDate);
        for (const qint64 lid : {qint64(3), kCustomer, qint64(1), kSupplier}) {
            // One ledger's balance is compared with the line of its whole group. This holds only
            // while no other ledger of that group has postings in the period.
            const QString name = db::toText(db.scalar("SELECT UPPER(GroupName) FROM tblLedger WHERE LID = ?", {lid}));
            const double b = sumOf(lid, fyStart.addDays(-1), workDate);
            const int line = rowOf(s.grid, 0, name);
            // A ledger that nets to 0 is passed over, so its group may have a line or none.
            if (b == 0) continue;
            ASSERT_GT(line, 0) << when << " " << name.toStdString();
            EXPECT_EQ(s.grid.text(line, b > 0 ? 1 : 2), amt(std::abs(b))) << when << " " << name.toStdString();
        }
        ReportState p;
        const double net = PandLAccount(p, fyStart, workDate);
        // Income is a credit and so negative in sumOf; the minus sign turns the sum into a profit.
        // In the fixture that is -(-1300 + 600 + 200) = 500, and 650 once the 800 sale has become
        // 950.
        const double plain = -(sumOf(1, fyStart, workDate) + sumOf(2, fyStart, workDate) + sumOf(23, fyStart, workDate));
        EXPECT_NEAR(net, plain, 0.001) << when;
    };
    check("fixture");
    {   // The credit sale saved again for 950.
        // The old postings go before the new ones are written under the same id, both in one
        // transaction. Without the delete the customer would owe 800 + 950 = 1750.
        db::Transaction t(db);
        mdlAccounts::DeleteVoucherPostings(db, "Sales", 2);
        mdlAccounts::PostVoucher(db, "Sales", QDate(2024, 5, 11), kCustomer, 1, "2", 950, 2, 0, "V2", {}, 0);
        t.commit();
    }
    check("re-saved");
    {
        db::Transaction t(db);
        mdlAccounts::DeleteVoucherPostings(db, "Payment", 1);
        t.commit();
    }
    check("deleted");
}

TEST_P(TrialLedgerTest, LedgerStatementShowsEntriesRunningBalanceAndUnclearedAmount)
{
    postFixture();
    ReportState s;
    QString alias = "C";
    FillLedger(s, kCustomer, fyStart, workDate, alias, false, {});
    EXPECT_EQ(s.displayType, "FillLedger");
    EXPECT_EQ(s.ledgerID, kCustomer);
    EXPECT_EQ(s.caption, "LEDGER BALANCE :C   01/APR/2024  TO   15/SEP/2024");
    const int sale = rowOf(s.grid, 1, "To Sales");
    ASSERT_GT(sale, 0);
    EXPECT_EQ(s.grid.text(sale, 2), "Sales");
    EXPECT_EQ(s.grid.text(sale, 5), "2");
    EXPECT_EQ(s.grid.text(sale, 6), "800.00");
    // The running balance has a space before Dr, the closing and uncleared balances below have
    // none; the comparisons are exact.
    EXPECT_EQ(s.grid.text(sale, 8), "800.00 Dr");
    const int closing = rowOf(s.grid, 7, "Balance");
    ASSERT_GT(closing, 0);
    EXPECT_EQ(s.grid.text(closing, 8), "800.00Dr");
    const int uncleared = rowOf(s.grid, 1, "Total Uncleared Balance");
    ASSERT_GT(uncleared, 0);
    EXPECT_EQ(s.grid.text(uncleared, 7), "300.00");
    // The uncleared 300 is taken off the closing balance: 800 - 300 = 500.
    EXPECT_EQ(s.grid.text(uncleared, 8), "500.00Dr");

    // Two credits of one document (cash and bank) read as one line.
    post("Receipt", QDate(2024, 6, 1), 3, kCustomer, 100, 9);
    post("Receipt", QDate(2024, 6, 1), 4, kCustomer, 150, 9);
    FillLedger(s, kCustomer, fyStart, workDate, alias, false, {});
    const int both = rowOf(s.grid, 1, "By CASH,BANK");
    ASSERT_GT(both, 0);
    // Both receipts carry number 9 and the same date, so they merge into 100 + 150 = 250, and the
    // balance falls from 800 to 550.
    EXPECT_EQ(s.grid.text(both, 7), "250.00");
    EXPECT_EQ(s.grid.text(both, 8), "550.00 Dr");

    // An opening entered as kind "Opening" after From still opens the statement.
    post("Opening", QDate(2024, 7, 1), kSupplier, 0, 40, 0);
    // The alias is also an output: passed in empty, it comes back as the ledger's own.
    QString sup;
    FillLedger(s, kSupplier, fyStart, workDate, sup, false, {});
    EXPECT_EQ(sup, "S");
    const int open = rowOf(s.grid, 1, "Opening Balance");
    ASSERT_GT(open, 0);
    EXPECT_EQ(s.grid.text(open, 6), "40.00");
    EXPECT_EQ(s.grid.text(open, 7), "0.00");
    // Column 2 holds the kind of each entry, so the opening must not be listed a second time among
    // them.
    EXPECT_EQ(rowOf(s.grid, 2, "Opening"), -1);

    // A ledger with nothing in the period draws nothing.
    FillLedger(s, 24, fyStart, workDate, sup, false, {});
    // The state still held the supplier's statement, so this also shows that the earlier drawing
    // is cleared.
    EXPECT_EQ(rowOf(s.grid, 0, "Ledger"), -1);
}

TEST_P(TrialLedgerTest, GroupStatementsAppendEachLedgerAndBalanceCountsPending)
{
    postFixture();
    addLedger(202, "D", "CUSTOMER", 10);
    post("Sales", QDate(2024, 6, 2), 202, 1, 70, 3);
    ReportState s;
    ShowLedgersOnGroup(s, 10, fyStart, workDate);
    int titles = 0;
    for (int r = 1; r < s.grid.rows(); ++r) titles += s.grid.text(r, 0) == "Ledger ";
    EXPECT_EQ(titles, 2);
    EXPECT_EQ(s.displayType, "FillLedger");
    // After several ledgers the state keeps the id of the last one appended.
    EXPECT_EQ(s.ledgerID, 202);
    // The uncleared 300 counts here, unlike in the trial balance: 800 - 300 = 500. A missing
    // balance would read as -1 and fail.
    EXPECT_EQ(GetLedgerBalance(db, kCustomer, workDate).value_or(-1), 500);   // pending included
    EXPECT_EQ(GetLedgerBalance(db, 3, fyStart.addDays(-1)).value_or(-1), 1000);
}

TEST_P(TrialLedgerTest, NegativeLedgersAreTheWrongSidedOnesButNeverReturns)
{
    postFixture();
    addLedger(202, "D", "CUSTOMER", 10);
    post("Receipt", QDate(2024, 6, 2), 3, 202, 90, 7);         // an advance from D: a customer in credit
    post("Sales Return", QDate(2024, 6, 3), 6, 3, 25, 1);       // sales return ledger in debit
    ReportState s;
    FillNegativeBalance(s, fyStart.addDays(-1), workDate);
    EXPECT_EQ(s.displayType, "NegativeLedger");
    const int d = rowOf(s.grid, 0, "D");
    ASSERT_GT(d, 0);
    EXPECT_EQ(s.grid.text(d, 2), "90.00");
    EXPECT_EQ(rowOf(s.grid, 0, "SALES RETURN"), -1);
    EXPECT_EQ(rowOf(s.grid, 0, "C"), -1);
    // The group still heads the one ledger of it that is listed.
    EXPECT_GT(rowOf(s.grid, 0, "CUSTOMER"), 0);
    // Only D's 90 is in the total; the 25 of the sales return ledger is left out there too.
    EXPECT_EQ(s.grid.text(s.grid.lastRow() - 1, 2), "90");
}

VARNOK_DB_TEST(TrialLedgerTest);

} // namespace
