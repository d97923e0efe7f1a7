#pragma once
// Reading an expiry as every window takes it: a month and year ("08/28",
// "08/2028", "Aug/28", "aug 2028") is the last day of that month; a full date
// in any of the program's forms ("31/Aug/28", "2028-08-31") is that date.
// Invalid when the text is neither.

#include "core/Dates.h"

#include <QRegularExpression>

namespace Dates {

inline QDate readExpiry(const QString& text)
{
    const QString s = text.trimmed();
    static const QRegularExpression monthYear("^([A-Za-z]{3,9}|\\d{1,2})[-/. ]+(\\d{2}|\\d{4})$");
    if (monthYear.match(s).hasMatch()) return endOfMonth(parse(s));
    QDate d = parse(s, QStringLiteral("dd/MMM/yy"));
    if (!d.isValid()) d = parse(s, QStringLiteral("dd/MMM/yyyy"));
    return d.isValid() ? d : parse(s);
}

} // namespace Dates
