#include "returns/Section.h"

#include <cmath>

namespace returns {

QStringList Section::headings() const
{
    QStringList out;
    for (const Column& c : columns) out << c.heading;
    return out;
}

int Section::columnOf(const QString& heading) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).heading.compare(heading, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString Section::text(int row, int col) const
{
    if (row < 0 || row >= rows.size()) return {};
    return rows.at(row).value(col);
}

QString paiseText(qint64 paise)
{
    const bool negative = paise < 0;
    const quint64 a = negative ? quint64(-paise) : quint64(paise);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(int(a % 100), 2, 10, QChar('0'));
}

qint64 toPaise(double amount)
{
    // The figures are sums of two-decimal amounts: the nearest paisa, half away
    // from zero, after taking off the float noise of the sum.
    const double cents = amount * 100.0;
    return qint64(std::llround(std::round(cents * 1e6) / 1e6));
}

qint64 textPaise(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? toPaise(v) : 0;
}

} // namespace returns
