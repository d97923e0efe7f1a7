/*
 * Turns dates into text and text into dates with its own English month table. Both format
 * overloads check their value and share one pattern walker; the free-form reader tries a series of
 * anchored shapes, while the pattern reader builds a regular expression from the pattern it is
 * given. Two-digit years from either reader go through one sliding window based on the current
 * year, which is cached across calls. Text that cannot be read comes back as an invalid QDate, so
 * callers test isValid().
 */
#include "core/Dates.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <atomic>

namespace Dates {

static const char* kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                "August", "September", "October", "November", "December"};

QString monthName(int month, bool full) {
    if (month < 1 || month > 12) return {};
    const QString n = QString::fromLatin1(kMonths[month - 1]);
    return full ? n : n.left(3);
}

int monthFromName(const QString& name) {
    const QStringView n = QStringView(name).trimmed();
    // Three letters are the least that tell the months apart: "ju" would fit both June and July.
    // Longer prefixes work too, so "sept" gives 9, while "sepx" gives 0.
    if (n.size() < 3) return 0;
    for (int i = 0; i < 12; ++i)
        if (QLatin1StringView(kMonths[i]).startsWith(n, Qt::CaseInsensitive)) return i + 1;
    return 0;
}

// An impossible month makes the QDate invalid, and its day count is then 0.
int daysInMonth(int month, int year) { return QDate(year, month, 1).daysInMonth(); }

QDate endOfMonth(const QDate& d) {
    if (!d.isValid()) return d;
    return QDate(d.year(), d.month(), d.daysInMonth());
}

// Pattern formatter with English names regardless of locale.
static QString formatParts(const QDate& d, const QTime& t, const QString& p) {
    QString out;
    int i = 0;
    const int n = p.size();
    // Length of the run of the same letter starting at i; it does not move i, the end of the loop
    // does that with k.
    auto run = [&](QChar c) {
        int j = i;
        while (j < n && p[j] == c) ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = p[i];
        if (c == '\'') {   // quoted literal
            int j = i + 1;
            while (j < n && p[j] != '\'') out += p[j++];
            // Steps over the closing quote. When it is missing, j stops at n, the rest of the
            // pattern has been copied and the loop ends.
            i = j + 1;
            continue;
        }
        int k = 0;
        if (c == 'd' && d.isValid()) {
            k = run(c);
            if (k >= 3) out += QString::fromLatin1(d.toString(k == 3 ? "ddd" : "dddd").toLatin1());
            else out += k == 2 ? QString("%1").arg(d.day(), 2, 10, QChar('0')) : QString::number(d.day());
        } else if (c == 'M' && d.isValid()) {
            k = run(c);
            if (k >= 4) out += monthName(d.month(), true);
            else if (k == 3) out += monthName(d.month(), false);
            else out += k == 2 ? QString("%1").arg(d.month(), 2, 10, QChar('0')) : QString::number(d.month());
        } else if ((c == 'y' || c == 'Y') && d.isValid()) {
            // Counted by hand because upper and lower case may be mixed in one run. Three or more
            // letters give the four-digit year, fewer give two digits: 2005 becomes "05".
            k = 1;
            while (i + k < n && (p[i + k] == 'y' || p[i + k] == 'Y')) ++k;
            if (k >= 3) out += QString("%1").arg(d.year(), 4, 10, QChar('0'));
            else out += QString("%1").arg(d.year() % 100, 2, 10, QChar('0'));
        } else if ((c == 'H' || c == 'h') && t.isValid()) {
            k = run(c);
            int h = t.hour();
            // The 12-hour clock applies to "h" only, and only if AM/PM stands somewhere in the
            // pattern: hour 0 becomes 12, hour 13 becomes 1.
            if (c == 'h' && p.contains("AP", Qt::CaseInsensitive)) { h %= 12; if (h == 0) h = 12; }
            out += k == 2 ? QString("%1").arg(h, 2, 10, QChar('0')) : QString::number(h);
        } else if (c == 'm' && t.isValid()) {
            k = run(c);
            out += k == 2 ? QString("%1").arg(t.minute(), 2, 10, QChar('0')) : QString::number(t.minute());
        } else if (c == 's' && t.isValid()) {
            k = run(c);
            out += k == 2 ? QString("%1").arg(t.second(), 2, 10, QChar('0')) : QString::number(t.second());
        } else if ((c == 'A' || c == 'a') && i + 1 < n && (p[i + 1] == 'P' || p[i + 1] == 'p') && t.isValid()) {
            k = 2;
            out += t.hour() < 12 ? (c == 'A' ? "AM" : "am") : (c == 'A' ? "PM" : "pm");
        } else {
            // Separators and unknown letters are copied as they are. So are time letters when the
            // time is invalid, as it is when only a date is formatted.
            k = 1;
            out += c;
        }
        i += k;
    }
    return out;
}

QString format(const QDate& d, const QString& pattern) {
    if (!d.isValid()) return {};
    return formatParts(d, QTime(), pattern);
}

QString format(const QDateTime& dt, const QString& pattern) {
    if (!dt.isValid()) return {};
    return formatParts(dt.date(), dt.time(), pattern);
}

QString shortDate(const QDate& d) { return format(d, kShort); }

