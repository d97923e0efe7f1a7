// Arithmetic of a purchase bill: line amounts net of tax, line and invoice
// discounts, GST split by place of supply, tax on MRP, tax on free goods, bill
// adjustments and the GSTR-1 section, as tables of cases.

#include "purchase/PurchaseCalc.h"

#include "core/document/LineTax.h"

#include <gtest/gtest.h>
#include <map>

using namespace purchase;

namespace {

PurchaseCalc calc() { return PurchaseCalc(CalcSettings{2, 32}); }

PurchaseLine line(double prate, double qty, double cgst = 0, double sgst = 0, double igst = 0,
                  bool incl = false)
{
    PurchaseLine l;
    l.itemId = 1;
    l.prate = prate;
    l.qty = qty;
    l.cgstPer = cgst;
    l.sgstPer = sgst;
    l.igstPer = igst;
    l.rateInclusive = incl;
    return l;
}

PurchaseBill bill(std::vector<PurchaseLine> lines)
{
    PurchaseBill b;
    b.stateId = 32;
    b.invDate = QDate(2025, 4, 1);
    b.lines = std::move(lines);
    return b;
}

} // namespace

TEST(PurchaseCalc, LineAmountsAndTaxes)
{
    struct Case {
        const char* name;
        PurchaseLine in;
        double amount, taxable, cgst, sgst, igst, net;
    };
    const Case cases[] = {
        {"rate inclusive of 9+9", line(118, 2, 9, 9, 0, true), 200, 200, 18, 18, 0, 236},
        {"rate exclusive", line(100, 3, 6, 6), 300, 300, 18, 18, 0, 336},
        {"inter-state IGST", line(50, 4, 0, 0, 12), 200, 200, 0, 0, 24, 224},
        {"untaxed", line(12.5, 3), 37.5, 37.5, 0, 0, 0, 37.5},
        // an inclusive line costs its price: the rounding goes into the taxable value
        {"rate inclusive rounding", line(10, 3, 2.5, 2.5, 0, true), 28.58, 28.58, 0.71, 0.71, 0, 30},
        {"free only", [] { auto l = line(5, 0, 6, 6); l.free = 5; return l; }(), 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseBill b = bill({c.in});
        calc().CalcAmounts(b);
        const PurchaseLine& l = b.lines[0];
        EXPECT_DOUBLE_EQ(l.amount, c.amount);
        EXPECT_DOUBLE_EQ(l.taxable, c.taxable);
        EXPECT_DOUBLE_EQ(l.cgstAmt, c.cgst);
        EXPECT_DOUBLE_EQ(l.sgstAmt, c.sgst);
        EXPECT_DOUBLE_EQ(l.igstAmt, c.igst);
        EXPECT_DOUBLE_EQ(l.net, c.net);
        EXPECT_DOUBLE_EQ(b.netAmt, c.net);
        EXPECT_DOUBLE_EQ(b.balance, c.net);
        EXPECT_DOUBLE_EQ(b.taxAmount, c.cgst + c.sgst + c.igst);
    }
}

TEST(PurchaseCalc, InvoiceDiscountSharedBeforeTax)
{
    PurchaseBill b = bill({line(100, 1, 6, 6), line(100, 3, 6, 6)});
    const PurchaseCalc pc = calc();
    pc.CalcAmounts(b);
    EXPECT_DOUBLE_EQ(pc.discPerTyped(b, 10), 10);
    EXPECT_DOUBLE_EQ(b.discountAmt, 40);
    EXPECT_FALSE(b.discAmtEnabled);
    EXPECT_DOUBLE_EQ(b.lines[0].invDiscAmt, 10);
    EXPECT_DOUBLE_EQ(b.lines[1].invDiscAmt, 30);
    EXPECT_DOUBLE_EQ(b.lines[0].taxable, 90);
    EXPECT_DOUBLE_EQ(b.lines[1].taxable, 270);
    EXPECT_DOUBLE_EQ(b.lines[0].cgstAmt, 5.4);
    EXPECT_DOUBLE_EQ(b.lines[1].sgstAmt, 16.2);
    EXPECT_DOUBLE_EQ(b.balance, 403.2);

    // A quantity change moves the amount, the percentage stays the master.
    b.lines[1].qty = 1;
    pc.CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.discountAmt, 20);

    // Percent above 100 is cut to 100; back to 0 frees the amount box.
    EXPECT_DOUBLE_EQ(pc.discPerTyped(b, 150), 100);
    EXPECT_DOUBLE_EQ(b.discountAmt, 200);
    pc.discPerTyped(b, 0);
    EXPECT_TRUE(b.discAmtEnabled);
    EXPECT_DOUBLE_EQ(b.discountAmt, 0);

    // An amount typed becomes the master: the percentage follows, disabled.
    pc.discountAmtTyped(b, 50);
    EXPECT_FALSE(b.discPerEnabled);
    EXPECT_DOUBLE_EQ(b.discPer, 25);
    b.lines[1].qty = 3;   // amount 400
    pc.CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.discountAmt, 50);
    EXPECT_DOUBLE_EQ(b.discPer, 12.5);
    pc.discountAmtTyped(b, 0);
    EXPECT_TRUE(b.discPerEnabled);
    EXPECT_DOUBLE_EQ(b.discPer, 0);
}

