// Arithmetic of a sales bill: lines, bill discount, round-off, credit note,
// GSTR-1 section and the tax split, as tables of cases.

#include "core/GstRules.h"
#include "core/Numbers.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesColumns.h"
#include "sales/SalesPricing.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// Input of one line as the text a grid cell would hold. The cases fill it by position and leave
// off the tail, so a new field belongs at the end. The defaults mean no IGST, a rate without tax
// and no discount.
struct LineIn {
    QString rate, qty, free, cgst, sgst, igst = "0", incl = "No", discPer = "", discAmt = "";
    QString itemName = "ITEM";
};

// A bill of the given lines and the empty entry row.
MemoryLineTable makeBill(const std::vector<LineIn>& lines)
{
    // One row more than there are lines. Rows count from 1, so line i goes to row i + 1 and the
    // last row stays blank as the entry row.
    MemoryLineTable t(int(lines.size()) + 1);
    for (int i = 0; i < int(lines.size()); ++i) {
        const LineIn& l = lines[i];
        const int r = i + 1;
        t.setItemId(r, r);
        t.setCell(r, ColItemName, l.itemName);
        t.setCell(r, ColRate, l.rate);
        t.setCell(r, ColQty, l.qty);
        t.setCell(r, ColFree, l.free);
        t.setCell(r, ColCgstPer, l.cgst);
        t.setCell(r, ColSgstPer, l.sgst);
        t.setCell(r, ColIgstPer, l.igst);
        t.setCell(r, ColRateIncl, l.incl);
        t.setCell(r, ColDiscPer, l.discPer);
        t.setCell(r, ColDiscAmt, l.discAmt);
    }
    return t;
}

// Defaults to tax on free goods and no rounding, so a test about something else sees the net
// amount unchanged in the balance.
CalcSettings settings(bool taxOnFree = true, int roundMode = 0)
{
    CalcSettings s;
    s.taxOnFree = taxOnFree;
    s.roundOffMode = roundMode;
    // Of the round-off cases only the one in mode 2 ends on a half: 101.30 becomes 101.50.
    s.roundOffBlock = 0.5;
    s.companyStateCode = 32;
    return s;
}

// A local sale: the bill's state equals the company state in settings() and no GSTIN is given.
// Tests about place, buyer or date override just those fields.
BillBoxes boxes()
{
    BillBoxes b;
    b.stateCode = 32;
    b.roundOff = "0";
    b.billDate = QDate(2025, 4, 1);
    return b;
}

} // namespace

