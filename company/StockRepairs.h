#pragma once
// The batch-rate repairs of the command window. Each runs in one transaction
// and throws db::DbError (nothing is then changed).

#include "core/db/Database.h"

namespace company::stockrepairs {

// Batches with no purchase rate take the rate of the first batch of their item
// that has one; their sales rates and MRPs are left alone. Returns the rows.
int fillZeroPurchaseRates(const db::Database& db);
// Batches with no purchase rate take the rate of their item's latest purchase
// line; batches of items never purchased keep theirs. Returns the rows.
int purchaseRatesFromPurchases(const db::Database& db);
// Stock-ledger rows without purchase values get them from their batch's rate.
void fillPurchaseValues(const db::Database& db);

} // namespace company::stockrepairs
