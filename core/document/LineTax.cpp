/*
 * Works out the value, taxes and net of one document line, and goes backwards from a wanted price
 * to a rate. computeLine runs the steps in a fixed order: rate without tax, value, taxable, base,
 * taxes, net, each amount rounded before the next step uses it. rateForPrice calls computeLine on
 * trial rates, so its answer follows the same rounding as the line itself.
 */
#include "core/document/LineTax.h"

#include "core/GstRules.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"

#include <cmath>

namespace document {

TaxRates ratesForSupply(TaxRates r, const gst::Supply& s)
{
    if (!s.floodCess()) r.floodCess = 0;
    if (s.untaxed()) {
        r.cgst = r.sgst = r.igst = r.cess = 0;
    } else if (s.kind != gst::SupplyKind::Regular && r.cgst + r.sgst != 0) {
        // Added to any IGST already there, so 9 + 9 becomes 18 and the total percentage stays the
        // same.
        r.igst += r.cgst + r.sgst;
        r.cgst = r.sgst = 0;
    }
    return r;
}

bool taxOnFreeGoods() { return mdlMain::AppSetting("BLNTAXONFREE", false, "1") == "1"; }

double roundAmount(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    // A value clearly off the half-way point takes the short path; it gives
    // what the decimal rounding gives (both are the correctly rounded
    // quotient of a whole number by a power of ten).
    static const double p10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals >= 0 && decimals <= 9) {
        const double y = value * p10[decimals];
        if (std::fabs(y) < 1e8) {
            const double f = std::floor(y);
            const double frac = y - f;
            // Below 1e8 a double's own error is far smaller than this margin. 1.005 × 100 falls
            // just under 100.5, so it is left to RoundHalfUp instead of being rounded down here.
            if (std::fabs(frac - 0.5) > 1e-6) return (frac < 0.5 ? f : f + 1) / p10[decimals];
        }
    }
    return Numbers::RoundHalfUp(value, decimals);
}

double rateWithoutTax(double rate, const TaxRates& rates) { return mdlMain::RemoveTax(rate, rates.all(), 0); }

double taxBase(double taxable, double qty, double free, bool taxOnFree, int decimals)
{
    if (!taxOnFree) return taxable;
    // Without a paid quantity there is no value per unit to spread over the free goods. With 10
    // paid, 2 free and a taxable value of 100, the base is 120.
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
    // With a discount or taxed free goods the line need not come to rate × quantity, so no
    // remainder is sought. Example: a taxable value of 84.75 at 9% + 9% bears 7.63 twice, 100.01
    // in all; for a price of 100 the taxable value drops to 84.74. The taxes and the base stay as
    // worked out.
    if (in.inclusive && in.discount == 0 && l.base == l.taxable) {
        const double price = roundAmount(in.rate * in.qty, in.decimals);
        l.taxable = roundAmount(l.taxable + inclusiveRemainder(price, l.tax.all(), l.taxable, in.decimals),
                                in.decimals);
    }
    l.net = roundAmount(l.taxable + l.tax.all(), in.decimals);
    return l;
}

double priceWithTax(double rateExcl, const TaxRates& rates, int decimals)
{
    return roundAmount(rateExcl * (1 + rates.all() / 100), decimals);
}

bool aboveMrp(double taxable, double qty, double mrp, const TaxRates& rates, int decimals)
{
    if (mrp <= 0 || qty <= 0) return false;
    const double half = std::pow(10.0, -decimals) / 2;
    // Passing on the unit price settles it; only a unit above the MRP goes on to the test of the
    // whole line.
    if (priceWithTax(taxable / qty, rates, decimals) <= mrp + half) return false;
    const double withTax = roundAmount(taxable + taxesOn(taxable, rates, decimals).all(), decimals);
    return withTax > roundAmount(mrp * qty, decimals) + half;
}

double rateForPrice(double price, const LineTaxInput& in)
{
    const double step = std::pow(10.0, -in.decimals);
    if (in.qty <= 0) return roundAmount(std::floor(price / (1 + in.rates.all() / 100) / step + 1e-7) * step, in.decimals);
    // The taxes are charged on the free goods too where they bear tax.
    const double taxedShare = in.taxOnFree ? (in.qty + in.free) / in.qty : 1;
    const double target = roundAmount(price * in.qty, in.decimals);
    // A first estimate, rounded down to a whole step; 1e-7 keeps a quotient that falls just short
    // of a step from losing it. The discount is added back because computeLine takes it off again.
    double rate = std::floor((target / (1 + in.rates.all() / 100 * taxedShare) + in.discount) / in.qty / step + 1e-7) * step;
    LineTaxInput probe = in;
    probe.inclusive = false;
    auto within = [&](double r) {
        probe.rate = r;
        // Both sides are rounded amounts, so half a step absorbs floating-point noise without
        // letting a further paisa in.
        return computeLine(probe).net <= target + step / 2;
    };
    // The rounding of the value and of each tax moves the amount by a few
    // paise either way of the plain quotient.
    for (int tries = 0; tries < 100 && rate > 0 && !within(rate); ++tries) rate = roundAmount(rate - step, in.decimals);
    for (int tries = 0; tries < 100 && within(roundAmount(rate + step, in.decimals)); ++tries)
        rate = roundAmount(rate + step, in.decimals);
    return roundAmount(rate, in.decimals);
}

} // namespace document
