#include "core/db/LargePass.h"

namespace db {

namespace {
// Enough for the databases of a large wholesaler; only address space, the
// pages read stay in the system's file cache.
const QString kMapSize = QStringLiteral("2147483648");
} // namespace

LargePass::LargePass(const Database& db) : m_db(db)
{
    if (db.engine() == Engine::PostgreSQL) {
        // SET LOCAL ends with the transaction.
        db.exec(QStringLiteral("SET LOCAL work_mem = '256MB'"));
        db.exec(QStringLiteral("SET LOCAL jit = off"));
        return;
    }
    m_mapSize = db.scalar(QStringLiteral("PRAGMA mmap_size"));
    db.exec("PRAGMA mmap_size = " + kMapSize);
}

LargePass::~LargePass()
{
    if (m_db.engine() != Engine::SQLite || m_mapSize.isNull()) return;
    try {
        m_db.exec("PRAGMA mmap_size = " + QString::number(m_mapSize.toLongLong()));
    } catch (const DbError&) {
        // The map stays; reading through it gives the same rows.
    }
}

} // namespace db
