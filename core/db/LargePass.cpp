#include "core/db/LargePass.h"

namespace db {

namespace {
// Enough for the databases of a large wholesaler; only address space, the
// pages read stay in the system's file cache.
const QString kMapSize = QStringLiteral("2147483648");
} // namespace

LargePass::LargePass(const Database& db, Shape shape) : m_db(db)
{
    if (db.engine() == Engine::PostgreSQL) {
        // SET LOCAL ends with the transaction.
        db.exec(QStringLiteral("SET LOCAL work_mem = '256MB'"));
        db.exec(QStringLiteral("SET LOCAL jit = off"));
        if (shape == Shape::Joined) {
            // Only for this pass: the statements after it in the transaction
            // are planned as before.
            for (const char* name : {"join_collapse_limit", "max_parallel_workers_per_gather"})
                m_restore.push_back({QLatin1String(name), toText(db.scalar("SHOW " + QLatin1String(name)))});
            db.exec(QStringLiteral("SET LOCAL join_collapse_limit = 1"));
            db.exec(QStringLiteral("SET LOCAL max_parallel_workers_per_gather = 4"));
        }
        return;
    }
    m_mapSize = db.scalar(QStringLiteral("PRAGMA mmap_size"));
    db.exec("PRAGMA mmap_size = " + kMapSize);
}

LargePass::~LargePass()
{
    if (!m_restore.isEmpty()) {
        try {
            for (const auto& [name, value] : m_restore)
                m_db.exec("SET LOCAL " + name + " = " + QString::number(value.toInt()));
        } catch (const DbError&) {
            // The transaction has failed; its end drops the settings.
        }
        return;
    }
    if (m_db.engine() != Engine::SQLite || m_mapSize.isNull()) return;
    try {
        m_db.exec("PRAGMA mmap_size = " + QString::number(m_mapSize.toLongLong()));
    } catch (const DbError&) {
        // The map stays; reading through it gives the same rows.
    }
}

} // namespace db
