// Reading a typed or pasted figure of any document, and a line's tax.

#include "core/document/Figures.h"
#include "core/document/LineTax.h"

#include <gtest/gtest.h>

using namespace document;

// Each row goes through readFigure alone: the value comes back in an optional, and a refusal
// leaves it empty and puts its text in the problem string. Grouping commas may stand in either the
// Indian or the western places, outer spaces are dropped, and an empty cell reads as 0 instead of
// being refused.
TEST(DocumentFigures, OneRuleForEveryTypedOrPastedFigure)
{
    struct Case {
        const char* text;
        Figure kind;
        bool allowNegative;
        bool ok;
        double value;
        const char* message;   // the start of the message when refused
    };
    // The limits are inclusive: 999999999.99 passes as an amount and 1000000000 does not; 9999999
    // passes as a quantity and 10000000 does not. 1e308 still fits a double, so it is refused as
    // too large, while 1e309 overflows and is refused as not a number. 1.005 must give 1.01
    // although the nearest double lies just below 1.005, so plain binary rounding would fail here.
    const Case cases[] = {
        {"1,000", Figure::Amount, false, true, 1000, ""},
        {"1,00,000.50", Figure::Amount, false, true, 100000.5, ""},
        {"  250 ", Figure::Quantity, false, true, 250, ""},
        {"1e5", Figure::Quantity, false, true, 100000, ""},
        {"", Figure::Amount, false, true, 0, ""},
        // amounts to the paisa; quantities as typed, whatever the quantity format shows
        {"12.345678", Figure::Amount, false, true, 12.35, ""},
        {"1.005", Figure::Amount, false, true, 1.01, ""},
        {"1.234", Figure::Quantity, false, true, 1.234, ""},
        {"999999999.99", Figure::Amount, false, true, 999999999.99, ""},
        {"99,99,999", Figure::Quantity, false, true, 9999999, ""},
        {"-500", Figure::Amount, true, true, -500, ""},
        {"-500", Figure::Amount, false, false, 0, "The value of the amount of line 1 (RENT) cannot be below zero."},
        {"inf", Figure::Amount, false, false, 0, "\"inf\" in the amount of line 1 (RENT) is not a number."},
        {"1e308", Figure::Amount, false, false, 0,
         "The value of the amount of line 1 (RENT) is more than the largest the program holds (99,99,99,999.99)."},
        {"1e309", Figure::Amount, false, false, 0, "\"1e309\" in the amount of line 1 (RENT) is not a number."},
        {"1000000000", Figure::Amount, false, false, 0, "The value of the amount of line 1 (RENT) is more than"},
        {"10000000", Figure::Quantity, false, false, 0,
         "The value of the amount of line 1 (RENT) is more than the largest the program holds (99,99,999)."},
        {"5abc", Figure::Quantity, false, false, 0, "\"5abc\" in the amount of line 1 (RENT) is not a number."},
        {"1.2.3", Figure::Amount, false, false, 0, "\"1.2.3\" in the amount"},
        {"0.0000001", Figure::Quantity, false, false, 0,
         "The value of the amount of line 1 (RENT) is smaller than the smallest quantity the program holds (0.000001)."},
        {"1001", Figure::Percent, false, false, 0, "The value of the amount of line 1 (RENT) is more than"},
    };
    // The first pattern is for quantities, the second for amounts.
    const Formats formats = Formats::of("#0.00", "#0.00");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString problem;
        const auto v = readFigure(c.text, c.kind, "the amount of " + lineName(0, "RENT"), formats, &problem,
                                  c.allowNegative);
        EXPECT_EQ(v.has_value(), c.ok) << problem.toStdString();
        if (c.ok) EXPECT_DOUBLE_EQ(*v, c.value);
        else EXPECT_TRUE(problem.startsWith(c.message)) << problem.toStdString();
    }
    // A quantity the format cannot hold is kept as typed.
    QString problem;
    EXPECT_DOUBLE_EQ(*readFigure("0.0005", Figure::Quantity, "q", Formats::of("#0.000", "#0.00"), &problem), 0.0005);
    EXPECT_DOUBLE_EQ(*readFigure("2.5", Figure::Quantity, "q", Formats::of("#0", "#0.00"), &problem), 2.5);
    // Only the places after the point count; the comma and the digits before it in "#,##0.00" add
    // nothing.
    EXPECT_EQ(decimalsOf("#0"), 0);
    EXPECT_EQ(decimalsOf("0.000"), 3);
    EXPECT_EQ(decimalsOf("#,##0.00"), 2);
}

