#pragma once
// The arithmetic of a purchase bill: every line's amount net of tax, line and
// invoice discounts, taxable value, GST split and net, and the bill's totals,
// each amount rounded half away from zero to the amount format's decimals as
// the window shows it. Also the live conversions of the discount boxes and
// cells, the re-reading of tax percentages, and the filling of a line from a
// chosen item or batch.

#include "purchase/PurchaseBill.h"

#include <QDate>
#include <functional>
#include <optional>

namespace purchase {

struct CalcSettings {
    int amtDecimals = 2;        // decimals of gAmtFormat
    int companyStateCode = 0;   // gStateCode
};
// The settings from the settings cache.
CalcSettings currentCalcSettings();

// The item master's tax columns, for ChangeTaxPercentages.
struct ItemTax { double cgst = 0, sgst = 0, igst = 0, cess = 0; };
using ItemTaxLookup = std::function<std::optional<ItemTax>(qint64 itemId)>;

// What the item picker handed back, with the item master's flags and code.
struct ItemPick {
    qint64 itemId = 0;
    QString itemName;
    double conversion = 0, mrp = 0, prate = 0, srate = 0, pstPer = 0;
    bool found = false;          // the item master row exists
    QString itemCode;
    bool rateInclusivePurchase = false, rateInclusiveSales = false;
};

// A batch from stock.
struct BatchPick {
    QDate mfgDate, expiry;
    double mrp = 0, prate = 0, ptr = 0, srate = 0;
    bool rateInclusive = false;
};

class PurchaseCalc {
public:
    explicit PurchaseCalc(CalcSettings s = {}) : m_s(s) {}
    const CalcSettings& settings() const { return m_s; }

    // Recomputes every line and every total of the bill from scratch.
    void CalcAmounts(PurchaseBill& b) const;

    // Invoice discount typed as a percentage (above 100 becomes 100) or as an
    // amount: the typed box becomes the master, the other follows and is
    // disabled until the master is set back to 0. Both recalculate.
    double discPerTyped(PurchaseBill& b, double value) const;   // returns the value kept
    void discountAmtTyped(PurchaseBill& b, double value) const;

    // Line discount typed as an amount or a percentage (above 100 becomes 100;
    // returns the value kept); both recalculate the bill.
    void lineDiscountTyped(PurchaseBill& b, int line, double value) const;
    double lineDisPerTyped(PurchaseBill& b, int line, double value) const;

    // Re-reads the GST and cess percentages from the item master for the
    // bill's place of supply: one line (index) or all lines (-1); ends with
    // CalcAmounts.
    void ChangeTaxPercentages(PurchaseBill& b, int line, const ItemTaxLookup& lookup) const;

    // Fills a line from a chosen item (rates, flags, conversion, percentages
    // by tax mode); in mode GST the percentages are re-read for that line.
    void fillFromItem(PurchaseBill& b, int line, const ItemPick& item,
                      const ItemTaxLookup& lookup) const;
    // Fills dates and rates (per billed unit, as stored) from a chosen stock
    // batch. `today` is not used: a batch without a manufacturing date gives none.
    void fillFromBatch(PurchaseLine& l, const BatchPick& batch, const QDate& today) const;

    double roundAmt(double v) const;

private:
    void gstTypeForIntraState(PurchaseBill& b) const;
    CalcSettings m_s;
};

// Shown text of a date in the grid.
QString gridDate(const QDate& d);

} // namespace purchase
