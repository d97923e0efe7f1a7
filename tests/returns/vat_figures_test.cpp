// The figures of Form No. 10: section A from the VAT and CST sales, section C
// from the purchases, and the tax totals with the net tax in words.
#include "VatFixture.h"

#include <QChar>

using namespace returns::vat;

namespace {
const QString nbsp = QString(QChar(0xA0));
}

TEST_P(VatTest, SalesTurnoverFromVatAndCstBills)
{
    sale(1, "VAT", {{kBeta, 5, 1050, 50}, {kAlpha, 0, 300, 0}});
    sale(2, "VAT", {{kBeta, 5, 2100, 100}}, {2024, 12, 12}, /*cancelled*/ 1);
    sale(3, "CST", {{kGamma, 2, 500, 10}, {kAlpha, 0, 200, 0}});
    sale(4, "GST", {{kBeta, 5, 999, 9}});
    sale(5, "VAT", {{kBeta, 5, 420, 20}}, {2024, 11, 30});

    Form10 f;
    FillSalesTurnover(db, from, to, f);
    const Grid& g = f.sales;
    // Row 1 "1. Local Sales", the VAT items by name, their sub total, rows 2
    // and 3, the CST items and their sub total, then rows 4 to 7.
    ASSERT_EQ(g.rowCount(), 14);
    struct Row { int row; QString col0, commodity, rate, total, exempt, taxable, due, collected; };
    const Row expected[] = {
        {2, "", "ALPHA SYRUP", "0.0", "300.00", "300.00", "0.00", "0.00", "0.00"},
        {3, "", "BETA TABS", "5.0", "1000.00", "", "1000.00", "50.00", "50.00"},
        {4, "Sub total", "", "", "1300.00", "300.00", "1000.00", "50.00", "50.00"},
        {7, "", "ALPHA SYRUP", "0", "", "200.00", "0.00", "0.00", "0.00"},
        {8, "", "GAMMA GEL", "2", "500.00", "", "500.00", "10.00", "10.00"},
        {9, "Sub total", "", "", "500.00", "200.00", "500.00", "10.00", "10.00"},
    };
    for (const Row& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(g.text(e.row, 0), e.col0);
        EXPECT_EQ(g.text(e.row, 1), e.commodity);
        EXPECT_EQ(g.text(e.row, 3), e.rate);
        EXPECT_EQ(g.text(e.row, 4), e.total);
        EXPECT_EQ(g.text(e.row, 5), e.exempt);
        EXPECT_EQ(g.text(e.row, 6), e.taxable);
        EXPECT_EQ(g.text(e.row, 7), e.due);
        EXPECT_EQ(g.text(e.row, 8), e.collected);
    }
    EXPECT_TRUE(g.rows.at(4).at(0).bold);
    EXPECT_EQ(g.text(5, 0), nbsp + "2. Local Sales (Commission goods)");
    EXPECT_EQ(g.text(6, 0), nbsp + "3. Interstate sales");
    EXPECT_EQ(g.text(10, 0), nbsp + "4. Export sales");
    EXPECT_EQ(g.text(13, 0), nbsp + "7. Local purchase taxable u/s 6(2)");
    // Both sub totals' collected tax: tax row 10 and the sales tab.
    EXPECT_DOUBLE_EQ(f.outputTaxTotal, 60);
    EXPECT_EQ(f.tax.text(kOutputTax, 1), "60.00");
    EXPECT_EQ(f.totalSalesTax, "60.00");

    // Refresh again: the same grid, the earlier rows replaced.
    const QStringList first = gridText(g);
    f.outputTaxTotal = 0;
    FillSalesTurnover(db, from, to, f);
    EXPECT_EQ(gridText(f.sales), first);
    EXPECT_EQ(f.tax.text(kOutputTax, 1), "60.00");
}

TEST_P(VatTest, SalesTurnoverOfAnEmptyPeriodIsTwoZeroSubTotals)
{
    Form10 f;
    FillSalesTurnover(db, from, to, f);
    ASSERT_EQ(f.sales.rowCount(), 10);   // the empty row of the new grid is gone
    for (int row : {2, 5}) {
        EXPECT_EQ(f.sales.text(row, 0), "Sub total");
        for (int c = 4; c <= 8; ++c) EXPECT_EQ(f.sales.text(row, c), "0.00");
    }
    EXPECT_EQ(f.tax.text(kOutputTax, 1), "0.00");
}

