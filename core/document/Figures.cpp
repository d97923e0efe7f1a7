/*
 * Turns typed text or worked-out values into figures a document may keep, or into a message that
 * says why not. readFigure parses the text and hands the number to checkFigure, which tests it
 * against limitOf and then rounds it according to its kind. FigureReader does this for a whole
 * document and stores the first refusal through keep. From then on its reads give 0, so a caller
 * must look at ok() before it uses the results.
 */
#include "core/document/Figures.h"

#include "core/Globals.h"
#include "core/Numbers.h"

#include <cmath>

namespace document {

double limitOf(Figure f)
{
    switch (f) {
    case Figure::Quantity: return Numbers::kMaxQuantity;
    case Figure::Percent: return kMaxPercent;
    case Figure::Amount: break;
    }
    // Amount breaks out of the switch to here, as would a value outside the enum, so a limit is
    // returned in either case.
    return Numbers::kMaxAmount;
}

double quantityOf(double value) { return Numbers::RoundHalfUp(value, kQuantityDecimals); }

QString plainNumber(double v)
{
    if (v == 0) return QStringLiteral("0");
    // A finite number prints with a point here, so the cutting stops there at the latest:
    // "100.000000" becomes "100.", then "100".
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is cut down to "-0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

int decimalsOf(const QString& pattern)
{
    const QString p = pattern.trimmed();
    const qsizetype dot = p.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? p : p.left(dot);
    // A pattern such as ".00" has nothing before the point and counts as not plain.
    if (whole.isEmpty()) return 2;
    for (QChar c : whole)
        if (c != QLatin1Char('#') && c != QLatin1Char('0') && c != QLatin1Char(',')) return 2;
    if (dot < 0) return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < p.size(); ++i) {
        if (p.at(i) != QLatin1Char('0') && p.at(i) != QLatin1Char('#')) return 2;
        ++n;
    }
    return std::min(n, 6);
}

Formats Formats::of(const QString& qtyFormat, const QString& amtFormat)
{
    return Formats{decimalsOf(qtyFormat), decimalsOf(amtFormat)};
}

Formats Formats::current() { return of(gSettings().gQtyFormat, gSettings().gAmtFormat); }

double keptAmount(double value, const Formats& formats)
{
    return formats.amtDecimals < 0 ? value : Numbers::RoundHalfUp(value, formats.amtDecimals);
}

std::optional<double> checkFigure(double value, Figure kind, const QString& what, const Formats& formats,
                                  QString* problem, bool allowNegative)
{
    *problem = Numbers::valueProblem(what, value, limitOf(kind), allowNegative);
    // An empty message means the value passed; otherwise the message is already in *problem for
    // the caller.
    if (!problem->isEmpty()) return std::nullopt;
    switch (kind) {
    case Figure::Amount: return keptAmount(value, formats);
    case Figure::Percent: return value;
    case Figure::Quantity: break;
    }
    // A quantity is kept as typed whatever the quantity format shows: the
    // stock moved, the quantity stored and the amount worked out from it
    // are then one figure, in every document alike. The stock documents keep
    // six decimals in their cells; a quantity below that is refused rather
    // than stored as zero.
    if (formats.qtyDecimals < 0) return value;
    const double q = Numbers::RoundHalfUp(value, kQuantityDecimals);
    // 0.0000004 rounds to 0 and is refused, while an entered 0 passes as 0.
    if (q == 0 && value != 0) {
        *problem = QStringLiteral("The value of %1 is smaller than the smallest quantity the program holds (%2).")
                       .arg(what, Numbers::Fixed(std::pow(10.0, -kQuantityDecimals), kQuantityDecimals));
        return std::nullopt;
    }
    return q;
}

std::optional<double> readFigure(const QString& text, Figure kind, const QString& what, const Formats& formats,
                                 QString* problem, bool allowNegative)
{
    double v = 0;
    if (!Numbers::readNumber(text, &v)) {
        *problem = Numbers::figureProblem(what, text, limitOf(kind), allowNegative);
        return std::nullopt;
    }
    return checkFigure(v, kind, what, formats, problem, allowNegative);
}

double FigureReader::keep(const std::optional<double>& v, const QString& problem, int line, int column, int focus)
{
    // Both callers come here only while ok() holds, so a later refusal cannot replace the first.
    if (v) return *v;
    m_refusal = Refusal{problem, ui::Icon::Warning, focus, line, column};
    return 0;
}

double FigureReader::read(const QString& text, Figure kind, const QString& what, int line, int column,
                          bool allowNegative, int focus)
{
    if (!ok()) return 0;
    QString problem;
    const auto v = readFigure(text, kind, what, m_formats, &problem, allowNegative);
    return keep(v, problem, line, column, focus);
}

double FigureReader::check(double value, Figure kind, const QString& what, int line, int column,
                           bool allowNegative, int focus)
{
    if (!ok()) return 0;
    QString problem;
    const auto v = checkFigure(value, kind, what, m_formats, &problem, allowNegative);
    return keep(v, problem, line, column, focus);
}

double cellValue(const QString& text)
{
    double v = 0;
    if (Numbers::readNumber(text, &v)) return v;
    return Numbers::Val(text);
}

QString lineName(int index, const QString& itemName)
{
    // The name is filled in last, so a "%1" inside an item name is not taken for a placeholder.
    return QStringLiteral("line %1 (%2)").arg(index + 1).arg(itemName.trimmed());
}

} // namespace document
