#pragma once

namespace reports::stocksel {
// Registers the stock report selector (the dispatcher's "StockReports").
void registerWindows();
} // namespace reports::stocksel
