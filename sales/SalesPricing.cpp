/*
 * Works out prices and percentages from a bill's line table and from typed texts. applyPriceList
 * reads one list row from the company database and hands it to applyPriceListRow, which writes PTR
 * first and then, where its conditions hold, a RATE built on that new PTR. The other functions
 * return a text or a number and leave the table as it is.
 */
#include "sales/SalesPricing.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "sales/SalesColumns.h"

namespace sales {

using Numbers::Val;

std::optional<PriceListRow> readPriceListRow(qint64 plid, qint64 itemId)
{
    const auto rows = companyDb().rows(
        "SELECT CalculationType, SrPercent FROM tblPriceList WHERE PLID = ? AND ItemID = ?",
        {plid, itemId});
    if (rows.empty()) return std::nullopt;
    return PriceListRow{db::toText(rows.front()[0]), db::toDouble(rows.front()[1])};
}

double priceListPtr(const PriceListRow& row, double rate, double purchaseRate)
{
    // Letter case is ignored, and a type other than BasedOnSRate, an empty one included, falls to
    // the purchase rate. A base of 80 with srPercent 5 gives 80 + 80 x 5 / 100 = 84.
    const double base = row.calculationType.toUpper() == "BASEDONSRATE" ? rate : purchaseRate;
    return base + base * row.srPercent / 100;
}

void applyPriceListRow(LineTable& t, int r, const std::optional<PriceListRow>& list,
                       bool blnEditSaleRate, const QString& amtFormat)
{
    if (!list) return;
    t.setCell(r, ColPtr,
              Numbers::Format(priceListPtr(*list, t.value(r, ColRate), t.value(r, ColPRate)), amtFormat));
    const double sratePer = t.value(r, ColSratePercent);
    if (sratePer > 0 && t.value(r, ColTaxOnMrp) > 0 && blnEditSaleRate) {
        const double mrpWo = mdlMain::RemoveTax(t.value(r, ColMrp),
                                                t.value(r, ColCgstPer) + t.value(r, ColSgstPer), 0);
        // Needs the PTR written above, so the order matters. PTR 84, an MRP of 100 once its tax is
        // out and 10 percent give 84 + 10 = 94.
        t.setCell(r, ColRate, Numbers::Format(t.value(r, ColPtr) + mrpWo * sratePer / 100, amtFormat));
    }
}

void applyPriceList(LineTable& t, int r, qint64 plid, bool blnPriceList, bool blnEditSaleRate,
                    const QString& amtFormat)
{
    if (!blnPriceList || plid < 1) return;
    applyPriceListRow(t, r, readPriceListRow(plid, t.itemId(r)), blnEditSaleRate, amtFormat);
}

// The percentage is taken over the PTR, not over the rate: PTR 80 and rate 100 give 20 / 80 x 100
// = 25.00, and rateFromProfit turns 80 and 25 back into 100.00.
QString profitPercent(const QString& ptr, const QString& srate)
{
    const double p = Val(ptr);
    if (p == 0) return {};
    return Numbers::Format((Val(srate) - p) / p * 100, "#0.00");
}

QString rateFromProfit(const QString& ptr, const QString& profitPer)
{
    const double p = Val(ptr);
    return Numbers::Format(p + p * Val(profitPer) / 100, "#0.00");
}

QString percentOf(const QString& total, const QString& percent, const QString& amtFormat)
{
    return Numbers::Format(Val(total) * Val(percent) / 100, amtFormat);
}

QString discPerFromAmount(const LineTable& t, int r, const QString& discAmt, const QString& amtFormat)
{
    const double taxSum = t.value(r, ColSgstPer) + t.value(r, ColCgstPer) + t.value(r, ColIgstPer)
                          + t.value(r, ColFcPer) + t.value(r, ColCessPer);
    const double rate = t.value(r, ColRate);
    const double rateWo = t.cell(r, ColRateIncl).compare("YES", Qt::CaseInsensitive) == 0
                              ? mdlMain::RemoveTax(rate, taxSum, 0)
                              : rate;
    const double lineValue = rateWo * t.value(r, ColQty);
    if (lineValue == 0) return {};
    return Numbers::Format(Val(discAmt) / lineValue * 100, amtFormat);
}

double GetSavings(const LineTable& t)
{
    double s = 0;
    // The heading row and the empty entry row at the end stay out. A line whose RATE is above its
    // MRP lowers the sum.
    for (int r = 1; r < t.rowCount() - 1; ++r) {
        const double q = t.value(r, ColQty);
        s += q * t.value(r, ColMrp) - q * t.value(r, ColRate);
    }
    return Numbers::RoundHalfUp(s, 9);
}

} // namespace sales