// The invoice discount's shares add up to it (the last line takes the
// remainder), and the stored tax totals carry no binary tails.
TEST(PurchaseCalc, DiscountSharesAndTotalsAreExactAmounts)
{
    PurchaseBill b = bill({line(100, 1), line(100, 1), line(100, 1)});
    const PurchaseCalc pc = calc();
    pc.discountAmtTyped(b, 10);
    EXPECT_DOUBLE_EQ(b.lines[0].invDiscAmt, 3.33);
    EXPECT_DOUBLE_EQ(b.lines[1].invDiscAmt, 3.33);
    EXPECT_DOUBLE_EQ(b.lines[2].invDiscAmt, 3.34);
    EXPECT_DOUBLE_EQ(b.lines[0].taxable + b.lines[1].taxable + b.lines[2].taxable, 290);
    EXPECT_DOUBLE_EQ(b.balance, 290);

    PurchaseBill t = bill({line(10, 1, 1, 1, 0), line(20, 1, 1, 1, 0), line(10, 1, 0, 0, 1), line(20, 1, 0, 0, 1)});
    pc.CalcAmounts(t);
    EXPECT_EQ(t.cgstTot, 0.3);   // 0.1 + 0.2 without the tail a plain sum leaves
    EXPECT_EQ(t.sgstTot, 0.3);
    EXPECT_EQ(t.igstTot, 0.3);
}

TEST(PurchaseCalc, LineDiscountHeldAsAmount)
{
    const PurchaseCalc pc = calc();
    PurchaseBill b = bill({line(100, 2)});
    pc.CalcAmounts(b);
    pc.lineDiscountTyped(b, 0, 10);
    EXPECT_DOUBLE_EQ(b.lines[0].disPer, 5);
    EXPECT_DOUBLE_EQ(b.lines[0].taxable, 190);
    b.lines[0].qty = 4;
    pc.CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.lines[0].discount, 10);
    EXPECT_DOUBLE_EQ(b.lines[0].disPer, 2.5);

    struct Case { double typed, kept, discount; };
    for (const Case& c : {Case{120, 100, 400}, Case{12.5, 12.5, 50}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(pc.lineDisPerTyped(b, 0, c.typed), c.kept);
        EXPECT_DOUBLE_EQ(b.lines[0].discount, c.discount);
        EXPECT_DOUBLE_EQ(b.lines[0].disPer, c.kept);
    }
    // A discount on a line without quantity leaves the percentage at 0.
    PurchaseBill z = bill({line(100, 0)});
    pc.lineDiscountTyped(z, 0, 5);
    EXPECT_DOUBLE_EQ(z.lines[0].disPer, 0);
}

TEST(PurchaseCalc, VatTaxOnMrpWhateverTheRate)
{
    for (double prate : {5.0, 50.0, 112.0}) {
        SCOPED_TRACE(prate);
        PurchaseBill b = bill({line(prate, 10, 12)});
        b.lines[0].mrp = 112;
        b.taxMode = TaxMode::VAT;
        calc().CalcAmounts(b);
        EXPECT_DOUBLE_EQ(b.lines[0].cgstAmt, 120);
        EXPECT_DOUBLE_EQ(b.lines[0].net, prate * 10 + 120);
    }
}