TEST(SalesCalc, LineFigures)
{
    // Expected figures are text, so the two decimals are checked along with the value.
    struct Case {
        const char* name;
        bool taxOnFree;
        LineIn line;
        QString amount, discAmt, taxable, cgst, sgst, net;
    };
    // With tax on free goods, 10 + 2 pieces at 10 are taxed on 120, giving 7.20 for each tax,
    // while the taxable value stays 100 and the net is 114.40. A line with only free pieces bears
    // no tax even then. In the rounding case 4.35 x 0.5 is held in binary just below 2.175, so
    // rounding the raw double would give 2.17 instead of 2.18.
    const std::vector<Case> cases = {
        {"inclusive rate", true, {"112", "1", "", "6", "6", "0", "Yes"},
         "100.00", "0.00", "100.00", "6.00", "6.00", "112.00"},
        {"inclusive, any case", true, {"112", "1", "", "6", "6", "0", "YES"},
         "100.00", "0.00", "100.00", "6.00", "6.00", "112.00"},
        {"tax on free goods", true, {"10", "10", "2", "6", "6"},
         "100.00", "0.00", "100.00", "7.20", "7.20", "114.40"},
        {"free goods untaxed", false, {"10", "10", "2", "6", "6"},
         "100.00", "0.00", "100.00", "6.00", "6.00", "112.00"},
        {"only free quantity", true, {"10", "0", "5", "6", "6"},
         "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
        {"half rounds away from zero", true, {"4.35", "0.5", "", "0", "0"},
         "2.18", "0.00", "2.18", "0.00", "0.00", "2.18"},
        {"item discount percent", true, {"50", "2", "", "2.5", "2.5", "0", "No", "10"},
         "90.00", "10.00", "90.00", "2.25", "2.25", "94.50"},
        {"discount typed as amount", true, {"30", "1", "", "0", "0", "0", "No", "", "10"},
         "20.00", "10.00", "20.00", "0.00", "0.00", "20.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLineTable t = makeBill({c.line});
        BillBoxes b = boxes();
        // Results are written back into both the table and the boxes, so every case builds fresh
        // ones.
        CalcAmounts(t, b, settings(c.taxOnFree));
        EXPECT_EQ(t.cell(1, ColAmount), c.amount);
        EXPECT_EQ(t.cell(1, ColDiscAmt), c.discAmt);
        EXPECT_EQ(t.cell(1, ColTaxable), c.taxable);
        EXPECT_EQ(t.cell(1, ColCgstAmt), c.cgst);
        EXPECT_EQ(t.cell(1, ColSgstAmt), c.sgst);
        EXPECT_EQ(t.cell(1, ColNet), c.net);
        // makeBill leaves the serial number blank; the calculation fills it in.
        EXPECT_EQ(t.cell(1, ColSlNo), "1");
    }
}

// A discount typed as an amount stays as typed, through every later
// recalculation; the percentage shown is derived from it. A typed percentage
// gives its amount.
TEST(SalesCalc, TypedDiscountAmountStaysAsTyped)
{
    struct Case { const char* name; LineIn line; QString per, amt, amount; };
    // The second case is the telling one. 10 of 300 shows as 3.33 %, and working back from that
    // percentage would give 9.99, as the third case does when 3.33 is what was typed. In the first
    // case 33.33 % of 30 rounds back to 10.00 and would hide such a drift.
    const std::vector<Case> cases = {
        {"10 of 30", {"30", "1", "", "0", "0", "0", "No", "", "10"}, "33.33", "10.00", "20.00"},
        {"10 on 3 x 100", {"100", "3", "", "0", "0", "0", "No", "", "10"}, "3.33", "10.00", "290.00"},
        {"percent typed", {"100", "3", "", "0", "0", "0", "No", "3.33", ""}, "3.33", "9.99", "290.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLineTable t = makeBill({c.line});
        BillBoxes b = boxes();
        // Later passes start from cells that hold both a percentage and an amount, so the
        // calculation must still know which of the two was typed.
        for (int pass = 0; pass < 3; ++pass) {
            CalcAmounts(t, b, settings());
            EXPECT_EQ(t.cell(1, ColDiscPer), c.per);
            EXPECT_EQ(t.cell(1, ColDiscAmt), c.amt);
            EXPECT_EQ(t.cell(1, ColAmount), c.amount);
        }
    }
}

// A line at an inclusive rate nets that price, whatever taxes and cess it
// holds: the rounding goes into its taxable value.
TEST(SalesCalc, InclusiveRateNetsThePriceWithCess)
{
    struct Case { const char* name; QString rate, qty, cess; QString taxable, cessAmt, net; };
    // Worked for the first case: 112 / 1.13 rounds to 99.12, the taxes are 5.95 each and the cess
    // 0.99, which adds up to 112.01, so the taxable value drops to 99.11. The odd price goes the
    // other way: 619.41 + 74.32 + 6.19 is 699.92, so the taxable value rises to 619.42.
    const std::vector<Case> cases = {
        {"112 at 6 + 6 with cess 1", "112", "1", "1", "99.11", "0.99", "112.00"},
        {"three of them", "112", "3", "1", "297.35", "2.97", "336.00"},
        {"no cess", "112", "1", "0", "100.00", "0.00", "112.00"},
        {"odd price", "99.99", "7", "1", "619.42", "6.19", "699.93"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLineTable t = makeBill({{c.rate, c.qty, "", "6", "6", "0", "Yes"}});
        t.setCell(1, ColCessPer, c.cess);
        BillBoxes b = boxes();
        // A registered buyer bears no flood cess, so CGST, SGST and cess are the only taxes in the
        // net.
        b.partyGstin = "32AAACR5055K1ZG";
        CalcAmounts(t, b, settings());
        EXPECT_EQ(t.cell(1, ColNet), c.net);
        EXPECT_EQ(t.cell(1, ColCessAmt), c.cessAmt);
        EXPECT_EQ(t.cell(1, ColTaxable), c.taxable);
        EXPECT_EQ(t.cell(1, ColAmount), c.taxable);
        EXPECT_EQ(b.netAmt, c.net);
        EXPECT_EQ(b.amount, c.taxable);
        // Adds the rounded cells themselves, since they must add up to the net as shown. The
        // tolerance covers only binary noise, far below a hundredth.
        const double sum = t.value(1, ColTaxable) + t.value(1, ColCgstAmt) + t.value(1, ColSgstAmt)
                           + t.value(1, ColCessAmt);
        EXPECT_NEAR(sum, c.net.toDouble(), 1e-9);
    }
}

// The shares of a bill discount add up to it: amount − discount = taxable.
TEST(SalesCalc, BillDiscountSharesAddUpToTheDiscount)
{
    MemoryLineTable t = makeBill({{"100", "1", "", "0", "0"}, {"100", "1", "", "0", "0"}, {"100", "1", "", "0", "0"}});
    BillBoxes b = boxes();
    b.discount = 10;
    CalcAmounts(t, b, settings());
    EXPECT_EQ(t.cell(1, ColBillDisc), "3.33");
    EXPECT_EQ(t.cell(2, ColBillDisc), "3.33");
    // A third of 10 rounds to 3.33, and three of those make 9.99. The last line takes the missing
    // 0.01.
    EXPECT_EQ(t.cell(3, ColBillDisc), "3.34");
    EXPECT_EQ(b.nTaxableAmt, "290.00");
    EXPECT_EQ(b.netAmt, "290.00");
}

// A bill with nothing but the entry row. The calculation must still number that row and fill its
// figures with zeros, also with rounding switched on.
TEST(SalesCalc, EmptyBill)
{
    MemoryLineTable t(1);
    BillBoxes b = boxes();
    CalcAmounts(t, b, settings(true, 1));
    EXPECT_EQ(t.cell(1, ColSlNo), "1");
    for (int c : {ColAmount, ColDiscAmt, ColTaxable, ColCgstAmt, ColSgstAmt, ColIgstAmt, ColNet})
        EXPECT_EQ(t.cell(1, c), "0.00") << c;
    // Amount cells show zero as "0.00", while this cell, the payable amount and the total quantity
    // show a bare "0". The text comparison keeps the two forms apart.
    EXPECT_EQ(t.cell(1, ColSRateExcl), "0");
    EXPECT_EQ(b.netAmt, "0.00");
    EXPECT_EQ(b.balance, "0.00");
    EXPECT_EQ(b.billAmount, "0");
    EXPECT_EQ(b.totQty, "0");
    EXPECT_EQ(b.taxType, "GSTR1 B2CS");
}

TEST(SalesCalc, BillDiscountIsSharedByAmount)
{
    // `per` and `amt` are what the user typed, `expectAmt` is the discount box afterwards, and the
    // shares are what lands on the lines of 100 and 50. A discount of 15 splits as 15 x 100 / 150
    // = 10 and 5.
    struct Case { QString per, amt, expectAmt, share1, share2; };
    const std::vector<Case> cases = {
        {"10", "", "15.00", "10.00", "5.00"},
        {"10", "99", "15.00", "10.00", "5.00"},   // a percent above 0 overrides a typed amount
        {"0", "30", "30", "20.00", "10.00"},      // an amount alone stays as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.per.toStdString() + "/" + c.amt.toStdString());
        MemoryLineTable t = makeBill({{"100", "1", "", "0", "0"}, {"50", "1", "", "0", "0"}});
        BillBoxes b = boxes();
        b.discPer = c.per.toDouble();
        // An empty text converts to 0, which stands for no typed amount. The box text is passed as
        // well, because an amount alone must come back unformatted as "30", not "30.00".
        b.discount = c.amt.toDouble();
        b.discountAmt = c.amt;
        CalcAmounts(t, b, settings());
        EXPECT_EQ(b.amount, "150.00");
        EXPECT_EQ(b.discountAmt, c.expectAmt);
        EXPECT_EQ(t.cell(1, ColBillDisc), c.share1);
        EXPECT_EQ(t.cell(2, ColBillDisc), c.share2);
        // The first line is worth 100 before the discount, so its taxable value is 100 less its
        // share.
        EXPECT_EQ(t.cell(1, ColTaxable), QString::number(100 - c.share1.toDouble(), 'f', 2));
    }
}

TEST(SalesCalc, OlderTaxModesSettleInOnePass)
{
    // Under VAT the taxes follow the bill discount at the first recalculation.
    for (TaxMode mode : {TaxMode::VAT, TaxMode::TaxOnMRP, TaxMode::GST}) {
        SCOPED_TRACE(taxModeText(mode).toStdString());
        // 5 % sits in the CGST column alone. After the 10 % bill discount the tax is 5 % of 90, or
        // 4.50; tax worked out before the discount would show 5.00.
        MemoryLineTable t = makeBill({{"100", "1", "", "5", "0"}});
        BillBoxes b = boxes();
        b.taxMode = mode;
        b.discPer = 10;
        CalcAmounts(t, b, settings());
        EXPECT_EQ(t.cell(1, ColTaxable), "90.00");
        EXPECT_EQ(t.cell(1, ColCgstAmt), "4.50");
        EXPECT_EQ(t.cell(1, ColNet), "94.50");
        // A second pass over its own results must leave the net as it is. A figure that settled
        // only on the second pass would show up here or in the checks above.
        const QString net = b.netAmt;
        CalcAmounts(t, b, settings());
        EXPECT_EQ(b.netAmt, net);
    }
}

// The CST rate travels in the SGST column. The goods stay at 2 x 90 = 180 and only the tax comes
// from the MRP, so the net is 180 + 8. Charging 4 % on the sale value would give 7.20.
TEST(SalesCalc, CstIsChargedOnMrpWithoutTax)
{
    MemoryLineTable t = makeBill({{"90", "2", "", "0", "4"}});
    t.setCell(1, ColMrp, "104");
    BillBoxes b = boxes();
    b.taxMode = TaxMode::CST;
    CalcAmounts(t, b, settings());
    EXPECT_EQ(t.cell(1, ColSgstAmt), "8.00");   // 104 / 1.04 x 2 x 4 %
    EXPECT_EQ(t.cell(1, ColNet), "188.00");
}

TEST(SalesCalc, RoundOffAndCreditNote)
{
    // `balance` is the net plus the round-off, and `payable` is that balance less the credit note.
    // A note larger than the bill leaves a negative payable, 430 - 500 = -70, and does not touch
    // the balance.
    struct Case { int mode; QString rate, roundOffIn, creditNote, roundOff, balance, payable; };
    // Mode 0 leaves the round-off text as it came in ("0"), while mode 1 writes its own, so a bill
    // already in whole units shows "0.00". In mode 1 a half goes up: 101.50 becomes 102.
    const std::vector<Case> cases = {
        {1, "101.30", "0", "", "-0.30", "101.00", "101"},
        {1, "101.50", "0", "", "0.50", "102.00", "102"},
        {2, "101.30", "0", "", "0.20", "101.50", "101.5"},
        {3, "101.30", "0", "", "-0.30", "101.00", "101"},
        {4, "101.30", "0.70", "", "0.70", "102.00", "102"},   // manual: as typed
        {0, "430", "0", "50", "0", "430.00", "380"},
        {1, "430", "0", "500", "0.00", "430.00", "-70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        MemoryLineTable t = makeBill({{c.rate, "1", "", "0", "0"}});
        BillBoxes b = boxes();
        b.roundOff = c.roundOffIn;
        // Manual rounding needs the user's figure, so it is handed over as a number beside the box
        // text.
        b.roundOffTyped = c.roundOffIn.toDouble();
        b.creditNote = c.creditNote.toDouble();
        CalcAmounts(t, b, settings(true, c.mode));
        EXPECT_EQ(b.roundOff, c.roundOff);
        EXPECT_EQ(b.balance, c.balance);
        EXPECT_EQ(b.billAmount, c.payable);
    }
}

// Cash discount and other expense act after the net amount: 1000 - 20 + 15 gives a balance of 995,
// while the net stays 1000.
TEST(SalesCalc, CashDiscountAndExpense)
{
    MemoryLineTable t = makeBill({{"1000", "1", "", "0", "0"}});
    BillBoxes b = boxes();
    const QString cashDisc = percentOf("1000.00", "2", "#0.00");
    EXPECT_EQ(cashDisc, "20.00");
    b.cashDisc = cashDisc.toDouble();
    b.otherExp = 15;
    CalcAmounts(t, b, settings());
    EXPECT_EQ(b.netAmt, "1000.00");
    EXPECT_EQ(b.balance, "995.00");
}

TEST(SalesCalc, TotalsCarryNoBinaryNoise)
{
    MemoryLineTable t = makeBill({{"101", "1", "", "10", "10"}, {"101", "1", "", "10", "10"},
                                  {"101", "1", "", "10", "10"}});
    BillBoxes b = boxes();
    CalcAmounts(t, b, settings());
    EXPECT_EQ(t.cell(1, ColCgstAmt), "10.10");
    // The tax totals are shown without padding, so noise from adding 10.10 three times in binary
    // would be visible in them. The tax amount below has a fixed two decimals.
    EXPECT_EQ(b.cgstTot, "30.3");
    EXPECT_EQ(b.sgstTot, "30.3");
    EXPECT_EQ(b.taxAmount, "60.60");
    EXPECT_EQ(b.totQty, "3.00");
    EXPECT_EQ(plainNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(plainNumber(-0.30000000000000004), "-0.3");
}

// A stored figure as the grid shows it: rounded half up to nine decimals,
// without trailing zeros or binary noise, on either side of a million and of
// nine decimals and fifteen digits.
TEST(SalesCalc, PlainNumberShowsAFigureToNineDecimals)
{
    // 1.0000000005 and 0.0000000005 sit on the half at the tenth decimal and go up, while
    // 0.0000000004 vanishes. A tiny negative must give "0" without a sign, and 1e15 must be
    // written out without an exponent.
    const std::vector<std::pair<double, const char*>> cases = {
        {30.3, "30.3"},
        {380, "380"},
        {-0.3, "-0.3"},
        {0, "0"},
        {12.345678912, "12.345678912"},
        {0.1234567891234, "0.123456789"},
        {1.0000000005, "1.000000001"},
        {0.0000000004, "0"},
        {0.0000000005, "0.000000001"},
        {-1e-12, "0"},
        {999999.999999999, "999999.999999999"},
        {1048575.5, "1048575.5"},
        {1048576.5, "1048576.5"},
        {2.675, "2.675"},
        {1e15, "1000000000000000"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(plainNumber(value), text) << value;
}

// The bill type and the place of supply decide the taxes of a new GST bill
// whatever its lines were given: a supply to an SEZ (in the shop's own state
// too) or abroad bears IGST, an export without payment no tax at all; the
// flood cess only within Kerala to an unregistered buyer. A stored bill
// reopens with the rates it was saved with.
TEST(SalesCalc, BillTypeAndPlaceDecideTheTaxesOfANewBill)
{
    // The fields up to `stored` are input and the `want` fields are the rates expected on the line
    // afterwards. `cgst` serves for SGST too, so "6" means 6 + 6.
    struct Case {
        const char* what;
        QString billType;
        int state, company;
        QString gstin, cgst, igst;
        bool stored;
        QString wantCgst, wantIgst, wantFc, net, place;
    };
    const QString reg = "32AAACZ9999K1ZA";
    // A local sale nets 100 + 6 + 6 + 1 = 113 with the flood cess. For an SEZ the 6 + 6 becomes
    // IGST 12 and the flood cess goes, which leaves 112. The stored SEZ bill keeps 6 + 6 although
    // its place still reads inter-state. Bill types are passed as text, so their spelling is part
    // of the input.
    const Case cases[] = {
        {"local, unregistered", "Regular Sales", 32, 32, "", "6", "0", false, "6", "0", "1", "113.00", "INTRA STATE"},
        {"another state", "Regular Sales", 29, 32, "", "0", "12", false, "0", "12", "0", "112.00", "INTER STATE"},
        {"an SEZ in Kerala", "Special Economic Zone", 32, 32, reg, "6", "0", false, "0", "12", "0", "112.00",
         "INTER STATE"},
        {"an SEZ, unregistered in the books", "Special Economic Zone", 32, 32, "", "6", "0", false, "0", "12", "0",
         "112.00", "INTER STATE"},
        {"export with payment", "Export With pay", 96, 32, "", "6", "0", false, "0", "12", "0", "112.00",
         "INTER STATE"},
        {"export under bond", "Export Withpout Pay", 96, 32, "", "6", "0", false, "0", "0", "0", "100.00",
         "INTER STATE"},
        {"a shop outside Kerala", "Regular Sales", 29, 29, "", "6", "0", false, "6", "0", "0", "112.00",
         "INTRA STATE"},
        {"a stored SEZ bill", "Special Economic Zone", 32, 32, reg, "6", "0", true, "6", "0", "0", "112.00",
         "INTER STATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryLineTable t = makeBill({{"100", "1", "", c.cgst, c.cgst, c.igst}});
        // The line starts with a flood cess of 1 in every case, so an expected 0 shows that the
        // calculation removed it.
        t.setCell(1, ColFcPer, "1");
        BillBoxes b = boxes();
        b.billType = c.billType;
        b.stateCode = c.state;
        b.partyGstin = c.gstin;
        // Edit mode marks the bill as stored and so protects the rates on its lines.
        b.editMode = c.stored;
        CalcSettings s = settings();
        s.companyStateCode = c.company;
        CalcAmounts(t, b, s);
        // Rates are compared as numbers, so "6" and "6.00" would both pass; the amounts below are
        // compared as text.
        EXPECT_EQ(t.value(1, ColCgstPer), c.wantCgst.toDouble());
        EXPECT_EQ(t.value(1, ColSgstPer), c.wantCgst.toDouble());
        EXPECT_EQ(t.value(1, ColIgstPer), c.wantIgst.toDouble());
        EXPECT_EQ(t.value(1, ColFcPer), c.wantFc.toDouble());
        EXPECT_EQ(t.cell(1, ColNet), c.net);
        EXPECT_EQ(b.netAmt, c.net);
        EXPECT_EQ(b.interState, c.place);
    }
}

TEST(SalesCalc, FloodCessOnlyForUnregisteredParties)
{
    // Four characters count as no GSTIN and a full one as registered, so the same line bears 1 %
    // flood cess on 100 in the first case and none in the second.
    for (const QString& gstin : {QString("32AB"), QString("32ABCDE1234F1Z5")}) {
        MemoryLineTable t = makeBill({{"100", "1", "", "6", "6"}});
        t.setCell(1, ColFcPer, "1");
        BillBoxes b = boxes();
        b.partyGstin = gstin;
        CalcAmounts(t, b, settings());
        const bool registered = gstin.size() >= 5;
        EXPECT_EQ(t.cell(1, ColFcAmt), registered ? "0.00" : "1.00");
        EXPECT_EQ(b.floodCessTot, registered ? "0" : "1");
        EXPECT_EQ(b.taxType, registered ? "GSTR1 B2B" : "GSTR1 B2CS");
    }
}

TEST(SalesCalc, Gstr1SectionFollowsBillDate)
{
    struct Case { QDate date; QString gstin; int state; QString rate; QString section; };
    const QDate jul31(2024, 7, 31), aug1(2024, 8, 1);
    // The limit itself still belongs to B2CS, and one hundredth more makes the bill B2CL. Place
    // and buyer come into it too: a bill within the state stays B2CS at 300000, and a GSTIN gives
    // B2B even at 1.00.
    const std::vector<Case> cases = {
        {jul31, "", 29, "250000.00", "GSTR1 B2CS"},
        {jul31, "", 29, "250000.01", "GSTR1 B2CL"},
        {aug1, "", 29, "100000.00", "GSTR1 B2CS"},
        {aug1, "", 29, "100000.01", "GSTR1 B2CL"},
        {aug1, "", 32, "300000.00", "GSTR1 B2CS"},             // within the state
        {aug1, "0", 29, "300000.00", "GSTR1 B2CL"},            // "0" is no GSTIN
        {jul31, "29ABCDE1234F1Z5", 29, "300000.00", "GSTR1 B2B"},
        {aug1, "29ABCDE1234F1Z5", 29, "1.00", "GSTR1 B2B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.date.toString() + " " + c.rate).toStdString());
        // Without taxes the net equals the rate, so the rate can be set right at the limit.
        MemoryLineTable t = makeBill({{c.rate, "1", "", "0", "0"}});
        BillBoxes b = boxes();
        b.billDate = c.date;
        b.partyGstin = c.gstin;
        b.stateCode = c.state;
        CalcAmounts(t, b, settings(true, 0));
        EXPECT_EQ(b.taxType, c.section);
        EXPECT_EQ(b.interState, c.state == 32 ? "INTRA STATE" : "INTER STATE");
        // Asks the shared rule directly with the same facts, so that the bill and the rule cannot
        // drift apart.
        EXPECT_EQ(gst::gstr1Section(c.gstin, c.state != 32, c.rate.toDouble(), c.date), c.section);
    }
    // A stored bill gets the section of what it now is: an old walk-in bill
    // corrected to a buyer with GSTIN becomes B2B; the old bill date keeps the
    // limit of its day.
    MemoryLineTable t = makeBill({{"200000", "1", "", "0", "0"}});
    // 200000 lies below the limit of 250000 for July 2024 but above the 100000 that applies from
    // August, so B2CS here proves that the bill's own date decides.
    BillBoxes b = boxes();
    b.editMode = true;
    b.stateCode = 29;
    b.billDate = jul31;
    b.taxType = "GSTR1 B2CS";
    CalcAmounts(t, b, settings());
    EXPECT_EQ(b.taxType, "GSTR1 B2CS");
    b.partyGstin = "29AAACR5055K1Z3";
    // Same bill, now with a GSTIN: the section already stored in the box must be replaced even in
    // edit mode.
    CalcAmounts(t, b, settings());
    EXPECT_EQ(b.taxType, "GSTR1 B2B");
}

TEST(SalesCalc, ShortFormattingPathMatchesTheSharedHelpers)
{
    // Picked for trouble: halves of either sign, figures such as 1.005 and 2.675 that binary holds
    // inexactly, negatives that may round to zero, and sizes from 1e-9 to beyond 1e15. The loop
    // adds 1999 multiples of 7.311.
    std::vector<double> values = {0, 0.5, -0.5, 1.005, 2.675, 0.5 * 4.35, -0.005, -0.004, 0.125, 99.995,
                                  999999.995, 1e15 + 0.5, 123456789.125, 1e-9, -1e-9, 0.045, 1.0 / 3};
    for (int i = 1; i < 2000; ++i) values.push_back(i * 0.001 + i * 7.31);
    for (double v : values) {
        for (const QString& p : {QString("#0"), QString("#0.0"), QString("#0.00"), QString("#0.000"),
                                QString("#,##0.00")}) {
            // The expected text comes from the shared helper rather than from literals, so this
            // checks agreement only. A change made to both sides alike would pass.
            EXPECT_EQ(formatAs(v, p), Numbers::Format(v, p)) << v << " " << p.toStdString();
            // A cell reads grouping commas as part of the number.
            EXPECT_EQ(cellValue(formatAs(v, p)), Numbers::Val(Numbers::Format(v, p).remove(QLatin1Char(',')))) << v;
        }
    }
    // Text that is not a clean number must be read as the shared helper reads it, including
    // trailing letters, a lone sign and exponent notation.
    for (const QString& t : {QString("12.50abc"), QString(" 3"), QString("-"), QString(".5"), QString("-0.25"),
                            QString("abc"), QString("1e2")})
        EXPECT_EQ(cellValue(t), Numbers::Val(t)) << t.toStdString();
}

// Checks both sides of the day on which the limit changes. In the GSTIN checks "12345" passes, so
// five characters are enough here and the format is not examined.
TEST(SalesCalc, B2clLimit)
{
    EXPECT_EQ(gst::b2clLimit(QDate(2024, 7, 31)), 250000.0);
    EXPECT_EQ(gst::b2clLimit(QDate(2024, 8, 1)), 100000.0);
    EXPECT_FALSE(gst::isRegistered("1234"));
    EXPECT_TRUE(gst::isRegistered("12345"));
}

TEST(SalesCalc, TaxSplit)
{
    // Lines are grouped by their combined rate in order of first appearance. The two lines at 6 +
    // 6 merge into 150 with 9 of each tax, and the untaxed line gets a row of its own.
    MemoryLineTable t = makeBill({{"100", "1", "", "6", "6"}, {"200", "1", "", "2.5", "2.5"},
                                  {"50", "1", "", "6", "6"}, {"10", "1", "", "0", "0"}});
    BillBoxes b = boxes();
    CalcAmounts(t, b, settings());
    const QStringList lines = b.taxSplit.split("\r\n");
    ASSERT_EQ(lines.size(), 5);   // heading, three rates, and the text after the last CR LF
    EXPECT_EQ(lines[0], "Tax%       Taxable      CGST      SGST");
    EXPECT_EQ(lines[1].simplified(), "12 150 9 9");
    EXPECT_EQ(lines[2].simplified(), "5 200 5 5");
    EXPECT_EQ(lines[3].simplified(), "0 10 0 0");
    EXPECT_EQ(lines[4], "");

    // The acceptance pair: 12 % on 100 and 5 % on 200.
    MemoryLineTable t2 = makeBill({{"100", "1", "", "6", "6"}, {"200", "1", "", "2.5", "2.5"}});
    // The boxes are reused on purpose in effect: the split text must be rebuilt by each call, not
    // added to the earlier one.
    CalcAmounts(t2, b, settings());
    EXPECT_EQ(b.taxSplit.split("\r\n")[1].simplified(), "12 100 6 6");
    EXPECT_EQ(b.taxSplit.split("\r\n")[2].simplified(), "5 200 5 5");

    // Inter-state: IGST only; an empty bill gives the heading alone.
    MemoryLineTable t3 = makeBill({{"100", "1", "", "0", "0", "18"}});
    EXPECT_EQ(GetTaxSplitString(MemoryLineTable(1)), "Tax%       Taxable\r\n");
    CalcAmounts(t3, b, settings());
    EXPECT_EQ(b.taxSplit.split("\r\n")[0].simplified(), "Tax% Taxable IGST");
    EXPECT_EQ(b.taxSplit.split("\r\n")[1].simplified(), "18 100 18");

    // Wholesaler figures of ten characters and more keep every digit, and a
    // blank stands between two figures on every line.
    MemoryLineTable t4 = makeBill({{"10695568.17", "1", "", "6", "6"},
                                   {"99999999.99", "1", "", "0", "0", "18"}});
    CalcAmounts(t4, b, settings());
    const QStringList big = b.taxSplit.split("\r\n");
    // Stops the test before the indexing below if rows are missing.
    ASSERT_GE(big.size(), 3);
    EXPECT_EQ(big[1].simplified(), "12 10695568.17 641734.09 641734.09 0");
    EXPECT_EQ(big[2].simplified(), "18 99999999.99 0 0 18000000");
    // Heading and both rate rows must be equally long, so a column widened for a large figure has
    // to be widened in all of them.
    for (const QString& line : big.mid(0, 3))
        EXPECT_EQ(line.size(), big[0].size()) << line.toStdString();
}

TEST(SalesPricingMath, PriceListAndRateFixing)
{
    // `sr` is the percentage added to the base rate: 50 + 10 % gives 55 on the sale rate, 40 + 20
    // % gives 48 on the purchase rate. The type is matched in any case, and an empty one falls
    // back to the purchase rate.
    struct Case { QString type; double sr; QString rate, prate, ptr; };
    const std::vector<Case> cases = {
        {"BasedonSRate", 10, "50.00", "40.00", "55.00"},
        {"BASEDONSRATE", 10, "50.00", "40.00", "55.00"},
        {"BasedonPRate", 20, "50.00", "40.00", "48.00"},
        {"", 20, "50.00", "40.00", "48.00"},
    };
    for (const auto& c : cases) {
        MemoryLineTable t(1);
        t.setCell(1, ColRate, c.rate);
        t.setCell(1, ColPRate, c.prate);
        applyPriceListRow(t, 1, PriceListRow{c.type, c.sr}, false, "#0.00");
        EXPECT_EQ(t.cell(1, ColPtr), c.ptr) << c.type.toStdString();
        // Without the medicine rule only the PTR changes; the rate must stay as it was.
        EXPECT_EQ(t.cell(1, ColRate), c.rate);
    }
    // Medicine rule: PTR 48 + MRP 112 without 6 + 6 % x 10 %.
    MemoryLineTable t(1);
    t.setCell(1, ColRate, "50.00");
    t.setCell(1, ColPRate, "40.00");
    t.setCell(1, ColMrp, "112.00");
    t.setCell(1, ColCgstPer, "6");
    t.setCell(1, ColSgstPer, "6");
    t.setCell(1, ColSratePercent, "10");
    // With this flag the MRP share counts: 112 / 1.12 = 100, and 10 % of that is 10, so the rate
    // becomes 48 + 10 = 58.
    t.setCell(1, ColTaxOnMrp, "1");
    applyPriceListRow(t, 1, PriceListRow{"BasedonPRate", 20}, true, "#0.00");
    EXPECT_EQ(t.cell(1, ColPtr), "48.00");
    EXPECT_EQ(t.cell(1, ColRate), "58.00");
    // With no price list row the PTR already on the line is the base. The rate is worked out from
    // it afresh, so a repeated call does not add the 10 twice.
    applyPriceListRow(t, 1, std::nullopt, true, "#0.00");
    EXPECT_EQ(t.cell(1, ColRate), "58.00");

    // Profit is measured on the purchase rate, (50 - 40) / 40 = 25 %, and the next check goes the
    // other way, 40 x 1.30 = 52.
    EXPECT_EQ(profitPercent("40.00", "50.00"), "25.00");
    EXPECT_EQ(rateFromProfit("40.00", "30"), "52.00");
    // A zero purchase rate gives empty text, as there is nothing to divide by.
    EXPECT_EQ(profitPercent("0", "50.00"), "");
    EXPECT_EQ(percentOf("250.00", "10", "#0.00"), "25.00");
}

TEST(SalesPricingMath, SavingsAndDiscountPercent)
{
    MemoryLineTable t(2);
    t.setCell(1, ColQty, "2");
    t.setCell(1, ColMrp, "60.00");
    t.setCell(1, ColRate, "50.00");
    // Savings are the MRP less the rate, times the quantity: (60 - 50) x 2 = 20.
    EXPECT_EQ(GetSavings(t), 20.0);
    t.setCell(1, ColRateIncl, "No");
    EXPECT_EQ(discPerFromAmount(t, 1, "10", "#0.00"), "10.00");
    t.setCell(1, ColQty, "0");
    // The 10 was 10 % of 2 x 50. With quantity 0 the line is worth nothing, so the percentage is
    // left empty instead of dividing by zero.
    EXPECT_EQ(discPerFromAmount(t, 1, "10", "#0.00"), "");
}
