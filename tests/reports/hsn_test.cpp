// The HSN-code registers and the purchase tax statement.

#include "TaxFixture.h"
#include "reports/TaxStatements.h"
#include "returns/Gstr1.h"
#include "reportwindow/GridHelpers.h"

using namespace reports;
using reportwindow::ReportState;
using reportwindow::ruleText;
using reportwindow::val;

namespace {

// Holds one date and one set of bills for the tests that call bills(); the other tests enter their
// own. The expected figures are worked out by hand from those few lines, so a changed rate or
// amount in bills() shifts rows and totals in both tests that use it.
class HsnTest : public TaxTest {
protected:
    const QDate day{2024, 10, 1};
    // Bill 1 carries the figures: 100.00 at 5 % for 3004, 100.00 at 5 % and 100.00 at 12 % IGST
    // for 3005, and 50.00 at 12 % without a code. Bills 2 and 3 must stay out; if either got in,
    // the 5 % taxable sum would be 300.00 or 220.00 instead of 200.00.
    void bills() {
        addItem(1, "3004", 12);   // now 12 %, billed at 5 % below
        addItem(2, "3005", 5);
        addItem(3, "3005", 12);
        addItem(4, QString(), 12);
        addSale({1, day, {{1, 5, 100}, {2, 5, 100}, {3, 12, 100, true}, {4, 12, 50}}});
        addSale({2, day, {{1, 5, 100}}, "Sales", 1});   // cancelled
        addSale({3, day, {{2, 5, 20}}, "Estimate"});
    }
};

// Every rate has its own block of five columns: total tax, taxable value, the two local halves and
// IGST. Items 2 and 3 share code 3005 but were billed at different rates, so the code takes two
// rows. Item 1 lands in the 5 % block although its master rate is 12, because the rate is read
// from the bill line.
TEST_P(HsnTest, SplitRowsAreKeyedByCodeAndLineRate)
{
    bills();
    ReportState s;
    HsnArgs a{day, day, Filter::salesKinds(0, {})};
    a.caption = "HSN";
    FillTaxSplitHSNCODE(s, a);
    const auto& g = s.grid;
    EXPECT_EQ(s.displayType, "TaxSplitSales");
    ASSERT_EQ(g.cols(), 14);
    EXPECT_EQ(g.text(0, 1), "5 Total Tax Amount ");
    EXPECT_EQ(g.text(0, 6), "12 Total Tax Amount ");
    // The line without a code is kept under an empty code, which sorts first. Its 5 % cells stay
    // blank, not zero, because nothing was billed at that rate.
    EXPECT_EQ(rowText(g, 1), "||||||6.00|50.00|3.00|3.00|0.00");
    EXPECT_EQ(rowText(g, 2), "3004|5.00|100.00|2.50|2.50|0.00");
    EXPECT_EQ(rowText(g, 3), "3005|5.00|100.00|2.50|2.50|0.00");
    EXPECT_EQ(rowText(g, 4), "3005||||||12.00|100.00|0.00|0.00|12.00");
    EXPECT_EQ(g.text(5, 1), ruleText());
    // Each block is totalled by itself: 12 % adds 50.00 and 100.00 to 150.00 taxable, and 6.00 and
    // 12.00 to 18.00 tax.
    EXPECT_EQ(rowText(g, 6), "|10.00|200.00|5.00|5.00|0.00|18.00|150.00|3.00|3.00|12.00");
    EXPECT_EQ(g.text(7, 1), ruleText());
    EXPECT_EQ(g.colWidth(12), 0);
    // Compares the 150.00 with the stored lines as well. The three rate columns are added in the
    // query so that IGST lines and lines with split local tax both count as 12 %.
    EXPECT_DOUBLE_EQ(val(g.text(6, 7)),
                     db::toDouble(db.scalar("SELECT SUM(l.iTaxableAmt) FROM tblSalesItem l JOIN tblSales s ON "
                                            "s.InvId = l.InvID WHERE s.Cancelled = 0 AND s.VchType <> 'Estimate' "
                                            "AND l.IGSTTaxPer + l.CGSTTaxPer + l.SGSTTaxPer = 12")));
}

// Each purchase has just one of its two dates inside the one-day period, so the chosen date column
// decides which bill is seen. By stock date it is bill 1 with 100.00, by bill date it is bill 2
// with 40.00.
TEST_P(HsnTest, SplitOfPurchasesByStockDate)
{
    addItem(1, "3004", 12);
    addPurchase({1, day.addDays(-3), {{1, 12, 100}}}, day);
    addPurchase({2, day, {{1, 12, 40}}}, day.addDays(3));
    for (const auto& [byStock, taxable] : {std::pair{true, "100.00"}, std::pair{false, "40.00"}}) {
        ReportState s;
        HsnArgs a{day, day};
        a.purchase = true;
        a.dateColumn = Filter::purchaseDateColumn(byStock);
        FillTaxSplitHSNCODE(s, a);
        EXPECT_EQ(s.displayType, "TaxSplitPurchase");
        EXPECT_EQ(s.grid.text(1, 0), "3004");
        EXPECT_EQ(s.grid.text(1, 2), taxable);
    }
}

// Unlike the split register, the summary puts all rates of a code on one row, so its tax and
// taxable value can't be divided to get a rate back.
TEST_P(HsnTest, SummaryPerCodeAndPerItem)
{
    bills();
    ReportState s;
    HsnArgs a{day, day, Filter::salesKinds(0, {})};
    FillTaxSplitHSNCODESummary(s, a);
    const auto& g = s.grid;
    EXPECT_EQ(g.cols(), 12);
    EXPECT_EQ(g.text(0, 3), "Total Tax");
    EXPECT_EQ(rowText(g, 1), "|||6.00|50.00|3.00|3.00|0.00|0.00|0.00");
    EXPECT_EQ(rowText(g, 2), "||3004|5.00|100.00|2.50|2.50|0.00|0.00|0.00");
    // Items 2 and 3 meet here: 5.00 + 12.00 = 17.00 tax on 100.00 + 100.00 = 200.00, with the IGST
    // part kept apart from the two halves of 2.50.
    EXPECT_EQ(rowText(g, 3), "||3005|17.00|200.00|2.50|2.50|12.00|0.00|0.00");
    EXPECT_EQ(g.text(4, 1), ruleText());
    EXPECT_EQ(rowText(g, 5), "|||28.00|350.00|8.00|8.00|12.00|0.00|0.00");
    EXPECT_EQ(g.colWidth(0), 0);
    EXPECT_EQ(g.colWidth(10), 0);

    ReportState items;
    a.perItem = true;
    FillTaxSplitHSNCODESummary(items, a);
    EXPECT_EQ(rowText(items.grid, 1), "I1|ITEM 1|3004|5.00|100.00|2.50|2.50|0.00|0.00|0.00");
    // Per item, the line without a code comes last as I4, while it came first in the summary by
    // code: the rows now follow the item and not the code.
    EXPECT_EQ(rowText(items.grid, 4), "I4|ITEM 4||6.00|50.00|3.00|3.00|0.00|0.00|0.00");
    EXPECT_GT(items.grid.colWidth(0), 0);

    // Bills of another tax mode never appear.
    db.exec("UPDATE tblSales SET TaxType = 'VAT'");
    ReportState none;
    a.perItem = false;
    FillTaxSplitHSNCODESummary(none, a);
    // Without data rows the grid keeps four rows, the heading and the total with its rules, and
    // the total reads blank, not zero.
    EXPECT_EQ(none.grid.rows(), 4);
    EXPECT_EQ(rowText(none.grid, 2), "");
}

// The summary holds every bill under GST, exports and SEZ supplies without
// tax too, with the cess of its lines; its totals are GSTR-1's hsn tables.
// VAT bills stay out.
TEST_P(HsnTest, SummaryIsWholeWithCessAndAgreesWithGstr1)
{
    addItem(1, "3004", 12);
    addItem(2, "2202", 28);
    addSale({1, day, {{1, 12, 1000}}});
    // Bills 2 and 3 charge no tax and have the tax type "<None>", so a filter on 'GST' alone would
    // lose their 21000.00 and 500.00.
    Bill exported{2, day, {{1, 0, 21000}}};
    exported.taxType = "<None>";
    exported.gstType = "GSTR1 B2CS";
    addSale(exported);
    Bill sez{3, day, {{1, 0, 500}}};
    sez.taxType = "<None>";
    addSale(sez);
    addSale({4, day, {{2, 28, 1200}}});
    db.exec("UPDATE tblSales SET BillType = 'Export Withpout Pay' WHERE InvId = 2");
    db.exec("UPDATE tblSales SET BillType = 'Special Economic Zone' WHERE InvId = 3");
    db.exec("UPDATE tblSalesItem SET IcessPer = 12, Icessamt = 144 WHERE InvID = 4");
    Bill vat{5, QDate(2017, 6, 20), {{1, 5, 500}}};
    vat.taxType = "VAT";
    addSale(vat);

    // The second period reaches back to the VAT bill of June 2017. Both passes must give the same
    // rows, which shows that the bill is left out by its tax type and not by its date.
    for (const QDate& first : {day, QDate(2017, 6, 1)}) {
        SCOPED_TRACE(first.toString(Qt::ISODate).toStdString());
        ReportState s;
        FillTaxSplitHSNCODESummary(s, {first, day, Filter::salesKinds(0, {})});
        const auto& g = s.grid;
        EXPECT_EQ(g.text(0, 9), "Cess Amt");
        // Cess has its own column and isn't part of the total tax: 28 % of 1200.00 is 336.00, and
        // the 144.00 stands beside it.
        EXPECT_EQ(rowText(g, 1), "||2202|336.00|1200.00|168.00|168.00|0.00|0.00|144.00");
        // The taxable value is 1000.00 + 21000.00 + 500.00 = 22500.00, while the tax is still the
        // 120.00 of bill 1.
        EXPECT_EQ(rowText(g, 2), "||3004|120.00|22500.00|60.00|60.00|0.00|0.00|0.00");
        EXPECT_EQ(rowText(g, 4), "|||456.00|23700.00|228.00|228.00|0.00|0.00|144.00");
    }

    returns::Gstr1Request r;
    r.from = r.to = day;
    r.kinds = QStringList{"Sales"};
    r.companyState = 32;
    // The sums are kept in whole paise, so that adding many cells brings in no rounding error and
    // the comparison can be exact.
    qint64 taxable = 0, tax = 0, cess = 0;
    for (const returns::Section& h : returns::Gstr1(db, r).hsn())
        for (int row = 0; row < h.rows.size(); ++row) {
            const auto at = [&](const char* heading) { return returns::textPaise(h.text(row, h.columnOf(heading))); };
            taxable += at("Taxable Value");
            tax += at("Integrated Tax Amount") + at("Central Tax Amount") + at("State/UT Tax Amount");
            cess += at("Cess Amount");
        }
    ReportState s;
    FillTaxSplitHSNCODESummary(s, {day, day, Filter::salesKinds(0, {})});
    EXPECT_EQ(returns::toPaise(val(s.grid.text(4, 4))), taxable);
    EXPECT_EQ(returns::toPaise(val(s.grid.text(4, 3))), tax);
    EXPECT_EQ(returns::toPaise(val(s.grid.text(4, 9))), cess);

    // Purchases: their cess in the same column, no flood cess; the VAT bill out.
    addPurchase({10, day, {{2, 28, 2800}}});
    db.exec("UPDATE tblPurchaseItem SET icessAmt = 336 WHERE InvID = 10");
    Bill vatBuy{11, QDate(2017, 6, 20), {{1, 5, 500}}};
    vatBuy.taxType = "VAT";
    addPurchase(vatBuy);
    ReportState p;
    HsnArgs pa{QDate(2017, 6, 1), day};
    pa.purchase = true;
    FillTaxSplitHSNCODESummary(p, pa);
    EXPECT_EQ(rowText(p.grid, 1), "||2202|784.00|2800.00|392.00|392.00|0.00|0.00|336.00");
    EXPECT_EQ(rowText(p.grid, 3), "|||784.00|2800.00|392.00|392.00|0.00|0.00|336.00");
}

// A month with a sales return and free goods taxed: the summary's rows are
// the sales bills, at the value their tax was charged on (its caption says
// so); below the total the returns come off, and the net is GSTR-1's hsn tables.
TEST_P(HsnTest, SummaryTakesOffReturnsToTheNetOfGstr1)
{
    addItem(1, "3004", 12);
    addItem(2, "2202", 28);
    addSale({1, day, {{1, 12, 1000, false, false, -1, "B1", 10}}});
    // 10 + 2 free with tax on the free goods: 12 % of 1200.00.
    db.exec("UPDATE tblSalesItem SET Free = 2, CGSTTaxAmt = 72, SGSTTaxAmt = 72 WHERE InvID = 1");
    addSale({2, day, {{2, 28, 1200, false, false, -1, "B1", 12}}});
    db.exec("UPDATE tblSalesItem SET IcessPer = 12, Icessamt = 144 WHERE InvID = 2");
    // The return takes back 200.00 of item 2 with 28.00 + 28.00 tax and 24.00 cess, which makes up
    // its amount of 280.00.
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, Amount, GSTType, StateID, TaxType) "
            "VALUES (1, '1', 'Sales Return', ?, ?, 280, 'GSTR1 B2B', 32, 'GST')",
            {day, kParty});
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, QtyIN, Free, Amount, ItaxableAmt, CGSTTaxPer, "
            "CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, IcessPer, IcessAmt) "
            "VALUES (1, 1, 2, 2, 0, 280, 200, 14, 28, 14, 28, 0, 0, 12, 24)");

    ReportState s;
    HsnArgs a{day, day, Filter::salesKinds(0, {})};
    a.caption = "TAX SPLIT-UP OF SALES";
    FillTaxSplitHSNCODESummary(s, a);
    EXPECT_EQ(s.caption, "TAX SPLIT-UP OF SALES (SALES BILLS BEFORE RETURNS)");
    const auto& g = s.grid;
    EXPECT_EQ(rowText(g, 1), "||2202|336.00|1200.00|168.00|168.00|0.00|0.00|144.00");
    // The row shows 1200.00 although the bill line was entered with 1000.00: tax of 144.00 at 12 %
    // belongs to a value of 1200.00.
    EXPECT_EQ(rowText(g, 2), "||3004|144.00|1200.00|72.00|72.00|0.00|0.00|0.00");
    EXPECT_EQ(rowText(g, 4), "|||480.00|2400.00|240.00|240.00|0.00|0.00|144.00");
    EXPECT_EQ(rowText(g, 6), "||Less Sales Returns|56.00|200.00|28.00|28.00|0.00|0.00|24.00");
    EXPECT_EQ(rowText(g, 7), "||Net of Returns|424.00|2200.00|212.00|212.00|0.00|0.00|120.00");
    EXPECT_EQ(g.rows(), 9);

    returns::Gstr1Request r;
    r.from = r.to = day;
    // "Sales Return" must be among the kinds here, or GSTR-1 would be compared before returns and
    // differ from the net row by 200.00.
    r.kinds = QStringList{"Sales", "Sales Return"};
    r.companyState = 32;
    qint64 taxable = 0, tax = 0, cess = 0;
    for (const returns::Section& h : returns::Gstr1(db, r).hsn())
        for (int row = 0; row < h.rows.size(); ++row) {
            const auto at = [&](const char* heading) { return returns::textPaise(h.text(row, h.columnOf(heading))); };
            taxable += at("Taxable Value");
            tax += at("Integrated Tax Amount") + at("Central Tax Amount") + at("State/UT Tax Amount");
            cess += at("Cess Amount");
        }
    EXPECT_EQ(returns::toPaise(val(g.text(7, 4))), taxable);
    EXPECT_EQ(returns::toPaise(val(g.text(7, 3))), tax);
    EXPECT_EQ(returns::toPaise(val(g.text(7, 9))), cess);

    // The per-item summary takes them off the same way.
    ReportState items;
    a.perItem = true;
    FillTaxSplitHSNCODESummary(items, a);
    EXPECT_EQ(val(items.grid.text(7, 4)), 2200.0);
}

