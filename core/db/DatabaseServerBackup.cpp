// Backup and restore of whole databases.
//
// SQLite: a backup is a plain database file made with VACUUM INTO (a consistent
// snapshot even while others read the source). PostgreSQL: a pg_dump archive in
// the custom format, restored with pg_restore. Both programs are started with an
// argument list, never through a shell; a password from the server setting goes
// to the child process in PGPASSWORD only.
//
// Nothing is ever replaced before its replacement is complete: backups are
// written to a ".part" file and renamed; restores go into a temporary database
// which takes the target's name only after it was restored without error.
//
// Every backup file ends with a checksum line (SHA-256 and length of what
// comes before it); a restore verifies it before anything is replaced, so a
// damaged file is refused instead of restored with changed data.

#include "core/db/DatabaseServer.h"
#include "core/db/LiveCopy.h"

#include "core/AppPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace db {

namespace {

// Temporary names carry their time of making (UTC), so that the clean-up at
// a later start can tell a leftover from a restore still at work.
QString tempName(const QString& prefix) {
    return prefix + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss") + "_" +
           QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// When a temporary name was made; invalid for a name without a time.
QDateTime tempNameTime(const QString& name) {
    static const QRegularExpression re("^vk(?:rst|old)_(\\d{14})_", QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    if (!m.hasMatch()) return {};
    QDateTime t = QDateTime::fromString(m.captured(1), "yyyyMMddHHmmss");
    t.setTimeZone(QTimeZone::utc());
    return t;
}

// A file name given by a user is a file of the file system, also when it
// starts with ":" (which Qt's file classes would take for a resource).
QString fsPath(const QString& file) {
    if (file.startsWith(':')) return QDir::current().filePath("./" + file);
    return file;
}

// Flushes a file to disk so that a rename after it cannot leave a hollow file.
void syncFile(const QString& path) {
#ifdef Q_OS_UNIX
    QFile f(path);
    if (f.open(QIODevice::ReadWrite)) ::fsync(f.handle());
#else
    Q_UNUSED(path);
#endif
}

// Renames `from` to `to`, replacing `to` in one step. Paths go to the system
// in its own file-name encoding (any letter in a folder name is fine).
void renameOver(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                                reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const QString why = ok ? QString() : QStringLiteral("error %1").arg(GetLastError());
#else
    const bool ok = ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    const QString why = ok ? QString() : QString::fromLocal8Bit(std::strerror(errno));
#endif
    if (!ok) throw DbError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(to), why));
}

void removeSqliteFiles(const QString& file) {
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    QFile::remove(file + "-journal");
    QFile::remove(file);
}

// A plain SQLite connection on a file outside the server's naming (a backup
// file, a database about to be replaced).
class RawSqlite {
public:
    RawSqlite(const QString& file, bool readOnly, int busyMs) {
        static QAtomicInt seq(0);
        m_name = QStringLiteral("vk_raw_%1").arg(seq.fetchAndAddRelaxed(1) + 1);
        QSqlDatabase q = QSqlDatabase::addDatabase("QSQLITE", m_name);
        q.setDatabaseName(file);
        QString opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs);
        if (readOnly) opts += ";QSQLITE_OPEN_READONLY";
        q.setConnectOptions(opts);
        if (!q.open()) m_error = q.lastError().text();
    }
    ~RawSqlite() {
        {
            QSqlDatabase q = QSqlDatabase::database(m_name, false);
            if (q.isOpen()) q.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // All rows of the first column; sets *err on failure.
    QStringList column(const QString& sql, QString* err) const {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql)) {
            if (err) *err = q.lastError().text();
            return out;
        }
        while (q.next()) out << q.value(0).toString();
        return out;
    }
private:
    QString m_name, m_error;
};

// ------------------------------------------------------------ PostgreSQL tools

QString findPgProgram(const QString& name) {
    // The newest client programs first (Debian keeps them under
    // /usr/lib/postgresql/<version>/bin): pg_dump must not be older than the server.
    const QDir base("/usr/lib/postgresql");
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString p = base.filePath(v + "/bin/" + name);
        if (QFileInfo(p).isExecutable()) return p;
    }
    const QString path = QStandardPaths::findExecutable(name);
    if (!path.isEmpty()) return path;
    throw DbError(QStringLiteral("The PostgreSQL program %1 was not found. "
                                 "Install the PostgreSQL client programs.").arg(name));
}

