/*
 * Keeps the roll-over mark as a row of tblAppSettings and turns it into a notice handed out at
 * most once per company in a session. noteChangedBalances reads the mark and parks the text in the
 * session state; takeRolledOverNotice hands it out and records the company as told, while
 * dropRolledOverNotice discards it unrecorded. Separately, collectionDate fits a cheque's posting
 * date into the year read from tblCompanyMaster.
 */
#include "core/posting/YearSeam.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace posting {

namespace {

const QString kRolledOverKey = QStringLiteral("RolledOverInto");

// This session's state: the companies told already, and the notice waiting
// for its save to be stored.
struct SeamSession {
    QSet<QString> told;
    // Companies found not rolled over, and when: looked at again after a
    // minute (a roll-over at another station), at once after one here.
    QHash<QString, qint64> notRolledAt;
    // One slot for the whole session: a notice for another company replaces the one waiting.
    std::optional<QString> waiting;
    QString waitingFor;
};

SeamSession& seamSession()
{
    static SeamSession s;
    return s;
}

QString sessionKey(const db::Database& db)
{
    return QString::number(int(db.engine())) + QLatin1Char(':') + db.name().trimmed().toLower();
}

} // namespace

CompanyYear companyYear(const db::Database& db)
{
    CompanyYear y;
    const auto rows = db.rows(QStringLiteral("SELECT FyStartDate, FyEndDate FROM tblCompanyMaster ORDER BY CompanyId LIMIT 1"));
    if (rows.empty()) return y;
    y.start = db::toDate(rows.front()[0]);
    y.end = db::toDate(rows.front()[1]);
    // A missing or reversed end becomes a full year: a start of 1 April 2024 gives 31 March 2025.
    // A valid start therefore comes with a usable end, which collectionDate relies on.
    if (y.start.isValid() && (!y.end.isValid() || y.end < y.start)) y.end = y.start.addYears(1).addDays(-1);
    return y;
}

QDate collectionDate(const db::Database& db, const QDate& voucherDate, const QDate& collectedBefore,
                     const QDate& workingDate)
{
    if (!voucherDate.isValid()) return voucherDate;
    const CompanyYear y = companyYear(db);
    if (!y.start.isValid() || voucherDate >= y.start) return voucherDate;
    // With a year from 1 April 2024 to 31 March 2025, a cheque dated 20 March 2024, not collected
    // before and worked on 5 April 2025, is dated 31 March 2025.
    QDate on = collectedBefore.isValid() && collectedBefore >= y.start ? collectedBefore : workingDate;
    if (!on.isValid() || on < y.start) on = y.start;
    if (on > y.end) on = y.end;
    return on;
}

void markRolledOver(const db::Database& db, const QString& listName, const QString& database)
{
    // Ends the one-minute wait, so the next save reads the new mark at once.
    seamSession().notRolledAt.remove(sessionKey(db));
    db::Transaction t(db);
    // Removing the old row first keeps a single mark, since rolledOverInto reads just one value.
    clearRolledOverMark(db);
    db.exec(QStringLiteral("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES (?, ?)"),
            {kRolledOverKey, listName.trimmed() + QLatin1Char('\n') + database.trimmed()});
    t.commit();
}

void clearRolledOverMark(const db::Database& db)
{
    db.exec(QStringLiteral("DELETE FROM tblAppSettings WHERE KeyName = ?"), {kRolledOverKey});
}

std::optional<RolledOverInto> rolledOverInto(const db::Database& db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT ValueName FROM tblAppSettings WHERE KeyName = ?"), {kRolledOverKey});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    const QStringList parts = db::toText(v).split(QLatin1Char('\n'));
    RolledOverInto into;
    into.listName = parts.value(0).trimmed();
    // A mark without a line break gives an empty database name here.
    into.database = parts.value(1).trimmed();
    if (into.listName.isEmpty() && into.database.isEmpty()) return std::nullopt;
    return into;
}

QString rolledOverSaveText(const QString& company, const RolledOverInto& into)
{
    const QString newer = into.database.isEmpty() || into.database.compare(into.listName, Qt::CaseInsensitive) == 0
                              ? into.listName
                              : into.listName + QStringLiteral(" (") + into.database + QLatin1Char(')');
    // Both names go in through one arg call, so a "%2" inside the company's name is not taken for
    // a placeholder.
    return QStringLiteral("The year of %1 has been closed and carried into the company %2. What is saved here changes "
                          "this year's closing balances or stock, which %2 does not see: once this year is final, open "
                          "%2 and carry the balances again with End of Period, tab \"Prev Yr Balance\", choosing %1.")
        .arg(company.trimmed(), newer);
}

void noteChangedBalances(const db::Database& db)
{
    SeamSession& s = seamSession();
    const QString key = sessionKey(db);
    if (s.told.contains(key) || (s.waiting && s.waitingFor == key)) return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto seen = s.notRolledAt.constFind(key);
    // Spares saves within 60000 ms of the last look-up another query.
    if (seen != s.notRolledAt.constEnd() && now - *seen < 60000) return;
    const std::optional<RolledOverInto> into = rolledOverInto(db);
    if (!into) {
        s.notRolledAt.insert(key, now);
        return;
    }
    s.waiting = rolledOverSaveText(db.name(), *into);
    s.waitingFor = key;
}

std::optional<QString> takeRolledOverNotice()
{
    SeamSession& s = seamSession();
    std::optional<QString> n;
    n.swap(s.waiting);
    // Must run before waitingFor is cleared, as that holds the key to record.
    if (n) s.told.insert(s.waitingFor);
    s.waitingFor.clear();
    return n;
}

void dropRolledOverNotice()
{
    SeamSession& s = seamSession();
    // The company is not added to told, so its next save can queue the notice again.
    s.waiting.reset();
    s.waitingFor.clear();
}

} // namespace posting
