// The GST split registers by date and by bill: column groups per rate, the
// IGST additions, closing rows, filters, failures and statement counts.

#include "TaxFixture.h"
#include "core/db/LargePass.h"
#include "core/db/StatementCounts.h"
#include "reports/TaxStatements.h"
#include "reportwindow/GridHelpers.h"

#include <functional>

using namespace reports;
using reportwindow::ReportState;
using reportwindow::ruleText;

namespace {

// Cases for the split registers, run against a real database: bills go in through the base class's
// helpers, a statement fills a ReportState, and the grid's cell text is compared with hand-worked
// figures. Because text is compared and not numbers, the cases pin the formatting too. Row 0 holds
// the headings, the data rows follow from row 1, and a totals row stands between two rule rows.
class TaxSplitTest : public TaxTest {
protected:
    // The date the bills are placed around; later dates are written as offsets from it, so moving
    // it also means changing the expected "01-Apr-2024".
    const QDate day{2024, 4, 1};
    // Arguments for a sales register without a GST type filter; a test that needs one sets gstType
    // on the returned value. The last string is expected back as the state's displayType, the one
    // before it as the caption.
    TaxSplitArgs salesArgs(const QDate& from, const QDate& to) {
        return {from, to, Filter::salesKinds(0, {}), {}, {}, "Tax Split", "frmSalesReport_TaxSplitDateWise"};
    }
    // The sum of a column over the data rows (row 1 to the row before the rule).
    static double columnSum(const reportwindow::ReportGrid& g, int col) {
        // The rule may stand in column 0 or 1, so both are tested. Stopping there keeps the totals
        // row out of the sum; otherwise a column would be counted twice. A grid without data rows
        // gives 0.
        double s = 0;
        for (int r = 1; r < g.rows() && g.text(r, 0) != ruleText() && g.text(r, 1) != ruleText(); ++r)
            s += reportwindow::val(g.text(r, col));
        return s;
    }
};

TEST_P(TaxSplitTest, DateWiseSalesAddsIntraAndInterStateBillsAtOneRate)
{
    // Bill 1 is taxed within the state: 100 at 12 gives CGST 6 and SGST 6. Bill 2 is inter-state:
    // 200 at 12 gives IGST 24. One group must hold both: tax 12 + 24 = 36, taxable 100 + 200 =
    // 300, bill amount 112 + 224 = 336.
    addItem(1, "3004", 12);
    addSale({1, day, {{1, 12, 100}}});
    addSale({2, day, {{1, 12, 200, true}}});
    ReportState s;
    FillTaxSplitDateWiseSales(s, salesArgs(day, day));
    const auto& g = s.grid;
    ASSERT_EQ(g.cols(), 20);
    EXPECT_EQ(s.displayType, "frmSalesReport_TaxSplitDateWise");
    EXPECT_EQ(s.caption, "Tax Split");
    const QStringList heads{"12 Total Tax Amount ", "12 Total Taxable ", "6 CGST Tax", "6 SGST Tax", "12 IGST Tax"};
    // On the date row the cells that include inter-state amounts are expected as plain numbers,
    // while CGST and SGST have two decimals. The totals row has two decimals throughout.
    const QStringList day1{"36", "300", "6.00", "6.00", "24"};
    const QStringList totals{"36.00", "300.00", "6.00", "6.00", "24.00"};
    // The group of the only rate takes columns 5 to 9. Row 3 is the totals row, as row 1 is the
    // single date and row 2 the rule.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(g.text(0, 5 + k), heads[k]);
        EXPECT_EQ(g.text(1, 5 + k), day1[k]) << k;
        EXPECT_EQ(g.text(3, 5 + k), totals[k]) << k;
    }
    EXPECT_EQ(g.text(0, 19), "BillAmount");
    EXPECT_EQ(g.text(1, 0), "01-Apr-2024");
    EXPECT_EQ(g.text(1, 1), "1 -  2");
    EXPECT_EQ(g.text(1, 19), "336.00");
    EXPECT_EQ(g.text(2, 1), ruleText());
    EXPECT_EQ(g.text(3, 0), "");
    EXPECT_EQ(g.text(3, 19), "336.00");
    EXPECT_EQ(g.text(4, 1), ruleText());
    EXPECT_EQ(g.rows(), 5);
    // The hidden leading and spare columns.
    for (int c : {2, 3, 4, 10, 11}) EXPECT_EQ(g.colWidth(c), 0) << c;
    EXPECT_EQ(g.colWidth(5), 1500);
    // The totals match a plain sum of the bills.
    EXPECT_DOUBLE_EQ(reportwindow::val(g.text(3, 19)),
                     db::toDouble(db.scalar("SELECT SUM(BillAmt) FROM tblSales WHERE Cancelled = 0")));
}

