/*
 * Builds the statements' shared state and wraps the core number and date helpers, so that the
 * statements format amounts and captions alike.
 */
#include "reportwindow/ReportState.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"

namespace reportwindow {

// grid refers to the object gridOwner holds, so gridOwner must stay declared before it.
ReportState::ReportState() : db(companyDb()), gridOwner(std::make_unique<ReportGrid>()), grid(*gridOwner) {}

QString amtFormat()
{
    const QString f = gSettings().gAmtFormat;
    return f.isEmpty() ? QStringLiteral("#0.00") : f;
}

QString amt(double value) { return Numbers::Format(value, amtFormat()); }
QString fixed2(double value) { return Numbers::Format(value, "#0.00"); }

QString plainNumber(double value)
{
    const double r = Numbers::Round(value, 6);
    // The zero test drops a minus sign: -0.0000001 gives "0", not "-0".
    return QString::number(r == 0 ? 0.0 : r, 'g', 15);
}

QString dateText(const QDate& d) { return Dates::shortDate(d); }
QString captionDate(const QDate& d) { return Dates::format(d, "dd/MMM/yyyy"); }
double val(const QString& text) { return Numbers::Val(text); }
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace reportwindow
