#include "core/document/MasterStamp.h"

#include "core/db/Dialect.h"
#include "core/posting/DocumentStamp.h"

#include <QHash>
#include <QSet>
#include <algorithm>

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

namespace {

// The name of the lock of a whole kind of record, and of one of its records;
// neither can meet a table's id lock (no ":" there).
QString kindLock(const MasterRecord& rec) { return QStringLiteral("master:") + rec.table.toLower(); }

} // namespace

void checkMaster(const db::Database& db, const MasterRecord& rec, qint64 id, const QString& opened)
{
    if (id < 1) return;
    // Saves of the record (of any of its rows, stored or not yet) wait for
    // each other here, and for a bulk save of its kind.
    db.lockNames({kindLock(rec)}, {kindLock(rec) + QStringLiteral(":%1").arg(id)});
    if (masterStamp(readRows(db, rec, id, true)) != opened) throw posting::ChangedElsewhere(rec.noun);
}

void checkMasters(const db::Database& db, const MasterRecord& rec, const QString& selectMany,
                  const QString& idColumn, const std::vector<OpenedMaster>& opened)
{
    QHash<qint64, QString> expected;
    expected.reserve(qsizetype(opened.size()));
    for (const OpenedMaster& o : opened)
        if (o.id >= 1) expected.insert(o.id, o.stamp);
    if (expected.isEmpty()) return;
    db.lockNames({}, {kindLock(rec)});
    std::vector<qint64> ids(expected.keyBegin(), expected.keyEnd());
    std::sort(ids.begin(), ids.end());
    const bool lock = rec.lockRows && db.engine() == db::Engine::PostgreSQL;
    const std::size_t perStatement = std::size_t(db::dialectFor(db.engine()).parametersPerStatement());
    // Each record's stamp is taken from its rows as they are read (they come
    // ordered by the record's id) and compared when the next record begins.
    QSet<qint64> seen;
    seen.reserve(qsizetype(ids.size()));
    posting::RowsStamper stamper;
    qint64 current = 0;
    int idAt = -1;
    auto compare = [&] {
        if (current > 0) {
            if (stamper.take() != expected.value(current)) throw posting::ChangedElsewhere(rec.noun);
            seen.insert(current);
        }
        current = 0;
    };
    for (std::size_t from = 0; from < ids.size(); from += perStatement) {
        const std::size_t n = std::min(perStatement, ids.size() - from);
        db::Params params;
        params.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i) params << ids[from + i];
        QString marks = QStringLiteral("?");
        marks.reserve(qsizetype(n) * 2);
        for (std::size_t i = 1; i < n; ++i) marks += QStringLiteral(",?");
        QString sql = selectMany.arg(marks);
        if (lock) sql += QStringLiteral(" FOR UPDATE");
        db.eachRow(sql, params, [&](const db::Row& r) {
            if (idAt < 0 && r.columns) idAt = r.columns->indexOf(idColumn);
            const qint64 id = db::toInt(r[idAt]);
            if (id != current) {
                compare();
                current = id;
                stamper.startSet();
            }
            stamper.row(r);
        });
        compare();
    }
    // A record without rows now had rows when it was opened, or the other way.
    for (const qint64 id : ids)
        if (!seen.contains(id) && !expected.value(id).isEmpty()) throw posting::ChangedElsewhere(rec.noun);
}

} // namespace document
