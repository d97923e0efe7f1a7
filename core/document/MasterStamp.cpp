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
                  const QString& idColumn, const std::vector<OpenedMaster>& opened,
                  const std::function<void(const db::RowView&)>& read)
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
    // Each record's stamp is taken from its rows as they are read (they come
    // ordered by the record's id) and compared when the next record begins.
    // Rows of records not asked for (read with a range of ids) are passed by.
    QSet<qint64> seen;
    seen.reserve(qsizetype(ids.size()));
    posting::RowsStamper stamper;
    qint64 current = 0;
    bool checked = false;
    int idAt = -1;
    auto compare = [&] {
        if (checked) {
            if (stamper.take() != expected.value(current)) throw posting::ChangedElsewhere(rec.noun);
            seen.insert(current);
        }
        checked = false;
    };
    const auto each = [&](const db::RowView& r) {
        if (idAt < 0) idAt = r.columns().indexOf(idColumn);
        const qint64 id = r.toInt(idAt);
        if (id != current) {
            compare();
            current = id;
            checked = expected.contains(id);
            if (checked) stamper.startSet();
        }
        if (!checked) return;
        stamper.row(r);
        if (read) read(r);
    };
    // Where the rows are not locked one by one and the ids lie close together
    // (every item of the shop, say), their whole range is read at once: one
    // statement instead of a list of ids each, and a few rows passed by.
    // Otherwise the ids go as many a statement as it takes.
    const qint64 span = ids.back() - ids.front() + 1;
    if (!lock && span <= 2 * qint64(ids.size())) {
        db.eachRowView(selectMany.arg(idColumn + QStringLiteral(" BETWEEN ? AND ?")), {ids.front(), ids.back()},
                       each);
        compare();
    } else {
        const std::size_t perStatement = std::size_t(db::dialectFor(db.engine()).parametersPerStatement());
        for (std::size_t from = 0; from < ids.size(); from += perStatement) {
            const std::size_t n = std::min(perStatement, ids.size() - from);
            db::Params params;
            params.reserve(qsizetype(n));
            for (std::size_t i = 0; i < n; ++i) params << ids[from + i];
            QString marks = QStringLiteral("?");
            marks.reserve(qsizetype(n) * 2);
            for (std::size_t i = 1; i < n; ++i) marks += QStringLiteral(",?");
            QString sql = selectMany.arg(idColumn + QStringLiteral(" IN (") + marks + QLatin1Char(')'));
            if (lock) sql += QStringLiteral(" FOR UPDATE");
            db.eachRowView(sql, params, each);
            compare();
        }
    }
    // A record without rows now had rows when it was opened, or the other way.
    for (const qint64 id : ids)
        if (!seen.contains(id) && !expected.value(id).isEmpty()) throw posting::ChangedElsewhere(rec.noun);
}

} // namespace document
