#pragma once
// Which documents are under GST: the first day of GST and the tax modes of the
// taxes it replaced. The GST returns and the GST statements read only these.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace gst {

// The first day of GST: 1 July 2017.
QDate gstStartDate();

// A tax mode of the taxes GST replaced, as the bill windows store it: "VAT",
// "KGST (Intra)", "CST   (Inter)", "TaxOnMRP" (any letter case, "KGST" and
// "CST" alone too).
bool isPreGstTaxMode(const QString& taxMode);

// A bill under GST: dated from the first day of GST and not in a tax mode of
// the earlier taxes. Bills in mode "GST" and bills without tax (exports and
// supplies to special economic zones without payment, exempt goods) are;
// VAT bills belong to the VAT return alone.
bool isGstBill(const QString& taxMode, const QDate& date);

// The tax-mode half of that test as an SQL condition on a tax-mode column:
// not in a mode of the earlier taxes (a bill without tax counts as GST).
QString gstTaxModeSql(const QString& taxModeColumn);

// The same test as an SQL condition on a document's tax-mode and date
// columns. `dateParam` is the placeholder for a date (the dialect's); the first
// day of GST is appended to `params`.
QString gstBillSql(const QString& taxModeColumn, const QString& dateColumn, const QString& dateParam,
                   QVariantList& params);

// A bill line's GST rate (CGST + SGST + IGST %) and its GST amount as SQL;
// `alias` names the line table.
QString gstRateSql(const QString& alias);
QString gstAmountSql(const QString& alias);

// The value a line was taxed on, as SQL (taxedValue for every line): its
// taxable value, or, where the GST was charged on the free goods too, the
// value of the billed and the free goods together, to the paisa (free goods
// alone that bore GST: the value it was charged on). `taxable`
// and `qty` name the line's columns.
QString taxedValueSql(const QString& taxable, const QString& qty, const QString& alias);

// The kinds a sales return is stored under.
const QStringList& salesReturnKinds();

// "?, ?, ?": n bound values of an IN list.
QString placeholders(qsizetype n);

} // namespace gst
