#include "sales/SalesTaxRules.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "sales/SalesColumns.h"

namespace sales {

std::optional<ItemTaxRates> readItemTaxRates(qint64 itemId)
{
    if (itemId <= 0) return std::nullopt;
    const auto rows = companyDb().rows(
        "SELECT CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, FloodCessPer, GSTPER, CSTPER, "
        "BlnTaxONMRP FROM tblItemMaster WHERE ItemID = ?",
        {itemId});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    ItemTaxRates t;
    t.cgst = db::toDouble(r[0]);
    t.sgst = db::toDouble(r[1]);
    t.igst = db::toDouble(r[2]);
    t.cess = db::toDouble(r[3]);
    t.floodCess = db::toDouble(r[4]);
    t.gstPer = db::toDouble(r[5]);
    t.cstPer = db::toDouble(r[6]);
    t.taxOnMrpFlag = r[7].isNull() ? QStringLiteral("0") : QString::number(db::toInt(r[7]));
    return t;
}

namespace {
QString num(double v) { return plainNumber(v); }
} // namespace

void applyTaxPercentages(LineTable& t, int r, TaxMode mode, const std::optional<ItemTaxRates>& item,
                         const TaxPlace& place)
{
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
        applyTaxPercentages(t, r, mode, mode == TaxMode::None ? std::nullopt : readItemTaxRates(id),
                            place);
    }
}

} // namespace sales
