// The party-wise tax statement and the category-wise tax split.

#include "TaxFixture.h"
#include "reports/TaxStatements.h"
#include "reportwindow/GridHelpers.h"

using namespace reports;
using reportwindow::ReportState;
using reportwindow::ruleText;

namespace {

class PartyTaxTest : public TaxTest {
protected:
    // Serves as both ends of the period, so a statement covers exactly one day.
    const QDate day{2024, 4, 1};
};

// Three equal lines of 100 at 12 per cent give 300 taxable, 36 tax and a bill of 336. If the bill
// amount were added once per line it would read 1008. The cancelled bill must leave no trace: no 5
// per cent columns and nothing under Medicine.
TEST_P(PartyTaxTest, BillLevelValuesCountOncePerBill)
{
    addItem(1, "3004", 12);
    addItem(2, "3005", 5);
    addItem(3, "3006", 12, 1);   // a medicine
    addSale({1, day, {{1, 12, 100}, {1, 12, 100}, {1, 12, 100}}});
    addSale({2, day, {{3, 12, 100}, {2, 5, 100}}, "Sales", 1});   // cancelled
    ReportState s;
    CustomerTaxArgs a{day, day, Filter::taxMode("<all>"), Filter::salesKinds(0, {})};
    a.caption = "Sales Tax Report Customer  TaxType <ALL>";
    CustomerTax(s, a);
    const auto& g = s.grid;
    EXPECT_FALSE(s.showRefresh);
    // Four leading columns, a taxable and tax pair for the one rate found, and two totals.
    ASSERT_EQ(g.cols(), 8);
    EXPECT_EQ(rowText(g, 0), "InvNo|InvDate|Medicine|NonMedicine|12 Per Taxable |12 Per TaxAmt | Total TaxAmt | Total BillAmt ");
    EXPECT_EQ(rowText(g, 1), "");
    EXPECT_EQ(g.text(2, 0), "RAVI MEDICALS, MG ROAD, 32AAAAA0000A1Z5");
    EXPECT_EQ(g.rowData(2), kParty);
    EXPECT_EQ(rowText(g, 3), "S1|01/Apr/24|0.00|336.00|300.00|36.00|36.00|336.00");
    EXPECT_EQ(g.text(4, 2), ruleText());
    EXPECT_EQ(rowText(g, 5), "TOTAL||0.00|336.00|300.00|36.00|36.00|336.00");
    EXPECT_EQ(g.text(6, 2), ruleText());
    EXPECT_EQ(rowText(g, 7), "GRAND TOTAL  :     ||0.00|336.00|300.00|36.00|36.00|336.00");
    EXPECT_EQ(g.text(8, 2), ruleText());
    EXPECT_EQ(g.rows(), 9);

    ReportState none;
    // No bill falls on this day, so the rate pair disappears and six columns remain, with a grand
    // total of zeros.
    a.from = a.to = day.addDays(3);
    CustomerTax(none, a);
    EXPECT_EQ(none.grid.cols(), 6);
    EXPECT_EQ(rowText(none.grid, 2), "GRAND TOTAL  :     ||0.00|0.00|0.00|0.00");
    EXPECT_EQ(none.grid.rows(), 4);
}

TEST_P(PartyTaxTest, PurchaseVariantAndSummary)
{
    addItem(1, "3004", 12);
    addItem(2, "3005", 0);
    addItem(3, "3006", 12, 1);
    // The medicine line goes to its own column with tax, 112, while the others give 56 + 20 = 76.
    // The 12 per cent pair holds only the non-medicine line, 50 and 6, but the total tax counts
    // both: 12 + 6 = 18.
    Bill b{1, day, {{3, 12, 100}, {1, 12, 50}, {2, 0, 20}}};
    b.gstType = "GSTR2 B2B";
    addPurchase(b);
    ReportState s;
    CustomerTaxArgs a{day, day};
    a.purchase = true;
    a.party = Filter::party(kSupplier);
    a.gstType = Filter::gstType("GSTR2 B2B");
    a.summary = true;
    CustomerTax(s, a);
    const auto& g = s.grid;
    EXPECT_EQ(rowText(g, 0), "InvNo|InvDate|Medicine|NonMedicine|Non Taxable |12 Per Taxable |12 Per TaxAmt | Total TaxAmt | Total BillAmt ");
    EXPECT_EQ(rowText(g, 3), "P1|01/Apr/24|112.00|76.00|20.00|50.00|6.00|18.00|188.00");
    // A summary hides the bill rows instead of leaving them out, so the party total keeps its
    // place in row 4.
    EXPECT_TRUE(g.isRowHidden(3));
    EXPECT_EQ(g.text(4, 0), "TOTAL");
    EXPECT_EQ(g.text(4, 8), "188.00");
}

TEST_P(PartyTaxTest, CategorySplitCountsBillsOnce)
{
    addItem(1, "3004", 12, 0, 7);
    addItem(2, "3005", 5, 0, 7);
    addItem(3, "3006", 0, 0, 8);
    addSale({1, day, {{1, 12, 100}, {2, 5, 100}, {3, 0, 50}}});
    addSale({2, day, {{1, 12, 100}}, "Sales", 1});
    // Category 7 limits the rate columns, which here include the tax: 105 and 112. The bill's own
    // figures still cover all three lines: 100 + 100 + 50 = 250, and with 5 and 12 tax 267.
    CategorySplitArgs a{day, day, Filter::salesKinds(0, {}), Filter::taxMode("GST"), false, Filter::category(7), "Cat"};
    ReportState s;
    FillTaxSplitCategoryWise(s, a);
    const auto& g = s.grid;
    EXPECT_EQ(s.displayType, "TaxSplit");
    ASSERT_EQ(g.cols(), 12);
    EXPECT_EQ(rowText(g, 0), "Date|NonTaxable |Taxable  | |5  Taxable|5  Tax|12  Taxable|12  Tax|||BillAmount");
    EXPECT_EQ(rowText(g, 1), "01-Apr-2024|0.00|250.00||105.00|5.00|112.00|12.00|||267.00");
    EXPECT_EQ(rowText(g, 3), "|0.00|250.00||105.00|5.00|112.00|12.00|||267.00");
    EXPECT_GT(g.colWidth(10), 0);

    ReportState pur;
    addPurchase({3, day, {{1, 12, 100}, {3, 0, 40}}});
    // Only the direction changes and the other filters stay. The purchase rate column is without
    // tax, 100, and the bill comes to 100 + 12 + 40 = 152.
    a.purchase = true;
    FillTaxSplitCategoryWise(pur, a);
    EXPECT_EQ(rowText(pur.grid, 0), "Date|NonTaxable |Taxable  | |12  Taxable|12  Tax|||BillAmount");
    EXPECT_EQ(rowText(pur.grid, 1), "01-Apr-2024|40.00|0.00||100.00|12.00|||152.00");
}

} // namespace

VARNOK_DB_TEST(PartyTaxTest);
