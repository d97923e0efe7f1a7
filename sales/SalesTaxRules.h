#pragma once
// Tax percentages of a sales line by tax mode and place of supply. One rule
// serves both paths: choosing an item on a line and reloading every line after
// a change of tax mode, place of supply or party.

#include "sales/SalesBillCalc.h"
#include "sales/SalesLineTable.h"
#include "core/GstRules.h"
#include "core/db/Database.h"

#include <functional>
#include <optional>

namespace sales {

// The tax columns of an item (tblItemMaster); nulls read as 0.
struct ItemTaxRates {
    double cgst = 0, sgst = 0, igst = 0, cess = 0, floodCess = 0;
    double gstPer = 0;        // GSTPER: the local (VAT) rate of the older modes
    double cstPer = 0;        // CSTPER: the central sales tax rate
    QString taxOnMrpFlag = QStringLiteral("0");   // BlnTaxONMRP
};

// The item's tax columns as a select list, in the order itemTaxRatesOf reads them.
extern const QString kItemTaxColumns;
// The rates from a row that holds kItemTaxColumns from column `first` on.
ItemTaxRates itemTaxRatesOf(const db::Row& r, int first = 0);
// Reads an item's tax columns; nullopt when there is no such item.
std::optional<ItemTaxRates> readItemTaxRates(qint64 itemId);

// Where the goods go and to whom (gst::supplyOf): the place of supply, the
// buyer's registration and the bill type.
using TaxPlace = gst::Supply;

// Sets the tax percentages of one line for the mode:
//  - "<None>": every percentage (CGST, SGST, IGST, cess, flood cess) 0;
//  - "VAT", "TaxOnMRP": the item's GSTPER in CGST%; "CST": its CSTPER in CGST%;
//    SGST% and IGST% 0, flood cess 0; "TaxOnMRP" has no cess and column 30 "0",
//    "VAT" and "CST" take the item's tax-on-MRP flag into column 30;
//  - "GST" within the state: CGST% and SGST% of the item, IGST% 0; between
//    states, and on a supply to an SEZ or abroad wherever it goes: IGST% of
//    the item, CGST% and SGST% 0; the item's cess either way; its flood cess
//    only on a supply within Kerala to an unregistered buyer (0 otherwise);
//    on an export without payment every percentage 0;
// The tax amounts of the line become 0; CalcAmounts fills them. A row without
// item (no rates) gets zeros.
void applyTaxPercentages(LineTable& lines, int row, TaxMode mode,
                         const std::optional<ItemTaxRates>& item, const TaxPlace& place);

// Reloads the percentages of every line (rows 1 .. last) from their items.
void ChangeTaxPercentages(LineTable& lines, TaxMode mode, const TaxPlace& place);

// The item's tax columns, read only when a line needs them.
using ItemRatesOf = std::function<std::optional<ItemTaxRates>(qint64 itemId)>;

// A line of a stored bill whose buyer or place of supply the user changed
// keeps the GST rate it was billed at, whatever its item's master says now:
// under "GST" the rate (CGST% + SGST% + IGST%) moves to the heads of the new
// place, IGST% between states and on a supply to an SEZ or abroad, half each
// to CGST% and SGST% within the state; its cess stays; its flood cess stays
// only where the new place takes it (the item's, when the line had none).
// On an export without payment every percentage is 0; a line billed without
// any rate (there is none to keep) takes its item's rates. Other tax modes do
// not depend on the place and are left as they are. The tax amounts become
// 0; CalcAmounts fills them.
void moveTaxHeads(LineTable& lines, int row, TaxMode mode, const TaxPlace& place, const ItemRatesOf& itemRates);
// moveTaxHeads on every line (rows 1 .. last).
void MoveTaxHeads(LineTable& lines, TaxMode mode, const TaxPlace& place, const ItemRatesOf& itemRates);

} // namespace sales