// This year, read from the clock at most once a minute: reading the local date
// asks the C library for the time zone each time, and a bill parses a date per line.
static int currentYear() {
    static std::atomic<qint64> until{0};
    static std::atomic<int> year{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The deadline starts at 0, so the first call reads the clock. The year is stored before the
    // deadline is released; a thread that sees the new deadline therefore sees the new year too.
    // Two threads refreshing at once merely do the same work twice.
    if (now >= until.load(std::memory_order_acquire)) {
        year.store(QDate::currentDate().year(), std::memory_order_relaxed);
        until.store(now + 60 * 1000, std::memory_order_release);
    }
    return year.load(std::memory_order_relaxed);
}

int twoDigitYear(int yy, int referenceYear) {
    if (referenceYear <= 0) referenceYear = currentYear();
    const int last = referenceYear + 30;   // the window's last year
    // Puts yy in the century of the window's last year, then steps back if that overshoots. With
    // reference 2026 the last year is 2056: 30 gives 2030, while 57 gives 2057 and so 1957.
    int y = last - last % 100 + yy % 100;
    if (y > last) y -= 100;
    return y;
}

// The number of digits typed decides, not the value: "24" goes through the window, "0024" stays
// the year 24.
static int fullYear(int y, int digits) { return digits <= 2 ? twoDigitYear(y) : y; }

QDate parse(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return {};
    static const QRegularExpression iso("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T].*)?$");
    // A time after the date is ignored. Once this shape matches, its result is final: "2024-13-01"
    // returns an invalid date and no later shape is tried.
    if (auto m = iso.match(s); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // day, month (number or name), year with -, /, . or blank between
    static const QRegularExpression dmy("^(\\d{1,2})[-/. ]+([A-Za-z]{3,9}|\\d{1,2})[-/. ,]+(\\d{2}|\\d{4})$");
    if (auto m = dmy.match(s); m.hasMatch()) {
        const int day = m.captured(1).toInt();
        const QString ms = m.captured(2);
        // A numeric middle part is read as the month, so "5/1/24" is 5 January, not 1 May.
        const int month = ms[0].isDigit() ? ms.toInt() : monthFromName(ms);
        const int year = fullYear(m.captured(3).toInt(), m.captured(3).size());
        if (month < 1) return {};
        return QDate(year, month, day);
    }
    // month name, day, year: "Jan 5 2024", "January 5, 2024"
    static const QRegularExpression mdy("^([A-Za-z]{3,9})[-/. ]+(\\d{1,2})[-/., ]+(\\d{2}|\\d{4})$");
    if (auto m = mdy.match(s); m.hasMatch()) {
        const int month = monthFromName(m.captured(1));
        if (month < 1) return {};
        return QDate(fullYear(m.captured(3).toInt(), m.captured(3).size()), month, m.captured(2).toInt());
    }
    // month and year only: "Jan-2024", "01/24", "1/2024" -> the first of the month
    static const QRegularExpression my("^([A-Za-z]{3,9}|\\d{1,2})[-/. ]+(\\d{2}|\\d{4})$");
    if (auto m = my.match(s); m.hasMatch()) {
        const QString ms = m.captured(1);
        const int month = ms[0].isDigit() ? ms.toInt() : monthFromName(ms);
        // Checked here because a numeric month can be 0 or up to 99, and an unknown name gives 0.
        if (month < 1 || month > 12) return {};
        return QDate(fullYear(m.captured(2).toInt(), m.captured(2).size()), month, 1);
    }
    return {};
}

QDate parse(const QString& text, const QString& pattern) {
    const QString s = text.trimmed();
    // Build a regular expression from the pattern.
    QString re = "^";
    // Says what each capture group holds, in pattern order: entry j belongs to group j + 1. Any
    // new capturing group needs an entry here, or the later values shift.
    QStringList order;
    int i = 0;
    const int n = pattern.size();
    while (i < n) {
        const QChar c = pattern[i];
        int k = 1;
        while (i + k < n && pattern[i + k] == c) ++k;
        // A weekday name is matched but neither captured nor checked against the date, so it adds
        // nothing to the order list.
        if (c == 'd') { re += k <= 2 ? "(\\d{1,2})" : "[A-Za-z]+"; if (k <= 2) order << "d"; }
        else if (c == 'M') { re += k <= 2 ? "(\\d{1,2})" : "([A-Za-z]+)"; order << (k <= 2 ? "M" : "N"); }
        else if (c == 'y' || c == 'Y') { re += k <= 2 ? "(\\d{2})" : "(\\d{4})"; order << (k <= 2 ? "yy" : "y"); }
        else re += QRegularExpression::escape(QString(k, c));
        i += k;
    }
    re += "$";
    const auto m = QRegularExpression(re, QRegularExpression::CaseInsensitiveOption).match(s);
    if (!m.hasMatch()) return {};
    // A pattern without a day means the first of the month: "03/24" read with "MM/yy" is 1 March
    // 2024. Month and year have no usable default, so a pattern lacking either gives an invalid
    // date.
    int d = 1, mo = 0, y = 0;
    for (int j = 0; j < order.size(); ++j) {
        const QString v = m.captured(j + 1);
        if (order[j] == "d") d = v.toInt();
        else if (order[j] == "M") mo = v.toInt();
        else if (order[j] == "N") mo = monthFromName(v);
        else if (order[j] == "yy") y = fullYear(v.toInt(), 2);
        else y = v.toInt();
    }
    return QDate(y, mo, d);
}

bool isDate(const QString& text) { return parse(text).isValid(); }

} // namespace Dates
