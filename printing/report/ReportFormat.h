#pragma once
// Display formats of printed report fields: the format tags the set-up
// replaces, and how a value prints under a format text.

#include <QString>
#include <QVariant>

namespace printing::report {

// The date form that dates print in when a field has no date format (and that
// the tag "GNOKDATE" applies).
inline constexpr const char* kReportDate = "dd-MMM-yyyy";

// The display format a format tag stands for ("GNokAmt" -> the amount format),
// or the format text itself when it is no tag.
QString resolveFormatTag(const QString& format, const QString& qtyFormat, const QString& amtFormat);

// Whether a value is a number to which a number format applies (numbers from
// the database, not texts that look like numbers).
bool isNumeric(const QVariant& v);
// A date value: a date, or a text stored as an ISO date ("2026-12-01").
bool isDateValue(const QVariant& v, QDate* date = nullptr);

// A value as printed with a format text ("#0.00", "0", "0.0", "dd-mmm-yy",
// "mmm/yy", "d-M-yy"; empty: general). Texts print as they are whatever the
// format; a format made only of blanks prints the number in general form.
QString formatValue(const QVariant& v, const QString& format);

} // namespace printing::report
