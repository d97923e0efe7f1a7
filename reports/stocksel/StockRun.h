#pragma once
// The stock report selector's run: the context every stock kind reads and the
// groups of kinds, each in its own file. A group answers the keys it knows;
// a key it does not know gives std::nullopt.

#include "reports/selector/RunContext.h"

#include <optional>

namespace reports::stocksel {

using selector::RunOutput;
using selector::SelectorState;
using selector::printed;
using selector::windowQuery;

struct Ctx : selector::RunContext {
    Ctx(const SelectorState& s, const db::Database& d)
        : RunContext(s, d, QStringLiteral("frmStockReport")),
          pFrom(s.dates.value(QStringLiteral("dtpPDateFrom"))),
          pTo(s.dates.value(QStringLiteral("dtpPDateTo"))) {}
    // The purchase-date range (dtpPDateFrom, dtpPDateTo).
    QDate pFrom, pTo;
};

// Stock and stock value kinds, and "Stock Report Excluding Free Qty".
std::optional<RunOutput> runStockValueKinds(const Ctx& c);
// Stock-and-sales kinds over the work table and the free-quantity registers.
std::optional<RunOutput> runStockSalesKinds(const Ctx& c);
// Expiry, reorder, moving items, ledgers, balance on purchase date, day books.
std::optional<RunOutput> runStockAnalysisKinds(const Ctx& c);

// Runs the chosen kind from what the window shows.
RunOutput runStockKind(const SelectorState& st, const db::Database& db);

} // namespace reports::stocksel