TEST_P(TaxSplitTest, DateWiseSalesEdgeCases)
{
    // One run of the date-wise register: the bills to store and the checks on the grid. All the
    // cases share the items added below and the period of day and the day after.
    struct Case {
        const char* name;
        std::vector<Bill> bills;
        std::function<void(const reportwindow::ReportGrid&)> check;
    };
    const std::vector<Case> cases = {
        {"five per cent", {{1, day, {{1, 5, 100}}}},
         [](const auto& g) {
             // Item 1 is set up at 12 but sold here at 5, so the group follows the rate on the
             // bill's line. Half of 5 gives the 2.5 in the headings and 2.50 on 100.
             EXPECT_EQ(g.text(0, 7), "2.5 CGST Tax");
             EXPECT_EQ(g.text(0, 8), "2.5 SGST Tax");
             EXPECT_EQ(g.text(1, 7), "2.50");
         }},
        {"no bill, no rate", {},
         [](const auto& g) {
             // Without a rate there is no group, and MRPTotal moves up to column 5, where the
             // first group would start. The four rows are headings, rule, a blank totals row and
             // the closing rule.
             EXPECT_EQ(g.cols(), 13);
             ASSERT_EQ(g.rows(), 4);
             EXPECT_EQ(g.text(1, 1), ruleText());
             EXPECT_EQ(rowText(g, 2), "");
             EXPECT_EQ(g.text(3, 12), ruleText());
             EXPECT_EQ(g.text(0, 5), "MRPTotal");
         }},
        {"a rate taxed on MRP only", {{1, day, {{1, 12, 100}, {2, 18, 100, false, true}}}},
         [](const auto& g) {
             // Rate 18 occurs only on the line with the last flag set, and must still get its
             // group: tax 18.00 on 100, with CGST 9.00 two columns further on. A missing heading
             // gives -1, so the assertion stops the case before c is used as a column.
             const int c = colOf(g, "18 Total Tax Amount ");
             ASSERT_GT(c, 0);
             EXPECT_EQ(g.text(1, c), "18.00");
             EXPECT_EQ(g.text(1, c + 2), "9.00");
         }},
        {"a date of cancelled bills only",
         {{1, day, {{1, 12, 100}}}, Bill{2, day.addDays(1), {{1, 12, 100}}, "Sales", 1}},
         [](const auto& g) {
             // The second date lies inside the period, but its one bill is cancelled, so the rule
             // follows the first date directly instead of a row of zeros.
             EXPECT_EQ(g.text(1, 0), "01-Apr-2024");
             EXPECT_EQ(g.text(2, 1), ruleText());
         }},
        // The rates are those of every uncancelled bill the register takes,
        // whatever its date: a rate of another date gets its (empty) group.
        {"a rate sold only after the period has its column group",
         {{1, day, {{1, 12, 100}}}, Bill{2, day.addDays(5), {{2, 18, 100}}}},
         [](const auto& g) {
             // Two rates give 25 columns against 20 for one. The group at 18 stays blank on this
             // date, not "0", and nothing of the later bill reaches the figures at 12.
             EXPECT_EQ(g.cols(), 25);
             const int c = colOf(g, "18 Total Tax Amount ");
             ASSERT_GT(c, 0);
             for (int k = 0; k < 5; ++k) EXPECT_EQ(g.text(1, c + k), "") << k;
             EXPECT_EQ(g.text(1, 5), "12.00");
         }},
        {"rates of cancelled bills, estimates and lines of a removed item make no column",
         {{1, day, {{1, 12, 100}}}, Bill{2, day, {{2, 18, 100}}, "Sales", 1}, Bill{3, day, {{3, 5, 100}}, "Estimate"},
          Bill{4, day.addDays(-3), {{9, 28, 100}}}},
         [](const auto& g) {
             // Each of the three rates has its own reason to be left out: 18 is only on a
             // cancelled bill, 5 only on an estimate, 28 only on a line of item 9, which is never
             // added. That last bill's date before the period is not the reason, since rates count
             // whatever their date.
             EXPECT_EQ(g.cols(), 20);
             for (const char* h : {"18 Total Tax Amount ", "5 Total Tax Amount ", "28 Total Tax Amount "})
                 EXPECT_EQ(colOf(g, h), -1) << h;
             EXPECT_EQ(g.text(1, 5), "12.00");
         }},
        {"a day's bill numbers run over its bills with lines",
         {{7, day, {{1, 12, 100}}}, {3, day, {{2, 18, 100}}}, {5, day, {{1, 12, 50}, {2, 18, 50}}}, {1, day, {}},
          Bill{9, day, {{1, 12, 100}}, "Sales", 1}, {4, day.addDays(1), {{2, 18, 10}}}},
         [](const auto& g) {
             // The range is the lowest and highest number, not the first and last stored: 7, 3 and
             // 5 give "3 -  7". Bill 1 has no lines and bill 9 is cancelled, so neither widens it.
             EXPECT_EQ(g.text(1, 1), "3 -  7");
             EXPECT_EQ(g.text(2, 1), "4 -  4");
         }},
        {"a rate of zero keeps hidden columns", {{1, day, {{3, 0, 100}, {1, 12, 100}}}},
         [](const auto& g) {
             // The zero rate still takes five columns, so the group at 12 starts at column 10
             // instead of 5. Code that finds a group by position must count the hidden one.
             EXPECT_EQ(g.cols(), 25);
             EXPECT_EQ(g.text(0, 5), "");
             EXPECT_EQ(g.colWidth(5), 0);
             EXPECT_EQ(g.text(0, 10), "12 Total Tax Amount ");
         }},
    };
    addItem(1, "3004", 12);
    addItem(2, "3005", 18);
    addItem(3, "3006", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each starts by clearing the bills of the one before;
        // the items stay.
        db.exec("DELETE FROM tblSalesItem");
        db.exec("DELETE FROM tblSales");
        for (const Bill& b : c.bills) addSale(b);
        ReportState s;
        FillTaxSplitDateWiseSales(s, salesArgs(day, day.addDays(1)));
        c.check(s.grid);
    }
}

