/*
 * Decides how a field's value prints under a format text. formatValue tests for a date first, then
 * for a number, and returns other values as their text; numbers go to Numbers::Format or, without
 * a digit pattern, to general. resolveFormatTag runs apart from this and only swaps a tag for a
 * format text.
 */
#include "printing/report/ReportFormat.h"

#include "core/Dates.h"
#include "core/Numbers.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace printing::report {

// The whole text must match a tag, in upper or lower case.
QString resolveFormatTag(const QString& format, const QString& qtyFormat, const QString& amtFormat)
{
    const QString f = format.toUpper();
    if (f == "GNOKQTY" || f == "NOKQTY") return qtyFormat;
    if (f == "GNOKAMT" || f == "NOKAMT") return amtFormat;
    if (f == "GNOKDATE") return "dd-mmm-yyyy";
    return format;
}

// Goes by the stored type, so a text such as "007" is no number and keeps its zeros.
bool isNumeric(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDateValue(const QVariant& v, QDate* date)
{
    QDate d;
    if (v.metaType().id() == QMetaType::QDate) d = v.toDate();
    else if (v.metaType().id() == QMetaType::QDateTime) d = v.toDateTime().date();
    else if (v.metaType().id() == QMetaType::QString) {
        // Anchored at both ends, so "2026-12-01 14:30" counts as a date but "2026-12-01-A" stays
        // text. An impossible date such as "2026-13-45" passes the pattern and then fails as
        // invalid.
        static const QRegularExpression iso(R"(^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?$)");
        const QString t = v.toString();
        if (iso.match(t).hasMatch()) d = QDate::fromString(t.left(10), Qt::ISODate);
    }
    if (date) *date = d;
    return d.isValid();
}

namespace {

bool isDateFormat(const QString& f)
{
    const QString l = f.toLower();
    return l.contains('d') || l.contains('y') || l.contains('m');
}

// The original's date format letters (case-insensitive, "m" a month) in Qt's form.
QString qtDatePattern(const QString& f)
{
    // Works on runs of one letter: "dd-mmm-yy" becomes "dd-MMM-yy". In Qt a small "m" would mean
    // minutes.
    QString out;
    const QString l = f.toLower();
    for (int i = 0; i < l.size();) {
        const QChar c = l[i];
        int n = 1;
        while (i + n < l.size() && l[i + n] == c) ++n;
        if (c == 'm') out += QString(n, 'M');
        else if (c == 'd' || c == 'y') out += QString(n, c);
        else out += f.mid(i, n);
        i += n;
    }
    return out;
}

// The General format: at most 15 significant digits, so that a sum of
// doubles prints as the figure it stands for (1071158.6, never
// 1071158.6000000001); no exponent for the figures a shop prints.
QString general(double x)
{
    if (!std::isfinite(x)) return {};
    if (x == 0) return QStringLiteral("0");
    // Digits before the point: 1071158.6 has 7, which leaves 8 decimals, and the trailing zeros
    // are then cut. Sixteen or more whole digits leave no decimals.
    const int whole = qAbs(x) < 1 ? 1 : int(std::floor(std::log10(qAbs(x)))) + 1;
    const int decimals = qBound(0, 15 - whole, 15);
    QString s = QString::number(x, 'f', decimals);
    if (s.contains('.')) {
        while (s.endsWith('0')) s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    // A tiny negative such as -1e-16 rounds to zero but keeps its sign.
    if (s == "-0") s = "0";
    return s;
}

} // namespace

QString formatValue(const QVariant& v, const QString& format)
{
    if (v.isNull() || !v.isValid()) return {};
    QDate d;
    if (isDateValue(v, &d)) {
        const QString f = format.trimmed();
        // A digit pattern such as "#0.00" on a date is ignored in favour of the standard date
        // form.
        if (!f.isEmpty() && isDateFormat(f) && !f.contains('0') && !f.contains('#'))
            return Dates::format(d, qtDatePattern(f));
        return Dates::format(d, kReportDate);
    }
    if (!isNumeric(v)) return v.toString();
    const double x = v.toDouble();
    const QString f = format.trimmed();
    // A number under a format without "0" or "#", such as "dd-mmm", prints in general form.
    if (f.isEmpty() || (!f.contains('0') && !f.contains('#'))) return general(x);
    return Numbers::Format(x, f);
}

} // namespace printing::report