QStringList pgConnectionArgs(const ServerConfig& cfg) {
    QStringList a{"-h", cfg.host, "-p", QString::number(cfg.port), "--no-password"};
    if (!cfg.user.isEmpty()) a << "-U" << cfg.user;
    return a;
}

struct ToolResult { int code = -1; QString err; };

// `privateFiles`: what the tool writes only its user may read (a copy's dump).
ToolResult runPgTool(const ServerConfig& cfg, const QString& program, const QStringList& args,
                     bool privateFiles = false) {
    QProcess p;
    p.setProgram(findPgProgram(program));
    p.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!cfg.password.isEmpty()) env.insert("PGPASSWORD", cfg.password);
    p.setProcessEnvironment(env);
#ifdef Q_OS_LINUX
    // The tool ends with the program: a program that is stopped (or killed)
    // leaves no dump or restore running on behind it.
    p.setChildProcessModifier([privateFiles] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (privateFiles) ::umask(077);
    });
#else
    Q_UNUSED(privateFiles);
#endif
    p.start();
    ToolResult r;
    if (!p.waitForStarted(30000)) {
        r.err = QStringLiteral("%1 could not be started: %2").arg(program, p.errorString());
        return r;
    }
    p.waitForFinished(-1);
    r.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (r.code != 0 && r.err.isEmpty()) r.err = QStringLiteral("%1 failed.").arg(program);
    return r;
}

Database maintenanceDb(const ServerConfig& cfg) { return Database::open(cfg, "postgres"); }

QString quoted(const QString& name) { return '"' + name + '"'; }

const QByteArray kSqliteMagic("SQLite format 3\0", 16);
const QByteArray kPgDumpMagic("PGDMP");

quint32 bigEndian(const QByteArray& b, int at, int len) {
    quint32 v = 0;
    for (int i = 0; i < len; ++i) v = (v << 8) | quint8(b.at(at + i));
    return v;
}

QString nativePath(const QString& p) { return QDir::toNativeSeparators(p); }

void requireTables(const QString& file, const QSet<QString>& present, const QStringList& required) {
    for (const QString& t : required) {
        if (!present.contains(t.toLower()))
            throw DbError(QStringLiteral("The file %1 is not a backup of a company database "
                                         "(table %2 is missing).").arg(nativePath(file), t));
    }
}

// ------------------------------------------------------------------ checksum

// The last line of a backup file: tag, SHA-256 of everything before the line
// (hex) and that length (20 digits).
const QByteArray kSumTag("\nVARNOK-BACKUP-SHA256 ");
const int kSumLineSize = int(kSumTag.size()) + 64 + 1 + 20 + 1;

// Hashes the first `size` bytes of an open file; copies them to `copy` when given.
QByteArray hashPrefix(QFile& in, qint64 size, QFile* copy) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    in.seek(0);
    QByteArray buf;
    qint64 left = size;
    while (left > 0) {
        buf = in.read(qMin<qint64>(left, 1 << 20));
        if (buf.isEmpty()) break;
        h.addData(buf);
        if (copy && copy->write(buf) != buf.size())
            throw DbError(QStringLiteral("Cannot write %1: %2").arg(nativePath(copy->fileName()), copy->errorString()));
        left -= buf.size();
    }
    if (left != 0) throw DbError(QStringLiteral("Cannot read %1.").arg(nativePath(in.fileName())));
    return h.result().toHex();
}

// Appends the checksum line to a finished backup file.
void appendChecksum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(nativePath(path), f.errorString()));
    const qint64 size = f.size();
    const QByteArray sum = hashPrefix(f, size, nullptr);
    const QByteArray line = kSumTag + sum + ' ' + QByteArray::number(size).rightJustified(20, '0') + '\n';
    f.seek(size);
    if (f.write(line) != line.size() || !f.flush())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(nativePath(path), f.errorString()));
}