TEST_P(TaxSplitTest, InvoiceWiseAddsTheInterStateLinesToTheGroup)
{
    // Both lines of bill 1 are at 12, one within the state and one inter-state, so its row adds
    // them up: tax 12 + 24 = 36.00 on 300.00. Bill 3 adds 1.20, which makes the total 37.20; bill
    // 2 would have added another 6.00 had it been listed.
    addItem(1, "3004", 12);
    addSale({1, day, {{1, 12, 100}, {1, 12, 200, true}}});
    addSale({2, day, {{1, 12, 50}}, "Sales", 0, "GST", "GSTR1 B2B", 999});   // no ledger: not listed
    addSale({3, day, {{1, 12, 10}}});
    ReportState s;
    TaxSplitArgs a = salesArgs(day, day);
    FillTaxSplitWiseSales(s, a);
    const auto& g = s.grid;
    ASSERT_EQ(g.cols(), 22);
    EXPECT_EQ(g.text(0, 4), "TaxExempted ");
    EXPECT_EQ(g.text(1, 1), "S1");
    EXPECT_EQ(g.text(1, 3), "32AAAAA0000A1Z5");
    EXPECT_EQ(g.text(1, 4), "0");
    EXPECT_EQ(g.text(1, 5), "36.00");
    EXPECT_EQ(g.text(1, 6), "300.00");
    EXPECT_EQ(g.text(1, 7), "6.00");
    EXPECT_EQ(g.text(1, 9), "24.00");
    EXPECT_EQ(g.text(2, 1), "S3");
    // S1 and S3 take rows 1 and 2 and the rule row 3, so the totals must stand in row 4; a listed
    // bill 2 would push them down.
    const int totals = rowOf(g, 1, ruleText()) + 1;
    ASSERT_EQ(totals, 4);
    // Columns without a heading are skipped. The sum starts at column 5 because the exempted
    // column before it has no total, as checked below.
    for (int c = 5; c < g.cols(); ++c) {
        if (!g.text(0, c).isEmpty()) {
            EXPECT_DOUBLE_EQ(reportwindow::val(g.text(totals, c)), columnSum(g, c)) << c;
        }
    }
    EXPECT_EQ(g.text(totals, 4), "");
    EXPECT_EQ(g.text(totals, 5), "37.20");
}

