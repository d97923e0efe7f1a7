#pragma once
// Reading a supplier's invoice through an import template: the header fields
// from single cells into label texts, and the lines, row by row from the
// template's first line row until the first empty item name, into the texts of
// the import grid. Dates are converted from the template's forms to
// "dd-MM-yyyy" (two-digit years are 20yy; an expiry given by month and year is
// the last day of that month); number cells are checked and shown in their
// shortest form. A cell that does not convert stops the reading with a message
// naming its line.

#include "core/db/Database.h"
#include "purchase/ImportTemplate.h"
#include "purchase/InvoiceSheet.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <vector>

namespace purchase {

// Columns of the import grid (row 0 holds the headings).
enum ImportCol : int {
    ICNo = 0, ICItemCode, ICItemName, ICCust1, ICCust2, ICCust3, ICCust4, ICBatch, ICExpiry, ICQty,
    ICFree, ICPrate, ICSrate, ICMrp, ICCgstPer, ICCgstAmt, ICSgstPer, ICSgstAmt, ICIgstPer, ICIgstAmt,
    ICDiscount, ICRateIn, ICDummy, ImportColCount
};
QString importHeading(int col);
bool importColumnRightAligned(int col);

// The label texts of the header fields.
struct InvoiceHeader {
    QString date, invNo, taxMode, party, mop, discount, amount, expense, gstNo, state;
    bool partyFound = true;   // false: a supplier name that no ledger has (shown in red)
};

struct InvoiceRead {
    InvoiceHeader header;
    std::vector<QStringList> lines;   // ImportColCount texts each
    QString error;                    // the reason the reading stopped; empty when read
    bool ok() const { return error.isEmpty(); }
};

// Reads the invoice. `previous` gives the labels that a template without the
// field's cell leaves as they were (date, tax mode, party, mode of payment).
InvoiceRead readInvoice(const InvoiceSheet& sheet, const ImportTemplate& t, const InvoiceHeader& previous,
                        const db::Database& db);

// The date of an invoice-date cell text in one of invoiceDateFormats() (or a
// date cell's own "dd-MMM-yyyy"); invalid when it does not convert.
QDate convertInvoiceDate(const QString& text, const QString& format);
// The date of an expiry cell text in one of expiryFormats() (or a date cell's
// own "dd-MMM-yyyy"); invalid when it does not convert.
QDate convertExpiry(const QString& text, const QString& format);
// The grid's and labels' form of a converted date, and back.
QString shownDate(const QDate& d);     // "dd-MM-yyyy"
QDate readShownDate(const QString& text);

// A cell text read as a number: blanks around it and thousands separators
// allowed; nullopt when it is not a number.
std::optional<double> readNumber(const QString& text);
// The text between a cell text's first colon and its next colon or its end.
QString afterColon(const QString& text);
// The leading number of a text, as plain decimal text ("12.50abc" -> "12.5").
QString leadingNumberText(const QString& text);

} // namespace purchase
