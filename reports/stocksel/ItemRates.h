#pragma once
// The item master's selling rate, MRP and PTR taken from the item's batches.

#include "core/db/Database.h"

#include <QString>

namespace reports::stocksel {

// Every item with a batch carrying a non-zero rate takes that rate from its
// latest-expiring such batch (each of SRate, MRP and PTR on its own); an item
// without such a batch keeps its rate. One transaction: false with *error
// when a statement failed, and then no rate has changed.
bool refreshItemRatesFromBatches(const db::Database& db, QString* error = nullptr);

} // namespace reports::stocksel