TEST(PurchaseCalc, TaxForFreeInProportionToEachComponent)
{
    struct Case { double cgst, sgst, igst; double cAmt, sAmt, iAmt; };
    const Case cases[] = {{6, 6, 0, 7.2, 7.2, 0}, {0, 0, 12, 0, 0, 14.4}, {5, 0, 0, 6, 0, 0}};
    for (const Case& c : cases) {
        PurchaseBill b = bill({line(10, 10, c.cgst, c.sgst, c.igst)});
        b.lines[0].free = 2;
        b.taxForFree = true;
        calc().CalcAmounts(b);
        EXPECT_DOUBLE_EQ(b.lines[0].cgstAmt, c.cAmt);
        EXPECT_DOUBLE_EQ(b.lines[0].sgstAmt, c.sAmt);
        EXPECT_DOUBLE_EQ(b.lines[0].igstAmt, c.iAmt);
        EXPECT_DOUBLE_EQ(b.cgstTot + b.sgstTot + b.igstTot, c.cAmt + c.sAmt + c.iAmt);
    }
}

// A purchase line is taxed by the document tax calculator every document
// uses: the same taxable value and GST as document::computeLine, and a net of
// those and the cess (an inclusive purchase rate holds GST alone).
TEST(PurchaseCalc, LinesAgreeWithTheDocumentTaxCalculator)
{
    struct Case {
        const char* name;
        double rate, qty, free;
        bool taxForFree, inclusive;
        double cgst, sgst, igst, cess, discount;
    };
    const Case cases[] = {
        {"exclusive", 100, 3, 0, false, false, 6, 6, 0, 0, 0},
        {"inclusive rounding", 10, 3, 0, false, true, 2.5, 2.5, 0, 0, 0},
        {"inclusive 9+9", 118, 2, 0, false, true, 9, 9, 0, 0, 0},
        {"inter-state with cess", 33.33, 7, 0, false, false, 0, 0, 12, 1, 0},
        {"free goods bear tax", 100, 10, 2, true, false, 6, 6, 0, 1, 0},
        {"free goods without tax", 100, 10, 2, false, false, 6, 6, 0, 0, 0},
        {"free goods, odd paisa", 10.05, 1, 1, true, false, 6, 6, 0, 0, 0},
        {"tax for free ticked, no free goods", 10, 3, 0, true, true, 2.5, 2.5, 0, 0, 0},
        {"line discount", 100, 3, 0, false, false, 9, 9, 0, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseLine l = line(c.rate, c.qty, c.cgst, c.sgst, c.igst, c.inclusive);
        l.free = c.free;
        l.cessPer = c.cess;
        l.discount = c.discount;
        PurchaseBill b = bill({l});
        b.taxForFree = c.taxForFree;
        calc().CalcAmounts(b);

        document::LineTaxInput in;
        in.rate = c.rate;
        in.inclusive = c.inclusive;
        in.qty = c.qty;
        in.free = c.free;
        in.discount = c.discount;
        in.rates = {c.cgst, c.sgst, c.igst, 0, 0};
        in.taxOnFree = c.taxForFree;
        const document::LineTax t = document::computeLine(in);
        const PurchaseLine& p = b.lines[0];
        EXPECT_DOUBLE_EQ(p.taxable, t.taxable);
        EXPECT_DOUBLE_EQ(p.cgstAmt, t.tax.cgst);
        EXPECT_DOUBLE_EQ(p.sgstAmt, t.tax.sgst);
        EXPECT_DOUBLE_EQ(p.igstAmt, t.tax.igst);
        EXPECT_DOUBLE_EQ(p.cessAmt, document::taxesOn(t.base, {0, 0, 0, c.cess, 0}).cess);
        EXPECT_DOUBLE_EQ(p.net, document::roundAmount(t.net + p.cessAmt, 2));
    }
}

// Tax for free goods is worked out on the value of the billed and free goods
// together, as a GST check does (taxable x rate); typed taxes stay as typed.
TEST(PurchaseCalc, TaxForFreeOnTheValueOfAllTheGoods)
{
    // 10.05 + 1 free at 6 % + 6 %: 20.10 x 6 % = 1.206, so 1.21 a tax.
    PurchaseLine odd = line(10.05, 1, 6, 6);
    odd.free = 1;
    PurchaseBill b = bill({odd});
    b.taxForFree = true;
    calc().CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.lines[0].cgstAmt, 1.21);
    EXPECT_DOUBLE_EQ(b.lines[0].sgstAmt, 1.21);
    EXPECT_DOUBLE_EQ(b.balance, 12.47);

    // The cess on the same value, and in the bill: 10 + 2 free at 100, 1 %.
    PurchaseLine cess = line(100, 10, 6, 6);
    cess.free = 2;
    cess.cessPer = 1;
    b = bill({cess});
    b.taxForFree = true;
    calc().CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.lines[0].cessAmt, 12);
    EXPECT_DOUBLE_EQ(b.lines[0].cgstAmt, 72);
    EXPECT_DOUBLE_EQ(b.balance, 1156);

    // Taxes typed by hand are kept as typed, however often the bill is worked out.
    b.manualTaxEntry = true;
    b.lines[0].cgstAmt = 7;
    b.lines[0].sgstAmt = 5;
    for (int i = 0; i < 3; ++i) calc().CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.lines[0].cgstAmt, 7);
    EXPECT_DOUBLE_EQ(b.lines[0].sgstAmt, 5);
    EXPECT_DOUBLE_EQ(b.balance, 1024);

    // With no free goods the tick changes nothing: an inclusive line costs its price.
    for (bool tick : {false, true}) {
        PurchaseBill incl = bill({line(10, 3, 2.5, 2.5, 0, true)});
        incl.taxForFree = tick;
        calc().CalcAmounts(incl);
        EXPECT_DOUBLE_EQ(incl.lines[0].net, 30) << tick;
    }

    // VAT on the MRP, for the free goods too.
    PurchaseLine vat = line(50, 10, 12);
    vat.mrp = 112;
    vat.free = 2;
    b = bill({vat});
    b.taxMode = TaxMode::VAT;
    b.taxForFree = true;
    calc().CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.lines[0].cgstAmt, 144);
}

