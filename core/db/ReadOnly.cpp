#include "core/db/ReadOnly.h"

namespace db {

std::vector<Row> readOnlyRows(const Database& db, const QString& sql)
{
    if (db.inTransaction())
        throw DbError(QStringLiteral("A query cannot run while a change is open."), sql);
    if (db.engine() == Engine::SQLite) {
        db.exec(QStringLiteral("PRAGMA query_only = ON"));
        try {
            std::vector<Row> rows = db.rows(sql);
            db.exec(QStringLiteral("PRAGMA query_only = OFF"));
            return rows;
        } catch (...) {
            db.exec(QStringLiteral("PRAGMA query_only = OFF"));
            throw;
        }
    }
    Transaction t(db);
    db.exec(QStringLiteral("SET TRANSACTION READ ONLY"));
    std::vector<Row> rows = db.rows(sql);
    t.rollback();
    return rows;
}

} // namespace db
