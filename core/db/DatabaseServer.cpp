#include "core/db/DatabaseServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

namespace db {

namespace {

// The whole text, not a line of it: "SHOP\n" is no name.
bool plainName(const QString& name) {
    static const QRegularExpression re(QRegularExpression::anchoredPattern("[A-Za-z0-9_]{1,50}"));
    return re.match(name).hasMatch();
}

} // namespace

bool isReservedDatabaseName(const QString& name) {
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("postgres") || n == QLatin1String("template0") || n == QLatin1String("template1");
}

bool isTemporaryDatabaseName(const QString& name) {
    for (const char* prefix : {"vkrst_", "vkold_", "vkprov_"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    return false;
}

bool isValidCompanyCode(const QString& name) {
    return plainName(name) && !isReservedDatabaseName(name) && !isTemporaryDatabaseName(name);
}

QString companyCodeError(const QString& name) {
    if (plainName(name) && isReservedDatabaseName(name))
        return QStringLiteral("The database name \"%1\" is reserved by the database server; choose another "
                              "company code.").arg(name);
    if (plainName(name) && isTemporaryDatabaseName(name))
        return QStringLiteral("The database name \"%1\" is reserved for the program's temporary databases; "
                              "choose another company code.").arg(name);
    return QStringLiteral("The database name \"%1\" is not valid: a company code may hold only letters, "
                          "digits and _ (at most 50 characters).").arg(name);
}

DatabaseServer::DatabaseServer(ServerConfig cfg) : m_cfg(std::move(cfg)) {}

void DatabaseServer::checkName(const QString& name) const {
    if (!plainName(name))
        throw DbError(QStringLiteral("Invalid database name \"%1\": use letters, digits and _ (at most 50).")
                          .arg(name));
    if (isReservedDatabaseName(name)) throw DbError(companyCodeError(name));
}

QString DatabaseServer::sqliteFile(const QString& name) const {
    return QDir(m_cfg.sqliteFolder()).filePath(name + ".db");
}

// A short-lived connection to the server's maintenance database.
static Database maintenance(const ServerConfig& cfg) {
    ServerConfig c = cfg;
    return Database::open(c, "postgres");
}

QStringList DatabaseServer::list() const {
    QStringList out;
    if (m_cfg.isSqlite()) {
        const QDir dir(m_cfg.sqliteFolder());
        for (const QFileInfo& fi : dir.entryInfoList({"*.db"}, QDir::Files, QDir::Name)) {
            const QString n = fi.completeBaseName();
            if (plainName(n) && !isTemporaryDatabaseName(n)) out << n;
        }
        return out;
    }
    return list(maintenance(m_cfg));
}

QStringList DatabaseServer::list(const Database& session) const {
    if (m_cfg.isSqlite()) return list();
    QStringList out;
    for (const Row& r : session.rows("SELECT datname FROM pg_database WHERE datistemplate = false "
                                     "AND datname <> 'postgres' ORDER BY datname"))
        if (!isTemporaryDatabaseName(r[0].toString())) out << r[0].toString();
    return out;
}

bool DatabaseServer::exists(const QString& name) const {
    if (!plainName(name)) return false;
    if (m_cfg.isSqlite()) return QFileInfo::exists(sqliteFile(name));
    Database m = maintenance(m_cfg);
    return m.scalar("SELECT COUNT(*) FROM pg_database WHERE datname = ?", {name}).toInt() > 0;
}

void DatabaseServer::create(const QString& name) const {
    checkName(name);
    if (exists(name)) throw DbError(QStringLiteral("Database %1 already exists.").arg(name));
    if (m_cfg.isSqlite()) {
        QDir().mkpath(m_cfg.sqliteFolder());
        QFile f(sqliteFile(name));
        if (!f.open(QIODevice::WriteOnly)) throw DbError("Cannot create " + f.fileName());
        f.close();
        return;
    }
    {
        Database m = maintenance(m_cfg);
        // Character classes of the "C" locale: text folds only A-Z, as on
        // SQLite, whatever locale the server was set up with.
        m.exec("CREATE DATABASE \"" + name + "\" TEMPLATE template0 ENCODING 'UTF8' "
               "LC_COLLATE 'C' LC_CTYPE 'C'");
    }
    Database d = Database::open(m_cfg, name);
    d.exec("CREATE EXTENSION IF NOT EXISTS citext");
}

void DatabaseServer::drop(const QString& name) const {
    checkName(name);
    forgetLayout(m_cfg, name);
    if (m_cfg.isSqlite()) {
        const QString f = sqliteFile(name);
        QFile::remove(f + "-wal");
        QFile::remove(f + "-shm");
        if (QFileInfo::exists(f) && !QFile::remove(f)) throw DbError("Cannot remove " + f);
        return;
    }
    dropPostgresDatabase(maintenance(m_cfg), name);
}

void dropPostgresDatabase(const Database& via, const QString& name)
{
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    try {
        via.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted + QStringLiteral(" WITH (FORCE)"));
        return;
    } catch (const DbError& e) {
        if (e.nativeCode() != QLatin1String("42501"))
            throw;
    }
    // The login may not end one of the sessions, and then FORCE ends none:
    // PostgreSQL 15 counts the server's own autovacuum worker among them for
    // a login that is no superuser. The login ends the sessions it may; a
    // plain drop has the server stop its own workers and wait for them.
    // (A worker of the server's own has no login; the kind of another
    // login's session is hidden from a login that is no superuser.)
    via.exec(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE datname = ? AND "
                            "pid <> pg_backend_pid() AND usesysid IS NOT NULL AND pg_has_role(usesysid, 'USAGE')"),
             {name});
    // Another login's session stays: said at once (a plain drop would wait
    // five seconds for it first).
    if (via.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ? AND "
                                  "pid <> pg_backend_pid() AND usesysid IS NOT NULL"),
                   {name})
            .toInt() > 0)
        throw DbError(QStringLiteral("Database %1 is open in another login's session: it was not removed.").arg(name),
                      QString(), QStringLiteral("55006"));
    via.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoted);
}

bool tryDropPostgresDatabase(const Database& via, const QString& name)
{
    try {
        dropPostgresDatabase(via, name);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void DatabaseServer::copy(const QString& from, const QString& to) const {
    checkName(from);
    checkName(to);
    if (!exists(from)) throw DbError(QStringLiteral("Database %1 does not exist.").arg(from));
    if (exists(to)) throw DbError(QStringLiteral("Database %1 already exists.").arg(to));
    forgetLayout(m_cfg, to);
    if (m_cfg.isSqlite()) {
        // VACUUM INTO gives a consistent copy even while others read the source.
        const QString target = sqliteFile(to);
        const QString tmp = target + ".part";
        QFile::remove(tmp);
        {
            Database src = Database::open(m_cfg, from);
            src.exec("VACUUM INTO ?", {tmp});
        }
        if (!QFile::rename(tmp, target)) {
            QFile::remove(tmp);
            throw DbError("Cannot create " + target);
        }
        return;
    }
    Database m = maintenance(m_cfg);
    m.exec("CREATE DATABASE \"" + to + "\" TEMPLATE \"" + from + "\"");
}

} // namespace db
