#pragma once
// The stock report selector's table: its tree of 46 kinds in five groups, the
// filter set of each kind, its loading and reset steps, and the item kinds.

#include "reports/selector/SelectorModel.h"

namespace reports::stocksel {

const selector::SelectorSpec& stockSelectorSpec();

// The batch list of the ledger kinds: "<All Batch>" first and chosen, then
// the item's batches (id: the batch's StockID).
void fillBatchList(selector::SelectorModel& m, qint64 itemId);

// The kinds whose item box fills the batch list.
bool takesBatches(const QString& key);

} // namespace reports::stocksel
