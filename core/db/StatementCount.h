#pragma once
// How many statements a connection has run, for tests and benchmarks that
// check the round trips a piece of work costs.

#include "core/db/Database.h"

namespace db {

struct StatementCount {
    qint64 all = 0;          // every statement run through Database (exec, rows, scalar, …,
                             // BEGIN and COMMIT of a Transaction)
    qint64 withParams = 0;   // of which had bound parameters (prepared by the driver)
};

// The statements run on this connection since it was opened.
StatementCount statementCount(const Database& db);

} // namespace db
