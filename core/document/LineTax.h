#pragma once
// The tax arithmetic of one document line, shared by every document that
// charges GST: sales and purchase bills, stock vouchers (returns, notes) and
// accounts vouchers.
//
//   value    = rate without tax × quantity (an inclusive rate holds every
//              tax of the line, cess and flood cess too)
//   taxable  = value − the line's discounts
//   tax base = taxable, or with tax on free goods (BLNTAXONFREE) the taxable
//              value per unit × (quantity + free)
//   each tax = base × its percentage; cess is charged on the same base
//   net      = taxable + every tax
// Every amount is rounded to the paisa (the amount format's decimals) as it
// is worked out, so that what is stored and posted is what is shown. A line
// sold at an inclusive rate without discounts comes to that price: the
// rounding of its taxes is taken up by its taxable value.

namespace gst { struct Supply; }

namespace document {

struct TaxRates {
    double cgst = 0, sgst = 0, igst = 0;
    double cess = 0;        // compensation cess, on the same base as GST
    double floodCess = 0;   // flood cess, likewise
    double gst() const { return sgst + cgst + igst; }
    // What an inclusive rate holds over the value.
    double all() const { return gst() + floodCess + cess; }
};

struct TaxAmounts {
    double cgst = 0, sgst = 0, igst = 0, cess = 0, floodCess = 0;
    double gst() const { return cgst + sgst + igst; }
    double all() const { return gst() + cess + floodCess; }
};

struct LineTaxInput {
    double rate = 0;
    bool inclusive = false;
    double qty = 0;
    double free = 0;
    double discount = 0;    // taken off the value before tax (item and bill discounts)
    TaxRates rates;
    bool taxOnFree = true;  // BLNTAXONFREE
    int decimals = 2;       // the amount format's
};

struct LineTax {
    double rateExcl = 0;    // the rate without tax
    double value = 0;       // rateExcl × qty
    double taxable = 0;     // value − discount (with an inclusive price's remainder)
    double base = 0;        // what the taxes were worked out on
    TaxAmounts tax;
    double net = 0;         // taxable + every tax
};

// The rates a GST line bears in a supply (gst::Supply): no GST and no cess
// on an export without payment; CGST + SGST charged as IGST where the bill
// type makes the supply inter-state (an SEZ or an export with payment); the
// flood cess only where it is charged. The rates of an ordinary bill follow
// its place of supply where they are loaded (the sales tax rules).
TaxRates ratesForSupply(TaxRates rates, const gst::Supply& supply);

// The setting BLNTAXONFREE of the open company: free goods bear tax.
bool taxOnFreeGoods();

// An amount rounded as the amount format shows it (half away from zero).
double roundAmount(double value, int decimals = 2);

// The rate without the taxes an inclusive rate holds.
double rateWithoutTax(double rate, const TaxRates& rates);

// The value the taxes are charged on (see above).
double taxBase(double taxable, double qty, double free, bool taxOnFree, int decimals = 2);

// Every tax of the line on a base, each rounded.
TaxAmounts taxesOn(double base, const TaxRates& rates, int decimals = 2);

// What the taxable value of an inclusive line takes up so that it comes to
// its price: price − taxes − taxable, when that is a rounding (5 paise at the
// most); 0 otherwise.
double inclusiveRemainder(double price, double taxes, double taxable, int decimals = 2);

// The whole line.
LineTax computeLine(const LineTaxInput& in);

// The price of one unit with every tax of the line (GST, cess and flood
// cess) at a rate without tax, rounded to the amount's decimals.
double priceWithTax(double rateExcl, const TaxRates& rates, int decimals = 2);

// Whether a line sells above the MRP printed on the pack: the price of a unit
// with every tax (from the line's taxable value) is above the MRP, and so is
// the paid quantity's taxable value with every tax against MRP × quantity (a
// line that comes to the MRP is not, whatever the rounding of a unit's price).
bool aboveMrp(double taxable, double qty, double mrp, const TaxRates& rates, int decimals = 2);

// The rate without tax, to the amount's decimals, at which the line of `in`
// (its own rate and inclusive flag aside) comes with every tax to the price
// × quantity: the highest rate whose line amount is not above that, which is
// the price to the paisa wherever a rate in paise gives it.
double rateForPrice(double price, const LineTaxInput& in);

} // namespace document