TEST_P(TaxSplitTest, InvoiceWisePurchaseShowsTheExemptedLines)
{
    // The two lines at rate 0 add up in the exempted column, 100 + 50 = 150.00, and make no rate
    // group: the first group is the one at 12. This differs from the date-wise sales register,
    // which keeps hidden columns for rate 0.
    addItem(1, "3004", 12);
    addItem(3, "3006", 0);
    addPurchase({1, day, {{1, 12, 100}, {3, 0, 100}, {3, 0, 50}}});
    addPurchase({2, day, {{1, 12, 100}}});
    ReportState s;
    // The closing true makes the statement read purchases instead of sales.
    TaxSplitArgs a{day, day, {}, {}, {}, "P", "frmPurchaseReport_TaxSplitDayBook", true};
    FillTaxSplitWiseSales(s, a);
    const auto& g = s.grid;
    EXPECT_EQ(g.text(1, 4), "150.00");
    EXPECT_EQ(g.text(2, 4), "0");
    EXPECT_EQ(g.text(1, 3), "");
    EXPECT_EQ(g.text(0, 5), "12 Total Tax Amount ");
    EXPECT_EQ(g.text(1, 5), "12.00");
    EXPECT_EQ(g.text(2, g.cols() - 1), "112.00");
}

TEST_P(TaxSplitTest, GstTypeFilterReadsTheSectionStoredByBillDate)
{
    addItem(1, "3004", 12);
    const QDate july(2024, 7, 31), august(2024, 8, 1);
    // Two bills alike but for the date: inter-state, to a party without GSTIN, for 150,000. The
    // B2C large limit fell from 250,000 to 100,000 at the start of August, so the July bill is
    // stored as B2CS and the August bill as B2CL.
    for (const auto& [id, date] : {std::pair{1, july}, std::pair{2, august}}) {
        Bill b{id, date, {{1, 12, 133928.57, true}}};
        b.party = kSupplier;   // a ledger without GSTIN
        b.billAmt = 150000;
        b.gstType = gst::gstr1Section({}, true, b.billAmt, date);
        addSale(b);
    }
    // The second type is written in small letters on purpose: the filter must ignore letter case.
    // A rule in row 2 shows that the other bill was left out.
    for (const auto& [type, bill] : {std::pair{"GSTR1 B2CL", "S2"}, std::pair{"gstr1 b2cs", "S1"}}) {
        SCOPED_TRACE(type);
        ReportState s;
        TaxSplitArgs a = salesArgs(july, august);
        a.gstType = Filter::gstType(type);
        FillTaxSplitWiseSales(s, a);
        EXPECT_EQ(s.grid.text(1, 1), bill);
        EXPECT_EQ(s.grid.text(2, 1), ruleText());
    }
    ReportState all;
    TaxSplitArgs a = salesArgs(july, august);
    // "<All>" must not be matched as a type of its own: both bills are listed, S2 in the second
    // row.
    a.gstType = Filter::gstType("<All>");
    FillTaxSplitWiseSales(all, a);
    EXPECT_EQ(all.grid.text(2, 1), "S2");
}

