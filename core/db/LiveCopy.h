#pragma once
// Copying and emptying whole databases and tables for bulk work (the year-end
// roll-over), where the fastest way differs between the engines.

#include "core/db/Database.h"
#include "core/db/DatabaseServer.h"

#include <QStringList>

namespace db {

// Copies the database `from` of `server` to the new database `to` while others
// (this program too) have `from` open: one consistent snapshot of it. SQLite:
// the server's copy. PostgreSQL (where CREATE DATABASE … TEMPLATE refuses a
// source in use): pg_dump's directory format without compression, dumped and
// restored by `jobs` parallel workers into a temporary database that takes the
// name `to` once complete. Throws DbError; `to` then does not exist.
void copyLiveDatabase(const DatabaseServer& server, const QString& from, const QString& to, int jobs = 2);

// Removes every row of the tables inside the caller's transaction (PostgreSQL:
// one TRUNCATE, which also rolls back; SQLite: DELETE, which empties a table
// without visiting its rows). The tables' names come from code.
void emptyTables(const Database& db, const QStringList& tables);

} // namespace db
