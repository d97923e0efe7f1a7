#include "core/NumberChecks.h"
#include "core/Numbers.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <cstdlib>
#include <limits>

namespace Numbers {

// These run for every cell of a report (a year's register formats and reads
// back a few million figures), so they work on plain character buffers.

// Text to number as QString::toDouble reads it (an overflow gives an infinity).
static double asciiToDouble(const std::string& text) {
    bool ok = false;
    const double r = QByteArray::fromRawData(text.data(), qsizetype(text.size())).toDouble(&ok);
    return ok ? r : QString::fromLatin1(text.data(), qsizetype(text.size())).toDouble();
}

double Val(const QString& text) {
    // Blanks anywhere are skipped; the number ends at the first character that
    // cannot continue it.
    std::string s;
    s.reserve(size_t(text.size()));
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ' ' || u == '\t' || u == '\n' || u == '\r') continue;
        s += u < 128 ? char(u) : '\x01';   // anything else only ends the number
    }
    size_t i = 0;
    const size_t n = s.size();
    std::string num;
    num.reserve(n + 2);
    if (i < n && (s[i] == '-' || s[i] == '+')) num += s[i++];
    bool digits = false, dot = false;
    while (i < n) {
        const char c = s[i];
        if (c >= '0' && c <= '9') { num += c; digits = true; ++i; }
        else if (c == '.' && !dot) { num += c; dot = true; ++i; }
        else break;
    }
    if (!digits) return 0.0;
    if (i < n && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < n && (s[j] == '-' || s[j] == '+')) ex += s[j++];
        bool expDigits = false;
        while (j < n && s[j] >= '0' && s[j] <= '9') { ex += s[j++]; expDigits = true; }
        if (expDigits) num += ex;
    }
    return asciiToDouble(num);
}

// The value's decimal digits at 15 significant digits: sign, digit string, and
// the power of ten of the first digit.
struct Decimal {
    bool negative = false;
    bool zero = true;
    char digits[16] = {};   // 15 significant digits when not zero
    int exp10 = 1;          // value = 0.d1d2d3... * 10^exp10
};

static Decimal toDecimal(double v) {
    Decimal d;
    if (v == 0 || !std::isfinite(v)) return d;
    d.zero = false;
    d.negative = v < 0;
    // d.dddddddddddddde±xx, rounded as printf's "%.14e" rounds
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
    *res.ptr = '\0';
    // buf: one digit, '.', fourteen digits, 'e', the exponent
    d.digits[0] = buf[0];
    std::memcpy(d.digits + 1, buf + 2, 14);
    d.digits[15] = '\0';
    d.exp10 = std::atoi(buf + 17) + 1;
    return d;
}

