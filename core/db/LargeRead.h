#pragma once
// Setting up a read transaction for a report that groups a large table (the
// stock ledger) in one statement.

#include "core/db/Database.h"

namespace db {

// Called first inside the report's read transaction; the settings end with
// it. PostgreSQL gets memory enough to group the rows without spilling to
// disk, and runs the statements without compiling them first (for one pass
// the compiling costs more than it saves). SQLite needs nothing.
void tuneLargeRead(const Database& db);

} // namespace db
