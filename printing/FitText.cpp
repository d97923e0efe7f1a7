/*
 * Fits byte strings into fixed columns, one byte a column; fitCell asks isFigure whether an
 * overlong value may be cut.
 */
#include "printing/FitText.h"

namespace printing {

bool isFigure(const QByteArray& value)
{
    const QByteArray t = value.trimmed();
    if (t.isEmpty()) return false;
    bool digit = false;
    for (const char c : t) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != '.' && c != ',' && c != '-' && c != '+' && c != '/' && c != '%') return false;
    }
    // Signs without a digit count as text.
    return digit;
}

QByteArray fitCell(const QByteArray& value, int w)
{
    if (value.size() <= w) return value;
    if (isFigure(value)) return QByteArray(qMax(0, w), '#');
    return value.left(qMax(0, w));
}

QList<QByteArray> wrapWords(const QByteArray& text, int w)
{
    QList<QByteArray> out;
    QByteArray rest = text.trimmed();
    if (w <= 0) return {rest};
    while (rest.size() > w) {
        // The search starts at index w, so a blank right after a full piece counts: w 11 cuts
        // "Blue cotton cloth" after "cotton".
        qsizetype cut = rest.lastIndexOf(' ', w);
        if (cut <= 0) cut = w;
        out << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty() || out.isEmpty()) out << rest;
    return out;
}

} // namespace printing
