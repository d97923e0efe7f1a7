#pragma once
// The look-ups of the order window: salesmen, stored orders, an item's stock
// and reorder figures, its monthly sales and purchase history, and the
// reorder proposal for a supplier's manufacturers.

#include "core/db/Database.h"
#include "purchase/OrderDocument.h"

#include <QDate>
#include <QVector>
#include <optional>

namespace purchase {

struct OrderIdText { qint64 id = 0; QString text; };

// The salesmen (Empid, EmpCode) by code.
QVector<OrderIdText> orderSalesmen(const db::Database& db);
// Stored orders of the kind dated on or after `from`: newest first.
QVector<OrderIdText> storedOrders(const db::Database& db, const QString& kind, const QDate& from);

// Quantity on hand of an item over all its batches (0 when it has none).
double itemQoh(const db::Database& db, qint64 itemId);
// The item's reorder level and economic order quantity (0 when empty).
struct ReorderFigures { double eoq = 0, rol = 0; };
ReorderFigures itemReorderFigures(const db::Database& db, qint64 itemId);

// Sales of an item by year and month over the twelve months up to `today`,
// oldest month first. `label` is "Mar 2025".
struct MonthSales { int year = 0, month = 0; double qty = 0; QString label; };
QVector<MonthSales> monthlySales(const db::Database& db, qint64 itemId, const QDate& today);

// The item's purchase lines by supplier, newest invoice first. The margin is
// MRP less the purchase rate; its percent is 0 for a purchase rate of 0.
struct OrderHistoryRow { qint64 invId = 0; QString supplier, invNo, batch; double prate = 0, mrp = 0, margin = 0, marginPer = 0; };
QVector<OrderHistoryRow> orderPurchaseHistory(const db::Database& db, qint64 itemId);

// The reorder proposal for a supplier: every item of its manufacturers that
// has a batch and whose quantity on hand is at or below its reorder level,
// largest economic order quantity first, proposed with that quantity and the
// rate of its last purchase (value per unit times the pack factor).
struct ReorderProposal {
    enum Status { NoLedger, NoManufacturers, InvalidManufacturers, Proposed };
    Status status = NoLedger;
    std::vector<OrderLine> lines;
};
// Manufacturer ids of a MnfIds text ("3,7,-1"): the numbers other than -1.
// A part that is not a whole number makes the list invalid: nothing is
// returned and *valid (when given) becomes false.
QVector<qint64> parseManufacturerIds(const QString& mnfIds, bool* valid = nullptr);
ReorderProposal reorderProposal(const db::Database& db, qint64 ledgerId);

} // namespace purchase
