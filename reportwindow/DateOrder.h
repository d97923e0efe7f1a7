#pragma once
// The period of a report: its To may not come before its From. Every report
// selector and the report window ask before a report runs.

#include <QDate>
#include <QString>

namespace reportwindow {

// "The To date 16-Dec-2020 is before the From date 01-Apr-2026. ..."
QString dateOrderText(const QDate& from, const QDate& to);
// True when To is not before From. Otherwise shows dateOrderText (the focus
// stays where the user was) and returns false: nothing is run.
bool datesInOrder(const QDate& from, const QDate& to);

} // namespace reportwindow
