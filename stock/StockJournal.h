#pragma once
// A stock voucher of the stock journal (receipt note, delivery note, sales
// return, purchase return) as the window shows it: the header values and the
// lines, each line the 28 cells of the window's grid plus its item id and,
// for a line brought in from a waiting sales return, that source line.
//
// Cells hold text as the grid shows it; readers take their numeric value
// (text that is not a number counts as 0). The save checks the typed numbers
// strictly (StockJournalStore).

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace stock {

// Window modes.
enum WinMode : int { ReceiptNote = 3, DeliveryNote = 4, SalesReturn = 5, PurchaseReturn = 6 };

QString kindOfMode(int mode);        // "Receipt Note" …; empty for another mode
int modeOfKind(const QString& kind); // 3 … 6; 0 for another kind

// Grid columns.
enum Col : int {
    ColSlNo = 0, ColItem, ColBatch, ColMfgDate, ColExpiry, ColQtyIn, ColQtyOut, ColFree, ColPRate,
    ColPtr, ColSRate, ColMrp, ColCgstPer, ColCgstAmt, ColSgstPer, ColSgstAmt, ColIgstPer, ColIgstAmt,
    ColAmount, ColSratePercent, ColSalesRateIncl, ColPurchRateIncl, ColMedicine, ColAddTax, ColTaxable,
    ColCessAmt, ColCessPer, ColUnused, ColumnCount
};

// Tax modes by index of the tax mode list.
enum TaxMode : int { TaxNone = 0, TaxVAT = 1, TaxKGST = 2, TaxCST = 3, TaxGST = 4 };
const QStringList& taxModeTexts();    // "<None>", "VAT", "KGST", "CST", "GST"
int taxModeFromText(const QString& text, int fallback = TaxGST);

struct JournalLine {
    qint64 itemId = 0;
    qint64 sourceVchId = 0;   // a line filled from a waiting sales-return line
    qint64 sourceSlNo = 0;
    int row = -1;             // the window's grid row (not stored)
    std::array<QString, ColumnCount> c;
    // Full dates kept by the grid for the date cells (invalid: read the text).
    QDate mfgDate, expiry;

    double num(int column) const;                 // numeric value of a cell
    bool yes(int column) const;                   // cell reads "YES" (any case, trimmed)
    void set(int column, const QString& text) { c[size_t(column)] = text; }
    const QString& at(int column) const { return c[size_t(column)]; }
};

struct Charge {
    QString name, operation, amount, narration;
};

struct Voucher {
    int mode = ReceiptNote;
    QString kind() const { return kindOfMode(mode); }
    bool editMode = false;
    qint64 vchId = 0;
    QString vchNo;
    QDate vchDate;
    qint64 ledgerId = 101;
    QString party = QStringLiteral("<GEN SUPP>");
    QString mop = QStringLiteral("Credit");
    qint64 salesManId = 0;
    int taxMode = TaxGST;
    QString taxType = QStringLiteral("NONE");
    qint64 stateId = 0;
    QString partyGstin;
    QString billType = QStringLiteral("Regular Sales");
    QString retInvNo;
    QDate retInvDate;
    QString retInvValue = QStringLiteral("0");
    QString narration;
    bool processed = false;
    int returnMode = 0;                 // 0 "Saleable", 1 "Non Saleable"
    QString otherExp, discount;         // as typed
    std::vector<JournalLine> lines;
    std::vector<Charge> charges;

    // Totals (CalculateAmount).
    double amount = 0, taxAmt = 0, cgstTot = 0, sgstTot = 0, igstTot = 0;
    bool interState = false;

    // What the stored voucher looked like when it was opened (edit mode).
    QByteArray stamp;
};

// The date a grid date text reads as ("dd/MMM/yy" and the program's other
// forms); invalid when it does not read.
QDate readCellDate(const QString& text);
QString cellDate(const QDate& d);      // "dd/MMM/yy"; empty for an invalid date
// A number as a plain text (no grouping, no trailing zeros).
QString plainNumber(double v);

} // namespace stock
