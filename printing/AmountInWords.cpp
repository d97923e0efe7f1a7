/*
 * Spells an amount of money in English words. The amount is first turned into a whole number of
 * minor units and split into a major and a minor part; both parts go through one speller, which
 * groups by lakhs or by thousands and builds on a routine for numbers below a thousand. The entry
 * point for bills takes the style and the currency names from the settings cache.
 */
#include "printing/AmountInWords.h"

#include "core/Globals.h"
#include "core/Numbers.h"

#include <QStringList>
#include <cmath>

namespace printing {
namespace {
const char* const kOnes[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven",
                             "Eight", "Nine", "Ten", "Eleven", "Twelve", "Thirteen",
                             "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen",
                             "Nineteen"};
// The first two entries are only fillers: numbers under 20 come from kOnes, so n / 10 is at least
// 2 here.
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty",
                             "Sixty", "Seventy", "Eighty", "Ninety"};

// 1..999
QString belowThousand(int n)
{
    QStringList w;
    if (n >= 100) {
        w << QString::fromLatin1(kOnes[n / 100]) << QStringLiteral("Hundred");
        n %= 100;
    }
    if (n >= 20) {
        w << QString::fromLatin1(kTens[n / 10]);
        n %= 10;
    }
    if (n > 0) w << QString::fromLatin1(kOnes[n]);
    return w.join(' ');
}

QString lakhWords(qint64 n)
{
    QStringList w;
    // The crore count can itself pass 999, so it is spelled by recursion. 12345678 gives One Crore
    // Twenty Three Lakh Forty Five Thousand Six Hundred Seventy Eight.
    if (n >= 10000000) {
        w << lakhWords(n / 10000000) << QStringLiteral("Crore");
        n %= 10000000;
    }
    if (n >= 100000) {
        w << belowThousand(int(n / 100000)) << QStringLiteral("Lakh");
        n %= 100000;
    }
    if (n >= 1000) {
        w << belowThousand(int(n / 1000)) << QStringLiteral("Thousand");
        n %= 1000;
    }
    if (n > 0) w << belowThousand(int(n));
    return w.join(' ');
}

QString millionWords(qint64 n)
{
    static const char* const kScale[] = {"", "Thousand", "Million", "Billion", "Trillion",
                                         "Quadrillion", "Quintillion"};
    QStringList groups;
    int scale = 0;
    while (n > 0) {
        const int part = int(n % 1000);
        // A group of zero adds no words but still moves the scale on: 1000500 gives One Million
        // Five Hundred.
        if (part > 0) {
            QString g = belowThousand(part);
            if (scale > 0) g += ' ' + QString::fromLatin1(kScale[scale]);
            groups.prepend(g);
        }
        n /= 1000;
        ++scale;
    }
    return groups.join(' ');
}

QString words(qint64 n, bool lakhStyle)
{
    if (n == 0) return QStringLiteral("Zero");
    return lakhStyle ? lakhWords(n) : millionWords(n);
}
} // namespace

QString AmountInWords(double amount, bool lakhStyle, const QString& majorCurrency,
                      const QString& minorCurrency, bool middleEast)
{
    const int decimals = middleEast ? 3 : 2;
    const double rounded = Numbers::RoundHalfUp(std::fabs(amount), decimals);
    const double scale = middleEast ? 1000.0 : 100.0;
    // Rounding to whole units keeps the split exact: 0.29 * 100 is slightly below 29 as a double,
    // and truncating it would lose a unit.
    const auto minorTotal = qint64(std::llround(rounded * scale));
    const qint64 major = minorTotal / qint64(scale);
    const qint64 minor = minorTotal % qint64(scale);

    QStringList out;
    // With two decimals -0.004 rounds to zero units, so it gets no Minus.
    if (amount < 0 && minorTotal > 0) out << QStringLiteral("Minus");
    if (!majorCurrency.trimmed().isEmpty()) out << majorCurrency.trimmed();
    out << words(major, lakhStyle);
    if (minor > 0) {
        out << QStringLiteral("and");
        if (!minorCurrency.trimmed().isEmpty()) out << minorCurrency.trimmed();
        out << words(minor, lakhStyle);
    }
    out << QStringLiteral("Only");
    return out.join(' ');
}

QString CollapseBlanks(const QString& text)
{
    // One pass can leave a pair behind, as three blanks become two, hence the loop.
    QString s = text;
    while (s.contains(QStringLiteral("  "))) s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s;
}

QString BillAmountInWords(double amount)
{
    const SettingsCache& s = gSettings();
    return CollapseBlanks(AmountInWords(amount, s.gBlnAmountInWords, s.gMajorCurrency,
                                        s.gMinorCurrency, false));
}

} // namespace printing
