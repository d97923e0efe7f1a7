#include "reports/stocksel/StockRun.h"

namespace reports::stocksel {

std::optional<RunOutput> runStockAnalysisKinds(const Ctx&) { return std::nullopt; }

} // namespace reports::stocksel
