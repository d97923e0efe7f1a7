// The stock voucher's line arithmetic, totals and tax percentages.
#include "stock/StockJournalCalc.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace stock;

namespace {

// Checks the line arithmetic, the tax percentages and the voucher totals without a database,
// through literal cases. They mostly start from one receipt line: 10 units plus 2 free at 100,
// with 6 % CGST and 6 % SGST. With tax on free goods its value is 10 × 100 = 1000, its taxes are
// 72 + 72 on 12 units, and its amount is 1144, the base of many expected figures. Percentages have
// to be in a line before it is computed, and the line amounts before the voucher's totals are
// drawn from them.
JournalLine receiptLine(const QString& purchIncl, const QString& addTax)
{
    JournalLine l;
    l.itemId = 1;
    l.set(ColQtyIn, "10");
    l.set(ColFree, "2");
    l.set(ColPRate, "100");
    l.set(ColSRate, "150");
    l.set(ColCgstPer, "6");
    l.set(ColSgstPer, "6");
    l.set(ColPurchRateIncl, purchIncl);
    l.set(ColSalesRateIncl, "NO");
    l.set(ColAddTax, addTax);
    return l;
}

} // namespace

// The default calculator taxes free goods, so quantity 10 gives the value while 10 + 2 bears the
// tax. A flag may change the rate used, but not that split.
TEST(StockJournalCalc, LineAmounts)
{
    // The rate left when 12 % GST is taken out of an inclusive 100, about 89.29.
    const double d = 100 / 1.12;
    struct Case {
        const char* name;
        int mode;
        QString purchIncl, addTax, cessPer;
        double cgst, taxable, amount;
    } cases[] = {
        {"plain receipt", ReceiptNote, "NO", "NO", "", 72, 1000, 1144},
        {"inclusive purchase rate", ReceiptNote, "YES", "NO", "", d * 12 * 0.06, d * 10, d * 10 + d * 12 * 0.12},
        {"inclusive, tax added to the value", ReceiptNote, "YES", "YES", "", d * 12 * 0.06, d * 10,
         100 * 10 + d * 12 * 0.12},
        // with tax on free goods the free goods bear the cess too
        {"cess on the taxed value", PurchaseReturn, "NO", "NO", "1", 72, 1000, 1144 + 12},
        // a delivery note prices the line at the sales rate (150)
        {"delivery note at the sales rate", DeliveryNote, "YES", "NO", "", 150 * 12 * 0.06, 1500, 1500 + 216},
    };
    StockJournalCalc calc(32);
    for (const Case& c : cases) {
        JournalLine l = receiptLine(c.purchIncl, c.addTax);
        l.set(ColCessPer, c.cessPer);
        calc.computeLine(l, c.mode, ColQtyIn);
        // every amount to the paisa
        EXPECT_NEAR(l.num(ColCgstAmt), c.cgst, 0.005) << c.name;
        // Both halves have the same percentage, so their cell texts must match exactly, not just
        // their values.
        EXPECT_EQ(l.at(ColCgstAmt), l.at(ColSgstAmt)) << c.name;
        EXPECT_NEAR(l.num(ColTaxable), c.taxable, 0.005) << c.name;
        // Wider than the other tolerances because the amount can gather the rounding of three
        // parts: 892.86 + 64.29 + 64.29 is 1021.44, while the unrounded sum is 1021.43.
        EXPECT_NEAR(l.num(ColAmount), c.amount, 0.015) << c.name;
        // The tolerance above would let a fraction of a paisa through, so this asks separately for
        // a whole number of paise.
        EXPECT_DOUBLE_EQ(l.num(ColAmount) * 100, std::round(l.num(ColAmount) * 100)) << c.name;
    }
    JournalLine l = receiptLine("NO", "NO");
    calc.computeLine(l, ReceiptNote, ColQtyIn);
    // The cell texts differ in form: taxes and taxable value keep two decimals, while a whole
    // amount is written without them.
    EXPECT_EQ(l.at(ColCgstAmt), "72.00");
    EXPECT_EQ(l.at(ColSgstAmt), "72.00");
    EXPECT_EQ(l.at(ColTaxable), "1000.00");
    EXPECT_EQ(l.at(ColAmount), "1144");
}

