#pragma once
// Order balances moved by the bills drawn on an order (sales or purchase).
//
// A bill's quantity of an item is spread over the order's lines of that item
// in line order (given back in the reverse order), never below 0 nor above a
// line's ordered quantity. Call inside the bill's transaction, holding the
// order's lock (posting::lockDocument "Order").

#include "core/db/Database.h"

#include <utility>
#include <vector>

namespace posting {

// Lowers (sign -1) or gives back (sign +1) the balances by (item, quantity) pairs.
void moveOrderBalances(const db::Database& db, qint64 orderId,
                       const std::vector<std::pair<qint64, double>>& quantities, int sign);

// A bill (kind "Sales" or "Purchase", and its id) drawn on an order: lowers
// the balances as above and records what it took from each order line.
void takeFromOrder(const db::Database& db, const QString& billKind, qint64 billId, qint64 orderId,
                   const std::vector<std::pair<qint64, double>>& quantities);
// Gives back exactly what the bill took and forgets the record. A bill stored
// before takes were recorded gives back its quantities as moveOrderBalances does.
void giveBackToOrder(const db::Database& db, const QString& billKind, qint64 billId, qint64 orderId,
                     const std::vector<std::pair<qint64, double>>& quantities);

} // namespace posting