// Checks a backup file's own form and its checksum; returns the length of the
// database image in front of the checksum line. With `copyTo`, the image is
// also copied there (read once for both).
qint64 verifyBackupFile(const QString& file, bool sqlite, const QString& copyTo = {}) {
    const QFileInfo fi(file);
    if (file.trimmed().isEmpty() || !fi.isFile())
        throw DbError(QStringLiteral("The backup file %1 was not found.").arg(nativePath(file)));
    QFile f(fi.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The backup file %1 cannot be read: %2").arg(nativePath(file), f.errorString()));
    const QByteArray head = f.read(100);
    const bool isSqlite = head.startsWith(kSqliteMagic), isPg = head.startsWith(kPgDumpMagic);
    if (!isSqlite && !isPg)
        throw DbError(QStringLiteral("The file %1 is not a Varnok backup.").arg(nativePath(file)));
    if (sqlite && isPg)
        throw DbError(QStringLiteral("The file %1 is a backup from a PostgreSQL server and "
                                     "cannot be restored here.").arg(nativePath(file)));
    if (!sqlite && isSqlite)
        throw DbError(QStringLiteral("The file %1 is a backup from the local (SQLite) data folder "
                                     "and cannot be restored on a PostgreSQL server.").arg(nativePath(file)));
    const qint64 total = f.size();
    QByteArray line;
    if (total > kSumLineSize) {
        f.seek(total - kSumLineSize);
        line = f.read(kSumLineSize);
    }
    if (line.size() != kSumLineSize || !line.startsWith(kSumTag) || !line.endsWith('\n'))
        throw DbError(QStringLiteral("The backup file %1 is damaged or incomplete: its checksum is missing.")
                          .arg(nativePath(file)));
    const QByteArray sum = line.mid(kSumTag.size(), 64);
    bool ok = false;
    const qint64 size = line.mid(kSumTag.size() + 65, 20).toLongLong(&ok);
    if (!ok || size != total - kSumLineSize)
        throw DbError(QStringLiteral("The backup file %1 is damaged or incomplete.").arg(nativePath(file)));
    std::unique_ptr<QFile> out;
    if (!copyTo.isEmpty()) {
        out = std::make_unique<QFile>(copyTo);
        if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DbError(QStringLiteral("Cannot write %1: %2").arg(nativePath(copyTo), out->errorString()));
    }
    if (hashPrefix(f, size, out.get()) != sum)
        throw DbError(QStringLiteral("The backup file %1 is damaged: its checksum does not match.")
                          .arg(nativePath(file)));
    if (out && !out->flush())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(nativePath(copyTo), out->errorString()));
    return size;
}

// The database image of a backup in a temporary file of its own.
std::unique_ptr<QTemporaryFile> extractImage(const QString& file, bool sqlite, const QString& folder) {
    QDir().mkpath(folder);
    auto t = std::make_unique<QTemporaryFile>(QDir(folder).filePath("vkimage_XXXXXX.part"));
    if (!t->open())
        throw DbError(QStringLiteral("Cannot write a temporary file in %1: %2").arg(nativePath(folder), t->errorString()));
    t->close();
    verifyBackupFile(file, sqlite, t->fileName());
    return t;
}

