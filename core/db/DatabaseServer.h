#pragma once
// The place where databases live and their lifecycle: list, exists, create,
// copy, drop; backup and restore to and from a file.

#include "core/db/Database.h"
#include <QStringList>

namespace db {

// Names the server keeps for itself (postgres, template0, template1): never a
// company database, never restored or created over.
bool isReservedDatabaseName(const QString& name);
// Names of the program's own temporary databases (restores, replacements,
// the first run); they never show in a list of databases.
bool isTemporaryDatabaseName(const QString& name);
// A company code: letters, digits and _ (1 to 50, the whole text), neither
// reserved nor temporary.
bool isValidCompanyCode(const QString& name);
// The text shown for a code that isValidCompanyCode refuses.
QString companyCodeError(const QString& name);

// Drops a database of a PostgreSQL server through `via`, a session on another
// of its databases, ending the sessions on it first; no error when missing.
// The second form says whether it was dropped.
void dropPostgresDatabase(const Database& via, const QString& name);
bool tryDropPostgresDatabase(const Database& via, const QString& name);

class DatabaseServer {
public:
    explicit DatabaseServer(ServerConfig cfg = ServerConfig::sqlite());
    const ServerConfig& config() const { return m_cfg; }
    Engine engine() const { return m_cfg.engine(); }

    QStringList list() const;                      // database names (no temporary ones)
    // The same, read through `session`, a connection open on this server
    // (PostgreSQL: no session of its own is opened for it).
    QStringList list(const Database& session) const;
    bool exists(const QString& name) const;
    // Creates an empty database (PostgreSQL: with the citext extension). Throws DbError.
    void create(const QString& name) const;
    void drop(const QString& name) const;          // no error when missing
    // Copies a whole database to a new one (fails when the target exists).
    void copy(const QString& from, const QString& to) const;
    Database open(const QString& name) const { return Database::open(m_cfg, name); }

    // SQLite: the file that holds a database.
    QString sqliteFile(const QString& name) const;

    // Backup and restore (DatabaseServerBackup.cpp). A backup file is an SQLite
    // database file (SQLite) or a pg_dump custom-format archive (PostgreSQL).
    // Writes a complete backup of a database to `file` (replaced only once the
    // new backup is complete). Throws DbError.
    void backupTo(const QString& name, const QString& file) const;
    // Checks that `file` is a complete backup for this server holding every table
    // of `requiredTables`; throws DbError with a readable text when it is not.
    void checkBackup(const QString& file, const QStringList& requiredTables = {}) const;
    // Restores `file` as database `name`: the file is checked first, restored into
    // a temporary database, and only then put in place of `name` (which may be
    // missing). An existing database is left untouched when anything fails.
    void restoreFrom(const QString& file, const QString& name,
                     const QStringList& requiredTables = {}) const;
    // Puts the complete database `source` in place of `target` (source takes
    // target's name in one step; the old target is dropped only after that).
    void replace(const QString& target, const QString& source) const;
    // Removes what interrupted restores and backups left behind: temporary
    // databases (and their files) older than `minAgeSeconds`, on PostgreSQL
    // only those nobody is connected to. Returns how many were removed.
    int removeLeftovers(int minAgeSeconds = 600) const;
    // The same through `via`, an open connection of the caller to another
    // database of this server (the startup database at login), instead of a
    // session of its own; without one that can serve (another server, a
    // transaction open on it) it opens its own.
    int removeLeftovers(const Database& via, int minAgeSeconds = 600) const;

private:
    void checkName(const QString& name) const;     // throws DbError for a bad or reserved name
    ServerConfig m_cfg;
};

} // namespace db