// The statement groups by rate, then adds up each item within it. Item 1 was bought on both bills
// at 12 %, so its two lines become one row.
TEST_P(HsnTest, PurchaseTaxStatementByRateAndItem)
{
    addItem(1, "3004", 12);
    addItem(2, "3005", 0);
    addItem(3, "3006", 12);
    addPurchase({1, day, {{1, 12, 100, false, false, -1, "B1", 10}, {2, 0, 30, false, false, -1, "B1", 3}}});
    addPurchase({2, day, {{3, 12, 200, true, false, -1, "B1", 4}, {1, 12, 50, false, false, -1, "B1", 5}}});
    ReportState s;
    PurchaseTaxStatement(s, {day, day, {}, "Purchase Tax Statement"});
    const auto& g = s.grid;
    EXPECT_EQ(s.displayType, "TaxSplit");
    EXPECT_EQ(rowText(g, 1), "0|ITEM 2|I2|3005|3.00|0|0|0|0|30.00");
    // The grand total is spelt "Total :" with a blank, the group totals "Total:". The search and
    // the loop below depend on that difference.
    int grand = rowOf(g, 0, "Total :");
    ASSERT_GT(grand, 0);
    double sums[6] = {};
    int groups = 0;
    for (int r = 1; r < grand; ++r) {
        if (g.text(r, 0) != "Total:") continue;
        ++groups;
        EXPECT_EQ(g.rowData(r), 100);
        EXPECT_EQ(g.rowHeight(r - 1), 160);
        for (int k = 0; k < 6; ++k) sums[k] += val(g.text(r, 4 + k));
    }
    EXPECT_EQ(groups, 2);
    const int twelve = rowOf(g, 0, "12");
    // Quantity is 10 + 5 = 15, tax is 12 % of 150.00 = 18.00, and the last column includes the
    // tax: 168.00. The rate is printed on the first row of its group, so the next row starts
    // blank.
    EXPECT_EQ(rowText(g, twelve), "12|ITEM 1|I1|3004|15.00|18.00|9.00|9.00|0|168.00");
    EXPECT_EQ(rowText(g, twelve + 1), "|ITEM 3|I3|3006|4.00|24.00|0|0|24.00|224.00");
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(val(g.text(grand, 4 + k)), sums[k]) << k;
    EXPECT_EQ(g.text(grand, 9), "422.00");

    ReportState empty;
    PurchaseTaxStatement(empty, {day.addDays(1), day.addDays(1), {}, "x"});
    EXPECT_EQ(empty.grid.text(1, 1), ruleText());
    EXPECT_EQ(rowText(empty.grid, 2), "Total : ||||0.00|0.00|0.00|0.00|0.00|0.00");
}

} // namespace

VARNOK_DB_TEST(HsnTest);
