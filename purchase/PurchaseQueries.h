#pragma once
// The look-ups of the purchase window on the company database.

#include "purchase/PurchaseCalc.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace db { class Database; }

namespace purchase {

struct IdText { qint64 id = 0; QString text; };

// Purchase orders with a balance left on any line, by number.
QVector<IdText> pendingOrders();
// The number of an order (empty when it does not exist).
QString orderNumber(qint64 orderId);

// An order's header (mode of payment, supplier) and its lines as bill lines.
struct OrderHeader { QString mop, party; qint64 ledgerId = 0; };
std::optional<OrderHeader> orderHeader(qint64 orderId);
std::vector<PurchaseLine> orderLines(qint64 orderId, int amtDecimals);

// The supplier's GSTIN (ledger column fax, "0" when empty) and state.
struct SupplierTax { QString gstin; int stateId = 0; };
std::optional<SupplierTax> supplierTax(qint64 ledgerId);

// Purchase bills dated on or after a date: by date, newest id first.
QVector<IdText> billList(const QDate& from);

// The item's earlier purchases, for the history panel.
struct HistoryRow { QString supplier, invNo, batch; double prate = 0, mrp = 0, ptr = 0, margin = 0, marginPer = 0; };
QVector<HistoryRow> purchaseHistory(qint64 itemId);

// An item's batches in stock and one batch's stock row.
QStringList batchList(qint64 itemId);
std::optional<BatchPick> batchRow(qint64 itemId, const QString& batch);

// The item master's tax columns and the picker's choice completed from it.
std::optional<ItemTax> itemTax(qint64 itemId);
ItemTaxLookup itemTaxLookup();
ItemPick completeItemPick(ItemPick pick);

// The states (id, name) for the place of supply.
QVector<IdText> states();

// The number proposed for a new bill: the kind's highest AutoNumber plus one.
qint64 proposedNumber(const QString& vchType);

} // namespace purchase
