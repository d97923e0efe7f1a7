#pragma once
// The sales report selector's table: its tree of report kinds, the filter
// set of each kind, its loading and reset steps, and which kinds take an
// item, a customer or a supplier in the box.

#include "reports/selector/SelectorModel.h"

namespace reports::sales {

const selector::SelectorSpec& salesSelectorSpec();

// Runs the chosen kind from what the window shows.
selector::RunOutput runSalesKind(const selector::SelectorState& st, const db::Database& db);

} // namespace reports::sales
