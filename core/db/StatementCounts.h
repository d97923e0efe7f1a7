#pragma once
// Statements a connection has sent, for tests and benchmarks.
//
// A parameterised statement is prepared once per connection and then reused
// from the connection's cache (Database::exec, rows, scalar, execAffected):
// `prepared` counts the preparations (on PostgreSQL each is a round trip of
// its own), `executed` every run, `reused` the runs that found the statement
// already prepared.
//
//   db::resetStatementCounts(db);
//   postDocument(db, ...);
//   const qint64 sent = db::statementCounts(db).total();

#include "core/db/Database.h"

namespace db {

struct StatementCounts {
    qint64 executed = 0;
    qint64 prepared = 0;
    qint64 reused = 0;
    qint64 total() const { return executed + prepared; }   // what the server was sent
};

// Since the connection was opened or last reset.
StatementCounts statementCounts(const Database& db);
void resetStatementCounts(const Database& db);

// Connections this process has opened (Database::open that succeeded), on
// either engine; each is a new server session on PostgreSQL.
qint64 connectionsOpened();

} // namespace db
