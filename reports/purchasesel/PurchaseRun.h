#pragma once
// The purchase report selector's run: the context every purchase kind reads
// (the date type's column among the rest) and the groups of kinds, each in its
// own file. A group answers the keys it knows; a key it does not know gives
// std::nullopt.

#include "reports/selector/RunContext.h"

#include <optional>

namespace reports::purchasesel {

using selector::RunOutput;
using selector::SelectorState;
using selector::printed;
using selector::windowQuery;

struct Ctx : selector::RunContext {
    Ctx(const SelectorState& s, const db::Database& d);
    // "Stock Date" chosen: the kinds that follow the date type filter and
    // sort the bills (tblPurchase as p) by their stock date.
    bool byStockDate = false;
    QString date;                    // "p.InvDate" or "p.StockDate"
    // "<date> BETWEEN ? AND ?" on the chosen date; values period().
    QString onDate() const { return between(date); }
    // The GST type chosen in the "Tax Type:" list ("" for "<All>" or hidden).
    QString gstType() const;
};

// Day books, bill lists and the other printed purchase reports.
std::optional<RunOutput> runPrintedKinds(const Ctx& c);
// Summaries by marketing company, manufacturer and category, GST registers
// and the return lines, shown in the report window.
std::optional<RunOutput> runWindowKinds(const Ctx& c);
// The supplier's ledger and the tax split-ups and statements.
std::optional<RunOutput> runTaxProcedures(const Ctx& c);

} // namespace reports::purchasesel
