#pragma once
// A purchase bill as the purchase logic sees it: the header boxes, the bill
// adjustments, the computed totals and one record per line of the grid. The
// window copies its controls into this record and back; the arithmetic, the
// save and the load work on it without widgets.

#include <QDate>
#include <QString>
#include <vector>

namespace purchase {

// Columns of the purchase grid (row 0 holds the headings).
enum Col : int {
    ColSlNo = 0, ColItemName = 1, ColItemCode = 2, ColBatch = 3, ColMfgDate = 4, ColExpiry = 5,
    ColQty = 6, ColFree = 7, ColMrp = 8, ColPrate = 9, ColPtr = 10, ColSrate = 11, ColAmount = 12,
    ColDisPer = 13, ColDiscount = 14, ColTaxable = 15, ColInvDisc = 16, ColCgstPer = 17,
    ColCgstAmt = 18, ColSgstPer = 19, ColSgstAmt = 20, ColIgstPer = 21, ColIgstAmt = 22,
    ColCessPer = 23, ColCessAmt = 24, ColNet = 25, ColRateInclSales = 26, ColRateIncl = 27,
    ColConversion = 28,
    ColCount = 29
};
QString columnHeading(int col);

// The tax modes of the tax-mode box, by position.
enum class TaxMode { None = 0, KGST = 1, CST = 2, VAT = 3, GST = 4 };
QString taxModeText(TaxMode m);   // "<None>", "KGST (Intra)", "CST   (Inter)", "VAT", "GST"
// The mode a stored TaxType text opens with ("VAT" and "GST" open as GST);
// fallback for any other text.
TaxMode taxModeFromStored(const QString& text, TaxMode fallback);

struct PurchaseLine {
    qint64 itemId = 0;
    QString nameText;      // column 1 (the item as shown)
    QString codeText;      // column 2
    QString batch;
    QString mfgDate;       // as typed or shown; read at save
    QString expiry;
    double qty = 0, free = 0, mrp = 0, prate = 0, ptr = 0, srate = 0;
    double amount = 0, disPer = 0, discount = 0, taxable = 0, invDiscAmt = 0;
    double cgstPer = 0, cgstAmt = 0, sgstPer = 0, sgstAmt = 0, igstPer = 0, igstAmt = 0;
    double cessPer = 0, cessAmt = 0, net = 0;
    bool rateInclusiveSales = false;
    bool rateInclusive = false;   // the purchase rate includes tax
    double conversion = 1;
    int row = 0;           // the grid row it came from (window only)
    // What is wrong with a figure typed in the line (a cell that is not a
    // number); the save refuses the line with it. Empty when all read.
    QString badFigure;

    double taxPer() const { return cgstPer + sgstPer + igstPer; }
    double taxAmount() const { return cgstAmt + sgstAmt + igstAmt; }
    // The purchase rate net of tax.
    double unitRate() const;
};

struct PurchaseBill {
    // header
    QString vchType = QStringLiteral("Purchase");
    bool editMode = false;
    int storedStateId = 0;          // a stored bill's place of supply as it was opened
    qint64 invId = 0;          // 0 for a new bill until it is saved
    qint64 autoNumber = 0;
    // A stored bill's rows as they were opened (see posting::storedStamp); a
    // re-save is refused when they changed since. Empty: only checked for being there.
    QString storedStamp;
    QString invNo;             // the supplier's invoice number
    QDate invDate, stockDate;
    QString mop = QStringLiteral("Cash");
    QString party;
    qint64 ledgerId = 101;
    TaxMode taxMode = TaxMode::GST;
    QString gstType;           // GSTR-1 section (cboTaxType)
    int stateId = 0;           // place of supply
    QString partyGstin;
    QString billType = QStringLiteral("Regular Purchase");
    qint64 orderId = 0;        // the purchase order the bill is made from (0: none)
    QString narration;

    // bill adjustments
    double discPer = 0, discountAmt = 0;
    bool discPerEnabled = true, discAmtEnabled = true;
    double otherExp = 0, creditNote = 0, cashDisc = 0, cessOnTax = 0, roundOff = 0;
    bool taxForFree = false, manualTaxEntry = false;

    // totals (computed)
    double grossAmount = 0, amount = 0, itemDisc = 0, taxableAmt = 0, nTaxableAmt = 0;
    double taxAmount = 0, netAmt = 0, qtyTot = 0, cgstTot = 0, sgstTot = 0, igstTot = 0;
    double saleAmt = 0, balance = 0;
    bool interState = false;

    std::vector<PurchaseLine> lines;
};

} // namespace purchase
