#include "core/NumberChecks.h"
#include "core/Numbers.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Numbers {

double Val(const QString& text) {
    // Blanks anywhere are skipped; the number ends at the first character that
    // cannot continue it.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    int i = 0;
    const int n = s.size();
    QString num;
    if (i < n && (s[i] == '-' || s[i] == '+')) num += s[i++];
    bool digits = false, dot = false;
    while (i < n) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) { num += c; digits = true; ++i; }
        else if (c == '.' && !dot) { num += c; dot = true; ++i; }
        else break;
    }
    if (!digits) return 0.0;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        int j = i + 1;
        QString ex = "e";
        if (j < n && (s[j] == '-' || s[j] == '+')) ex += s[j++];
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) { ex += s[j++]; expDigits = true; }
        if (expDigits) num += ex;
    }
    return num.toDouble();
}

// The value's decimal digits at 15 significant digits: sign, digit string, and
// the power of ten of the first digit.
struct Decimal {
    bool negative = false;
    QString digits;   // no leading zeros, at least "0"
    int exp10 = 0;    // value = 0.d1d2d3... * 10^exp10
};

static Decimal toDecimal(double v) {
    Decimal d;
    if (v == 0 || !std::isfinite(v)) { d.digits = "0"; d.exp10 = 1; return d; }
    d.negative = v < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));   // d.dddddddddddddde±xx
    QString s = QString::fromLatin1(buf);
    const int e = s.indexOf('e');
    QString mant = s.left(e);
    mant.remove('.');
    d.digits = mant;
    d.exp10 = s.mid(e + 1).toInt() + 1;
    return d;
}

// Rounds to `decimals` places; halfEven chooses the tie rule. Returns digits of
// the rounded absolute value as integer text scaled by 10^decimals.
static QString roundedScaled(const Decimal& d, int decimals, bool halfEven) {
    // position of the last kept digit within d.digits
    const int keep = d.exp10 + decimals;   // number of digits before the cut
    QString kept;
    if (keep <= 0) kept = "0";
    else kept = d.digits.left(keep).leftJustified(keep, '0');
    bool roundUp = false;
    if (keep >= 0 && keep < d.digits.size()) {
        const QChar first = d.digits[keep];
        const QString rest = d.digits.mid(keep + 1);
        bool restZero = true;
        for (QChar c : rest) if (c != '0') { restZero = false; break; }
        if (first > '5') roundUp = true;
        else if (first == '5') {
            if (!restZero || !halfEven) roundUp = true;
            else {
                const QChar lastKept = kept.isEmpty() ? QChar('0') : kept[kept.size() - 1];
                roundUp = ((lastKept.digitValue()) % 2) == 1;
            }
        }
    } else if (keep < 0) {
        roundUp = false;
    }
    if (roundUp) {
        // add one to the integer text
        int i = kept.size() - 1;
        while (i >= 0) {
            if (kept[i] == '9') { kept[i] = '0'; --i; }
            else { kept[i] = QChar(kept[i].unicode() + 1); break; }
        }
        if (i < 0) kept.prepend('1');
    }
    // strip leading zeros but keep at least one digit
    int z = 0;
    while (z < kept.size() - 1 && kept[z] == '0') ++z;
    return kept.mid(z);
}

static double roundWith(double value, int decimals, bool halfEven) {
    const Decimal d = toDecimal(value);
    if (d.digits == "0") return 0.0;
    QString scaled = roundedScaled(d, decimals, halfEven);
    QString text;
    if (decimals > 0) {
        scaled = scaled.rightJustified(decimals + 1, '0');
        text = scaled.left(scaled.size() - decimals) + "." + scaled.right(decimals);
    } else {
        text = scaled + QString(-decimals, '0');
    }
    const double r = text.toDouble();
    return d.negative ? -r : r;
}

double Round(double value, int decimals) { return roundWith(value, decimals, true); }
double RoundHalfUp(double value, int decimals) { return roundWith(value, decimals, false); }

