/*
 * Decides which documents fall under GST and builds the matching SQL fragments. One list of
 * earlier tax-mode prefixes feeds both the in-memory test and the SQL condition, so a change to it
 * reaches both. The line-value fragments build on each other: rate and amount expressions go into
 * the taxed-value CASE. Column names and aliases are pasted into the SQL as text; only the start
 * date is bound as a parameter.
 */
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
    // Trimmed and upper-cased so that a prefix match covers every stored spelling, such as "kgst
    // (Intra)".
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
    // COALESCE matters here: NOT LIKE on NULL yields NULL, which would drop bills without a tax
    // mode instead of keeping them.
    const QString mode = QStringLiteral("UPPER(TRIM(COALESCE(%1, '')))").arg(taxModeColumn);
    QStringList parts;
    for (const char* m : kPreGstModes) parts << QStringLiteral("%1 NOT LIKE '%2%'").arg(mode, QLatin1String(m));
    return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString gstBillSql(const QString& taxModeColumn, const QString& dateColumn, const QString& dateParam,
                   QVariantList& params)
{
    // With positional placeholders the caller must have added the values for earlier parts of the
    // statement already, and add later ones afterwards.
    params << gstStartDate();
    return QStringLiteral("(%1 >= %2 AND %3)").arg(dateColumn, dateParam, gstTaxModeSql(taxModeColumn));
}

QString gstRateSql(const QString& a)
{
    return QStringLiteral("(COALESCE(%1.SGSTTaxPer, 0) + COALESCE(%1.CGSTTaxPer, 0) + COALESCE(%1.IGSTTaxPer, 0))").arg(a);
}

QString gstAmountSql(const QString& a)
{
    return QStringLiteral("(COALESCE(%1.SGSTTaxAmt, 0) + COALESCE(%1.CGSTTaxAmt, 0) + COALESCE(%1.IGSTTaxAmt, 0))").arg(a);
}

QString taxedValueSql(const QString& taxable, const QString& qty, const QString& a)
{
    const QString t = "COALESCE(" + a + "." + taxable + ", 0)";
    const QString q = a + "." + qty;
    const QString withFree = "(" + t + " * (" + q + " + " + a + ".Free) / " + q + ")";
    const QString rate = gstRateSql(a);
    const QString gst = gstAmountSql(a);
    // The branch order guards the divisions: rate is above 0 before dividing by it, and quantity
    // is above 0 before the free-goods value is used. With taxable 100, quantity 10, free 2 and
    // rate 12, GST of 14.40 fits 120 exactly, so 120 is returned; GST of 12 keeps 100.
    return "CASE WHEN COALESCE(" + a + ".Free, 0) > 0 AND COALESCE(" + q + ", 0) <= 0 AND " + rate + " > 0 AND " + gst +
           " <> 0 THEN ROUND(CAST(" + gst + " * 100 / " + rate + " AS NUMERIC), 2) "
           "WHEN COALESCE(" + a + ".Free, 0) > 0 AND " + q + " > 0 AND " + rate + " > 0 AND ABS(" + gst + " - " +
           withFree + " * " + rate + " / 100) < ABS(" + gst + " - " + t + " * " + rate +
           " / 100) THEN ROUND(CAST(" + withFree + " AS NUMERIC), 2) ELSE " + t + " END";
}

const QStringList& salesReturnKinds()
{
    static const QStringList kinds{"Sales Return", "SalesReturn", "SALES RETURN", "SALESRETURN"};
    return kinds;
}

QString placeholders(qsizetype n)
{
    QStringList q;
    for (qsizetype i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

} // namespace gst
