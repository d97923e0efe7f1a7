#include "core/posting/DocumentLock.h"

#include "core/db/DatabaseServer.h"
#include "core/db/ReadOnly.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

QString yearEndLockFile(const db::Database& via, const QString& company)
{
    return db::DatabaseServer(via.server()).sqliteFile(company) + yearEndLockSuffix();
}

QString yearEndLockFile(const db::Database& db) { return yearEndLockFile(db, db.name()); }

// SQLite's year-end lock: the operating system's lock on the lock file, which
// the system lets go when the process that holds it ends, however it ends.
// The file itself says nothing: a file nobody holds (left by a roll-over that
// was stopped, empty, unreadable, of an earlier version) is no roll-over.
#ifdef Q_OS_WIN
using FileHandle = HANDLE;
const FileHandle kNoFile = INVALID_HANDLE_VALUE;

FileHandle openLockFile(const QString& file, bool create)
{
    return CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(file).utf16()),
                       GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// 1: taken; 0: another holds it.
int tryLockFile(FileHandle h, bool exclusive)
{
    OVERLAPPED at{};
    return LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0), 0, 1, 0, &at) ? 1 : 0;
}

// Windows keeps a file that is open: the holder leaves it in place.
bool stillNamed(FileHandle, const QString&) { return true; }
void closeLockFile(FileHandle h, const QString&, bool) { CloseHandle(h); }
#else
using FileHandle = int;
const FileHandle kNoFile = -1;

FileHandle openLockFile(const QString& file, bool create)
{
    const QByteArray path = QFile::encodeName(file);
    // Read access is all a lock needs; every user of the machine may look.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (create && fd >= 0) ::fchmod(fd, 0644);
    return fd;
}

int tryLockFile(FileHandle fd, bool exclusive)
{
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR) return 0;
    }
    return 1;
}

// Whether the file locked is still the one under its name: a roll-over that
// ends removes its file, and a new one may stand there meanwhile.
bool stillNamed(FileHandle fd, const QString& file)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(file).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The holder removes its file before it lets go of it.
void closeLockFile(FileHandle fd, const QString& file, bool remove)
{
    if (remove) ::unlink(QFile::encodeName(file).constData());
    ::close(fd);
}
#endif

// Whether a roll-over holds the lock file now (a look of a few microseconds;
// no file, the usual case, is one failed open).
bool yearEndHeld(const QString& file)
{
    const FileHandle h = openLockFile(file, false);
    if (h == kNoFile) return false;
    const bool held = tryLockFile(h, false) == 0;
    closeLockFile(h, file, false);
    return held;
}

// Whether a session other than a command window's query holds or waits for
// the year-end key's exclusive side (a session whose statement cannot be seen
// counts as a roll-over). A session that is ending has left the activity list
// a moment before the server lets its locks go: it is no roll-over, and the
// caller asks again.
bool rollOverInTheWay(const db::Database& db)
{
    // The server keeps the activity list it showed first for the rest of a
    // transaction: a save that asks again sees it anew.
    db.scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                    "WHERE l.locktype = 'advisory' AND l.mode = 'ExclusiveLock' AND "
                                    "l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                    "AND l.classid::bigint = %1 AND l.objid::bigint = %2 AND l.objsubid = 1 AND "
                                    "(a.query IS NULL OR left(a.query, ?) <> ?)")
                         .arg(quint64(kYearEndKey) >> 32)
                         .arg(quint64(kYearEndKey) & 0xffffffffULL),
                     {int(db::queryStatementStart().size()), db::queryStatementStart()})
               .toInt() > 0;
}

} // namespace

QString yearEndLockSuffix() { return QStringLiteral(".year-end.lock"); }

bool removeUnheldYearEndLock(const QString& file)
{
    const FileHandle h = openLockFile(file, false);
    if (h == kNoFile) return false;
    // Taken whole and still under its name: nobody holds it, and no roll-over
    // can take it before it is gone (a roll-over that opens it meanwhile
    // finds it no longer named and makes its own).
    if (tryLockFile(h, true) == 1 && stillNamed(h, file)) {
        closeLockFile(h, file, true);
#ifdef Q_OS_WIN
        QFile::remove(file);
#endif
        return true;
    }
    closeLockFile(h, file, false);
    return false;
}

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
        // A roll-over holds the year-end key throughout. A query from the
        // command window that took it is ended by its station within a few
        // milliseconds: a save that met only such a query asks again.
        bool shared = r[1].toBool();
        for (int again = 1; !shared; ++again) {
            if (again > 100 || rollOverInTheWay(db)) throw db::DbError(yearEndBusyText());
            QThread::msleep(20);
            shared = db.scalar(QStringLiteral("SELECT pg_try_advisory_xact_lock_shared(%1)").arg(kYearEndKey)).toBool();
        }
        return;
    }
    if (yearEndHeld(yearEndLockFile(db))) throw db::DbError(yearEndBusyText());
}

bool yearEndHeld(const db::Database& via, const QString& company)
{
    if (via.engine() != db::Engine::PostgreSQL)
        return yearEndHeld(yearEndLockFile(via, company));
    // The server's lock table shows every database's advisory locks.
    return via.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                                     "WHERE l.locktype = 'advisory' AND l.mode = 'ExclusiveLock' AND l.granted AND "
                                     "d.datname = ? AND l.classid::bigint = %1 AND l.objid::bigint = %2 AND "
                                     "l.objsubid = 1")
                          .arg(quint64(kYearEndKey) >> 32)
                          .arg(quint64(kYearEndKey) & 0xffffffffULL),
                      {company})
               .toInt() > 0;
}

struct YearEndLock::Impl {
    db::Database db;
    QString file;
    FileHandle handle = kNoFile;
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
            if (yearEndHeld(company, company.name()) || waited.elapsed() > 30000) throw db::DbError(busy);
            QThread::msleep(50);
        }
        d->advisory = true;
        return;
    }
    d->file = yearEndLockFile(company);
    bool replaced = false;
    for (;;) {
        const FileHandle h = openLockFile(d->file, true);
        if (h == kNoFile) {
            // A file this user cannot read (damaged, or made by hand) holds
            // nothing: it is replaced once.
            if (!replaced && QFile::exists(d->file) && QFile::remove(d->file)) {
                replaced = true;
                continue;
            }
            throw db::DbError(QStringLiteral("The year-end lock file %1 cannot be written.")
                                  .arg(QDir::toNativeSeparators(d->file)));
        }
        if (tryLockFile(h, true) == 1) {
            if (stillNamed(h, d->file)) {
                d->handle = h;
                break;
            }
            closeLockFile(h, d->file, false);
            continue;
        }
        closeLockFile(h, d->file, false);
        // A save looking at the file holds it for a moment; another roll-over
        // holds it throughout.
        if (waited.elapsed() > 2000) throw db::DbError(busy);
        QThread::msleep(10);
    }
    // The saves that started before the file was there finish first: their
    // write transactions hold the database until they commit.
    try {
        db::Transaction wait(company);
        wait.commit();
    } catch (...) {
        closeLockFile(d->handle, d->file, true);
        d->handle = kNoFile;
        throw;
    }
}

YearEndLock::~YearEndLock()
{
    try {
        if (d->advisory) d->db.scalar(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kYearEndKey));
    } catch (...) {
    }
    if (d->handle != kNoFile) closeLockFile(d->handle, d->file, true);
}

} // namespace posting
