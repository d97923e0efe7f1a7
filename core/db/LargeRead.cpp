/*
 * Applies transaction-local PostgreSQL settings; other engines are left alone.
 */
#include "core/db/LargeRead.h"

#include "core/db/Dialect.h"

namespace db {

void tuneLargeRead(const Database& db)
{
    if (db.dialect().engine() != Engine::PostgreSQL) return;
    // Applies to each sort or hash, not the whole transaction.
    db.exec(QStringLiteral("SET LOCAL work_mem = '64MB'"));
    db.exec(QStringLiteral("SET LOCAL jit = off"));
}

} // namespace db
