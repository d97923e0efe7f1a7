/*
 * Builds the context for the chosen sales report and offers it to the report parts in turn until
 * one returns a result. The context is made once per run and passed as const, so the voucher and
 * salesman filters are settled before a query is built. The helpers append conditions and their
 * values to the caller's query.
 */
#include "reports/sales/SalesRun.h"

#include "reports/sales/SalesSelector.h"
#include "reportwindow/ReportState.h"

namespace reports::sales {

Ctx::Ctx(const SelectorState& s, const db::Database& database)
    : RunContext(s, database, QStringLiteral("frmSalesReport"))
{
    const selector::ListChoice v = s.list("cboVoucherType");
    // "Salesman" lends the voucher-type box to the areas: every kind but
    // estimates counts there.
    if (key == QLatin1String("Salesman") || !v.visible) vt = Filter::salesKinds(0, {});
    else vt = Filter::salesKinds(v.index < 0 ? 0 : v.index, v.text);
    const selector::ListChoice m = s.list("cboSalesMan");
    // Some kinds lend the salesman box to the areas or the payment modes.
    static const QStringList notSalesmen = {"Sales DayBook Condensed", "Sales DayBook Detail Tax", "Outstanding"};
    // The first entry, index 0, sets no salesman filter.
    if (m.visible && m.index > 0 && !notSalesmen.contains(key)) salesman = m.id;
}

void Ctx::addSalesman(Query& q) const
{
    if (salesman > 0) q.add(QStringLiteral(" AND tblSales.SalesManID = ?"), {salesman});
}

void addItemTotals(const Ctx& c, Query& q)
{
    // RateSum and RateCount stay apart so a later grouping can average over lines: item rates 10,
    // 10 and another item's 40 give 20, while averaging the two item averages would give 25.
    q.add("(SELECT si.ItemId AS ItemId, SUM(si.Qty) AS Qty, SUM(si.FREE) AS Free, SUM(si.Amount) AS Amount, "
          "SUM(si.Rate) AS RateSum, COUNT(si.Rate) AS RateCount FROM tblSalesItem si "
          "JOIN tblSales s ON s.InvId = si.InvID WHERE s.Cancelled = 0");
    q.add(c.vt, "s");
    q.add(" AND " + c.between("s.InvDate") + " GROUP BY si.ItemId) g", c.period());
}

RunOutput runSalesKind(const SelectorState& st, const db::Database& db)
{
    if (st.key.isEmpty()) return RunOutput::nothing();
    const Ctx c(st, db);
    for (auto part : {runDayBooks, runTaxKinds, runLineLists, runCustomerKinds, runGroupTotals})
        if (std::optional<RunOutput> r = part(c)) return *r;
    return RunOutput::nothing();
}

} // namespace reports::sales
