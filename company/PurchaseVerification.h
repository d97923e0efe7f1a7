#pragma once
// The administrator console's check of the purchase accounts: the ledger
// postings of every purchase bill are written again by the purchase save's own
// posting code, in one transaction. A bill whose postings already are what a
// fresh save writes keeps its rows as they are.

#include "core/db/Database.h"

namespace company {

// Re-posts every purchase bill; removes purchase postings whose bill is gone.
// Returns the number of bills (and orphaned postings' bills) whose postings
// changed. Throws db::DbError; nothing is changed then.
int rebuildPurchasePostings(const db::Database& db);

} // namespace company