// The bills check a cell against the same limits but keep it as typed: they
// round where they work out their amounts.
TEST(DocumentFigures, FiguresKeptAsTypedAreCheckedAlike)
{
    struct Case {
        const char* text;
        Figure kind;
        bool ok;
        double value;
        const char* message;
    };
    // Unlike with rounding formats, 0.0000001 passes as a quantity here and 12.345678 keeps all
    // its decimals. The upper limits and the sign rule still hold: 1000 percent is the last value
    // accepted, 1000.5 is refused.
    const Case cases[] = {
        {"12.345678", Figure::Amount, true, 12.345678, ""},
        {"0.0000001", Figure::Quantity, true, 0.0000001, ""},
        {"1,000.125", Figure::Amount, true, 1000.125, ""},
        {"1000", Figure::Percent, true, 1000, ""},
        {"1000.5", Figure::Percent, false, 0, "The value of the discount % of line 1 (A) is more than the largest the program holds (1,000)."},
        {"-1", Figure::Quantity, false, 0, "The value of the discount % of line 1 (A) cannot be below zero."},
        {"1e308", Figure::Amount, false, 0, "The value of the discount % of line 1 (A) is more than the largest the program holds (99,99,99,999.99)."},
        {"5abc", Figure::Quantity, false, 0, "\"5abc\" in the discount % of line 1 (A) is not a number. Please correct it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new reader for each row, since a reader holds on to its first refusal and one bad row
        // would make ok() false for those after it.
        FigureReader r(Formats::asTyped());
        const double v = r.read(c.text, c.kind, "the discount % of line 1 (A)", 0, 13);
        EXPECT_EQ(r.ok(), c.ok);
        // Compared exactly, not within a tolerance: nothing may have been rounded.
        if (c.ok) EXPECT_EQ(v, c.value);
        else EXPECT_EQ(r.refusal().message, c.message);
        if (c.ok) {
            // check applies the limits to a number already read, and must hand it back unchanged.
            EXPECT_EQ(r.check(v, c.kind, "x"), c.value);
        }
    }
}

// One reader serves many cells: a refused read returns 0 and reading goes on, so a caller can read
// everything and ask ok() once at the end. Here "-1" is refused first, and the later "x" must not
// replace its message or its place.
TEST(DocumentFigures, TheReaderKeepsTheFirstRefusalAndWhereItIs)
{
    FigureReader r(Formats::of("#0.00", "#0.00"));
    EXPECT_DOUBLE_EQ(r.read("10", Figure::Quantity, "the quantity of line 1 (A)", 0, 5), 10);
    EXPECT_TRUE(r.ok());
    EXPECT_DOUBLE_EQ(r.read("-1", Figure::Amount, "the rate of line 2 (B)", 1, 7), 0);
    EXPECT_DOUBLE_EQ(r.read("x", Figure::Amount, "the rate of line 3 (C)", 2, 7), 0);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.refusal().message, "The value of the rate of line 2 (B) cannot be below zero.");
    EXPECT_EQ(r.refusal().line, 1);
    EXPECT_EQ(r.refusal().column, 7);
}