// Return lines follow the bills' tax rules: free goods bear tax only under
// BLNTAXONFREE, and an inclusive rate holds the cess too, so the line comes
// to its price.
TEST(StockJournalCalc, ReturnLinesTaxFreeGoodsByTheSettingAndInclusiveRatesWithCess)
{
    // The setting moves only the tax: 10 + 2 at 100 bears 12 % of 1000 = 120 without tax on free
    // goods and 12 % of 1200 = 144 with it, over the same value of 1000.
    struct Case {
        const char* name;
        bool taxOnFree;
        QString qty, free, rate, incl, cessPer;
        double taxes, amount;   // GST and cess of the line, and its amount
    } cases[] = {
        {"10 + 2 free, no tax on free goods", false, "10", "2", "100", "NO", "", 120, 1120},
        {"10 + 2 free, tax on free goods", true, "10", "2", "100", "NO", "", 144, 1144},
        {"inclusive with cess nets its rate", true, "1", "", "112", "YES", "1", 12.89, 112},
        {"inclusive nets its rate", false, "3", "", "100", "YES", "", 32.14, 300},
    };
    for (int mode : {SalesReturn, PurchaseReturn}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == SalesReturn ? ", sales return" : ", purchase return"));
            JournalLine l;
            l.itemId = 1;
            // A purchase return has its quantity in the out column, yet the call below passes
            // ColQtyIn for both modes; the amounts must come out the same.
            l.set(mode == SalesReturn ? ColQtyIn : ColQtyOut, c.qty);
            l.set(ColFree, c.free);
            l.set(StockJournalCalc::rateColumn(mode), c.rate);
            l.set(StockJournalCalc::rateFlagColumn(mode), c.incl);
            l.set(ColCgstPer, "6");
            l.set(ColSgstPer, "6");
            l.set(ColCessPer, c.cessPer);
            StockJournalCalc(32, "#0.00", c.taxOnFree).computeLine(l, mode, ColQtyIn);
            EXPECT_NEAR(l.num(ColCgstAmt) + l.num(ColSgstAmt) + l.num(ColCessAmt), c.taxes, 1e-9);
            EXPECT_DOUBLE_EQ(l.num(ColAmount), c.amount);
            // The parts must add up exactly, so the taxable value absorbs the rounding. For 112
            // inclusive of 13 %, the net 99.115 would round to 99.12 and, with taxes of 12.89,
            // give 112.01; it has to be 99.11.
            EXPECT_NEAR(l.num(ColTaxable) + l.num(ColCgstAmt) + l.num(ColSgstAmt) + l.num(ColCessAmt),
                        l.num(ColAmount), 1e-9);
        }
    }
}

// Runs one voucher through successive edits, so each step starts from the figures the step before
// left behind; reordering them changes the expected numbers.
TEST(StockJournalCalc, TypingQuantitiesAndTheCgstAmount)
{
    StockJournalCalc calc(32);
    Voucher v;
    v.mode = ReceiptNote;
    v.stateId = 32;
    v.lines.push_back(receiptLine("NO", "NO"));
    v.lines[0].set(ColQtyIn, "0");
    v.lines[0].set(ColQtyOut, "3");
    // A line moves stock one way only: typing a quantity in one direction resets the other, here
    // the 3 out, to 0.
    calc.typed(v, 0, ColQtyIn, "5");
    EXPECT_EQ(v.lines[0].at(ColQtyOut), "0");
    EXPECT_EQ(v.lines[0].at(ColCgstAmt), "42.00");   // 7 units × 100 × 6 %
    EXPECT_DOUBLE_EQ(v.amount, 500 + 84);

    // The 2 free units still count, so 4 out gives a value of 400 and 6 × 100 × 6 % = 36 for each
    // tax, the figures the next step builds on.
    calc.typed(v, 0, ColQtyOut, "4");
    EXPECT_EQ(v.lines[0].at(ColQtyIn), "0");

    // a typed CGST amount stands, the other amounts stay, the amount follows it
    calc.typed(v, 0, ColCgstAmt, "10");
    EXPECT_EQ(v.lines[0].at(ColCgstAmt), "10");
    EXPECT_EQ(v.lines[0].at(ColSgstAmt), "36.00");
    EXPECT_DOUBLE_EQ(v.lines[0].num(ColAmount), 400 + 10 + 36);
    EXPECT_DOUBLE_EQ(v.taxAmt, 46);
    EXPECT_DOUBLE_EQ(v.cgstTot, 10);

    // PTR changes only the totals; discount and other expenses count
    v.discount = "6";
    v.otherExp = "10";
    calc.typed(v, 0, ColPtr, "99");
    // The line's 446 is untouched, typed CGST included; a recomputed line would bring back 36 and
    // give 472 before the discount and expense.
    EXPECT_DOUBLE_EQ(v.amount, 446 - 6 + 10);
    EXPECT_EQ(v.lines[0].at(ColSlNo), "1");
}

