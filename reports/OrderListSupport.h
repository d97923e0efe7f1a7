#pragma once
// What the order lists share: the stored kind, the status condition and text,
// the caption's parts and the quantity format.

#include "reports/OrderLists.h"

namespace reports::orderlist {

// "SalesOrder" or "PurchaseOrder", as tblOrder.VchType holds it.
QString storedKind(purchase::OrderKind kind);
// " AND (condition on o.BlnProcessed)", or empty for every order.
QString statusSql(OrderStatus status);
// "Processed" or "Pending".
QString statusText(const QVariant& blnProcessed);
// The text up to its first line break (all of it when it has none).
QString firstLine(const QString& text);
QString qty(double value);
// A rule cell: `length` copies of "=".
QString rule(int length);

} // namespace reports::orderlist
