#include "company/PurchaseVerification.h"

#include "purchase/PurchasePosting.h"

#include <QHash>
#include <QStringList>

namespace company {

namespace {

const QString kPostingColumns = QStringLiteral(
    "TrType, RefNo, TrDate, DrLID, CrLID, Particulars, Narration, AmountD, AmountC, UserNarration, "
    "SortOrder, SalesManID, Optional, VchNo, VchNarration");

// One posting row as text, without its ids (MainID, TrID), which a new posting
// takes afresh.
QString rowText(const db::Row& r)
{
    QStringList f;
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = r[i];
        if (v.isNull())
            f << QStringLiteral("<null>");
        else if (i == 2)
            f << db::toDate(v).toString(Qt::ISODate);
        else if (i == 0 || i == 5 || i == 6 || i == 9 || i == 13 || i == 14)
            f << db::toText(v);
        else
            f << QString::number(db::toDouble(v), 'g', 17);
    }
    return f.join(QLatin1Char('|'));
}

QString billKey(const QVariant& kind, qint64 invId)
{
    return db::toText(kind).toUpper() + QLatin1Char('|') + QString::number(invId);
}

// The postings of one bill, sorted, so that two sets compare whatever their order.
QString postingsOf(const db::Database& db, const QString& kind, qint64 invId)
{
    QStringList rows;
    for (const db::Row& r : db.rows("SELECT " + kPostingColumns + " FROM tblVoucher WHERE TrType = ? AND RefNo = ?",
                                    {kind, invId}))
        rows << rowText(r);
    rows.sort();
    return rows.join(QLatin1Char('\n'));
}

} // namespace

int rebuildPurchasePostings(const db::Database& db)
{
    db::Database conn = db;
    db::Transaction t(conn);
    const auto bills = conn.rows("SELECT InvId, VchType FROM tblPurchase ORDER BY InvId");

    // The purchase postings as they stand, per bill.
    QStringList kinds{QStringLiteral("Purchase")};
    for (const db::Row& r : bills)
        if (!kinds.contains(db::toText(r[1]), Qt::CaseInsensitive))
            kinds << db::toText(r[1]);
    QString marks;
    db::Params params;
    for (const QString& k : kinds) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        params << k;
    }
    QHash<QString, QStringList> before;
    for (const db::Row& r : conn.rows("SELECT " + kPostingColumns + " FROM tblVoucher WHERE TrType IN (" + marks + ")",
                                      params))
        before[billKey(r[0], db::toInt(r[1]))] << rowText(r);

    int changed = 0;
    for (const db::Row& r : bills) {
        const qint64 invId = db::toInt(r[0]);
        const QString kind = db::toText(r[1]);
        const QString key = billKey(kind, invId);
        QStringList old = before.take(key);
        if (old.isEmpty()) {
            // No postings at all: there is nothing to keep.
            purchase::postPurchaseVouchers(conn, invId);
            ++changed;
            continue;
        }
        old.sort();
        // Each bill in a savepoint: postings that come out as they were keep
        // their rows (and ids) untouched.
        db::Transaction bill(conn);
        purchase::postPurchaseVouchers(conn, invId);
        if (postingsOf(conn, kind, invId) == old.join(QLatin1Char('\n'))) {
            bill.rollback();
        } else {
            bill.commit();
            ++changed;
        }
    }
    // Purchase postings whose bill is gone (under the postings' id lock, as
    // every writer of postings deletes).
    if (!before.isEmpty()) conn.lockForNewId(QStringLiteral("tblVoucher"));
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const int bar = int(it.key().lastIndexOf(QLatin1Char('|')));
        conn.exec("DELETE FROM tblVoucher WHERE TrType = ? AND RefNo = ?",
                  {it.key().left(bar), it.key().mid(bar + 1).toLongLong()});
        ++changed;
    }
    t.commit();
    return changed;
}

} // namespace company
