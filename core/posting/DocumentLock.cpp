#include "core/posting/DocumentLock.h"

#include "core/db/DatabaseServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

namespace posting {

namespace {

// The key Database::lockForNewId takes for a name (FNV-1a of its lower case).
qint64 advisoryKey(const QString& name)
{
    quint64 h = 1469598103934665603ULL;
    for (const char c : name.toLower().toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return qint64(h & 0x7fffffffffffffffULL);
}

const qint64 kYearEndKey = advisoryKey(QStringLiteral("company:year-end"));

QString yearEndLockFile(const db::Database& db)
{
    return db::DatabaseServer(db.server()).sqliteFile(db.name()) + QStringLiteral(".year-end.lock");
}

} // namespace

QString yearEndBusyText()
{
    return QStringLiteral("The books are being closed for the year on another workstation. Nothing was saved: "
                          "please save again once the new year is ready.");
}

void lockDocument(const db::Database& db, const QString& kind, qint64 id) {
    const QString name = QStringLiteral("doc:") + kind.toLower() + QLatin1Char(':') + QString::number(id);
    if (!db.inTransaction()) return;
    if (db.engine() == db::Engine::PostgreSQL) {
        // The id-lock mechanism keys its advisory locks by a name; a document's
        // name cannot meet a table's because tables have no ":" in their names.
        // One round trip takes it and the shared side of the year-end lock.
        const db::Row r = db.rows(QStringLiteral("SELECT pg_advisory_xact_lock(%1), "
                                                 "pg_try_advisory_xact_lock_shared(%2)")
                                      .arg(advisoryKey(name))
                                      .arg(kYearEndKey))
                              .at(0);
        if (!r[1].toBool()) throw db::DbError(yearEndBusyText());
        return;
    }
    const QString file = yearEndLockFile(db);
    if (!QFileInfo::exists(file)) return;
    // A lock file of a roll-over that was stopped is stale: tryLock takes it
    // over (and lets it go again at once).
    QLockFile probe(file);
    probe.setStaleLockTime(0);
    if (!probe.tryLock(0)) throw db::DbError(yearEndBusyText());
    probe.unlock();
}

struct YearEndLock::Impl {
    db::Database db;
    std::unique_ptr<QLockFile> file;
    bool advisory = false;
};

YearEndLock::YearEndLock(const db::Database& company) : d(std::make_unique<Impl>())
{
    d->db = company;
    const QString busy = QStringLiteral("The year is being closed on another workstation already.");
    QElapsedTimer waited;
    waited.start();
    if (company.engine() == db::Engine::PostgreSQL) {
        // Saves under way hold the shared side until they commit: try again
        // for a while. Another roll-over holds the exclusive side throughout.
        while (!company.scalar(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kYearEndKey)).toBool()) {
            // Another roll-over holds it whole: no use waiting.
            const bool rollingOver =
                company.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                              "mode = 'ExclusiveLock' AND granted AND database = (SELECT oid FROM "
                                              "pg_database WHERE datname = current_database()) AND classid::bigint = %1 "
                                              "AND objid::bigint = %2 AND objsubid = 1")
                                   .arg(quint64(kYearEndKey) >> 32)
                                   .arg(quint64(kYearEndKey) & 0xffffffffULL))
                    .toInt() > 0;
            if (rollingOver || waited.elapsed() > 30000) throw db::DbError(busy);
            QThread::msleep(50);
        }
        d->advisory = true;
        return;
    }
    d->file = std::make_unique<QLockFile>(yearEndLockFile(company));
    d->file->setStaleLockTime(0);
    if (!d->file->tryLock(0)) {
        // A save looking at the file holds it for a moment.
        if (!d->file->tryLock(2000)) throw db::DbError(busy);
    }
    // The saves that started before the file was there finish first: their
    // write transactions hold the database until they commit.
    db::Transaction wait(company);
    wait.commit();
}

YearEndLock::~YearEndLock()
{
    try {
        if (d->advisory) d->db.scalar(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kYearEndKey));
    } catch (...) {
    }
    if (d->file) d->file->unlock();
}

} // namespace posting
