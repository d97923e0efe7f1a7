#include "reports/purchasesel/PurchaseRun.h"

#include "reports/purchasesel/PurchaseSelector.h"

namespace reports::purchasesel {

Ctx::Ctx(const SelectorState& s, const db::Database& database)
    : RunContext(s, database, QStringLiteral("frmPurchaseReport"))
{
    // The first entry ("Invoice Date") dates a bill by its invoice date;
    // anything else by its stock date.
    byStockDate = s.list("cboDateType").index != 0;
    date = byStockDate ? QStringLiteral("p.StockDate") : QStringLiteral("p.InvDate");
}

QString Ctx::gstType() const
{
    if (auto g = chosen("cboVchType")) return g->text;
    return {};
}

RunOutput runPurchaseKind(const SelectorState& st, const db::Database& db)
{
    if (st.key.isEmpty()) return RunOutput::nothing();
    const Ctx c(st, db);
    for (auto part : {runPrintedKinds, runWindowKinds, runTaxProcedures})
        if (std::optional<RunOutput> r = part(c)) return *r;
    return RunOutput::nothing();
}

} // namespace reports::purchasesel