TEST(PurchaseCalc, AdjustmentsCessAndManualTax)
{
    PurchaseBill empty = bill({});
    empty.otherExp = 50;
    empty.cessOnTax = 3;
    empty.roundOff = -0.5;
    empty.creditNote = 20;
    empty.cashDisc = 2;
    calc().CalcAmounts(empty);
    EXPECT_DOUBLE_EQ(empty.balance, 30.5);
    EXPECT_EQ(empty.gstType, "GSTR1 B2CS");

    // The line cess, on the taxable value as on a sales bill, is part of what
    // the supplier charges: in the line's net and the bill, not in the GST.
    PurchaseBill b = bill({line(100, 1, 6, 6)});
    b.lines[0].cessPer = 10;
    calc().CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.lines[0].cessAmt, 10);
    EXPECT_DOUBLE_EQ(b.lines[0].net, 122);
    EXPECT_DOUBLE_EQ(b.taxAmount, 12);
    EXPECT_DOUBLE_EQ(b.balance, 122);

    // Manual tax entry keeps the typed amounts.
    b.manualTaxEntry = true;
    b.lines[0].cgstAmt = 7;
    b.lines[0].sgstAmt = 5;
    calc().CalcAmounts(b);
    EXPECT_DOUBLE_EQ(b.lines[0].net, 122);
    EXPECT_DOUBLE_EQ(b.taxAmount, 12);
}

