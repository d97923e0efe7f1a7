#pragma once
// The order selector's run: the order lists of the report window by party,
// item, status and balance, the order form and the two price lists. Only
// administrators run them.

#include "reports/selector/RunContext.h"

namespace reports::orders {

using selector::RunOutput;
using selector::SelectorState;

struct Ctx : selector::RunContext {
    Ctx(const SelectorState& s, const db::Database& d)
        : RunContext(s, d, QStringLiteral("frmOrderReport")) {}
};

// Runs the chosen kind; admin: the user is an administrator. A group node
// runs nothing.
RunOutput runOrderKind(const SelectorState& st, const db::Database& db, bool admin);

// "SALES ORDER FORM", "PRICELIST", "PriceListForCustomers": on paper, or in
// the report window when the state's "optExcel" is ticked. The price lists
// first bring the item rates up to date (refreshItemRates); when that fails
// nothing is shown.
RunOutput runOrderForm(const Ctx& c);

// Every item that has a batch takes PTR, SRate, MRP and PRate from its batch
// with the latest expiry (a batch without expiry counts last); an item
// without a batch keeps its rates. One transaction: on failure nothing is
// changed, false and the error's text.
bool refreshItemRates(const db::Database& db, QString* error = nullptr);

} // namespace reports::orders
