#pragma once
// A query typed by a user, run so that it cannot change anything, whatever
// words it holds: inside a read-only transaction on PostgreSQL, with the
// connection switched to query-only on SQLite.

#include "core/db/Database.h"

#include <vector>

namespace db {

// Runs one SELECT (or WITH) statement read-only and returns its rows. A
// statement that would write fails with DbError; nothing is changed. Must not
// be called inside an open transaction.
std::vector<Row> readOnlyRows(const Database& db, const QString& sql);

} // namespace db
