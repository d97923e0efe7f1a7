/*
 * Turns the rows of the sales grid into the line records the bill printing takes, one record for
 * each row between the headings and the entry row. Figures are copied as the grid holds them, so
 * the amounts must have been worked out before the call.
 */
#include "sales/SalesPrintLines.h"

#include "core/Dates.h"
#include "sales/SalesColumns.h"

namespace sales {

QVector<printing::SalesBillLine> billPrintLines(const LineTable& t, bool withDates)
{
    QVector<printing::SalesBillLine> lines;
    // The last index is rowCount - 2 because the final row is the entry row: with 5 rows, rows 1
    // to 3 are taken. A grid with headings and entry row only gives an empty list.
    for (int r = 1; r <= t.rowCount() - 2; ++r) {
        printing::SalesBillLine l;
        l.slNo = r;
        l.itemId = t.itemId(r);
        l.mnfCode = t.cell(r, ColMnfCode);
        l.batch = t.cell(r, ColBatch);
        // Without dates, expiry and mnfDate keep their defaults and no cell text is parsed.
        if (withDates) {
            l.expiry = Dates::parse(t.cell(r, ColExpiry));
            l.mnfDate = Dates::parse(t.cell(r, ColMfgDate));
        }
        l.ptr = t.value(r, ColPtr);
        l.rate = t.value(r, ColRate);
        l.mrp = t.value(r, ColMrp);
        l.qty = t.value(r, ColQty);
        l.freeQty = t.value(r, ColFree);
        l.discPer = t.value(r, ColDiscPer);
        l.discAmt = t.value(r, ColDiscAmt);
        l.taxableAmt = t.value(r, ColTaxable);
        l.cgstPer = t.value(r, ColCgstPer);
        l.cgstAmt = t.value(r, ColCgstAmt);
        l.sgstPer = t.value(r, ColSgstPer);
        l.sgstAmt = t.value(r, ColSgstAmt);
        l.igstPer = t.value(r, ColIgstPer);
        l.igstAmt = t.value(r, ColIgstAmt);
        l.floodCessPer = t.value(r, ColFcPer);
        l.floodCessAmt = t.value(r, ColFcAmt);
        l.cessPer = t.value(r, ColCessPer);
        l.cessAmt = t.value(r, ColCessAmt);
        l.extraTaxAmt = t.value(r, ColTax2);
        l.netAmount = t.value(r, ColNet);
        l.rateIncludesTax = t.cell(r, ColRateIncl).trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
        l.taxOnMrp = t.value(r, ColTaxOnMrp) != 0;
        lines << l;
    }
    return lines;
}

} // namespace sales
