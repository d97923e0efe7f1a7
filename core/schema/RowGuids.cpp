// The lasting identity of ledgers, items, batches and accounts vouchers:
// a text column RowGuid no edit changes, copied with the record into the next
// year's company, by which the carry of closing balances finds a record in
// both years whatever its names are now. Never shown or typed.
//
// Kept apart from the table bodies: the column is added to an older database
// and filled for its rows here, and every insert that does not name it gets a
// new value from the database itself (a column default on PostgreSQL; on
// SQLite, which adds no column with a computed default, a trigger).

#include "core/schema/Upkeep.h"
#include "core/db/Dialect.h"

#include <QUuid>

namespace schema {

QString newRowGuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString newRowGuidExpr(const db::Database& db) { return detail::newUuidExpr(db); }

} // namespace schema

namespace schema::detail {

const QStringList& rowGuidTables() {
    static const QStringList tables{QStringLiteral("tblLedger"), QStringLiteral("tblItemMaster"),
                                    QStringLiteral("tblStock"), QStringLiteral("tblNotes")};
    return tables;
}

const char* rowGuidVersion() { return "row guids 1"; }

namespace {

// The identity a row stored before identities were kept is given: made of
// what the record was then, so that a year and the year rolled over from it,
// each brought up on its own, give a record that existed at the roll-over
// the same identity as long as neither had changed it (a ledger its id,
// group and name; an item its id and code; a batch its item and text; an
// accounts voucher its kind, id, number and cheque, alike on all its rows).
// Records made apart in the two years differ in what is written here.
QString rowGuidOfStoredRow(const QString& table) {
    const auto id = [](const char* c) { return QStringLiteral("CAST(COALESCE(%1, 0) AS TEXT)").arg(QLatin1String(c)); };
    const auto text = [](const char* c) { return QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(c)); };
    const QString sep = QStringLiteral(" || ':' || ");
    if (table == QLatin1String("tblLedger"))
        return "'l:' || " + id("LID") + sep + id("AccountGroupID") + sep + text("LName");
    if (table == QLatin1String("tblItemMaster"))
        return "'i:' || " + id("ItemID") + sep + text("ItemCode");
    if (table == QLatin1String("tblStock"))
        return "'s:' || " + id("ItemID") + sep + text("Batch");
    return "'n:' || " + text("VchType") + sep + id("VchId") + sep + text("VchNo") + sep + text("ChequeNo");
}

} // namespace

int syncRowGuids(const db::Database& db, const Catalog& cat) {
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    int changed = 0;
    for (const QString& t : rowGuidTables()) {
        if (!cat.hasTable(t)) continue;
        if (!cat.hasColumn(t, kRowGuidColumn))
            db.exec("ALTER TABLE " + t + " ADD COLUMN " + QLatin1String(kRowGuidColumn) + " TEXT");
        if (pg) {
            db.exec("ALTER TABLE " + t + " ALTER COLUMN " + kRowGuidColumn + " SET DEFAULT (" + newUuidExpr(db) + ")");
        } else {
            db.exec("CREATE TRIGGER IF NOT EXISTS vk_rowguid_" + t.toLower() + " AFTER INSERT ON " + t +
                    " WHEN NEW." + kRowGuidColumn + " IS NULL BEGIN UPDATE " + t + " SET " + kRowGuidColumn + " = " +
                    newUuidExpr(db) + " WHERE rowid = NEW.rowid; END");
        }
        changed += db.execAffected("UPDATE " + t + " SET " + kRowGuidColumn + " = " + rowGuidOfStoredRow(t) +
                                   " WHERE " + kRowGuidColumn + " IS NULL");
        const QString index = "ix_" + t.toLower() + "_rowguid";
        if (!cat.hasIndex(index))
            db.exec("CREATE INDEX " + index + " ON " + t + " (" + kRowGuidColumn + ")");
    }
    return changed;
}

} // namespace schema::detail
