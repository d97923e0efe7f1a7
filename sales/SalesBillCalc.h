#pragma once
// The arithmetic of a sales bill: every line's amounts, discounts, taxable
// value, taxes and net amount, and the bill's totals, worked out on the lines
// as read (SalesLines) and to the figures the window shows (each amount goes
// on from its value in the amount format).

#include "core/GstRules.h"
#include "sales/SalesLineTable.h"
#include "sales/SalesLines.h"

#include <QDate>
#include <QString>

namespace sales {

// The tax modes of the tax-mode box, by index.
enum class TaxMode { None = 0, VAT = 1, TaxOnMRP = 2, CST = 3, GST = 4 };
QString taxModeText(TaxMode m);                 // "<None>", "VAT", "TaxOnMRP", "CST", "GST"
TaxMode taxModeFromText(const QString& text, TaxMode fallback);   // stored TaxType, any case

// Settings the arithmetic reads (the window reads them when it loads).
struct CalcSettings {
    bool taxOnFree = true;          // BLNTAXONFREE is 1
    int roundOffMode = 1;           // 0 none, 1 normal, 2 upward, 3 downward, 4 manual
    double roundOffBlock = 0.5;
    QString amtFormat = QStringLiteral("#0.00");
    QString qtyFormat = QStringLiteral("#0.00");
    int companyStateCode = 0;       // gStateCode
};

// The bill's boxes (as numbers: the window reads them through the figure
// reader) and its totals, as the window shows them and as numbers.
struct BillBoxes {
    // read
    double discPer = 0;             // txtDiscPer
    double discount = 0;            // txtDiscountAmt as typed: the discount when discPer is 0
    double cashDisc = 0;            // txtCashDisc
    double otherExp = 0;            // txtOtherExp
    double roundOffTyped = 0;       // txtRoundOff: the round-off when the mode is manual or none
    double creditNote = 0;          // txtCreditNote
    QString partyGstin;             // txtpartyGSTN
    int stateCode = 0;              // the chosen place of supply
    int storedStateCode = 0;        // a stored bill's place of supply as it was opened
    TaxMode taxMode = TaxMode::GST;
    QString billType;               // cboBillType: an SEZ or export bill is taxed as such
    bool editMode = false;          // a stored bill is shown
    QDate billDate;                 // decides the B2CL limit
    // written, as shown
    QString discountAmt;            // txtDiscountAmt: written when discPer is above 0
    QString roundOff;               // txtRoundOff: written unless the mode is manual or none
    // freeGoods: the value of free goods taxed with the billed ones, shown
    // beside taxableAmt and not in it (taxable + non-taxable + taxes = net)
    QString grossAmount, itemDisc, amount, taxableAmt, freeGoods, nTaxableAmt, taxAmount, cessOnTax,
        floodCessTot, cgstTot, sgstTot, igstTot, netAmt, balance, billAmount, totQty, taxSplit,
        interState;
    QString taxType;                // cboTaxType: written for new bills only
    // written, the numbers the totals show (what the bill stores)
    struct Totals {
        double discount = 0, roundOff = 0, taxable = 0, freeGoods = 0, nonTaxable = 0, tax = 0, cess = 0,
               floodCess = 0,
               cgst = 0, sgst = 0, igst = 0, net = 0, balance = 0;
    } totals;
};

// Recomputes every line (rows 1 .. last, the entry row included) and the
// totals; the cells worked out are left in lines.shown for the grid.
void CalcAmounts(SalesLines& lines, BillBoxes& boxes, const CalcSettings& settings);
// The same on the grid: its lines read once, worked out and shown.
void CalcAmounts(LineTable& lines, BillBoxes& boxes, const CalcSettings& settings);

// The short table of taxable value and tax per total rate (CGST+SGST+IGST):
// a heading line and one line per rate, in the order the rates first occur.
QString GetTaxSplitString(const SalesLines& lines);
QString GetTaxSplitString(const LineTable& lines);

// Numbers::Format with a short path for the plain patterns "#0", "#0.00" ...
QString formatAs(double value, const QString& pattern);

// A number as plain decimal text without binary noise: 30.3, 380, -0.3.
QString plainNumber(double value);

// True when the place of supply lies in another state than the company's.
bool isInterState(int stateCode, int companyStateCode);

// Whether a bill is a supply to another state: as its supply says; a stored
// GST bill at the place of supply it was stored with, as its lines were taxed
// (gst::storedInterState).
bool billIsInterState(const gst::Supply& supply, bool stored, TaxMode mode, int place, int storedPlace,
                      double cgstAndSgst, double igst);

} // namespace sales
