#include "stock/StockJournal.h"

#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"

namespace stock {

QString kindOfMode(int mode)
{
    switch (mode) {
    case ReceiptNote: return QStringLiteral("Receipt Note");
    case DeliveryNote: return QStringLiteral("Delivery Note");
    case SalesReturn: return QStringLiteral("Sales Return");
    case PurchaseReturn: return QStringLiteral("Purchase Return");
    default: return {};
    }
}

int modeOfKind(const QString& kind)
{
    for (int m = ReceiptNote; m <= PurchaseReturn; ++m)
        if (kind.compare(kindOfMode(m), Qt::CaseInsensitive) == 0) return m;
    return 0;
}

const QStringList& taxModeTexts()
{
    static const QStringList t{QStringLiteral("<None>"), QStringLiteral("VAT"), QStringLiteral("KGST"),
                               QStringLiteral("CST"), QStringLiteral("GST")};
    return t;
}

int taxModeFromText(const QString& text, int fallback)
{
    const qsizetype i = taxModeTexts().indexOf(text.trimmed().toUpper() == QLatin1String("<NONE>")
                                                   ? QStringLiteral("<None>")
                                                   : text.trimmed().toUpper());
    return i < 0 ? fallback : int(i);
}

double JournalLine::num(int column) const { return document::cellValue(at(column)); }

bool JournalLine::yes(int column) const
{
    return at(column).trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

QDate readCellDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // The grid's own forms "dd/MMM/yy" and "dd/MMM/yyyy".
    const qsizetype a = t.indexOf('/');
    const qsizetype b = a < 0 ? -1 : t.indexOf('/', a + 1);
    if (a >= 1 && a <= 2 && b == a + 4) {
        bool okDay = false, okYear = false;
        const int day = t.left(a).toInt(&okDay);
        const QString yearText = t.mid(b + 1);
        int year = yearText.toInt(&okYear);
        const int month = Dates::monthFromName(t.mid(a + 1, 3));
        if (okDay && okYear && month != 0 && (yearText.size() == 2 || yearText.size() == 4)) {
            if (yearText.size() == 2) year = Dates::twoDigitYear(year);
            const QDate d(year, month, day);
            if (d.isValid()) return d;
        }
    }
    QDate d = Dates::parse(t, QStringLiteral("dd/MMM/yy"));
    if (!d.isValid()) d = Dates::parse(t);
    return d;
}

QString cellDate(const QDate& d)
{
    return d.isValid() ? Dates::format(d, QStringLiteral("dd/MMM/yy")) : QString();
}

QString plainNumber(double v)
{
    if (v == 0) return QStringLiteral("0");
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace stock