// Checks a database image (a backup without its checksum line): complete,
// readable, holding the required tables. `shown` names the backup in messages.
void checkImage(const ServerConfig& cfg, const QString& image, const QString& shown,
                const QStringList& requiredTables) {
    const QFileInfo fi(image);
    QFile f(fi.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The backup file %1 cannot be read: %2").arg(nativePath(shown), f.errorString()));
    const QByteArray head = f.read(100);
    f.close();

    if (cfg.isSqlite()) {
        if (!head.startsWith(kSqliteMagic) || head.size() < 100)
            throw DbError(QStringLiteral("The file %1 is not a Varnok backup.").arg(nativePath(shown)));
        // The header knows the page size and, when valid, the number of pages.
        qint64 pageSize = bigEndian(head, 16, 2);
        if (pageSize == 1) pageSize = 65536;
        const quint32 changeCounter = bigEndian(head, 24, 4);
        const quint32 pages = bigEndian(head, 28, 4);
        const quint32 validFor = bigEndian(head, 92, 4);
        if (pageSize < 512 || fi.size() % pageSize != 0 ||
            (pages > 0 && validFor == changeCounter && fi.size() < pageSize * qint64(pages)))
            throw DbError(QStringLiteral("The backup file %1 is incomplete.").arg(nativePath(shown)));
        RawSqlite raw(fi.absoluteFilePath(), true, 5000);
        if (!raw.ok())
            throw DbError(QStringLiteral("The backup file %1 cannot be opened: %2").arg(nativePath(shown), raw.error()));
        QString err;
        const QStringList check = raw.column("PRAGMA quick_check", &err);
        if (!err.isEmpty() || check.isEmpty() || check.first() != "ok")
            throw DbError(QStringLiteral("The backup file %1 is damaged: %2")
                              .arg(nativePath(shown), err.isEmpty() ? check.join("; ") : err));
        QSet<QString> present;
        for (const QString& t : raw.column("SELECT name FROM sqlite_master WHERE type = 'table'", &err))
            present.insert(t.toLower());
        requireTables(shown, present, requiredTables);
        return;
    }

    if (!head.startsWith(kPgDumpMagic))
        throw DbError(QStringLiteral("The file %1 is not a Varnok backup.").arg(nativePath(shown)));
    // The table of contents names the tables; reading the whole archive once
    // finds a file that was cut short.
    const ToolResult toc = [&] {
        QProcess p;
        p.setProgram(findPgProgram("pg_restore"));
        p.setArguments({"--list", fi.absoluteFilePath()});
        p.start();
        ToolResult r;
        if (!p.waitForStarted(30000)) { r.err = p.errorString(); return r; }
        p.waitForFinished(-1);
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.err = r.code == 0 ? QString::fromUtf8(p.readAllStandardOutput())
                            : QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return r;
    }();
    if (toc.code != 0)
        throw DbError(QStringLiteral("The backup file %1 is damaged or incomplete: %2").arg(nativePath(shown), toc.err));
    QSet<QString> present;
    static const QRegularExpression tableLine(QStringLiteral("\\bTABLE\\s+\\S+\\s+(\\S+)"));
    for (const QString& line : toc.err.split('\n')) {
        if (line.startsWith(';')) continue;
        const auto m = tableLine.match(line);
        if (m.hasMatch()) present.insert(m.captured(1).remove('"').toLower());
    }
    requireTables(shown, present, requiredTables);
    const ToolResult full =
        runPgTool(cfg, "pg_restore", {"-f", QProcess::nullDevice(), fi.absoluteFilePath()});
    if (full.code != 0)
        throw DbError(QStringLiteral("The backup file %1 is damaged or incomplete: %2").arg(nativePath(shown), full.err));
}

} // namespace

// ------------------------------------------------------------------- backupTo

void DatabaseServer::backupTo(const QString& name, const QString& file0) const {
    checkName(name);
    if (file0.trimmed().isEmpty()) throw DbError("No backup file was given.");
    const QString file = fsPath(file0);
    if (!exists(name)) throw DbError(QStringLiteral("Database %1 does not exist.").arg(name));
    const QFileInfo target(file);
    if (m_cfg.isSqlite() && target.suffix().compare("db", Qt::CaseInsensitive) == 0 &&
        QDir(target.absolutePath()) == QDir(m_cfg.sqliteFolder()))
        throw DbError(QStringLiteral("A backup cannot be written over the database file %1.")
                          .arg(nativePath(target.absoluteFilePath())));
    if (!QDir().mkpath(target.absolutePath()))
        throw DbError(QStringLiteral("Cannot create the folder %1.").arg(nativePath(target.absolutePath())));
    const QString part = target.absoluteFilePath() + ".part";
    QFile::remove(part);
    try {
        if (m_cfg.isSqlite()) {
            Database src = Database::open(m_cfg, name);
            src.exec("VACUUM INTO ?", {part});
            src.close();
        } else {
            QStringList args{"--format=custom", "--no-owner", "--no-privileges", "-f", part};
            args << pgConnectionArgs(m_cfg) << "-d" << name;
            const ToolResult r = runPgTool(m_cfg, "pg_dump", args);
            if (r.code != 0) throw DbError(QStringLiteral("Backup of %1 failed: %2").arg(name, r.err));
        }
        if (!QFileInfo(part).isFile() || QFileInfo(part).size() == 0)
            throw DbError(QStringLiteral("Backup of %1 failed: no file was written.").arg(name));
        appendChecksum(part);
        syncFile(part);
        renameOver(part, target.absoluteFilePath());
    } catch (...) {
        QFile::remove(part);
        throw;
    }
}