// The bill type and the state against home state 32 decide between CGST with SGST and IGST; the
// GSTIN, and for inter-state supplies the size of the bill, decide the GST return section.
TEST(StockJournalCalc, TaxPercentagesByModeAndPlace)
{
    ItemTaxTable rates;
    // The 12 is used as IGST; 5 goes to the SGST column under VAT and KGST, and 2 goes there under
    // CST.
    rates.insert(1, {6, 6, 12, 5, 2});
    struct Case {
        const char* name;
        int taxMode;
        qint64 state;
        QString gstin;
        double price;
        QStringList pct;   // columns 12, 14, 16
        QString taxType;
        // Cases that leave this out are ordinary sales, where the state alone settles the place of
        // supply.
        QString billType = "Regular Sales";
    } cases[] = {
        {"GST intra-state", TaxGST, 32, "", 100, {"6.00", "6.00", "0"}, "GSTR1 B2CS"},
        {"GST inter-state", TaxGST, 29, "", 100, {"0", "0", "12.00"}, "GSTR1 B2CS"},
        {"GST with a GSTIN", TaxGST, 29, "29ABCDE", 100, {"0", "0", "12.00"}, "GSTR1 B2B"},
        {"GST inter-state, large", TaxGST, 29, "", 30000, {"0", "0", "12.00"}, "GSTR1 B2CL"},
        {"VAT", TaxVAT, 32, "", 100, {"0", "5.00", "0"}, "NONE"},
        {"KGST", TaxKGST, 32, "", 100, {"0", "5.00", "0"}, "NONE"},
        {"CST", TaxCST, 32, "", 100, {"0", "2.00", "0"}, "NONE"},
        {"<None>", TaxNone, 29, "", 100, {"0", "0", "0"}, "NONE"},
        // A note of a supply to an SEZ (in Kerala too) bears IGST; of an
        // export under bond no tax and no cess.
        {"GST, an SEZ in Kerala", TaxGST, 32, "32ABCDE", 100, {"0", "0", "12.00"}, "GSTR1 B2B",
         "Special Economic Zone"},
        {"GST, an export under bond", TaxGST, 96, "", 100, {"0", "0", "0"}, "GSTR1 B2CS", "Export Withpout Pay"},
    };
    StockJournalCalc calc(32);
    for (const Case& c : cases) {
        Voucher v;
        v.mode = ReceiptNote;
        v.taxMode = c.taxMode;
        v.stateId = c.state;
        v.partyGstin = c.gstin;
        v.billType = c.billType;
        JournalLine l = receiptLine("NO", "NO");
        l.set(ColPRate, QString::number(c.price));
        // stale figures of an earlier mode
        l.set(ColIgstPer, "12");
        l.set(ColCessPer, "1");
        v.lines.push_back(l);
        calc.ChangeTaxPercentages(v, -1, rates);
        const JournalLine& r = v.lines[0];
        // Compared as text: a percentage that applies has two decimals, one that does not is a
        // bare "0". The IGST of 12 set above must therefore be overwritten in the intra-state
        // case.
        EXPECT_EQ((QStringList{r.at(ColCgstPer), r.at(ColSgstPer), r.at(ColIgstPer)}), c.pct) << c.name;
        EXPECT_EQ(v.taxType, c.taxType) << c.name;
        // every line is computed again under the new percentages
        const double pct = r.num(ColCgstPer) + r.num(ColSgstPer) + r.num(ColIgstPer);
        const bool untaxed = c.taxMode == TaxNone || c.billType == "Export Withpout Pay";
        // The 1 % cess put on the line survives a change between taxed modes, so intra-state GST
        // at 100 gives 1000 + 1200 × 13 % = 1156; without tax it must drop out as well.
        const double cess = untaxed ? 0 : 0.01;
        // the cess, like GST, on the taxed value (free goods included)
        EXPECT_NEAR(r.num(ColAmount), c.price * 10 + c.price * 12 * (pct / 100 + cess), 0.01) << c.name;
        if (c.taxMode == TaxNone) {
            // Walks the percentage and amount columns as one range, so it depends on their staying
            // next to each other in the column order. The cess amount is checked separately.
            for (int col = ColCgstPer; col <= ColIgstAmt; ++col) EXPECT_EQ(r.num(col), 0) << c.name << col;
            EXPECT_EQ(r.num(ColCessAmt), 0);
        }
        // An SEZ supply counts as inter-state even inside the home state, and a party from another
        // state does so even when no tax applies.
        EXPECT_EQ(v.interState, c.state != 32 || c.billType != "Regular Sales") << c.name;
    }
}

