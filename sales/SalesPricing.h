#pragma once
// Pricing aids of the sales bill: the price-list adjustment at a batch choice,
// the sales-rate fixing tool, the bill-level discount aids and the customer's
// saving.

#include "sales/SalesLineTable.h"

#include <QString>
#include <optional>

namespace sales {

struct PriceListRow {
    QString calculationType;   // "BasedonSRate": the base is the sale rate; else the purchase rate
    double srPercent = 0;
};
// The list's row for an item; nullopt when the list has none.
std::optional<PriceListRow> readPriceListRow(qint64 plid, qint64 itemId);

// The PTR a price list gives: rate (or purchase rate) plus the list's percentage.
double priceListPtr(const PriceListRow& row, double rate, double purchaseRate);

// Applies a price list to a line after its batch was chosen: PTR from the list
// and, for a medicine with a sale-rate percentage when the sale rate may be
// edited, RATE = PTR + MRP without CGST and SGST x percentage / 100.
// Does nothing unless blnPriceList and plid >= 1 and the list has the item.
void applyPriceList(LineTable& lines, int row, qint64 plid, bool blnPriceList, bool blnEditSaleRate,
                    const QString& amtFormat);
// The same with the list row already read (no database).
void applyPriceListRow(LineTable& lines, int row, const std::optional<PriceListRow>& list,
                       bool blnEditSaleRate, const QString& amtFormat);

// Sales-rate fixing tool: the profit percentage of a rate over the PTR
// ("#0.00"; "" when the PTR is 0), and the rate a profit percentage gives.
QString profitPercent(const QString& ptr, const QString& srate);
QString rateFromProfit(const QString& ptr, const QString& profitPer);

// Bill-level aids: a percentage of a total in the amount format.
QString percentOf(const QString& total, const QString& percent, const QString& amtFormat);

// The item discount percentage a typed discount amount gives ("" when the
// line value is 0): amount / (rate without tax x Qty) x 100.
QString discPerFromAmount(const LineTable& lines, int row, const QString& discAmt,
                          const QString& amtFormat);

// The customer's saving: sum of Qty x MRP - Qty x RATE over the lines
// (rows 1 .. last but one).
double GetSavings(const LineTable& lines);

} // namespace sales
