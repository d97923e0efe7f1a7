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
// name `to` once complete (a temporary `to` is restored into directly; it is
// then dropped on failure). Throws DbError; `to` then does not exist.
// `withoutRows` names tables the copy may leave empty (their definitions,
// indexes and triggers are copied): PostgreSQL leaves their rows out of the
// dump; SQLite copies the file whole (the caller empties them itself).
void copyLiveDatabase(const DatabaseServer& server, const QString& from, const QString& to, int jobs = 2,
                      const QStringList& withoutRows = {});

// The folder where copyLiveDatabase dumps a copy (the data folder, readable
// by this user only), and every folder a stopped copy may have left its dump
// in (with earlier versions' temporary folder).
QString copyDumpFolder();
QStringList copyDumpFolders();

// A temporary database name (never listed) that carries `tag` (letters and
// digits, at most 12), for a copy being built: removeCopiesTagged finds it.
QString temporaryCopyName(const QString& tag);
// Removes the temporary databases carrying `tag` (their files, on SQLite
// also the unfinished ones and their journals) and the dump folders of copies
// into them, whoever made them: call only when no copy of that tag can be at
// work. Returns how many were removed.
int removeCopiesTagged(const DatabaseServer& server, const QString& tag);

// Removes every row of the tables inside the caller's transaction (PostgreSQL:
// one TRUNCATE, which also rolls back; SQLite: DELETE, which empties a table
// without visiting its rows). Row triggers do not fire (SQLite sets a table's
// triggers aside while it is emptied; PostgreSQL's TRUNCATE fires only
// TRUNCATE triggers): list the tables they keep too. The tables' names come
// from code.
void emptyTables(const Database& db, const QStringList& tables);

} // namespace db