TEST(StockJournalCalc, PlainNumbersAndDates)
{
    // Floating-point noise must not reach the cell, and a whole number carries no decimal point.
    EXPECT_EQ(plainNumber(1144.0000000001), "1144");
    EXPECT_EQ(plainNumber(-2.5), "-2.5");
    // Years of two or four digits are read alike, but a date is written back with two.
    EXPECT_EQ(readCellDate("30/Jun/27"), QDate(2027, 6, 30));
    EXPECT_EQ(readCellDate("30/Jun/2027"), QDate(2027, 6, 30));
    // An impossible day gives an invalid date and is not rolled over into March.
    EXPECT_FALSE(readCellDate("31/Feb/27").isValid());
    EXPECT_FALSE(readCellDate("soon").isValid());
    EXPECT_EQ(cellDate(QDate(2027, 6, 30)), "30/Jun/27");
}

// Charges are summed by their sign into two voucher fields, and the amount follows: 1144 + 25.50 -
// 10 = 1159.50. Only a trimmed "+" adds; any other operation tested here lowers the amount, so 20
// + 5 against 3 + 2 gives 1164.
TEST(StockJournalCalc, ChargesBecomeOtherExpensesAndDiscount)
{
    StockJournalCalc calc(32, "#0.00");
    struct Case {
        const char* name;
        std::vector<Charge> charges;
        QString otherExp, discount;
        double amount;
    } cases[] = {
        {"no charges", {}, "0.00", "0.00", 1144},
        {"one of each", {{"Freight", "+", "25.5", ""}, {"Rebate", "-", "10", "x"}}, "25.50", "10.00", 1159.5},
        {"operation trimmed, blank or odd counts as discount",
         {{"Freight", " + ", "20", ""}, {"Loading", "+", "5", ""}, {"Odd", "", "3", ""}, {"Other", "*", "2", ""}},
         "25.00", "5.00", 1164},
        {"an amount that is not a number counts 0", {{"Freight", "+", "abc", ""}}, "0.00", "0.00", 1144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voucher v;
        v.lines.push_back(receiptLine("NO", "NO"));
        // The line needs its amount of 1144 first, since the voucher's amount is built on it.
        calc.computeLine(v.lines[0], ReceiptNote, ColQtyIn);
        v.discount = "99";   // replaced by the charges
        v.charges = c.charges;
        // Must overwrite the discount even with no charges; a surviving 99 would leave 1045 where
        // 1144 is expected.
        calc.GetCarges(v);
        EXPECT_EQ(v.otherExp, c.otherExp);
        EXPECT_EQ(v.discount, c.discount);
        EXPECT_DOUBLE_EQ(v.amount, c.amount);
    }
}
