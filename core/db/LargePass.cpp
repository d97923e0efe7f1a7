#include "core/db/LargePass.h"

namespace db {

namespace {
// Enough for the databases of a large wholesaler; only address space, the
// pages read stay in the system's file cache.
const QString kMapSize = QStringLiteral("2147483648");
} // namespace

LargePass::LargePass(const Database& db, Joins joins) : m_db(db)
{
    if (db.engine() == Engine::PostgreSQL) {
        // SET LOCAL ends with the transaction.
        db.exec(QStringLiteral("SET LOCAL work_mem = '256MB'"));
        db.exec(QStringLiteral("SET LOCAL jit = off"));
        if (joins == Joins::AsWritten) {
            // Only for this pass: the statements after it in the transaction plan freely.
            m_joinLimit = db.scalar(QStringLiteral("SHOW join_collapse_limit"));
            db.exec(QStringLiteral("SET LOCAL join_collapse_limit = 1"));
        }
        return;
    }
    m_mapSize = db.scalar(QStringLiteral("PRAGMA mmap_size"));
    db.exec("PRAGMA mmap_size = " + kMapSize);
}

LargePass::~LargePass()
{
    if (!m_joinLimit.isNull()) {
        try {
            m_db.exec("SET LOCAL join_collapse_limit = " + QString::number(m_joinLimit.toInt()));
        } catch (const DbError&) {
            // The transaction has failed; its end drops the setting.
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
