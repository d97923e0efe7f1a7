#pragma once
// Dates to and from text in the program's fixed forms, with English month names
// whatever the machine's locale.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Dates {

inline constexpr const char* kShort = "dd-MMM-yyyy";   // the program's date format

// Formats with a Qt-style pattern (dd, d, MMM, MMMM, MM, M, yyyy, yy, HH, mm, ss, AP).
QString format(const QDate& d, const QString& pattern = kShort);
QString format(const QDateTime& dt, const QString& pattern);
QString shortDate(const QDate& d);                      // "05-Jan-2024"

// Reads a date typed or stored in any of the program's forms: "5-Jan-2024",
// "05-jan-24", "05/01/2024", "5/1/24", "2024-01-05", "05 Jan 2024", "Jan-2024",
// "01/24" (month/year: the first of the month). Two-digit years fall in the
// hundred years that end 30 years after today (see twoDigitYear). Returns an
// invalid date when the text cannot be read.
QDate parse(const QString& text);
// Reads with one pattern only.
QDate parse(const QString& text, const QString& pattern);
bool isDate(const QString& text);

// The full year of a two-digit year: the year ending in `yy` that lies at most
// 30 years after `referenceYear` and less than 70 years before it (in 2026:
// 00-56 -> 2000-2056, 57-99 -> 1957-1999). referenceYear 0 means this year.
int twoDigitYear(int yy, int referenceYear = 0);

QString monthName(int month, bool full = false);   // "Jan" / "January"
int monthFromName(const QString& name);            // 0 when unknown
QDate endOfMonth(const QDate& d);
int daysInMonth(int month, int year);

} // namespace Dates