TEST(PurchaseCalc, GstReturnSection)
{
    struct Case { const char* gstin; int state; double rate; QDate date; bool edit; const char* type; };
    const Case cases[] = {
        {"32ABCDE1234F1Z5", 32, 100, QDate(2025, 4, 1), false, "GSTR1 B2B"},
        {"", 33, 150000, QDate(2025, 4, 1), false, "GSTR1 B2CL"},
        {"", 33, 150000, QDate(2024, 7, 31), false, "GSTR1 B2CS"},
        {"", 33, 260000, QDate(2024, 7, 31), false, "GSTR1 B2CL"},
        {"0", 32, 700000, QDate(2025, 4, 1), false, "GSTR1 B2CS"},
        // a stored bill is put in the section of what it now is
        {"", 33, 150000, QDate(2025, 4, 1), true, "GSTR1 B2CL"},
        {"", 33, 150000, QDate(2024, 7, 31), true, "GSTR1 B2CS"},
        {"33AAACR5055K1ZE", 33, 150000, QDate(2024, 7, 31), true, "GSTR1 B2B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PurchaseBill b = bill({line(c.rate, 1)});
        b.partyGstin = c.gstin;
        b.stateId = c.state;
        b.invDate = c.date;
        b.editMode = c.edit;
        b.gstType = "KEPT";
        calc().CalcAmounts(b);
        EXPECT_EQ(b.gstType, c.type);
        EXPECT_EQ(b.interState, c.state != 32);
    }
}

TEST(PurchaseCalc, TaxPercentagesByPlaceOfSupply)
{
    const std::map<qint64, ItemTax> items{{1, {6, 6, 12, 1}}, {2, {9, 9, 18, 0}}};
    const ItemTaxLookup lookup = [&](qint64 id) -> std::optional<ItemTax> {
        auto it = items.find(id);
        if (it == items.end()) return std::nullopt;
        return it->second;
    };
    struct Case { TaxMode mode; int state; double c, s, i, cess; };
    const Case cases[] = {
        {TaxMode::GST, 32, 6, 6, 0, 1},
        {TaxMode::GST, 29, 0, 0, 12, 1},   // the item's cess between states too
        {TaxMode::KGST, 32, 6, 6, 0, 1},
        {TaxMode::CST, 32, 0, 0, 0, 0},
        {TaxMode::VAT, 29, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(taxModeText(c.mode).toStdString() + " " + std::to_string(c.state));
        PurchaseBill b = bill({line(100, 1, 3, 3)});
        b.taxMode = c.mode;
        b.stateId = c.state;
        calc().ChangeTaxPercentages(b, -1, lookup);
        const PurchaseLine& l = b.lines[0];
        EXPECT_DOUBLE_EQ(l.cgstPer, c.c);
        EXPECT_DOUBLE_EQ(l.sgstPer, c.s);
        EXPECT_DOUBLE_EQ(l.igstPer, c.i);
        EXPECT_DOUBLE_EQ(l.cessPer, c.cess);
        EXPECT_DOUBLE_EQ(l.net, 100 + 100 * (c.c + c.s + c.i) / 100 + l.cessAmt);
    }

    // The item fill in mode GST re-reads only its own line.
    PurchaseBill b = bill({line(100, 1, 5, 5), PurchaseLine{}});
    ItemPick pick;
    pick.itemId = 2;
    pick.itemName = "ITEM";
    pick.conversion = 0;
    pick.prate = 40;
    pick.mrp = 60;
    pick.found = true;
    pick.itemCode = "IT2";
    pick.rateInclusivePurchase = true;
    calc().fillFromItem(b, 1, pick, lookup);
    EXPECT_EQ(b.lines[1].nameText, "ITEM-0");
    EXPECT_DOUBLE_EQ(b.lines[1].conversion, 1);
    EXPECT_DOUBLE_EQ(b.lines[1].cgstPer, 9);
    EXPECT_TRUE(b.lines[1].rateInclusive);
    EXPECT_DOUBLE_EQ(b.lines[0].cgstPer, 5);
}

// A chosen batch gives its stored rates per billed unit, whatever the pack.
TEST(PurchaseCalc, BatchFillKeepsStoredRates)
{
    PurchaseLine l;
    l.conversion = 10;
    BatchPick p;
    p.prate = 20;
    p.mrp = 35;
    p.srate = 30;
    p.expiry = QDate(2027, 3, 31);
    calc().fillFromBatch(l, p, QDate(2025, 4, 10));
    EXPECT_DOUBLE_EQ(l.prate, 20);
    EXPECT_DOUBLE_EQ(l.mrp, 35);
    EXPECT_DOUBLE_EQ(l.srate, 30);
    EXPECT_EQ(l.mfgDate, "");   // the batch has none
    EXPECT_EQ(l.expiry, "31/Mar/27");
    p.mfgDate = QDate(2025, 1, 5);
    calc().fillFromBatch(l, p, QDate(2025, 4, 10));
    EXPECT_EQ(l.mfgDate, "05/Jan/25");
}