qint64 CLng(double value) {
    // Beyond the range of a 64-bit integer (or not a number) the conversion
    // would be undefined; such values are held at the ends of the range.
    const double r = roundWith(value, 0, true);
    if (std::isnan(r)) return 0;
    if (r >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return qint64(r);
}

bool readNumber(const QString& text, double* value) {
    *value = 0;
    QString t = text.trimmed();
    if (t.isEmpty()) return true;
    // A whole part of plain digits or digits in groups ("1,000", "1,00,000"),
    // decimals, and an exponent.
    static const QRegularExpression number(QStringLiteral(
        "^[+-]?([0-9]+|[0-9]{1,3}(,[0-9]{2,3})+)?(\\.[0-9]*)?([eE][+-]?[0-9]+)?$"));
    if (!number.match(t).hasMatch()) return false;
    t.remove(',');
    if (t.startsWith('+')) t.remove(0, 1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

static QString limitText(double limit) {
    // Indian grouping: 99,99,999 and 99,99,99,999.99
    const bool cents = limit != std::floor(limit);
    QString whole = QString::number(qint64(std::floor(limit)));
    QString g;
    int cnt = 0;
    for (int i = int(whole.size()) - 1; i >= 0; --i) {
        g.prepend(whole[i]);
        ++cnt;
        if (i > 0 && (cnt == 3 || (cnt > 3 && (cnt - 3) % 2 == 0))) g.prepend(',');
    }
    return cents ? g + "." + QString::number(qRound((limit - std::floor(limit)) * 100)).rightJustified(2, '0') : g;
}

QString valueProblem(const QString& what, double value, double limit, bool allowNegative) {
    if (!std::isfinite(value)) return QStringLiteral("The value of %1 is not a number a bill can hold.").arg(what);
    if (value < 0 && !allowNegative) return QStringLiteral("The value of %1 cannot be below zero.").arg(what);
    if (std::fabs(value) > limit)
        return QStringLiteral("The value of %1 is more than the largest the program holds (%2).").arg(what, limitText(limit));
    return {};
}

QString figureProblem(const QString& what, const QString& text, double limit, bool allowNegative) {
    double v = 0;
    if (!readNumber(text, &v))
        return QStringLiteral("\"%1\" in %2 is not a number. Please correct it.").arg(text.trimmed(), what);
    return valueProblem(what, v, limit, allowNegative);
}

double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

QString decimalPattern(int decimals) {
    return decimals > 0 ? "#0." + QString(decimals, '0') : QStringLiteral("#0");
}

QString Fixed(double value, int decimals) { return Format(value, decimalPattern(decimals)); }

QString Format(double value, const QString& pattern) {
    // Supported: optional literal prefix/suffix around a numeric section made of
    // '#', '0', ',' and one '.'.
    int start = -1, end = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '#' || c == '0' || c == ',' || c == '.') {
            if (start < 0) start = i;
            end = i + 1;
        } else if (start >= 0) {
            break;
        }
    }
    if (start < 0) return pattern;
    const QString prefix = pattern.left(start), suffix = pattern.mid(end);
    const QString num = pattern.mid(start, end - start);
    const int dot = num.indexOf('.');
    const QString intPart = dot >= 0 ? num.left(dot) : num;
    const QString fracPart = dot >= 0 ? num.mid(dot + 1) : QString();
    int minFrac = 0, maxFrac = 0;
    for (QChar c : fracPart) {
        if (c == '0') { ++minFrac; ++maxFrac; }
        else if (c == '#') ++maxFrac;
    }
    int minInt = 0;
    for (QChar c : intPart) if (c == '0') ++minInt;
    const bool grouping = intPart.contains(',');

    const Decimal d = toDecimal(value);
    QString scaled = (d.digits == "0") ? QStringLiteral("0") : roundedScaled(d, maxFrac, false);
    scaled = scaled.rightJustified(maxFrac + 1, '0');
    QString ip = scaled.left(scaled.size() - maxFrac);
    QString fp = scaled.right(maxFrac);
    while (fp.size() > minFrac && fp.endsWith('0')) fp.chop(1);
    // integer part: strip leading zeros, then pad to the minimum digits
    int z = 0;
    while (z < ip.size() - 1 && ip[z] == '0') ++z;
    ip = ip.mid(z);
    if (ip == "0" && minInt == 0) ip.clear();
    if (ip.size() < minInt) ip = ip.rightJustified(minInt, '0');
    if (grouping && ip.size() > 3) {
        QString g;
        int cnt = 0;
        for (int i = ip.size() - 1; i >= 0; --i) {
            g.prepend(ip[i]);
            if (++cnt % 3 == 0 && i > 0) g.prepend(',');
        }
        ip = g;
    }
    QString out = ip;
    if (!fp.isEmpty() || (dot >= 0 && minFrac > 0)) out += "." + fp;
    else if (dot >= 0 && fp.isEmpty() && maxFrac > 0) { /* "#.##" with no decimals: no dot */ }
    bool allZero = true;
    for (QChar c : out) if (c.isDigit() && c != '0') { allZero = false; break; }
    if (d.negative && !allZero) out.prepend('-');
    return prefix + out + suffix;
}

} // namespace Numbers
