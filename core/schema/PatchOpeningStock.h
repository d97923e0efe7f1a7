#pragma once
// Repair of opening-stock lines that carry both a quantity in and a quantity
// out: the line keeps its quantity in and loses its quantity out, in the
// voucher line and in its stock-ledger rows. Run by the schema upkeep's long
// stage; correct data is left as it is.

#include "core/db/Database.h"

namespace schema {

// Returns the number of opening-stock lines repaired. Runs in one transaction
// (a savepoint inside the caller's). Throws db::DbError; nothing stays changed.
int PatchOpeningStock(const db::Database& db);

} // namespace schema
