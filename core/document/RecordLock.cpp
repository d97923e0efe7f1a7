/*
 * Builds the locking SELECTs for ledger and item rows and turns a row that is gone into a refusal
 * or a returned id. lockRows does the work for items, alone or together with the ledger row; the
 * functions over it differ in the ids they pass and in whether a missing item is refused or handed
 * back. The locks last until the caller's transaction ends, so these calls belong inside one.
 * checkCreditDrawnOn works apart from the rest: under the parties' credit lock it adds up what was
 * drawn on a credit note and holds the note's change or delete against that sum.
 */
#include "core/document/RecordLock.h"
#include "core/document/LockOrder.h"

#include "core/document/Refusal.h"
#include "core/posting/DocumentLock.h"

#include <algorithm>

namespace document {

namespace {

struct Table {
    const char* table;
    const char* id;
};

Table tableOf(Master m)
{
    return m == Master::Ledger ? Table{"tblLedger", "LID"} : Table{"tblItemMaster", "ItemID"};
}

// SQLite has no row locks: its write transaction holds the whole database.
QString lockClause(const db::Database& db, bool exclusive)
{
    if (db.engine() != db::Engine::PostgreSQL) return {};
    // Shared locks let several saves name the same row at once, while FOR UPDATE has to wait until
    // those saves have ended.
    return exclusive ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" FOR SHARE");
}

QString goneText(const QString& what)
{
    return QStringLiteral("%1 of this document is no longer stored: another workstation deleted it.").arg(what);
}

} // namespace

void useLedger(const db::Database& db, qint64 ledgerId, const QString& what)
{
    if (ledgerId < 1) return;
    const Table t = tableOf(Master::Ledger);
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(t.id, t.table) +
                                     lockClause(db, false),
                                 {ledgerId});
    if (!v.isValid()) refuse(goneText(what));
}

namespace {

// The ledger row (an id from 1) and the items, a few hundred items to a
// statement (within both engines' limits), the ledger row with the first:
// the ledger first, then the items in ascending order. Returns the items no
// longer stored; *ledgerFound whether the ledger row is.
QList<qint64> lockRows(const db::Database& db, qint64 ledgerId, const QList<qint64>& itemIds, bool forUpdate,
                       bool* ledgerFound)
{
    // The stock ledger's id locks come before any item row: a stored document
    // takes them first to give back its batches, and a save that held an item
    // while it waited for them would meet such a one in a ring.
    QList<qint64> ids;
    // Ids {7, 3, 7, 0} become {3, 7}. The ascending order makes two saves that share items take
    // them in the same order, so neither holds an item the other waits for.
    for (const qint64 id : itemIds)
        if (id > 0) ids.append(id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (!ids.isEmpty()) db.lockForNewIds({QStringLiteral("tblStockHistory"), QStringLiteral("tblStock")});
    QList<qint64> missing;
    const Table ledger = tableOf(Master::Ledger), item = tableOf(Master::Item);
    bool ledgerPending = ledgerId >= 1;
    *ledgerFound = true;
    constexpr qsizetype kChunk = 500;
    // 1200 items go in statements of 500, 500 and 200. The ledgerPending test gives a document
    // without items its one pass, so that its ledger row is still locked.
    for (qsizetype from = 0; from < ids.size() || ledgerPending; from += kChunk) {
        const QList<qint64> part = ids.mid(from, kChunk);
        db::Params params;
        QStringList parts;
        // Each table's rows in a derived table of its own: the row locks
        // cannot stand on the union itself.
        if (ledgerPending) {
            parts << QStringLiteral("SELECT 0, %1 FROM (SELECT %1 FROM %2 WHERE %1 = ?%3) l")
                         .arg(ledger.id, ledger.table, lockClause(db, false));
            // The ledger's parameter has to be added before the items', because its SELECT and its
            // mark stand first in the statement.
            params.append(ledgerId);
        }
        if (!part.isEmpty()) {
            QStringList marks;
            for (const qint64 id : part) {
                params.append(id);
                marks.append(QStringLiteral("?"));
            }
            parts << QStringLiteral("SELECT 1, %1 FROM (SELECT %1 FROM %2 WHERE %1 IN (%3) ORDER BY %1%4) i")
                         .arg(item.id, item.table, marks.join(','), lockClause(db, forUpdate));
        }
        const std::vector<db::Row> found = db.rows(parts.join(QStringLiteral(" UNION ALL ")), params);
        QList<qint64> present;
        bool ledgerSeen = false;
        for (const db::Row& r : found) {
            // The leading 0 or 1 tells ledger rows from item rows, whose ids may be equal; the
            // order of the rows is not relied on.
            if (r[0].toInt() == 0) ledgerSeen = true;
            else present.append(r[1].toLongLong());
        }
        if (ledgerPending) *ledgerFound = ledgerSeen;
        ledgerPending = false;
        // Equal counts save the search below, which runs through the whole of present for each id.
        if (present.size() == part.size()) continue;
        for (const qint64 id : part)
            if (!present.contains(id)) missing.append(id);
    }
    return missing;
}

void refuseMissingItem(const QList<qint64>& missing, const std::function<QString(qint64)>& itemName)
{
    if (missing.isEmpty()) return;
    // The ids come in ascending order, so the item named is the missing one with the lowest id,
    // which need not be the first on the document.
    const qint64 id = missing.front();
    const QString name = itemName ? itemName(id) : QString();
    refuse(goneText(name.isEmpty() ? QStringLiteral("The item %1").arg(id) : QStringLiteral("The item %1").arg(name)));
}

} // namespace

QList<qint64> lockItems(const db::Database& db, const QList<qint64>& itemIds, bool forUpdate)
{
    bool ledgerFound = true;
    // Ledger id 0 keeps the ledger out of the statement, so ledgerFound stays true and needs no
    // check.
    return lockRows(db, 0, itemIds, forUpdate, &ledgerFound);
}

void useItems(const db::Database& db, const QList<qint64>& itemIds, const std::function<QString(qint64)>& itemName,
              bool forUpdate)
{
    refuseMissingItem(lockItems(db, itemIds, forUpdate), itemName);
}

QList<qint64> useLedgerAndItems(const db::Database& db, qint64 ledgerId, const QString& what,
                                const QList<qint64>& itemIds, bool forUpdate)
{
    bool ledgerFound = true;
    const QList<qint64> missing = lockRows(db, ledgerId, itemIds, forUpdate, &ledgerFound);
    // When both the ledger row and an item are gone, the ledger is what the user is told of:
    // useMasters looks at the items only after this has returned.
    if (!ledgerFound) refuse(goneText(what));
    return missing;
}

void useMasters(const db::Database& db, qint64 ledgerId, const QString& what, const QList<qint64>& itemIds,
                const std::function<QString(qint64)>& itemName)
{
    refuseMissingItem(useLedgerAndItems(db, ledgerId, what, itemIds, false), itemName);
}

bool lockForDelete(const db::Database& db, Master master, qint64 id)
{
    const Table t = tableOf(master);
    return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(t.id, t.table) + lockClause(db, true), {id})
        .isValid();
}

