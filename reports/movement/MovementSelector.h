#pragma once
// "Stock Movement Report": the table of the stock movement selector (tree of
// kinds, the filters each kind shows, its lists and boxes).

#include "reports/selector/SelectorModel.h"

namespace reports::movement {

const selector::SelectorSpec& movementSelectorSpec();

} // namespace reports::movement
