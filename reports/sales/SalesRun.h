#pragma once
// What the sales kinds share: the run's context (the state, the dialect, the
// conditions built once before the dispatch) and small builders for the
// outputs. Each group of kinds lives in its own file and answers the keys it
// knows; a key it does not know gives std::nullopt.

#include "reports/selector/RunContext.h"

#include <optional>

namespace reports::sales {

using selector::RunOutput;
using selector::SelectorState;

struct Ctx : selector::RunContext {
    Ctx(const SelectorState& s, const db::Database& d);
    Filter vt;                   // the voucher-kind condition on {b}
    qint64 salesman = 0;         // the chosen salesman (0: every one)
    // " AND tblSales.SalesManID = ?" for a chosen salesman.
    void addSalesman(Query& q) const;
};

// The period's sold lines of live bills of the chosen voucher kinds,
// totalled per item: appends "(SELECT ...) g" with g.ItemId, g.Qty, g.Free,
// g.Amount and the rate's sum and count (kRateAverage over a group of items
// is the lines' average rate). The summaries group these per-item totals by
// the item's name or master instead of grouping every line by its texts.
void addItemTotals(const Ctx& c, Query& q);
inline const QString kRateAverage = QStringLiteral("SUM(g.RateSum) / SUM(g.RateCount)");

using selector::printed;
using selector::windowQuery;

std::optional<RunOutput> runDayBooks(const Ctx& c);
std::optional<RunOutput> runTaxKinds(const Ctx& c);
std::optional<RunOutput> runLineLists(const Ctx& c);
std::optional<RunOutput> runCustomerKinds(const Ctx& c);
std::optional<RunOutput> runGroupTotals(const Ctx& c);

} // namespace reports::sales
