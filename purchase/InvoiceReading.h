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
#include <array>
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

// A line of the import grid: its ImportColCount texts kept in one string, so
// that an invoice of a few hundred thousand lines fits in little memory.
class ImportLine {
public:
    ImportLine() = default;
    ImportLine(const QStringList& texts);   // NOLINT: a list converts
    QString value(int col) const;
    QString operator[](int col) const { return value(col); }
    void set(int col, const QString& text);
    QStringList toList() const;
    operator QStringList() const { return toList(); }   // NOLINT

    friend bool operator==(const ImportLine& a, const ImportLine& b)
    {
        return a.m_ends == b.m_ends && a.m_text == b.m_text;
    }
    friend bool operator==(const ImportLine& a, const QStringList& b) { return a.toList() == b; }

private:
    QString m_text;                                // the texts one after another
    std::array<quint32, ImportColCount> m_ends{};   // where each text ends in m_text
};

// The lines of the import grid; they read as lists of texts as well.
class ImportLines {
public:
    using value_type = ImportLine;
    using iterator = std::vector<ImportLine>::iterator;
    using const_iterator = std::vector<ImportLine>::const_iterator;

    ImportLines() = default;
    ImportLines(const std::vector<QStringList>& lists);   // NOLINT: lists convert
    operator std::vector<QStringList>() const;           // NOLINT

    size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    const ImportLine& operator[](size_t i) const { return m_lines[i]; }
    ImportLine& operator[](size_t i) { return m_lines[i]; }
    const ImportLine& back() const { return m_lines.back(); }
    const_iterator begin() const { return m_lines.begin(); }
    const_iterator end() const { return m_lines.end(); }
    iterator begin() { return m_lines.begin(); }
    iterator end() { return m_lines.end(); }
    void push_back(ImportLine line) { m_lines.push_back(std::move(line)); }
    void clear() { m_lines.clear(); }

    friend bool operator==(const ImportLines& a, const ImportLines& b) { return a.m_lines == b.m_lines; }

private:
    std::vector<ImportLine> m_lines;
};

struct InvoiceRead {
    InvoiceHeader header;
    ImportLines lines;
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