// VAT bills are no supplies under GST: adding them, on the day of GST bills or
// in June 2017, changes none of the GST statements.
TEST_P(TaxSplitTest, VatBillsStayOutOfTheGstStatements)
{
    addItem(1, "3004", 12);
    addItem(2, "3005", 5);
    addSale({1, day, {{1, 12, 100}, {2, 5, 200, true}}});
    addPurchase({2, day, {{1, 12, 300}, {2, 5, 50}}});
    const QDate june2017(2017, 6, 20);
    using Run = std::function<void(ReportState&)>;
    // Every statement runs over a period that reaches from June 2017 to day, so VAT bills on
    // either date lie inside it and only their tax type can keep them out.
    const std::vector<std::pair<const char*, Run>> statements = {
        {"date-wise sales", [&](ReportState& s) { FillTaxSplitDateWiseSales(s, salesArgs(june2017, day)); }},
        {"invoice-wise sales", [&](ReportState& s) { FillTaxSplitWiseSales(s, salesArgs(june2017, day)); }},
        {"invoice-wise purchases",
         [&](ReportState& s) { FillTaxSplitWiseSales(s, {june2017, day, {}, {}, {}, "P", "P", true}); }},
        {"date-wise purchases",
         [&](ReportState& s) {
             PurchaseTaxSplitArgs a;
             a.from = june2017;
             a.to = day;
             FillTaxSplitDateWisePurchase(s, a);
         }},
        {"purchase tax statement", [&](ReportState& s) { PurchaseTaxStatement(s, {june2017, day, {}, "P"}); }},
        {"HSN split of sales",
         [&](ReportState& s) { FillTaxSplitHSNCODE(s, {june2017, day, Filter::salesKinds(0, {})}); }},
        {"HSN summary of purchases",
         [&](ReportState& s) {
             HsnArgs a{june2017, day};
             a.purchase = true;
             FillTaxSplitHSNCODESummary(s, a);
         }},
    };
    std::vector<QStringList> before;
    for (const auto& [name, run] : statements) {
        ReportState s;
        run(s);
        // A statement without bills has four rows in the tests here, so more than four shows there
        // is something to compare; two empty grids would agree whatever happened.
        EXPECT_GT(s.grid.rows(), 4) << name;
        before.push_back(lines(s.grid));
    }
    qint64 id = 10;
    for (const QDate& d : {day, june2017}) {
        // No GST bill here uses 14.5, so a VAT bill let through would show as a new rate as well
        // as in the sums.
        Bill sale{id++, d, {{1, 14.5, 1000}}};
        sale.taxType = "VAT";
        addSale(sale);
        Bill buy{id++, d, {{1, 14.5, 600}}};
        buy.taxType = "VAT";
        addPurchase(buy);
    }
    for (std::size_t i = 0; i < statements.size(); ++i) {
        ReportState s;
        statements[i].second(s);
        EXPECT_EQ(lines(s.grid), before[i]) << statements[i].first;
    }
}

TEST_P(TaxSplitTest, StatementsDoNotGrowWithDatesAndRates)
{
    const double rates[] = {5, 12, 18, 28, 3};
    // All five items exist before the first count, so only the bills differ between the two
    // counts.
    for (int k = 0; k < 5; ++k) addItem(k + 1, "30" + QString::number(k), rates[k]);
    addSale({1, day, {{1, 12, 100}}});
    // The counters are reset just before the statement runs, so the storing of bills is not
    // counted.
    const auto count = [&](auto fill) {
        ReportState s;
        db::resetStatementCounts(db);
        fill(s);
        return db::statementCounts(db).executed;
    };
    const auto date = [&](ReportState& s) { FillTaxSplitDateWiseSales(s, salesArgs(day, day.addDays(40))); };
    const auto bill = [&](ReportState& s) { FillTaxSplitWiseSales(s, salesArgs(day, day.addDays(40))); };
    // Counted with one bill and one rate over the full 41 days. The same calls are repeated after
    // bills on 31 dates at five rates; a query per date or rate would raise the count.
    const qint64 small[] = {count(date), count(bill)};
    for (int k = 0; k < 31; ++k)
        addSale({10 + k, day.addDays(k), {{1, 12, 10}, {2, 5, 10, true}, {3, 18, 10}, {4, 28, 10}, {5, 3, 10}}});
    EXPECT_EQ(count(date), small[0]);
    EXPECT_EQ(count(bill), small[1]);
    // Three statements, besides what the read snapshot and the large pass
    // send to set the connection up and put it back.
    db::resetStatementCounts(db);
    {
        // An empty snapshot and pass measure the overhead, so the test need not know its size per
        // engine. The block must end before the count is read, so that what the pass sends on
        // being destroyed is included.
        db::Transaction read(db, db::TxMode::ReadSnapshot);
        const db::LargePass pass(db, db::LargePass::Reads::Sorted);
        read.commit();
    }
    EXPECT_EQ(small[0], 3 + db::statementCounts(db).executed);
}

