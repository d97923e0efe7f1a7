/*
 * Offers the selected key to each group of stock kinds in turn and returns the first answer, or
 * nothing if none knows it.
 */
#include "reports/stocksel/StockRun.h"

namespace reports::stocksel {

RunOutput runStockKind(const SelectorState& st, const db::Database& db)
{
    if (st.key.isEmpty()) return RunOutput::nothing();
    const Ctx c(st, db);
    for (auto part : {runStockValueKinds, runStockSalesKinds, runStockAnalysisKinds})
        if (std::optional<RunOutput> r = part(c)) return *r;
    return RunOutput::nothing();
}

} // namespace reports::stocksel
