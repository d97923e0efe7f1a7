#pragma once
// The purchase report selector's table: its tree of report kinds, the filter
// set of each kind, its loading steps and which kinds take an item or a
// supplier in the box.

#include "reports/selector/SelectorModel.h"

namespace reports::purchasesel {

const selector::SelectorSpec& purchaseSelectorSpec();

// Runs the chosen kind from what the window shows.
selector::RunOutput runPurchaseKind(const selector::SelectorState& st, const db::Database& db);

} // namespace reports::purchasesel
