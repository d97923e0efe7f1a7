#include "core/document/MasterStamp.h"

#include "core/posting/DocumentStamp.h"

namespace document {

MasterRecord masterRow(const QString& noun, const QString& table, const QString& idColumn)
{
    return {noun, table, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, idColumn), true};
}

namespace {

std::vector<db::Row> readRows(const db::Database& db, const MasterRecord& rec, qint64 id, bool forSave)
{
    // SQLite's write transaction already holds the whole database.
    const bool lock = forSave && rec.lockRows && db.engine() == db::Engine::PostgreSQL;
    return db.rows(lock ? rec.select + QStringLiteral(" FOR UPDATE") : rec.select, {id});
}

} // namespace

QString masterStamp(const std::vector<db::Row>& rows) { return posting::rowsStamp({rows}); }

QString masterStamp(const db::Database& db, const MasterRecord& rec, qint64 id)
{
    return masterStamp(readRows(db, rec, id, db.inTransaction()));
}

void checkMaster(const db::Database& db, const MasterRecord& rec, qint64 id, const QString& opened)
{
    if (id < 1) return;
    // Saves of the record (of any of its rows, stored or not yet) wait for
    // each other here; the name cannot meet a table's id lock (no ":" there).
    db.lockForNewId(QStringLiteral("master:%1:%2").arg(rec.table.toLower()).arg(id));
    if (masterStamp(readRows(db, rec, id, true)) != opened) throw posting::ChangedElsewhere(rec.noun);
}

} // namespace document
