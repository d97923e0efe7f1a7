#pragma once
// The document kinds the stock registers tell apart, in one place. Each list
// goes into a statement as "(?, ?, ...)" with its kinds bound as values.

#include "core/db/Database.h"

#include <QString>

namespace reports::kinds {

// The four kinds of sales bill that move stock out.
const db::Params& sales();
// A sales return in either spelling.
const db::Params& salesReturn();
// Opening stock in either spelling.
const db::Params& opening();
const db::Params& purchase();
const db::Params& purchaseReturn();
// Every kind above: what the registers do not count as an adjustment.
db::Params named();

// The statement listing every kind in the stock ledger once, in order, as
// rows of (0, VchType) for a selector's list: it steps from kind to kind along
// the ledger's kind index (a scan of the ledger takes seconds at a million
// rows).
QString ledgerKindsList();

// "(?, ?, ...)" with as many marks as the list has kinds.
QString marks(const db::Params& list);

} // namespace reports::kinds
