#include "core/document/LineTax.h"

#include "core/Numbers.h"
#include "core/mdlMain.h"

#include <cmath>

namespace document {

bool taxOnFreeGoods() { return mdlMain::AppSetting("BLNTAXONFREE", false, "1") == "1"; }

double roundAmount(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    return Numbers::RoundHalfUp(value, decimals);
}

double rateWithoutTax(double rate, const TaxRates& rates) { return mdlMain::RemoveTax(rate, rates.all(), 0); }

double taxBase(double taxable, double qty, double free, bool taxOnFree, int decimals)
{
    if (!taxOnFree) return taxable;
    if (qty <= 0) return 0.0;
    return roundAmount(taxable / qty * (qty + free), decimals);
}

TaxAmounts taxesOn(double base, const TaxRates& r, int decimals)
{
    TaxAmounts t;
    t.sgst = roundAmount(base * r.sgst / 100, decimals);
    t.cgst = roundAmount(base * r.cgst / 100, decimals);
    t.igst = roundAmount(base * r.igst / 100, decimals);
    t.cess = roundAmount(base * r.cess / 100, decimals);
    t.floodCess = roundAmount(base * r.floodCess / 100, decimals);
    return t;
}

double inclusiveRemainder(double price, double taxes, double taxable, int decimals)
{
    const double delta = roundAmount(price - taxes - taxable, decimals);
    return delta != 0 && std::fabs(delta) <= 0.05 ? delta : 0.0;
}

LineTax computeLine(const LineTaxInput& in)
{
    LineTax l;
    l.rateExcl = in.inclusive ? rateWithoutTax(in.rate, in.rates) : in.rate;
    l.value = roundAmount(l.rateExcl * in.qty, in.decimals);
    l.taxable = roundAmount(l.value - in.discount, in.decimals);
    l.base = taxBase(l.taxable, in.qty, in.free, in.taxOnFree, in.decimals);
    l.tax = taxesOn(l.base, in.rates, in.decimals);
    if (in.inclusive && in.discount == 0 && l.base == l.taxable) {
        const double price = roundAmount(in.rate * in.qty, in.decimals);
        l.taxable = roundAmount(l.taxable + inclusiveRemainder(price, l.tax.all(), l.taxable, in.decimals),
                                in.decimals);
    }
    l.net = roundAmount(l.taxable + l.tax.all(), in.decimals);
    return l;
}

} // namespace document
