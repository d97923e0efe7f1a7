#include "core/db/LargePass.h"

namespace db {

namespace {
// Enough for the databases of a large wholesaler (see kPassMapBytes).
const QString kMapSize = QString::number(kPassMapBytes);
// A sorted pass: helper threads besides the connection's own, and the page
// cache (whose size is also the size of each piece of a sort) at 2 MB.
const QString kSortThreads = QStringLiteral("3");
const QString kSortCache = QStringLiteral("-2000");

void setPragma(const Database& db, const QString& name, const QString& value, QVariant* before)
{
    *before = db.scalar("PRAGMA " + name);
    db.exec("PRAGMA " + name + " = " + value);
}

void restorePragma(const Database& db, const QString& name, const QVariant& before)
{
    if (!before.isNull()) db.exec("PRAGMA " + name + " = " + QString::number(before.toLongLong()));
}
} // namespace

LargePass::LargePass(const Database& db, Shape shape, Reads reads) : m_db(db)
{
    if (db.engine() == Engine::PostgreSQL) {
        // SET LOCAL ends with the transaction.
        db.exec(QStringLiteral("SET LOCAL work_mem = '256MB'"));
        db.exec(QStringLiteral("SET LOCAL jit = off"));
        // Planned for its own dates and values, also inside a transaction that
        // writes (which keeps plans over runs).
        db.exec(QStringLiteral("SET LOCAL plan_cache_mode = force_custom_plan"));
        if (shape != Shape::Grouped) {
            // Only for this pass: the statements after it in the transaction
            // are planned as before.
            QList<const char*> names{"max_parallel_workers_per_gather"};
            if (shape == Shape::Joined) names.prepend("join_collapse_limit");
            for (const char* name : names)
                m_restore.push_back({QLatin1String(name), toText(db.scalar("SHOW " + QLatin1String(name)))});
            if (shape == Shape::Joined) db.exec(QStringLiteral("SET LOCAL join_collapse_limit = 1"));
            db.exec(QStringLiteral("SET LOCAL max_parallel_workers_per_gather = 4"));
        }
        return;
    }
    switch (reads) {
    case Reads::Mapped:
        setPragma(db, QStringLiteral("mmap_size"), kMapSize, &m_mapSize);
        break;
    case Reads::Cached:
        break;
    case Reads::Sorted:
        setPragma(db, QStringLiteral("threads"), kSortThreads, &m_threads);
        setPragma(db, QStringLiteral("cache_size"), kSortCache, &m_cacheSize);
        break;
    }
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
    if (m_db.engine() != Engine::SQLite) return;
    try {
        restorePragma(m_db, QStringLiteral("mmap_size"), m_mapSize);
        restorePragma(m_db, QStringLiteral("threads"), m_threads);
        restorePragma(m_db, QStringLiteral("cache_size"), m_cacheSize);
    } catch (const DbError&) {
        // The settings stay; reading with them gives the same rows.
    }
}

} // namespace db
