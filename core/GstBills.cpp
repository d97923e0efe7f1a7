#include "core/GstBills.h"

#include <QStringList>

namespace gst {

QDate gstStartDate() { return QDate(2017, 7, 1); }

namespace {
// The stored spellings of the earlier taxes start with these words.
const char* const kPreGstModes[] = {"VAT", "KGST", "CST", "TAXONMRP"};
} // namespace

bool isPreGstTaxMode(const QString& taxMode)
{
    const QString t = taxMode.trimmed().toUpper();
    for (const char* m : kPreGstModes)
        if (t.startsWith(QLatin1String(m))) return true;
    return false;
}

bool isGstBill(const QString& taxMode, const QDate& date)
{
    return date.isValid() && date >= gstStartDate() && !isPreGstTaxMode(taxMode);
}

QString gstTaxModeSql(const QString& taxModeColumn)
{
    const QString mode = QStringLiteral("UPPER(TRIM(COALESCE(%1, '')))").arg(taxModeColumn);
    QStringList parts;
    for (const char* m : kPreGstModes) parts << QStringLiteral("%1 NOT LIKE '%2%'").arg(mode, QLatin1String(m));
    return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString gstBillSql(const QString& taxModeColumn, const QString& dateColumn, const QString& dateParam,
                   QVariantList& params)
{
    params << gstStartDate();
    return QStringLiteral("(%1 >= %2 AND %3)").arg(dateColumn, dateParam, gstTaxModeSql(taxModeColumn));
}

} // namespace gst
