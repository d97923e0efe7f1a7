#pragma once
// A query typed by a user, run so that it cannot change anything, whatever
// words it holds. On PostgreSQL it runs on a connection of its own (closed
// when it ends, with a time limit), in a read-only transaction, under a role
// that may only read the company's tables: the server itself refuses server
// functions, file reads and other sessions' ends. On SQLite the connection is
// switched to query-only.

#include "core/db/Database.h"

#include <vector>

namespace db {

// The longest a query from the user may run on PostgreSQL.
inline constexpr int kQueryTimeoutSeconds = 60;

// Runs one SELECT (or WITH) statement read-only and returns its rows. A
// statement that would write fails with DbError; nothing is changed. Must not
// be called inside an open transaction. On PostgreSQL every value comes back
// as the server's text, and the query is refused (queryRoleRefusedText) when
// the login can neither take nor make the read-only role.
std::vector<Row> readOnlyRows(const Database& db, const QString& sql);

// The PostgreSQL role a query runs under (NOLOGIN, a member of pg_read_all_data).
QString queryRoleName();
QString queryRoleRefusedText();
QString nulInQueryText();

} // namespace db