// ---------------------------------------------------------------- checkBackup

void DatabaseServer::checkBackup(const QString& file0, const QStringList& requiredTables) const {
    const QString file = fsPath(file0);
    const auto image = extractImage(file, m_cfg.isSqlite(), QDir::tempPath());
    checkImage(m_cfg, image->fileName(), file0, requiredTables);
}

// ---------------------------------------------------------------- restoreFrom

void DatabaseServer::restoreFrom(const QString& file0, const QString& name,
                                 const QStringList& requiredTables) const {
    checkName(name);
    const QString file = fsPath(file0);
    const QString tmp = tempName("vkrst_");
    if (m_cfg.isSqlite()) {
        // The image goes straight into the data folder: checked there, then
        // renamed to a temporary database and put in place of the target.
        const QString tmpFile = sqliteFile(tmp);
        const QString part = tmpFile + ".part";
        QDir().mkpath(m_cfg.sqliteFolder());
        QFile::remove(part);
        try {
            verifyBackupFile(file, true, part);
            QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            checkImage(m_cfg, part, file0, requiredTables);
            syncFile(part);
            renameOver(part, tmpFile);
            replace(name, tmp);
        } catch (...) {
            QFile::remove(part);
            removeSqliteFiles(tmpFile);
            throw;
        }
        return;
    }
    const auto image = extractImage(file, false, QDir::tempPath());
    checkImage(m_cfg, image->fileName(), file0, requiredTables);
    {
        Database m = maintenanceDb(m_cfg);
        m.exec("CREATE DATABASE " + quoted(tmp) +
               " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    }
    try {
        QStringList args{"--exit-on-error", "--single-transaction", "--no-owner", "--no-privileges"};
        args << pgConnectionArgs(m_cfg) << "-d" << tmp << image->fileName();
        const ToolResult r = runPgTool(m_cfg, "pg_restore", args);
        if (r.code != 0)
            throw DbError(QStringLiteral("Restore of %1 failed: %2").arg(nativePath(file0), r.err));
        replace(name, tmp);
    } catch (...) {
        try {
            Database m = maintenanceDb(m_cfg);
            tryDropPostgresDatabase(m, tmp);
        } catch (...) {
        }
        throw;
    }
}

// -------------------------------------------------------------------- replace

void DatabaseServer::replace(const QString& target, const QString& source) const {
    checkName(target);
    checkName(source);
    forgetLayout(m_cfg, target);
    const QString inUse =
        QStringLiteral("The database %1 is in use. Close the program on every system and try again.").arg(target);
    if (m_cfg.isSqlite()) {
        const QString src = sqliteFile(source), dst = sqliteFile(target);
        if (!QFileInfo::exists(src)) throw DbError(QStringLiteral("Database %1 does not exist.").arg(source));
        if (QFileInfo::exists(dst)) {
            // Leaving WAL mode needs the only connection: this both proves that
            // nobody has the database open and empties its write-ahead log.
            RawSqlite probe(dst, false, 2000);
            QString err;
            const QStringList mode = probe.ok() ? probe.column("PRAGMA journal_mode=DELETE", &err) : QStringList();
            if (!probe.ok() || !err.isEmpty() || mode.isEmpty() ||
                mode.first().compare("delete", Qt::CaseInsensitive) != 0)
                throw DbError(inUse);
        }
        QFile::remove(src + "-wal");
        QFile::remove(src + "-shm");
        renameOver(src, dst);
        QFile::remove(dst + "-wal");
        QFile::remove(dst + "-shm");
        return;
    }
    Database m = maintenanceDb(m_cfg);
    if (!m.scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {source}).toInt())
        throw DbError(QStringLiteral("Database %1 does not exist.").arg(source));
    const QString old = tempName("vkold_");
    bool hadTarget = false;
    {
        // Both renames in one transaction: the target's name always belongs to
        // a complete database, whatever stops the program in between.
        Transaction t(m);
        hadTarget = m.scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {target}).toInt() > 0;
        try {
            if (hadTarget) m.exec("ALTER DATABASE " + quoted(target) + " RENAME TO " + quoted(old));
            m.exec("ALTER DATABASE " + quoted(source) + " RENAME TO " + quoted(target));
            t.commit();
        } catch (const DbError& e) {
            if (e.text().contains("other users", Qt::CaseInsensitive) || e.nativeCode() == "55006")
                throw DbError(inUse);
            throw;
        }
    }
    if (hadTarget) tryDropPostgresDatabase(m, old);
}

