#include "core/GstRules.h"

namespace gst {

bool isRegistered(const QString& gstin) { return gstin.size() >= 5; }

QDate b2clLimitChangeDate() { return QDate(2024, 8, 1); }

double b2clLimit(const QDate& billDate)
{
    // A bill without a date is taken as a current one.
    if (billDate.isValid() && billDate < b2clLimitChangeDate()) return 250000.0;
    return 100000.0;
}

QString gstr1Section(const QString& partyGstin, bool interState, double billAmount,
                     const QDate& billDate)
{
    if (isRegistered(partyGstin)) return QStringLiteral("GSTR1 B2B");
    if (interState && billAmount > b2clLimit(billDate)) return QStringLiteral("GSTR1 B2CL");
    return QStringLiteral("GSTR1 B2CS");
}

} // namespace gst
