#pragma once
// A query typed by a user, run so that it cannot change anything, whatever
// words it holds. On PostgreSQL it runs on a connection of its own (closed
// when it ends, with a time limit), in a read-only transaction, under a role
// that may only read the company's own tables and views: the server itself
// refuses its catalogues of secrets, server functions, file reads and other
// sessions' ends; a query that takes one of the database's locks (which other
// workstations' saves wait for) is ended at once. On SQLite the connection is
// switched to query-only. On both engines a query stops at the same time
// limit, and at most a given number of its rows is read.

#include "core/db/Database.h"

#include <vector>

namespace db {

struct QueryLimits {
    int seconds = 60;      // the longest a query may run
    int rows = 10000;      // the most rows read
    // The most the values read may take in memory (two bytes a character,
    // 16 a value): the rows past it are not read (bytesCut), and a value
    // larger than it is not made or read by the database itself.
    qint64 bytes = 64LL * 1024 * 1024;
};

struct QueryResult {
    std::vector<Row> rows;
    bool cut = false;        // the query had more rows than the limit
    bool bytesCut = false;   // the rows stopped at the byte limit (none when the first row is past it)
};

// Runs one SELECT (or WITH) statement read-only and returns its rows. A
// statement that would write fails with DbError; nothing is changed. Must not
// be called inside an open transaction. On PostgreSQL every value comes back
// as the server's text, and the query is refused (queryRoleRefusedText) when
// the login can neither take nor make the read-only role.
QueryResult readOnlyRows(const Database& db, const QString& sql, const QueryLimits& limits = {});

// The PostgreSQL role a query runs under: NOLOGIN, reading the company's
// tables and views only (granted by the database's owner).
QString queryRoleName();
QString queryRoleRefusedText();
QString nulInQueryText();
// How the statement a reader's session runs begins, as the server lists it
// among its sessions' statements: such a session is one the program ends as
// soon as it takes a lock.
QString queryStatementStart();
QString queryStoppedText(int seconds);   // the time limit ended the query
QString queryLockText();                 // the query took one of the database's locks
// "64 MB": a byte limit as the messages give it.
QString megabytes(qint64 bytes);

} // namespace db
