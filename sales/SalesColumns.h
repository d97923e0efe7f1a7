#pragma once
// The fixed column map of the sales bill's line grid. Row 0 holds the
// headings; rows 1 .. last are lines, the last one the empty entry row.

#include <QString>

namespace sales {

enum Col : int {
    ColSlNo = 0, ColItemCode = 1, ColItemName = 2, ColBatch = 3, ColExpiry = 4,
    ColQty = 5, ColFree = 6, ColPtr = 7, ColRate = 8, ColMrp = 9, ColAmount = 10,
    ColDiscPer = 11, ColDiscAmt = 12, ColBillDisc = 13, ColTaxable = 14,
    ColCgstPer = 15, ColCgstAmt = 16, ColSgstPer = 17, ColSgstAmt = 18,
    ColIgstPer = 19, ColIgstAmt = 20, ColCessAmt = 21, ColCessPer = 22,
    ColFcPer = 23, ColFcAmt = 24, ColFreeMedTax = 25, ColTax2 = 26, ColNet = 27,
    ColSratePercent = 28, ColRateIncl = 29, ColAst = 30, ColStoredDisc = 31,
    ColPRate = 32, ColMfgDate = 33, ColMnfCode = 34, ColTaxOnMrp = 35, ColQoh = 36,
    ColAddTax = 37, ColFirstPoint = 38, ColMrpTaxIncl = 39, ColSchemes = 40,
    ColSRateExcl = 41,
    ColCount = 42
};

// Heading of a column in row 0 ("" for the hidden ones).
QString columnHeading(int col);
// Default width in twips (-1: not set).
int columnDefaultWidth(int col);
// Width in twips of a new user's grid: the columns a counter reads, the rest
// hidden (0) until the user widens them again ("reset Row width" shows all).
int columnCounterWidth(int col);
// The widths the "reset Row width" question puts back (-1: keep).
int columnResetWidth(int col);

} // namespace sales
