// Invoice numbers that more than one GST invoice of a financial year carries:
// the portal takes each number once a year, whatever the kind of bill.

#include "returns/Gstr1Data.h"

#include "core/Dates.h"

#include <QMap>

namespace returns {

using namespace detail;

namespace {

// The financial year (April to March) a date falls in.
QDate yearStart(const QDate& d) { return QDate(d.month() >= 4 ? d.year() : d.year() - 1, 4, 1); }

} // namespace

QStringList Gstr1::duplicateInvoices(const db::Database& db, const QDate& from, const QDate& to)
{
    QStringList out;
    if (!from.isValid() || !to.isValid() || from > to) return out;
    const QString dp = db.dialect().dateParam();
    // The bills that count: every sales kind but estimates, cancelled ones too
    // (their numbers are issued), in the GST tax mode.
    const auto bills = [&](const QString& a) {
        return "FROM tblSales " + a + " WHERE " + a + ".InvDate BETWEEN " + dp + " AND " + dp + " AND " + gstOnly(a) +
               " AND " + a + ".VchType NOT IN (" + placeholders(kReturnKinds.size() + 1) + ")";
    };
    for (QDate fy = yearStart(from); fy <= to; fy = fy.addYears(1)) {
        const QDate fyEnd = fy.addYears(1).addDays(-1);
        db::Params p{fy, fyEnd};
        for (const QString& k : kReturnKinds) p << k;
        p << kEstimate << fy << fyEnd;
        for (const QString& k : kReturnKinds) p << k;
        p << kEstimate;
        const QString sql = "SELECT s.InvNo, s.VchType, s.InvDate " + bills("s") +
                            " AND s.InvNo IN (SELECT d.InvNo " + bills("d") +
                            " GROUP BY d.InvNo HAVING COUNT(*) > 1) ORDER BY s.InvDate, s.InvId";
        // Number (as the portal compares it) -> the bills carrying it.
        QMap<QString, QStringList> byNumber;
        QMap<QString, QString> shownNumber;
        QMap<QString, bool> inPeriod;
        for (const db::Row& r : db.rows(sql, p)) {
            const QString no = db::toText(r[0]).trimmed();
            const QString key = no.toUpper();
            const QDate date = db::toDate(r[2]);
            if (!shownNumber.contains(key)) shownNumber[key] = no;
            byNumber[key] << QStringLiteral("%1 of %2").arg(db::toText(r[1]).trimmed(), toolDate(date));
            if (date >= from && date <= to) inPeriod[key] = true;
        }
        for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it)
            if (it.value().size() > 1 && inPeriod.value(it.key()))
                out << QStringLiteral("%1 (%2)").arg(shownNumber.value(it.key()), it.value().join(QStringLiteral(", ")));
    }
    return out;
}

QString Gstr1::duplicateInvoicesText(const QStringList& duplicates)
{
    if (duplicates.isEmpty()) return {};
    return QStringLiteral("These invoice numbers are carried by more than one bill of the financial year, and the "
                          "GST portal takes each number only once:\n%1\nGive each of these bills a number of its own "
                          "(and each kind of bill a prefix of its own under Options) before exporting the return.")
        .arg(duplicates.join('\n'));
}

QStringList Gstr1::unplacedBills()
{
    return gstr1Section(QStringLiteral("b2cs"), [&] {
        loadBills();
        return d->unplaced;
    });
}

QString Gstr1::unplacedBillsText(const QStringList& bills)
{
    if (bills.isEmpty()) return {};
    return QStringLiteral("These bills carry IGST, but neither the bill nor its party names a state and the party has "
                          "no GSTIN; they are shown at the company's own state:\n%1\nSet the state of these parties "
                          "(and of their bills) before filing the return.")
        .arg(bills.join('\n'));
}

} // namespace returns
