#pragma once
// The administrator console's stock checks: stock-ledger rows of sales and
// purchase bills are compared with the bill lines they were posted from and
// corrected where they differ. Each bill line is matched to the stock-ledger
// rows of its own bill, item and batch; where a bill holds several lines of one
// item and batch, the k-th line goes with the k-th row. One update per row that
// differs; correct rows are not touched. Each check is one transaction and
// returns the number of rows it corrected; it throws db::DbError, leaving
// nothing changed.

#include "core/db/Database.h"

namespace company {

// Sales rows: quantity out = the line's quantity + free quantity.
int verifySalesQty(const db::Database& db);
// Sales rows: free quantity out = the line's free quantity; purchase rows:
// free quantity in = the line's free quantity.
int verifyFreeQty(const db::Database& db);
// Sales rows whose sales value was stored as the MRP value (and that is not 0)
// take the line's amount as their sales value.
int verifySalesValues(const db::Database& db);

} // namespace company