TEST_P(TaxSplitTest, FailureLeavesTheHeadingsAndShowsTheText)
{
    addItem(1, "3004", 12);
    addSale({1, day, {{1, 12, 100}}});
    // PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is given.
    db.exec(isPg() ? "DROP TABLE tblSalesItem CASCADE" : "DROP TABLE tblSalesItem");
    ReportState s;
    FillTaxSplitDateWiseSales(s, salesArgs(day, day));
    // Only the heading row is left, without rules or totals, so a failed statement cannot be taken
    // for an empty one, which has four rows. The text kept in lastError must also be the one shown
    // to the user.
    EXPECT_EQ(s.grid.rows(), 1);
    EXPECT_EQ(s.grid.text(0, 0), "Date");
    EXPECT_FALSE(s.lastError.isEmpty());
    EXPECT_TRUE(prompts->wasShown(s.lastError));
}

TEST_P(TaxSplitTest, FromAfterToGivesTheEmptyStatement)
{
    addItem(1, "3004", 12);
    addSale({1, day, {{1, 12, 100}}});
    ReportState s;
    // The bill on day must not be found by a reversed period. Its rate makes no group either: 14
    // columns against 22 with one rate. This counts as an empty result, not as an error.
    FillTaxSplitWiseSales(s, salesArgs(day, day.addDays(-1)));
    EXPECT_EQ(s.grid.cols(), 14);
    EXPECT_EQ(s.grid.rows(), 4);
    EXPECT_TRUE(s.lastError.isEmpty());
}

TEST_P(TaxSplitTest, DateWisePurchaseByCategory)
{
    // Item 1 is in category 7 and item 2 in category 8. Bill 1 comes to 112 + 105 = 217 and bill 2
    // to 42, but only the 112 belongs to the category.
    addItem(1, "3004", 12, 1, 7);
    addItem(2, "3005", 5, 0, 8);
    addPurchase({1, day, {{1, 12, 100}, {2, 5, 100, true}}});
    addPurchase({2, day.addDays(1), {{2, 5, 40}}});
    ReportState s;
    PurchaseTaxSplitArgs a{day, day.addDays(1), {}, Filter::category(7), " Category : TABLETS", "Purchase Tax Split Date ",
                           "frmPurchaseReport_TaxSplitDateCategory"};
    FillTaxSplitDateWisePurchase(s, a);
    const auto& g = s.grid;
    // The caption is the title and the category text joined as they are, hence the two spaces.
    EXPECT_EQ(s.caption, "Purchase Tax Split Date  Category : TABLETS");
    ASSERT_EQ(g.cols(), 17);   // one rate in the category
    EXPECT_EQ(g.text(0, 5), "12 Total Tax Amount ");
    EXPECT_EQ(g.text(1, 1), "112.00");
    EXPECT_EQ(g.text(1, 2), "12.00");
    EXPECT_EQ(g.text(1, 5), "12.00");
    EXPECT_EQ(g.text(2, 1), "0.00");   // a date without lines of the category
    EXPECT_EQ(g.text(2, 5), "");
    // The last column keeps the whole bill amount whatever the category: 42.00 here although the
    // category has 0.00, and 217 + 42 = 259.00 in the totals.
    EXPECT_EQ(g.text(2, 16), "42.00");
    for (int c : {3, 12, 13, 14, 15}) EXPECT_EQ(g.colWidth(c), 0) << c;
    EXPECT_EQ(g.text(4, 1), "112.00");
    EXPECT_EQ(g.text(4, 16), "259.00");

    // All categories and one GST type.
    ReportState all;
    // The arguments are used again, so both the category filter and its caption text must be
    // cleared.
    a.category = {};
    a.categoryText.clear();
    a.gstType = Filter::gstType("GSTR1 B2B");
    FillTaxSplitDateWisePurchase(all, a);
    // Rate 5 now has a group too, which adds five columns and comes first, as the rates ascend.
    // Column 18 is the former column 13 moved by five; it was hidden for one category and is
    // visible here.
    EXPECT_EQ(all.grid.cols(), 22);
    EXPECT_EQ(all.grid.text(0, 5), "5 Total Tax Amount ");
    EXPECT_EQ(all.grid.text(1, 5), "5");
    EXPECT_GT(all.grid.colWidth(18), 0);
}

} // namespace

// Parameterised tests run only once their suite is instantiated, so without this line none of the
// cases above would run.
VARNOK_DB_TEST(TaxSplitTest);