// ------------------------------------------------------------- removeLeftovers

int DatabaseServer::removeLeftovers(int minAgeSeconds) const { return removeLeftovers(Database(), minAgeSeconds); }

int DatabaseServer::removeLeftovers(const Database& via, int minAgeSeconds) const {
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    auto stale = [&](const QString& name, const QDateTime& modified) {
        const QDateTime made = tempNameTime(name);
        return (made.isValid() ? made : modified) <= before;
    };
    int removed = 0;
    if (m_cfg.isSqlite()) {
        const QDir dir(m_cfg.sqliteFolder());
        if (!dir.exists()) return 0;
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files)) {
            const QString n = fi.fileName();
            const bool temporary = isTemporaryDatabaseName(n) && !n.startsWith("vkprov_", Qt::CaseInsensitive);
            const bool part = n.endsWith(".part", Qt::CaseInsensitive);
            if (!temporary && !part) continue;
            if (!stale(n, fi.lastModified().toUTC())) continue;
            if (QFile::remove(fi.absoluteFilePath())) ++removed;
        }
        return removed;
    }
    // The list of databases and sessions is the whole server's, seen from any
    // of its databases, and a database can be dropped from a session on
    // another (never inside a transaction).
    const bool sameServer = via.isOpen() && via.engine() == Engine::PostgreSQL && !via.inTransaction() &&
                            via.server().host == m_cfg.host && via.server().port == m_cfg.port &&
                            via.server().user == m_cfg.user;
    Database m = sameServer ? via : maintenanceDb(m_cfg);
    const auto rows = m.rows("SELECT d.datname FROM pg_database d WHERE (d.datname LIKE 'vkrst\\_%' "
                             "OR d.datname LIKE 'vkold\\_%') AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a "
                             "WHERE a.datname = d.datname)");
    for (const Row& r : rows) {
        const QString n = r[0].toString();
        const QDateTime made = tempNameTime(n);
        if (made.isValid() && made > before) continue;   // a restore may still be at work
        if (m.tryExec("DROP DATABASE IF EXISTS " + quoted(n))) ++removed;
    }
    return removed;
}

// ------------------------------------------------------------ copyLiveDatabase