TEST_P(VatTest, PurchaseTurnoverByRate)
{
    purchase(1, "VAT", {{kBeta, 5, 1050, 50}, {kAlpha, 0, 300, 0}, {kGamma, 4, 520, 20}});
    purchase(2, "CST   (Inter)", {{kBeta, 14.5, 229, 29}});
    purchase(3, "VAT", {{kBeta, 5, 2100, 100}}, {2024, 12, 11}, /*cancelled*/ 1);
    purchase(4, "GST", {{kBeta, 5, 777, 37}});
    purchase(5, "VAT", {{kBeta, 5, 105, 5}}, {2025, 1, 1});
    purchase(6, "VAT", {{kAlpha, 1, 101, 1}});

    Form10 f;
    f.purchases.setText(5, 3, "stale");
    FillPurchaseTurnover(db, from, to, f);
    const Grid& g = f.purchases;
    struct Row { int row; QString rate, fromVat, total, tax; };
    const Row expected[] = {
        {1, "0", "300.00", "300.00", "0.00"},
        {2, "1", "100.00", "101.00", "1.00"},
        {3, "5", "1000.00", "1050.00", "50.00"},   // the 4 % line counts nowhere
        {4, "14.5", "0.00", "229.00", "0.00"},      // the CST bill: total only
    };
    for (const Row& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(g.text(e.row, 1), e.rate);
        EXPECT_EQ(g.text(e.row, 2), e.fromVat);
        EXPECT_EQ(g.text(e.row, 7), e.total);
        EXPECT_EQ(g.text(e.row, 8), e.tax);
        for (int c : {3, 4, 5, 6}) EXPECT_EQ(g.text(e.row, c), "");
    }
    EXPECT_EQ(g.text(5, 3), "");
    EXPECT_EQ(g.text(6, 2), "1400");
    EXPECT_EQ(g.text(6, 7), "1680");
    EXPECT_EQ(g.text(6, 8), "51");
    EXPECT_EQ(g.text(6, 3), "0");
    EXPECT_EQ(f.tax.text(kInputTax, 1), "51");

    // The plain figures agree with a plain sum over the same bills.
    const double plain = db::toDouble(db.scalar(
        "SELECT SUM(i.TaxAmount) FROM tblPurchase p JOIN tblPurchaseItem i ON p.InvId = i.InvID "
        "WHERE p.TaxType = 'VAT' AND p.Cancelled = 0 AND p.InvDate BETWEEN ? AND ? AND i.TaxPer IN (0, 1, 5, 14.5)",
        {from, to}));
    EXPECT_DOUBLE_EQ(g.number(6, 8), plain);
}

VARNOK_DB_TEST(VatTest);

TEST(VatCalculateTax, TotalsNetBoxesAndWords)
{
    struct Case {
        QVector<QPair<int, QString>> typed;
        QString e, f, payable, creditable, words;
    };
    const Case cases[] = {
        {{{kExcessCredit, "100"}}, "100", "0", "", "100.00", "Rupees One Hundred Only"},
        {{{kOutputTax, "150000.50"}}, "0", "150000.5", "150000.50", "",
         "Rupees One Lakh Fifty Thousand and Paise Fifty Only"},
        {{{kExcessCredit, "40"}, {kOthersE, "10"}, {kOutputTax, "30"}, {kOthersF, "20"}}, "50", "50", "", "0.00",
         "Rupees Zero Only"},
        {{{kInputTax, "12.5abc"}, {kOutputTax, "x"}, {kReverseTax, "20"}}, "12.5", "20", "7.50", "",
         "Rupees Seven and Paise Fifty Only"},
    };
    for (const Case& c : cases) {
        Form10 form;
        // A box of an earlier calculation that no longer applies is emptied.
        form.netTaxPayable = form.netTaxCreditable = "999.00";
        for (const auto& [row, text] : c.typed) form.tax.setText(row, 1, text);
        CalculateTax(form);
        SCOPED_TRACE(c.words.toStdString());
        EXPECT_EQ(form.tax.text(kTotalE, 1), c.e);
        EXPECT_EQ(form.tax.text(kTotalF, 1), c.f);
        EXPECT_EQ(form.netTaxPayable, c.payable);
        EXPECT_EQ(form.netTaxCreditable, c.creditable);
        EXPECT_EQ(form.inWords, c.words);
    }
}

TEST(VatGridKeys, NavigationAndTaxRowJumps)
{
    // Tax grid: Enter over the blank row and the F heading, and back.
    const int enter[][2] = {{1, 2}, {6, 7}, {7, 10}, {14, 15}, {15, 15}};
    for (const auto& e : enter) EXPECT_EQ(nextTaxRow(e[0], false), e[1]) << e[0];
    const int back[][2] = {{10, 7}, {7, 6}, {2, 1}, {1, 1}};
    for (const auto& b : back) EXPECT_EQ(nextTaxRow(b[0], true), b[1]) << b[0];

    // A typed grid of 2 rows (heading and one data row) and 3 columns.
    struct Case { int row, col; bool shift, rowAdd; int toRow, toCol; bool added; };
    const Case cases[] = {
        {1, 0, false, true, 1, 1, false},  {1, 2, false, true, 2, 0, true}, {1, 2, false, false, 1, 2, false},
        {1, 1, true, true, 1, 0, false},   {1, 0, true, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        bool added = false;
        const auto [r, col] = navigateCell(c.row, c.col, 2, 3, c.shift, c.rowAdd, &added);
        EXPECT_EQ(r, c.toRow);
        EXPECT_EQ(col, c.toCol);
        EXPECT_EQ(added, c.added);
    }
    bool added = false;
    EXPECT_EQ(navigateCell(2, 0, 3, 3, true, true, &added), qMakePair(1, 2));
    EXPECT_EQ(navigateCell(1, 2, 3, 3, false, true, &added), qMakePair(2, 0));
    EXPECT_FALSE(added);
}
