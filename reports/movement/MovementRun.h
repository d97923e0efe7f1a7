#pragma once
// The stock movement selector's run: day books, item lists and party lists
// of the delivery notes, receipt notes and physical-stock vouchers, and the
// two note item summaries.

#include "reports/selector/RunContext.h"

namespace reports::movement {

using selector::RunOutput;
using selector::SelectorState;

struct Ctx : selector::RunContext {
    Ctx(const SelectorState& s, const db::Database& d);
};

// Moves the three columns starting at n (the child's marker columns of a
// two-level result) to the front, in order.
selector::GridStep markersToFront(int n);

// Runs the chosen kind from what the window shows; a group node runs nothing.
RunOutput runMovementKind(const SelectorState& st, const db::Database& db);

} // namespace reports::movement