void copyLiveDatabase(const DatabaseServer& server, const QString& from, const QString& to, int jobs,
                      const QStringList& withoutRows) {
    for (const QString& n : {from, to})
        if (!isValidDatabaseName(n)) throw DbError(QStringLiteral("Invalid database name: %1").arg(n));
    if (server.config().isSqlite()) {
        server.copy(from, to);
        return;
    }
    const ServerConfig& cfg = server.config();
    if (!server.exists(from)) throw DbError(QStringLiteral("Database %1 does not exist.").arg(from));
    if (server.exists(to)) throw DbError(QStringLiteral("Database %1 already exists.").arg(to));
    const QString workers = QString::number(std::max(1, jobs));
    // The dump folder carries the target's name, so that a copy into a
    // temporary database that was stopped can be cleaned up by that name. It
    // holds the company's whole books: it is made in the data folder, never
    // in a folder every user reads, and only its user may open it (0700, its
    // files 0600).
    QTemporaryDir dir(QDir(copyDumpFolder()).filePath("varnok_copy_" + to + "_XXXXXX"));
    if (!dir.isValid()) throw DbError(QStringLiteral("Cannot create a temporary folder for the copy."));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // pg_dump wants to make the folder itself.
    const QString image = dir.filePath("image");
    {
        QStringList args{"--format=directory", "--compress=0", "--no-owner", "--no-privileges", "-j", workers,
                         "-f", image};
        for (const QString& t : withoutRows) {
            if (!isValidDatabaseName(t)) throw DbError(QStringLiteral("Invalid table name: %1").arg(t));
            args << "--exclude-table-data=" + t.toLower();
        }
        args << pgConnectionArgs(cfg) << "-d" << from;
        const ToolResult r = runPgTool(cfg, "pg_dump", args, true);
        if (r.code != 0) throw DbError(QStringLiteral("Copy of %1 failed: %2").arg(from, r.err));
    }
    // A temporary target is restored into directly; any other gets its name
    // only once complete.
    const bool direct = isTemporaryDatabaseName(to);
    const QString tmp = direct ? to : tempName("vkrst_");
    {
        Database m = maintenanceDb(cfg);
        m.exec("CREATE DATABASE " + quoted(tmp) + " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    }
    try {
        QStringList args{"--exit-on-error", "--no-owner", "--no-privileges", "-j", workers};
        args << pgConnectionArgs(cfg) << "-d" << tmp << image;
        const ToolResult r = runPgTool(cfg, "pg_restore", args);
        if (r.code != 0) throw DbError(QStringLiteral("Copy of %1 failed: %2").arg(from, r.err));
        {
            // A restore brings no planner statistics: without them the first
            // reads of the copy are planned blind.
            Database c = Database::open(cfg, tmp);
            c.exec("ANALYZE");
            c.close();
        }
        if (!direct) {
            Database m = maintenanceDb(cfg);
            if (m.scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {to}).toInt() > 0)
                throw DbError(QStringLiteral("Database %1 already exists.").arg(to));
            m.exec("ALTER DATABASE " + quoted(tmp) + " RENAME TO " + quoted(to));
        }
    } catch (...) {
        try {
            Database m = maintenanceDb(cfg);
            tryDropPostgresDatabase(m, tmp);
        } catch (...) {
        }
        throw;
    }
}

// ---------------------------------------------------------- removeCopiesTagged

QString temporaryCopyName(const QString& tag) {
    return tempName("vkrst_").replace(20, 1, "_" + tag + "_");
}

QString copyDumpFolder() { return AppPaths::dataFolder(); }

QStringList copyDumpFolders() {
    // Earlier versions made them in the system's temporary folder.
    return {copyDumpFolder(), QDir::tempPath()};
}

int removeCopiesTagged(const DatabaseServer& server, const QString& tag) {
    if (!isValidDatabaseName(tag)) return 0;
    const QString marker = "_" + tag + "_";
    int removed = 0;
    // The dump folders of copies into such databases.
    for (const QString& folder : copyDumpFolders())
        for (const QFileInfo& fi :
             QDir(folder).entryInfoList({"varnok_copy_vkrst_*"}, QDir::Dirs | QDir::NoDotAndDotDot))
            if (fi.fileName().contains(marker) && QDir(fi.absoluteFilePath()).removeRecursively()) ++removed;
    const ServerConfig& cfg = server.config();
    if (cfg.isSqlite()) {
        const QDir dir(cfg.sqliteFolder());
        for (const QFileInfo& fi : dir.entryInfoList({"vkrst_*"}, QDir::Files)) {
            const QString n = fi.fileName();
            if (!n.contains(marker) || !isTemporaryDatabaseName(n)) continue;
            if (QFile::remove(fi.absoluteFilePath())) ++removed;
        }
        return removed;
    }
    Database m = maintenanceDb(cfg);
    for (const Row& r : m.rows("SELECT datname FROM pg_database WHERE datname LIKE 'vkrst\\_%'")) {
        const QString n = r[0].toString();
        if (!n.contains(marker) || !isValidDatabaseName(n)) continue;
        if (tryDropPostgresDatabase(m, n)) ++removed;
    }
    return removed;
}

// ----------------------------------------------------------------- emptyTables

void emptyTables(const Database& db, const QStringList& tables) {
    if (tables.isEmpty()) return;
    if (db.engine() == Engine::PostgreSQL) {
        db.exec("TRUNCATE TABLE " + tables.join(", "));
        return;
    }
    // A table with triggers would be emptied row by row, each row firing them.
    for (const QString& t : tables) {
        const std::vector<Row> triggers =
            db.rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND lower(tbl_name) = lower(?)", {t});
        for (const Row& r : triggers) db.exec("DROP TRIGGER \"" + toText(r[0]).replace('"', "\"\"") + "\"");
        db.exec("DELETE FROM " + t);
        for (const Row& r : triggers) db.exec(toText(r[1]));
    }
}

} // namespace db
