#pragma once
// Lists of sales orders and purchase orders, called as Filter.h describes:
// by party, by item, summed per item, and by salesman.

#include "purchase/OrderDocument.h"
#include "reports/Filter.h"
#include "reportwindow/ReportState.h"

#include <QDate>
#include <QString>

namespace reports {

using reportwindow::ReportState;

// Which orders by their processed flag: a processed order has BlnProcessed 1,
// any other (also a null one) is pending.
enum class OrderStatus { All, Pending, Processed };
// Which order lines by their balance still to supply (a null balance is 0).
enum class LineBalance { All, Pending, Cleared };

// The orders of a period (by party), or their lines grouped by item with
// each item's pending quantity, subtotals and a grand total.
struct OrderListArgs {
    QDate from{}, to{};
    QString criteria{};         // leading words of the caption
    purchase::OrderKind kind = purchase::OrderKind::Sales;
    OrderStatus status = OrderStatus::All;
    qint64 party = -1;          // CustomerWiseOrderList: a party's LID, -1 every party
    QString partyText{};        // its text for the caption
    qint64 item = -1;           // ItemWiseOrderList: an item's id, -1 every item
    QString itemText{};         // its text for the caption
    QString displayType{};
    qint64 salesMan = 0;        // above 0: only this salesman's orders
    QString salesManName{};     // shown after " Staff : "
};
void CustomerWiseOrderList(ReportState& s, const OrderListArgs& a);
void ItemWiseOrderList(ReportState& s, const OrderListArgs& a);

// SalesmanItemWiseOrderList: one row per item over the order lines that meet
// the balance condition, with the average rate, the quantity ordered and
// processed and the amount (each line's quantity times its rate).
// SalesmanWiseOrderList: the orders grouped by salesman with their bill
// amounts and advances, subtotals and a total.
struct OrderSummaryArgs {
    QDate from{}, to{};
    QString criteria{};         // leading words of the caption
    purchase::OrderKind kind = purchase::OrderKind::Sales;
    qint64 salesMan = -1;       // -1: none; the item summary only names another one in the
                                // caption, the salesman list keeps that salesman's orders alone
    QString salesManName{};
    qint64 item = -1;           // item summary: an item's id, -1 every item
    LineBalance balance = LineBalance::All;   // item summary
    OrderStatus status = OrderStatus::All;    // salesman list
    QString displayType{};
};
void SalesmanItemWiseOrderList(ReportState& s, const OrderSummaryArgs& a);
void SalesmanWiseOrderList(ReportState& s, const OrderSummaryArgs& a);

} // namespace reports