TEST(DocumentLineTax, TaxableValueGstCessFreeGoodsAndInclusiveRates)
{
    struct Case {
        const char* name;
        LineTaxInput in;
        double taxable, cgst, cess, net;
    };
    // The rates stand in the order CGST, SGST, IGST, cess, flood cess, each in percent.
    const TaxRates gst12{6, 6, 0, 0, 0};
    const TaxRates gst12cess1{6, 6, 0, 1, 0};
    // Inclusive 112 with 13 % tax: 112 / 1.13 rounds to 99.12, its taxes are 5.95 + 5.95 + 0.99 =
    // 12.89, and the sum is 112.01. The spare paisa comes off the taxable value, leaving 99.11, so
    // the net is exactly 112. With 2 free on 10, tax is worked on 1200 but the net adds it to
    // 1000. The discount is an amount off the line, not a percentage.
    const Case cases[] = {
        {"10 + 2 free, tax on free goods", {.rate = 100, .qty = 10, .free = 2, .rates = gst12}, 1000, 72, 0, 1144},
        {"10 + 2 free, no tax on free goods",
         {.rate = 100, .qty = 10, .free = 2, .rates = gst12, .taxOnFree = false}, 1000, 60, 0, 1120},
        {"cess on the taxable value", {.rate = 100, .qty = 10, .rates = gst12cess1}, 1000, 60, 10, 1130},
        {"an inclusive rate with cess nets its price",
         {.rate = 112, .inclusive = true, .qty = 1, .rates = gst12cess1}, 99.11, 5.95, 0.99, 112},
        {"an inclusive rate nets its price", {.rate = 100, .inclusive = true, .qty = 3, .rates = gst12}, 267.86, 16.07,
         0, 300},
        {"a discount before tax", {.rate = 50, .qty = 2, .discount = 10, .rates = gst12}, 90, 5.4, 0, 100.8},
        {"GST to the paisa", {.rate = 33.33, .qty = 1, .rates = {9, 9, 0, 0, 0}}, 33.33, 3, 0, 39.33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineTax t = computeLine(c.in);
        EXPECT_DOUBLE_EQ(t.taxable, c.taxable);
        EXPECT_DOUBLE_EQ(t.tax.cgst, c.cgst);
        // SGST shares the CGST figure because each row sets the two rates equal.
        EXPECT_DOUBLE_EQ(t.tax.sgst, c.cgst);
        EXPECT_DOUBLE_EQ(t.tax.cess, c.cess);
        EXPECT_DOUBLE_EQ(t.net, c.net);
    }
    // The value is scaled by (quantity + free) / quantity: 1000 × 12 / 10 = 1200. A quantity of
    // zero gives 0 instead of dividing by it.
    EXPECT_DOUBLE_EQ(taxBase(1000, 10, 2, true), 1200);
    EXPECT_DOUBLE_EQ(taxBase(1000, 10, 2, false), 1000);
    EXPECT_DOUBLE_EQ(taxBase(1000, 0, 2, true), 0);
    // 112 - 12.89 - 99.12 = -0.01 is a rounding difference and is returned; the 9.11 left over in
    // the next call is too large for one and gives 0.
    EXPECT_DOUBLE_EQ(inclusiveRemainder(112, 12.89, 99.12), -0.01);
    EXPECT_DOUBLE_EQ(inclusiveRemainder(112, 12.89, 90), 0);   // a discount, not a rounding
}

// A line billed at the MRP: the rate at which the line with every tax (GST,
// cess, flood cess) comes to MRP × quantity, never above it; and whether a
// line sells above the MRP.
TEST(DocumentLineTax, TheRateAtTheMrpHoldsEveryTax)
{
    struct Case {
        const char* name;
        double mrp;
        LineTaxInput in;
        double rate, net;
    };
    // For MRP 65 with 14 % tax, 65 / 1.14 gives 57.02; two units are 114.04 + 6.84 + 6.84 + 2.28 =
    // 130, just the MRP. Since each tax is rounded by itself, some rows can only come close, as
    // 599.92 against 600.
    const Case cases[] = {
        {"GST alone", 35, {.qty = 2, .rates = {6, 6, 0, 0, 0}}, 31.25, 70},
        {"GST and 2 % cess", 65, {.qty = 2, .rates = {6, 6, 0, 2, 0}}, 57.02, 130},
        {"GST and 1.5 % cess", 95, {.qty = 1, .rates = {6, 6, 0, 1.5, 0}}, 83.70, 95},
        {"IGST, cess and flood cess", 112, {.qty = 3, .rates = {0, 0, 12, 1, 1}}, 98.24, 335.99},
        {"28 % and 12 % cess, a dozen", 50, {.qty = 12, .rates = {14, 14, 0, 12, 0}}, 35.71, 599.92},
        {"tax on free goods", 112, {.qty = 10, .free = 2, .rates = {6, 6, 0, 0, 0}}, 97.9, 1119.98},
        {"a discount before tax", 112, {.qty = 2, .discount = 10, .rates = {6, 6, 0, 0, 0}}, 105, 224},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double rate = rateForPrice(c.mrp, c.in);
        EXPECT_DOUBLE_EQ(rate, c.rate);
        // The rows leave the rate unset, as it is the result; a copy takes it for the check.
        LineTaxInput at = c.in;
        at.rate = rate;
        EXPECT_DOUBLE_EQ(computeLine(at).net, c.net);
        // A paisa more is above the MRP.
        at.rate = rate + 0.01;
        // Free units are not in the ceiling: 10 + 2 free at 112 may come to 1120, though their tax
        // is in the net.
        EXPECT_GT(computeLine(at).net, c.mrp * c.in.qty);
    }
    const TaxRates gst12cess2{6, 6, 0, 2, 0};
    EXPECT_DOUBLE_EQ(priceWithTax(58.03, gst12cess2), 66.15);   // the cess counts
    // aboveMrp takes the taxable value of the whole line: 116.06 / 2 = 58.03 is 66.15 with tax,
    // above 65, while 114.04 / 2 = 57.02 comes to 65.00.
    EXPECT_TRUE(aboveMrp(116.06, 2, 65, gst12cess2));
    EXPECT_FALSE(aboveMrp(114.04, 2, 65, gst12cess2));
    // 112.00 with IGST, cess and flood cess: a unit priced 112.01 by the rounding is not above.
    EXPECT_FALSE(aboveMrp(99.12, 1, 112, {0, 0, 12, 1, 0}));
}
