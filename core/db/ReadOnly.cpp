#include "core/db/ReadOnly.h"

#include "core/db/OneStatement.h"

namespace db {

std::vector<Row> readOnlyRows(const Database& db, const QString& sql)
{
    if (db.inTransaction())
        throw DbError(QStringLiteral("A query cannot run while a change is open."), sql);
    // One statement only, run so that the database refuses any other: a
    // statement hidden behind the query could otherwise end the read-only
    // transaction and write.
    if (db.engine() == Engine::SQLite) {
        db.exec(QStringLiteral("PRAGMA query_only = ON"));
        try {
            std::vector<Row> rows = runOneStatement(db, sql).rows;
            db.exec(QStringLiteral("PRAGMA query_only = OFF"));
            return rows;
        } catch (...) {
            db.exec(QStringLiteral("PRAGMA query_only = OFF"));
            throw;
        }
    }
    Transaction t(db);
    db.exec(QStringLiteral("SET TRANSACTION READ ONLY"));
    std::vector<Row> rows = runOneStatement(db, sql).rows;
    t.rollback();
    return rows;
}

} // namespace db
