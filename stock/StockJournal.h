#pragma once
// A stock voucher of the stock journal (receipt note, delivery note, sales
// return, purchase return) as the window shows it: the header values and the
// lines, each line the 28 cells of the window's grid plus its item id and,
// for a line brought in from a waiting sales return, that source line.
//
// Cells hold text as the grid shows it. The voucher is read once into a
// StockDocument (readDocument: every figure by the documents' one rule, the
// dates as dates); the store and the arithmetic work on that document.

#include "core/document/Figures.h"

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
    ColCessAmt, ColCessPer, ColUnused,
    // The Kerala flood cess a sales return gives back with its bill's other
    // taxes (its bill's rate; hidden, as the cess is).
    ColFcPer, ColFcAmt, ColumnCount
};

// A column's name in messages ("Qty+", "CGST %"); empty for a column without one.
QString columnName(int column);

// Tax modes by index of the tax mode list.
enum TaxMode : int { TaxNone = 0, TaxVAT = 1, TaxKGST = 2, TaxCST = 3, TaxGST = 4 };
const QStringList& taxModeTexts();    // "<None>", "VAT", "KGST", "CST", "GST"
int taxModeFromText(const QString& text, int fallback = TaxGST);

struct JournalLine {
    qint64 itemId = 0;
    qint64 sourceVchId = 0;   // a line filled from a waiting sales-return line
    qint64 sourceSlNo = 0;
    qint64 retInvId = 0;      // a return line: the bill it takes goods back from (0: not chosen)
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

// The header of a stock voucher: the same in the window's voucher (Voucher)
// and in the document its store and arithmetic take (StockDocument).
struct VoucherHeader {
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
    QString narration;
    bool processed = false;
    int returnMode = 0;                 // 0 "Saleable", 1 "Non Saleable"

    // A return: what it gives back of its bills' Bill Amount beyond its
    // lines (its share of their cash discount and round-off), set by its save.
    double billShare = 0;

    // Totals (CalculateAmount).
    double amount = 0, taxAmt = 0, cgstTot = 0, sgstTot = 0, igstTot = 0;
    bool interState = false;

    // What the stored voucher looked like when it was opened (edit mode).
    QByteArray stamp;
};

struct Voucher : VoucherHeader {
    QString retInvValue = QStringLiteral("0");
    QString otherExp, discount;         // as typed
    std::vector<JournalLine> lines;
    std::vector<Charge> charges;
};

// The figures of a line as numbers.
struct LineFigures {
    double qtyIn = 0, qtyOut = 0, free = 0, prate = 0, ptr = 0, srate = 0, mrp = 0;
    double cgstPer = 0, cgstAmt = 0, sgstPer = 0, sgstAmt = 0, igstPer = 0, igstAmt = 0;
    double amount = 0, sratePercent = 0, taxable = 0, cessAmt = 0, cessPer = 0;
    double floodCessPer = 0, floodCessAmt = 0;
    bool salesRateIncl = false, purchRateIncl = false, medicine = false, addTax = false;

    // The figure of a grid column; nullptr for a column that holds none.
    double* figure(int column);
    double value(int column) const;
    double taxes() const { return cgstAmt + sgstAmt + igstAmt + cessAmt + floodCessAmt; }
};

// A line as the store and the arithmetic take it: its ids, its dates and its
// figures read once from the window's cells.
struct StockLine {
    qint64 itemId = 0;
    qint64 sourceVchId = 0;
    qint64 sourceSlNo = 0;
    qint64 retInvId = 0;
    int row = -1;
    QString item, batch;
    QString mfgText, expiryText;        // the date cells as typed, for the messages
    QDate mfgDate, expiry;              // invalid when empty or no date
    LineFigures f;
};

struct StockCharge {
    QString name, operation, narration;
    double amount = 0;
    bool amountTyped = false;
};

// A stock voucher as its store and arithmetic take it.
struct StockDocument : VoucherHeader {
    double retInvValue = 0, otherExp = 0, discount = 0;
    std::vector<StockLine> lines;
    std::vector<StockCharge> charges;
};

// The window's voucher read into a document by the documents' one rule
// (document::FigureReader): the boxes, the charges, then the lines in turn.
// The first figure that does not read stays in `read` (its line and column
// in v.lines); it reads as 0.
StockDocument readDocument(const Voucher& v, document::FigureReader& read);
// The same for running totals while the user types: every figure as the cell
// shows it (document::cellValue), nothing refused; the dates are not read.
StockDocument shownDocument(const Voucher& v);
LineFigures shownFigures(const JournalLine& l);

// A voucher number the store takes (it reads as a number other than 0).
bool isVoucherNumber(const QString& no);

// The date a grid date text reads as ("dd/MMM/yy" and the program's other
// forms); invalid when it does not read.
QDate readCellDate(const QString& text);
QString cellDate(const QDate& d);      // "dd/MMM/yy"; empty for an invalid date
using document::plainNumber;

} // namespace stock