QList<qint64> lockAllForDelete(const db::Database& db, Master master, const QString& condition)
{
    const Table t = tableOf(master);
    QList<qint64> ids;
    // The three texts go in with a single arg call, so a percent mark with a digit inside the
    // condition is left as it is.
    for (const db::Row& r : db.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1")
                                        .arg(QLatin1String(t.id), QLatin1String(t.table), condition) +
                                    lockClause(db, true)))
        ids.append(r[0].toLongLong());
    return ids;
}

void checkCreditDrawnOn(const db::Database& db, const QStringList& kinds, qint64 noteId, qint64 storedParty,
                        qint64 newParty, double newAmount, bool deleting)
{
    if (noteId <= 0 || kinds.isEmpty()) return;
    // The lock comes before the uses are read. Otherwise a bill working under the same lock could
    // add a use after the sum was made, and the check would pass on an old figure.
    lockPartyCredit(db, {storedParty, newParty});
    QStringList marks;
    db::Params params;
    for (const QString& k : kinds) {
        marks << QStringLiteral("?");
        params << k;
    }
    params << noteId;
    double used = 0;
    QStringList bills, others;
    // A bill's use names the bill; a voucher's (a payment back, a journal, a
    // debit note) its kind and number.
    for (const db::Row& r : db.rows(QStringLiteral("SELECT c.UseKind, CASE WHEN c.UseKind = 'Sales' THEN s.InvNo ELSE "
                                                   "(SELECT MIN(n.VchNo) FROM tblNotes n WHERE n.VchId = c.InvId) END, "
                                                   "c.Amount FROM tblSalesCreditNote c LEFT JOIN tblSales s ON "
                                                   "s.InvId = c.InvId AND c.UseKind = 'Sales' WHERE c.NoteKind IN (") +
                                        marks.join(QStringLiteral(", ")) +
                                        QStringLiteral(") AND c.NoteId = ? ORDER BY c.UseKind DESC, c.InvId"),
                                    params)) {
        // The voucher's number comes from a subselect and not from a join on tblNotes, so a
        // voucher with several rows there still adds its amount once.
        used += db::toDouble(r[2]);
        const QString useKind = db::toText(r[0]);
        const QString no = db::toText(r[1]).trimmed();
        if (useKind.compare(QLatin1String("Sales"), Qt::CaseInsensitive) == 0) {
            if (!bills.contains(no)) bills << no;
        } else if (const QString named = useKind + QLatin1Char(' ') + no; !others.contains(named)) {
            others << named;
        }
    }
    // Half of 0.01: a smaller sum is rounding noise and counts as no use at all.
    if (used < 0.005) return;
    QStringList uses;
    if (!bills.isEmpty()) uses << QStringLiteral("sales bill ") + bills.join(QStringLiteral(", "));
    uses << others;
    const QString held = QStringLiteral("This credit note is set against %1 (%2)")
                             .arg(uses.join(QStringLiteral(", ")), QString::number(used, 'f', 2));
    if (deleting)
        refuse(held + (others.isEmpty() ? QStringLiteral(". Nothing was deleted: take it off the bill first.")
                                         : QStringLiteral(". Nothing was deleted: change or delete what uses it first.")));
    // With 500.00 used, a new amount of 500.00 passes and 499.99 is refused, being below 499.995.
    // A change of party is refused whatever the amount.
    if (newParty != storedParty || newAmount < used - 0.005)
        refuse(held + QStringLiteral(": it cannot be made smaller than that or given to another party. Nothing was "
                                     "saved."));
}

} // namespace document
