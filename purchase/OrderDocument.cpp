/*
 * Classifies an order's kind and does its arithmetic on plain values, without touching the
 * database. Kind texts are compared with spaces removed and in upper case, so "sales order" and
 * "SalesOrder" count as one kind. Totals add up the amounts already held in the lines, so a
 * changed quantity or rate needs a new lineAmount stored first.
 */
#include "purchase/OrderDocument.h"

#include "core/Numbers.h"
#include "core/document/Figures.h"

#include <cmath>

namespace purchase {

namespace {
QString squeezed(const QString& kind)
{
    QString k = kind;
    k.remove(QLatin1Char(' '));
    return k.trimmed().toUpper();
}
} // namespace

OrderKind orderKindOf(const QString& kind)
{
    const QString k = squeezed(kind);
    if (k == QLatin1String("SALESORDER")) return OrderKind::Sales;
    if (k == QLatin1String("PURCHASEORDER")) return OrderKind::Purchase;
    return OrderKind::Unknown;
}

QString storedOrderKind(const QString& kind)
{
    switch (orderKindOf(kind)) {
    case OrderKind::Sales: return QStringLiteral("SalesOrder");
    case OrderKind::Purchase: return QStringLiteral("PurchaseOrder");
    // An unknown kind keeps its own letters and case and loses only its spaces.
    default: {
        QString k = kind;
        return k.remove(QLatin1Char(' '));
    }
    }
}

QString orderCaption(const QString& kind)
{
    return orderKindOf(kind) == OrderKind::Purchase ? QStringLiteral("Purchase Order")
                                                    : QStringLiteral("Sales Order");
}

double lineAmount(double qty, double rate)
{
    return Numbers::RoundHalfUp(qty * rate, 2);
}

OrderTotals orderTotals(const Order& o)
{
    OrderTotals t;
    for (const OrderLine& l : o.lines) t.gross += l.amount;
    t.gross = Numbers::RoundHalfUp(t.gross, 2);
    // Each step starts from the rounded figure before it, so the three shown figures agree. Net
    // 100 with advance 150 gives -50 and "Pay:"; exactly 0 still reads "BillAmt:".
    t.net = Numbers::RoundHalfUp(t.gross + o.otherExpense, 2);
    t.shown = Numbers::RoundHalfUp(t.net - o.advance, 2);
    t.caption = t.shown >= 0 ? QStringLiteral("BillAmt:") : QStringLiteral("Pay:");
    return t;
}

double orderSavings(const Order& o)
{
    double s = 0;
    for (const OrderLine& l : o.lines)
        if (!l.blank) s += l.qty * l.refRate - l.qty * l.rate;
    return s;
}

bool isDrawnOn(const std::vector<OrderLine>& lines)
{
    // Compared with a tolerance, because equal quantities may differ slightly as doubles.
    for (const OrderLine& l : lines)
        if (std::abs(l.qty - l.balQty) >= document::kQuantityHalfUnit) return true;
    return false;
}

} // namespace purchase
