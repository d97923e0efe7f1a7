/*
 * Fills the tax percentage cells of sales lines and resets their GST amounts, leaving the amounts
 * to be worked out afterwards. There are two paths: applyTaxPercentages takes the rates from the
 * item master, while moveTaxHeads keeps the GST rate already on the line and only shifts it
 * between CGST, SGST and IGST. moveTaxHeads falls back on the first path when the line carries no
 * rate. ChangeTaxPercentages and MoveTaxHeads run these over the rows below the headings.
 */
#include "sales/SalesTaxRules.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "sales/SalesColumns.h"

namespace sales {

// itemTaxRatesOf reads these columns by position, so the two must change together. With first = 3,
// CGST is read from column 3 and the tax-on-MRP flag from column 10.
const QString kItemTaxColumns = QStringLiteral(
    "CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, FloodCessPer, GSTPER, CSTPER, BlnTaxONMRP");

ItemTaxRates itemTaxRatesOf(const db::Row& r, int first)
{
    ItemTaxRates t;
    t.cgst = db::toDouble(r[first]);
    t.sgst = db::toDouble(r[first + 1]);
    t.igst = db::toDouble(r[first + 2]);
    t.cess = db::toDouble(r[first + 3]);
    t.floodCess = db::toDouble(r[first + 4]);
    t.gstPer = db::toDouble(r[first + 5]);
    t.cstPer = db::toDouble(r[first + 6]);
    t.taxOnMrpFlag = r[first + 7].isNull() ? QStringLiteral("0") : QString::number(db::toInt(r[first + 7]));
    return t;
}

std::optional<ItemTaxRates> readItemTaxRates(qint64 itemId)
{
    if (itemId <= 0) return std::nullopt;
    const auto rows =
        companyDb().rows("SELECT " + kItemTaxColumns + " FROM tblItemMaster WHERE ItemID = ?", {itemId});
    if (rows.empty()) return std::nullopt;
    return itemTaxRatesOf(rows.front());
}

namespace {
QString num(double v) { return plainNumber(v); }
} // namespace

void applyTaxPercentages(LineTable& t, int r, TaxMode mode, const std::optional<ItemTaxRates>& item,
                         const TaxPlace& place)
{
    // Cleared first because the cases below write only the heads they use; otherwise an old IGST%
    // would remain beside a new CGST% and SGST%.
    for (int c : {ColCgstPer, ColCgstAmt, ColSgstPer, ColSgstAmt, ColIgstPer, ColIgstAmt})
        t.setCell(r, c, "0");
    if (mode == TaxMode::None || !item) {
        if (mode == TaxMode::None) {
            for (int c : {ColCessPer, ColCessAmt, ColFcPer, ColFcAmt}) t.setCell(r, c, "0");
        }
        return;
    }
    const ItemTaxRates& it = *item;
    switch (mode) {
    case TaxMode::VAT:
    case TaxMode::CST:
        // These modes have a single rate, which is carried in the CGST% column while SGST% and
        // IGST% stay 0.
        t.setCell(r, ColCgstPer, num(mode == TaxMode::VAT ? it.gstPer : it.cstPer));
        t.setCell(r, ColAst, it.taxOnMrpFlag);
        t.setCell(r, ColFcPer, "0");
        break;
    case TaxMode::TaxOnMRP:
        t.setCell(r, ColCgstPer, num(it.gstPer));
        t.setCell(r, ColAst, "0");
        t.setCell(r, ColCessPer, "0");
        t.setCell(r, ColFcPer, "0");
        break;
    case TaxMode::GST:
        if (place.untaxed()) {
            t.setCell(r, ColCessPer, "0");
            t.setCell(r, ColFcPer, "0");
            break;
        }
        if (place.igst()) {
            t.setCell(r, ColIgstPer, num(it.igst));
        } else {
            t.setCell(r, ColCgstPer, num(it.cgst));
            t.setCell(r, ColSgstPer, num(it.sgst));
        }
        t.setCell(r, ColCessPer, num(it.cess));
        t.setCell(r, ColFcPer, place.floodCess() ? num(it.floodCess) : QStringLiteral("0"));
        break;
    case TaxMode::None:
        break;
    }
}

void ChangeTaxPercentages(LineTable& t, TaxMode mode, const TaxPlace& place)
{
    for (int r = 1; r < t.rowCount(); ++r) {
        const qint64 id = t.itemId(r);
        // Mode None needs no rates, so the database is not asked; in other modes each row with an
        // item costs one query.
        applyTaxPercentages(t, r, mode, mode == TaxMode::None ? std::nullopt : readItemTaxRates(id),
                            place);
    }
}

void moveTaxHeads(LineTable& t, int r, TaxMode mode, const TaxPlace& place, const ItemRatesOf& itemRates)
{
    if (mode != TaxMode::GST) return;
    const qint64 id = t.itemId(r);
    auto value = [&](int c) { return Numbers::Val(t.cell(r, c)); };
    // Added up before any cell is written, since the steps below overwrite these same cells.
    const double billed = value(ColCgstPer) + value(ColSgstPer) + value(ColIgstPer);
    if (place.untaxed()) {
        for (int c : {ColCgstPer, ColCgstAmt, ColSgstPer, ColSgstAmt, ColIgstPer, ColIgstAmt, ColCessPer, ColFcPer})
            t.setCell(r, c, "0");
        return;
    }
    // A line zeroed by the untaxed branch also arrives here at its next move, and then takes its
    // item's present rates.
    if (billed == 0) {
        applyTaxPercentages(t, r, mode, id > 0 ? itemRates(id) : std::nullopt, place);
        return;
    }
    for (int c : {ColCgstAmt, ColSgstAmt, ColIgstAmt}) t.setCell(r, c, "0");
    // The total is kept: 9 + 9 becomes IGST 18, and IGST 18 becomes 9 and 9. An uneven split is
    // not remembered, so 10 + 8 also returns as 9 and 9.
    if (place.igst()) {
        t.setCell(r, ColCgstPer, "0");
        t.setCell(r, ColSgstPer, "0");
        t.setCell(r, ColIgstPer, num(billed));
    } else {
        t.setCell(r, ColCgstPer, num(billed / 2));
        t.setCell(r, ColSgstPer, num(billed / 2));
        t.setCell(r, ColIgstPer, "0");
    }
    // A flood cess already on the line is kept where the place takes it. Only a 0 is filled from
    // the item, and it stays 0 when the item is not found.
    if (!place.floodCess()) {
        t.setCell(r, ColFcPer, "0");
    } else if (value(ColFcPer) == 0 && id > 0) {
        const std::optional<ItemTaxRates> item = itemRates(id);
        t.setCell(r, ColFcPer, num(item ? item->floodCess : 0));
    }
}

void MoveTaxHeads(LineTable& t, TaxMode mode, const TaxPlace& place, const ItemRatesOf& itemRates)
{
    for (int r = 1; r < t.rowCount(); ++r) moveTaxHeads(t, r, mode, place, itemRates);
}

} // namespace sales
