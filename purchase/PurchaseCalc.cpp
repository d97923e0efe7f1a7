#include "purchase/PurchaseCalc.h"

#include "core/document/Figures.h"
#include "core/document/LineTax.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/GstRules.h"
#include "core/Numbers.h"

#include <cmath>

namespace purchase {

namespace {
double round(double v, int decimals) { return document::roundAmount(v, decimals); }
int patternDecimals(const QString& pattern) { return document::decimalsOf(pattern); }
} // namespace

QString columnHeading(int col)
{
    static const char* const h[ColCount] = {
        "No", "ItemName", "ItemCode", "Batch", "MFGDate", "Expiry", "Qty", "Free", "MRP", "PRATE",
        "PTR", "SRATE", "Amount", "DisPer", "Discount", "TaxableAmount", "", "CGSTTaxPer",
        "CGSTTaxAmt", "SGSTTaxPER", "SGSTTaxAmt", "IGSTTaxPER", "IGSTTaxAmt", "iCessPer", "CessAmt",
        "Netamount", "RateInclusiveSales", "RateInclusive", ""};
    return col >= 0 && col < ColCount ? QString::fromLatin1(h[col]) : QString();
}

QString taxModeText(TaxMode m)
{
    switch (m) {
    case TaxMode::None: return QStringLiteral("<None>");
    case TaxMode::KGST: return QStringLiteral("KGST (Intra)");
    case TaxMode::CST: return QStringLiteral("CST   (Inter)");
    case TaxMode::VAT: return QStringLiteral("VAT");
    case TaxMode::GST: return QStringLiteral("GST");
    }
    return {};
}

TaxMode taxModeFromStored(const QString& text, TaxMode fallback)
{
    const QString t = text.trimmed().toUpper();
    // A bill reopens in the mode it was saved in: its figures depend on it.
    if (t == "VAT") return TaxMode::VAT;
    if (t == "GST") return TaxMode::GST;
    if (t == "<NONE>") return TaxMode::None;
    if (t == "KGST (INTRA)") return TaxMode::KGST;
    if (t == "CST   (INTER)") return TaxMode::CST;
    return fallback;
}

double PurchaseLine::unitRate() const
{
    return rateInclusive ? document::rateWithoutTax(prate, {cgstPer, sgstPer, igstPer, 0, 0}) : prate;
}

QString gridDate(const QDate& d) { return d.isValid() ? Dates::format(d, "dd/MMM/yy") : QString(); }

CalcSettings currentCalcSettings()
{
    CalcSettings s;
    s.amtDecimals = patternDecimals(gSettings().gAmtFormat);
    s.companyStateCode = gSettings().gStateCode;
    return s;
}

double PurchaseCalc::roundAmt(double v) const { return round(v, m_s.amtDecimals); }

void PurchaseCalc::CalcAmounts(PurchaseBill& b) const
{
    b.cgstTot = b.sgstTot = b.igstTot = 0;
    double gross = 0, billAmount = 0;
    for (PurchaseLine& l : b.lines) {
        l.amount = round(l.unitRate() * l.qty, 2);
        gross = roundAmt(gross + l.amount);
        // The line discount is held as an amount: a new quantity or rate moves
        // the percentage, not the amount.
        l.disPer = (l.discount > 0 && l.amount > 0) ? round(l.discount / l.amount * 100, 8) : 0;
        l.discount = roundAmt(l.amount * l.disPer / 100);
        billAmount += l.amount;
    }
    b.grossAmount = gross;
    b.amount = roundAmt(billAmount);

    if (b.discPer > 0 && b.discPerEnabled) b.discountAmt = roundAmt(b.amount * b.discPer / 100);
    if (!b.discPerEnabled) {
        // The percentage of a discount held as an amount, as it was typed:
        // the amount is rounded to the paisa, so more places show only noise.
        if (b.amount > 0) b.discPer = round(b.discountAmt / b.amount * 100, 2);
    } else if (!b.discAmtEnabled) {
        b.discountAmt = roundAmt(b.amount * b.discPer / 100);
    }

    b.itemDisc = b.taxableAmt = b.nTaxableAmt = b.taxAmount = b.qtyTot = b.netAmt = 0;
    // The bill discount is shared by amount; the last line sharing it takes the
    // rounding remainder, so the shares add up to the discount.
    const PurchaseLine* lastShare = nullptr;
    if (b.amount > 0)
        for (const PurchaseLine& l : b.lines)
            if (l.amount != 0) lastShare = &l;
    double shared = 0;
    for (PurchaseLine& l : b.lines) {
        l.invDiscAmt = 0;
        if (b.amount > 0 && l.amount != 0) {
            l.invDiscAmt = roundAmt(&l == lastShare ? b.discountAmt - shared : b.discountAmt / b.amount * l.amount);
            shared = roundAmt(shared + l.invDiscAmt);
        }
        l.taxable = roundAmt(l.amount - l.discount - l.invDiscAmt);
        // The line's taxes by the document tax rules: each on the taxable value,
        // with tax for free goods on the value of the billed and free goods
        // together. The compensation cess is worked out on the same value; it
        // is part of what the supplier charges, so it is in the line's net and
        // the bill amount (an inclusive purchase rate holds GST alone).
        const double base = document::taxBase(l.taxable, l.qty, l.free, b.taxForFree, m_s.amtDecimals);
        const document::TaxAmounts t =
            document::taxesOn(base, {l.cgstPer, l.sgstPer, l.igstPer, l.cessPer, 0}, m_s.amtDecimals);
        if (!b.manualTaxEntry) {
            l.cgstAmt = t.cgst;
            l.sgstAmt = t.sgst;
            l.igstAmt = t.igst;
        }
        l.cessAmt = t.cess;
        if (b.taxMode == TaxMode::VAT) {
            // Tax on the MRP net of tax, for free goods too when they bear it.
            const double onMrp = document::rateWithoutTax(l.mrp, {l.cgstPer, l.sgstPer, l.igstPer, 0, 0}) * l.qty;
            l.cgstAmt = document::taxesOn(document::taxBase(onMrp, l.qty, l.free, b.taxForFree, m_s.amtDecimals),
                                          {l.cgstPer, 0, 0, 0, 0}, m_s.amtDecimals)
                            .cgst;
        }
        l.net = roundAmt(l.taxAmount() + l.cessAmt + l.taxable);
        // A line bought at an inclusive rate without discounts costs that
        // price: the rounding of its taxes is taken up by its taxable value.
        if (l.rateInclusive && !b.manualTaxEntry && b.taxMode != TaxMode::VAT && l.discount == 0 &&
            l.invDiscAmt == 0 && base == l.taxable) {
            const double delta = document::inclusiveRemainder(roundAmt(l.prate * l.qty), l.taxAmount(), l.taxable,
                                                              m_s.amtDecimals);
            if (delta != 0) {
                l.amount = roundAmt(l.amount + delta);
                b.amount = roundAmt(b.amount + delta);
                l.taxable = roundAmt(l.taxable + delta);
                l.net = roundAmt(l.taxAmount() + l.cessAmt + l.taxable);
            }
        }

        b.itemDisc = roundAmt(b.itemDisc + l.discount);
        if (l.taxAmount() > 0) b.taxableAmt = roundAmt(b.taxableAmt + l.taxable);
        else b.nTaxableAmt = roundAmt(b.nTaxableAmt + l.taxable);
        b.taxAmount = roundAmt(b.taxAmount + l.taxAmount());
        b.netAmt = roundAmt(b.netAmt + l.net);
        b.qtyTot = roundAmt(b.qtyTot + l.qty);
        b.cgstTot = roundAmt(b.cgstTot + l.cgstAmt);
        b.sgstTot = roundAmt(b.sgstTot + l.sgstAmt);
        b.igstTot = roundAmt(b.igstTot + l.igstAmt);
    }
    b.saleAmt = roundAmt(b.netAmt - b.creditNote + b.otherExp - b.cashDisc + b.cessOnTax);
    b.interState = b.stateId != m_s.companyStateCode;
    // A stored bill at the place it was stored with stays on the side of the
    // border its lines were taxed on.
    if (b.editMode && b.taxMode == TaxMode::GST && b.stateId == b.storedStateId)
        b.interState = gst::storedInterState(b.interState, b.cgstTot + b.sgstTot, b.igstTot);
    b.balance = roundAmt(b.saleAmt + b.roundOff);
    // The GSTR-1 section follows the bill as it now stands, a stored bill too.
    b.gstType = gst::gstr1Section(b.partyGstin, b.interState, b.balance, b.invDate);
}

double PurchaseCalc::discPerTyped(PurchaseBill& b, double value) const
{
    if (value > 100) value = 100;
    b.discPer = value;
    b.discountAmt = value > 0 ? roundAmt(b.amount * value / 100) : 0;
    CalcAmounts(b);
    b.discAmtEnabled = !(value > 0);
    return value;
}

void PurchaseCalc::discountAmtTyped(PurchaseBill& b, double value) const
{
    b.discountAmt = value;
    CalcAmounts(b);
    if (value > 0) {
        if (b.amount > 0) b.discPer = round(value / b.amount * 100, 6);
    } else {
        b.discPer = 0;
    }
    b.discPerEnabled = !(value > 0);
    CalcAmounts(b);
}

void PurchaseCalc::lineDiscountTyped(PurchaseBill& b, int line, double value) const
{
    PurchaseLine& l = b.lines.at(size_t(line));
    l.discount = value;
    l.disPer = 0;
    const double gross = l.unitRate() * l.qty;
    if (gross != 0) l.disPer = round(value / gross * 100, 5);
    CalcAmounts(b);
}

double PurchaseCalc::lineDisPerTyped(PurchaseBill& b, int line, double value) const
{
    PurchaseLine& l = b.lines.at(size_t(line));
    if (value > 100) value = 100;
    l.disPer = value;
    l.discount = round(l.amount * value / 100, 2);
    CalcAmounts(b);
    return value;
}

void PurchaseCalc::gstTypeForIntraState(PurchaseBill& b) const
{
    b.gstType = gst::gstr1Section(b.partyGstin, false, b.balance, b.invDate);
}

void PurchaseCalc::ChangeTaxPercentages(PurchaseBill& b, int line, const ItemTaxLookup& lookup) const
{
    const int first = line < 0 ? 0 : line;
    const int last = line < 0 ? int(b.lines.size()) - 1 : line;
    for (int i = first; i <= last && i < int(b.lines.size()); ++i) {
        PurchaseLine& l = b.lines[size_t(i)];
        if (b.taxMode == TaxMode::None) {
            l.sgstPer = 0;
            continue;
        }
        const std::optional<ItemTax> t = lookup ? lookup(l.itemId) : std::nullopt;
        l.cgstPer = l.cgstAmt = l.sgstPer = l.sgstAmt = 0;
        if (!t) continue;
        b.interState = b.stateId != m_s.companyStateCode;
        if (!taxModeText(b.taxMode).contains("GST")) continue;
        // The item's cess either way, as on a sales bill.
        l.cessPer = t->cess;
        if (b.interState) {
            l.igstPer = t->igst;
            l.igstAmt = 0;
        } else {
            l.cgstPer = t->cgst;
            l.sgstPer = t->sgst;
            l.igstPer = l.igstAmt = 0;
            gstTypeForIntraState(b);
        }
    }
    CalcAmounts(b);
}

void PurchaseCalc::fillFromItem(PurchaseBill& b, int line, const ItemPick& item,
                                const ItemTaxLookup& lookup) const
{
    PurchaseLine& l = b.lines.at(size_t(line));
    l.nameText = item.itemName + "-" + QString::number(item.conversion, 'g', 12);
    if (item.found) {
        l.rateInclusive = item.rateInclusivePurchase;
        l.rateInclusiveSales = item.rateInclusiveSales;
        l.codeText = item.itemCode;
    }
    l.conversion = item.conversion > 0 ? item.conversion : 1;
    l.mrp = item.mrp;
    l.prate = item.prate;
    l.ptr = 0;
    l.srate = item.srate;
    l.itemId = item.itemId;
    switch (b.taxMode) {
    case TaxMode::None: l.cgstPer = l.cgstAmt = 0; break;
    case TaxMode::KGST:
    case TaxMode::CST: l.cgstPer = item.pstPer; break;
    case TaxMode::VAT: break;
    case TaxMode::GST: ChangeTaxPercentages(b, line, lookup); break;
    }
}

void PurchaseCalc::fillFromBatch(PurchaseLine& l, const BatchPick& batch, const QDate&) const
{
    // The batch keeps the rates per billed unit as they were entered; a batch
    // without a manufacturing date gives none.
    l.mfgDate = batch.mfgDate.isValid() ? gridDate(batch.mfgDate) : QString();
    l.expiry = gridDate(batch.expiry);
    l.mrp = roundAmt(batch.mrp);
    l.prate = roundAmt(batch.prate);
    l.ptr = roundAmt(batch.ptr);
    l.srate = roundAmt(batch.srate);
    l.rateInclusiveSales = batch.rateInclusive;
}

} // namespace purchase
