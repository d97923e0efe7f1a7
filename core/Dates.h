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
// "01/24" (month/year: the first of the month). Two-digit years: 00-29 -> 20xx,
// 30-99 -> 19xx. Returns an invalid date when the text cannot be read.
QDate parse(const QString& text);
// Reads with one pattern only.
QDate parse(const QString& text, const QString& pattern);
bool isDate(const QString& text);

QString monthName(int month, bool full = false);   // "Jan" / "January"
int monthFromName(const QString& name);            // 0 when unknown
QDate endOfMonth(const QDate& d);
int daysInMonth(int month, int year);

} // namespace Dates