// Rounds to `decimals` places; halfEven chooses the tie rule. Returns digits of
// the rounded absolute value as integer text scaled by 10^decimals ("0" for a
// zero value).
static std::string roundedScaled(const Decimal& d, int decimals, bool halfEven) {
    if (d.zero) return "0";
    constexpr int kDigits = 15;
    // position of the last kept digit within d.digits
    const int keep = d.exp10 + decimals;   // number of digits before the cut
    std::string kept;
    if (keep <= 0) {
        kept = "0";
    } else {
        kept.assign(d.digits, size_t(std::min(keep, kDigits)));
        if (keep > kDigits) kept.append(size_t(keep - kDigits), '0');
    }
    bool roundUp = false;
    if (keep >= 0 && keep < kDigits) {
        const char first = d.digits[keep];
        bool restZero = true;
        for (int i = keep + 1; i < kDigits; ++i)
            if (d.digits[i] != '0') { restZero = false; break; }
        if (first > '5') roundUp = true;
        else if (first == '5') {
            if (!restZero || !halfEven) roundUp = true;
            else roundUp = ((kept.back() - '0') % 2) == 1;
        }
    }
    if (roundUp) {
        // add one to the integer text
        int i = int(kept.size()) - 1;
        while (i >= 0) {
            if (kept[size_t(i)] == '9') { kept[size_t(i)] = '0'; --i; }
            else { ++kept[size_t(i)]; break; }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    // strip leading zeros but keep at least one digit
    size_t z = 0;
    while (z + 1 < kept.size() && kept[z] == '0') ++z;
    return kept.substr(z);
}

static double roundWith(double value, int decimals, bool halfEven) {
    const Decimal d = toDecimal(value);
    if (d.zero) return 0.0;
    std::string scaled = roundedScaled(d, decimals, halfEven);
    std::string text;
    if (decimals > 0) {
        if (scaled.size() < size_t(decimals) + 1) scaled.insert(0, size_t(decimals) + 1 - scaled.size(), '0');
        text = scaled.substr(0, scaled.size() - size_t(decimals)) + "." + scaled.substr(scaled.size() - size_t(decimals));
    } else {
        text = scaled + std::string(size_t(-decimals), '0');
    }
    const double r = asciiToDouble(text);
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

// Plain decimal text ("12", "-3.50"): digits, one point with digits on both
// sides, an optional minus; read straight, as the full rules would read it.
static bool readPlainNumber(const QString& text, double* value) {
    const qsizetype n = text.size();
    if (n == 0 || n >= 40) return false;
    char buf[40];
    qsizetype i = 0;
    int digitsBefore = 0, digitsAfter = 0;
    bool dot = false;
    if (text.at(0).unicode() == u'-') buf[i++] = '-';
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') ++(dot ? digitsAfter : digitsBefore);
        else if (c == u'.' && !dot) dot = true;
        else return false;
        buf[i] = char(c);
    }
    if (digitsBefore == 0 || (dot && digitsAfter == 0)) return false;
    double v = 0;
    const auto r = std::from_chars(buf, buf + n, v);
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool readNumber(const QString& text, double* value) {
    *value = 0;
    if (readPlainNumber(text, value)) return true;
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

// Powers of ten up to the most decimals the quick paths handle.
static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The whole number of `decimals`' units a value's decimal form rounds to,
// where it lies within a quarter unit of one (see FormatValue); false when
// the value needs the full rounding.
static bool wholeUnits(double value, int decimals, double* units) {
    if (decimals > 6 || !std::isfinite(value)) return false;
    const double scaled = value * kScale[decimals];
    if (!(std::fabs(scaled) < 1e12)) return false;
    *units = std::nearbyint(scaled);
    return std::fabs(scaled - *units) < 0.25;
}

// The text of a plain pattern (digits and a point alone) for a whole number
// of the last decimal's units, as Format writes it.
static QString plainText(qint64 whole, bool negative, int minInt, int minFrac, int maxFrac, bool dot) {
    static constexpr qint64 kUnits[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    qint64 ip = whole / kUnits[maxFrac], fp = whole % kUnits[maxFrac];
    int fracDigits = maxFrac;
    while (fracDigits > minFrac && fp % 10 == 0) {
        fp /= 10;
        --fracDigits;
    }
    char buf[48];
    char* e = buf + sizeof buf;
    char* b = e;
    for (int k = 0; k < fracDigits; ++k, fp /= 10) *--b = char('0' + fp % 10);
    if (fracDigits > 0 || (dot && minFrac > 0)) *--b = '.';
    int intDigits = 0;
    for (; ip > 0; ip /= 10, ++intDigits) *--b = char('0' + ip % 10);
    for (; intDigits < minInt; ++intDigits) *--b = '0';
    if (negative) *--b = '-';
    return QString::fromLatin1(b, e - b);
}

// A pattern of digits and a point alone, for a value whose decimal form
// rounds to a whole number of the last decimal's units (as FormatValue
// explains): the text straight from that number, as Format would write it.
// False when the value needs Format's full rounding. The texts of the first
// whole numbers of units, not below zero, may be given written (`known`,
// `knownCount` of them; a value of no units is the first whatever its sign).
static bool formatPlain(double value, int minInt, int minFrac, int maxFrac, bool dot, QString* out,
                        const QString* known = nullptr, qint64 knownCount = 0) {
    double units = 0;
    if (minInt > 12 || !wholeUnits(value, maxFrac, &units)) return false;
    if (units >= 0 && units < double(knownCount)) {
        *out = known[qint64(units)];
        return true;
    }
    *out = plainText(qint64(std::fabs(units)), units != 0 && value < 0, minInt, minFrac, maxFrac, dot);
    return true;
}

// What Format reads of a pattern: where its numeric section lies (start < 0:
// none), its first point, the least integer and fraction digits, the most
// fraction digits and whether it groups the thousands.
struct PatternParts {
    qsizetype start = -1, end = -1, dot = -1;
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool grouping = false;
};

static PatternParts readPattern(const QString& pattern) {
    PatternParts r;
    const qsizetype len = pattern.size();
    const QChar* p = pattern.constData();
    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = p[i];
        if (c == '#' || c == '0' || c == ',' || c == '.') {
            if (r.start < 0) r.start = i;
            r.end = i + 1;
        } else if (r.start >= 0) {
            break;
        }
    }
    if (r.start < 0) return r;
    for (qsizetype i = r.start; i < r.end; ++i)
        if (p[i] == '.') { r.dot = i; break; }
    for (qsizetype i = r.start; i < (r.dot >= 0 ? r.dot : r.end); ++i) {
        if (p[i] == '0') ++r.minInt;
        else if (p[i] == ',') r.grouping = true;
    }
    if (r.dot >= 0)
        for (qsizetype i = r.dot + 1; i < r.end; ++i) {
            if (p[i] == '0') { ++r.minFrac; ++r.maxFrac; }
            else if (p[i] == '#') ++r.maxFrac;
        }
    return r;
}

// Whether FormatValue may read a value straight: a pattern of digits and one
// point alone; `decimals` the digits after the point.
static bool plainValuePattern(const QString& pattern, int* decimals) {
    bool dot = false, digits = false;
    *decimals = 0;
    for (const QChar c : pattern) {
        if (c == '#' || c == '0') {
            digits = true;
            if (dot) ++*decimals;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    return digits;
}

// FormatValue's straight reading (see there); false when the value needs the
// text read back.
static bool plainValue(double value, int decimals, double* out) {
    double units = 0;
    if (!wholeUnits(value, decimals, &units)) return false;
    *out = units == 0 ? 0.0 : units / kScale[decimals];
    return true;
}

QString Format(double value, const QString& pattern) {
    // Supported: optional literal prefix/suffix around a numeric section made of
    // '#', '0', ',' and one '.'.
    const qsizetype len = pattern.size();
    const QChar* p = pattern.constData();
    const PatternParts parts = readPattern(pattern);
    if (parts.start < 0) return pattern;
    const qsizetype start = parts.start, end = parts.end, dot = parts.dot;
    const int minFrac = parts.minFrac, maxFrac = parts.maxFrac, minInt = parts.minInt;
    const bool grouping = parts.grouping;

    if (start == 0 && end == len && !grouping) {
        QString quick;
        if (formatPlain(value, minInt, minFrac, maxFrac, dot >= 0, &quick)) return quick;
    }

    const Decimal d = toDecimal(value);
    std::string scaled = roundedScaled(d, maxFrac, false);
    if (scaled.size() < size_t(maxFrac) + 1) scaled.insert(0, size_t(maxFrac) + 1 - scaled.size(), '0');
    std::string ip = scaled.substr(0, scaled.size() - size_t(maxFrac));
    std::string fp = scaled.substr(scaled.size() - size_t(maxFrac));
    while (int(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    // integer part: strip leading zeros, then pad to the minimum digits
    size_t z = 0;
    while (z + 1 < ip.size() && ip[z] == '0') ++z;
    ip.erase(0, z);
    if (ip == "0" && minInt == 0) ip.clear();
    if (int(ip.size()) < minInt) ip.insert(0, size_t(minInt) - ip.size(), '0');
    if (grouping && ip.size() > 3) {
        std::string g;
        g.reserve(ip.size() + ip.size() / 3);
        const size_t lead = ip.size() % 3 == 0 ? 3 : ip.size() % 3;
        g.append(ip, 0, lead);
        for (size_t i = lead; i < ip.size(); i += 3) {
            g += ',';
            g.append(ip, i, 3);
        }
        ip = g;
    }
    std::string out = ip;
    if (!fp.empty() || (dot >= 0 && minFrac > 0)) {
        out += '.';
        out += fp;
    }
    bool allZero = true;
    for (char c : out)
        if (c >= '1' && c <= '9') { allZero = false; break; }
    if (d.negative && !allZero) out.insert(out.begin(), '-');
    QString result;
    result.reserve(start + qsizetype(out.size()) + (len - end));
    result.append(p, start);
    result.append(QLatin1StringView(out.data(), qsizetype(out.size())));
    result.append(p + end, len - end);
    return result;
}

double FormatValue(double value, const QString& pattern) {
    // A plain pattern with up to six decimals and a value of up to twelve
    // digits in all: the 15-digit form rounds to the nearest whole number of
    // the last decimal's units whenever the value lies within a quarter unit
    // of it, and that number over the power of ten is the double the shown
    // text reads back as (both are the correctly rounded quotient).
    int decimals = 0;
    double out = 0;
    if (plainValuePattern(pattern, &decimals) && plainValue(value, decimals, &out)) return out;
    return Val(Format(value, pattern));
}

Formatter::Formatter(const QString& pattern) : m_pattern(pattern) {
    const PatternParts parts = readPattern(pattern);
    m_plain = parts.start == 0 && parts.end == pattern.size() && !parts.grouping;
    m_dot = parts.dot >= 0;
    m_minInt = parts.minInt;
    m_minFrac = parts.minFrac;
    m_maxFrac = parts.maxFrac;
    m_plainValue = plainValuePattern(pattern, &m_decimals);
    m_zero = Format(0.0, pattern);
    if (m_plain && m_maxFrac <= 6 && m_minInt <= 12) {
        m_small.reserve(kSmall);
        for (qint64 u = 0; u < kSmall; ++u)
            m_small.push_back(plainText(u, false, m_minInt, m_minFrac, m_maxFrac, m_dot));
        m_zero = m_small[0];
    }
}

QString Formatter::text(double value) const {
    QString out;
    if (m_plain && formatPlain(value, m_minInt, m_minFrac, m_maxFrac, m_dot, &out, m_small.data(),
                               qint64(m_small.size())))
        return out;
    out = Format(value, m_pattern);
    if (!m_small.empty() && value > 0 && value < double(kSmall)) {
        // Written by the full rounding, to one of the two nearest whole units.
        const double scaled = value * kScale[m_maxFrac];
        for (const double u : {std::floor(scaled), std::ceil(scaled)})
            if (u >= 0 && u < double(kSmall) && m_small[size_t(u)] == out) return m_small[size_t(u)];
    }
    return out == m_zero ? m_zero : out;
}

double Formatter::shown(double value) const {
    double out = 0;
    if (m_plainValue && plainValue(value, m_decimals, &out)) return out;
    return Val(Format(value, m_pattern));
}

QString Formatter::text(double value, double* shown) const {
    QString out = text(value);
    *shown = this->shown(value);
    return out;
}

} // namespace Numbers
