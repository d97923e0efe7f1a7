#pragma once
// Filling the bill print record from a sales or a purchase bill. The bill
// windows copy their boxes and grid lines into these plain structures and call
// the fillers; the fillers read the party's ledger row and the item master.

#include "core/db/Database.h"
#include "printing/BillPrintRecord.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <algorithm>

namespace printing {

// The text cut into pieces of `width` characters, each trimmed and preceded by
// "£". A text not longer than width, and any text when width is 0, comes back
// unchanged.
QString WrapForPrint(const QString& text, int width);

struct SalesBillLine {
    int slNo = 0;
    qint64 itemId = 0;
    QString mnfCode, batch;
    QDate expiry, mnfDate;
    double ptr = 0, rate = 0, mrp = 0, qty = 0, freeQty = 0;
    double discPer = 0, discAmt = 0, taxableAmt = 0;
    double cgstPer = 0, cgstAmt = 0, sgstPer = 0, sgstAmt = 0, igstPer = 0, igstAmt = 0;
    double floodCessPer = 0, floodCessAmt = 0, extraTaxAmt = 0, netAmount = 0;
    double cessPer = 0, cessAmt = 0;   // the compensation cess, inside netAmount
    bool rateIncludesTax = false;   // the line's "Yes" column
    bool taxOnMrp = false;
};

struct SalesBillData {
    QString vchType = QStringLiteral("Sales");
    qint64 internalId = 0;           // the stored bill's id (0 for a new bill)
    QString caption;                 // the window's caption
    QString modeOfPayment;           // "Cash" / "Credit"
    QDate billDate;
    QString vchNo;
    QString partyName;
    qint64 partyLedgerId = 0;
    QString typedAddress;
    QString partyGstin, taxType, placeOfSale;
    QString billDiscPer;             // as typed
    QString discountAmtText;         // invoice discount as typed
    QString payableAmount;           // as shown
    QString itemsQtyCaption;         // item count and quantity caption
    QString salesMan, taxSplit, narration;
    QString billType = QStringLiteral("Regular Sales");   // the bill type box ("Export With pay" …)
    QString taxMode = QStringLiteral("GST");              // the tax mode box ("TaxOnMRP" …)
    double billAmount = 0, discount = 0, itemDiscount = 0, otherExpense = 0;
    double amountTotal = 0, nonTaxable = 0, taxableAmount = 0, taxAmount = 0;
    double creditNote = 0, cessOnTaxCaption = 0, cessOnTax = 0, roundOff = 0;
    double floodCessTot = 0, sgstTotal = 0, cgstTotal = 0, igstTotal = 0;
    double cashDiscount = 0, cashDisPer = 0;
    QVector<SalesBillLine> lines;    // the bill's lines, without the empty entry row

    // The credit note the paper sets against the bill: at most the bill
    // amount, so that a bill never asks the shop to pay.
    double creditSetAgainst() const { return std::clamp(creditNote, 0.0, std::max(0.0, billAmount)); }
};

struct PurchaseBillLine {
    int slNo = 0;
    qint64 itemId = 0;               // 0: the empty entry row, not printed
    QString batch;
    QDate expiry;
    double ptr = 0, mrp = 0, prate = 0, qty = 0, freeQty = 0, amount = 0, discount = 0;
    double cgstPer = 0, sgstPer = 0, igstPer = 0, cgstAmt = 0, sgstAmt = 0, igstAmt = 0;
    double netAmount = 0;
};

struct PurchaseBillData {
    QString vchType = QStringLiteral("Purchase");
    QString caption;
    QString modeOfPayment;
    QDate billDate;
    QString vchNo;                   // the supplier's invoice number
    QString supplierName;
    qint64 supplierLedgerId = 0;
    QString partyGstin;              // the supplier's GSTIN the bill holds ("" or "0": none)
    QString discountAmtText;
    QString narration;
    double balance = 0, discountAmt = 0, otherExp = 0, grossAmount = 0, taxAmount = 0;
    double taxableAmt = 0, cessOnTax = 0, roundOff = 0;
    QVector<PurchaseBillLine> lines;
};

// Fill `out` from a sales bill. testPrint: every item name and code reads
// "Test Print Item".
void FillSalesPrintRecord(const db::Database& db, const SalesBillData& bill, bool testPrint,
                          BillPrintRecord& out);
void FillPurchasePrintRecord(const db::Database& db, const PurchaseBillData& bill,
                             BillPrintRecord& out);

} // namespace printing
