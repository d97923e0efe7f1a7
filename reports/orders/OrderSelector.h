#pragma once
// "Order Report": the table of the order report selector (tree of kinds,
// the filters each kind shows, the salesman, status and manufacturer lists).

#include "reports/selector/SelectorModel.h"

namespace reports::orders {

const selector::SelectorSpec& orderSelectorSpec();

// The kinds whose Show reads the status list.
bool readsStatus(const QString& key);

} // namespace reports::orders
