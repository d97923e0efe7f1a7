#include "sales/SalesColumns.h"

namespace sales {

namespace {
struct ColDef { const char* heading; int width; };
const ColDef kCols[ColCount] = {
    {"", 1000}, {"ItemCode", 3000}, {"ItemName", 3000}, {"Batch", 2000}, {"Expiry", 1500},
    {"Qty", 900}, {"Free", 900}, {"PTR", 900}, {"RATE", 1000}, {"MRP", 1200},
    {"Amount", -1}, {"DiscPer", 1000}, {"DiscAmt", 1000}, {"BillDisc", 1200},
    {"TaxableAmt", 1400}, {"CGST%", 1000}, {"CGSTAMT", 1400}, {"SGST%", 1000},
    {"SGSTAMT", 1400}, {"IGST%", 1000}, {"IGSTAMT%", 1400}, {"CessAmt", 800},
    {"CessPer", 1600}, {"FC Per", 1000}, {"FC Amt", 1400}, {"", 0}, {"", 0},
    {"NetAmount", 3000}, {"", 0}, {"RateInclusive%", 1000}, {"", 0}, {"", 0}, {"", 0},
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},
    {"SRateExcl", 0},
};
} // namespace

QString columnHeading(int col)
{
    return col >= 0 && col < ColCount ? QString::fromLatin1(kCols[col].heading) : QString();
}

int columnDefaultWidth(int col) { return col >= 0 && col < ColCount ? kCols[col].width : -1; }

int columnCounterWidth(int col)
{
    // About 14500 twips: the grid of a bill on a 1024-pixel screen.
    switch (col) {
    case ColSlNo: return 400;
    case ColItemCode: return 1200;
    case ColItemName: return 1550;
    // A batch code of eight characters shows whole beside the batch list's
    // arrow, in the grid's bold letters.
    case ColBatch: return 1550;
    // An expiry of the widest month ("31/May/27") shows on one line.
    case ColExpiry: return 1200;
    case ColQty: return 750;
    case ColFree: return 700;
    case ColRate: case ColMrp: return 1000;
    case ColTaxable: return 1350;
    case ColCgstPer: case ColSgstPer: case ColIgstPer: return 850;
    case ColNet: return 1300;
    default: return 0;
    }
}

int columnResetWidth(int col)
{
    switch (col) {
    case 0: return 1000;
    case 1: case 2: case 27: return 3000;
    case 3: return 2000;
    case 4: return 1500;
    case 5: case 6: case 7: return 900;
    case 8: case 11: case 12: case 15: case 17: case 19: case 23: case 29: return 1000;
    case 9: case 10: case 13: return 1200;
    case 14: case 16: case 18: case 20: case 24: return 1400;
    case 21: return 800;
    case 22: return 1600;
    case 41: return -1;
    default: return 0;   // 25, 26, 28, 30 .. 40
    }
}

} // namespace sales
