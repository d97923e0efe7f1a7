// Order lists by party and by item: one statement each, the groups,
// pending quantities and totals laid out here.

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/OrderListSupport.h"
#include "reportwindow/GridHelpers.h"

#include <QRegularExpression>
#include <optional>

namespace reports {

using reportwindow::amt;
using reportwindow::captionDate;
using reportwindow::dateText;
using reportwindow::ReportGrid;
using reportwindow::val;

namespace orderlist {

// Any kind other than Purchase is stored as a sales order.
QString storedKind(purchase::OrderKind kind)
{
    return kind == purchase::OrderKind::Purchase ? QStringLiteral("PurchaseOrder") : QStringLiteral("SalesOrder");
}

QString statusSql(OrderStatus status)
{
    // The two conditions split the orders without overlap. A null flag becomes 0 and counts as
    // pending, while "= 1" is not true for null, so such an order never shows as processed.
    switch (status) {
    case OrderStatus::Pending: return QStringLiteral(" AND COALESCE(o.BlnProcessed, 0) <> 1");
    case OrderStatus::Processed: return QStringLiteral(" AND o.BlnProcessed = 1");
    case OrderStatus::All: break;
    }
    return {};
}

QString statusText(const QVariant& blnProcessed)
{
    // This must agree with statusSql: only a flag of 1 is processed, and null or any other number
    // is pending. Otherwise a list filtered by one status could show the other in its rows.
    return !blnProcessed.isNull() && db::toInt(blnProcessed) == 1 ? QStringLiteral("Processed")
                                                                   : QStringLiteral("Pending");
}

QString firstLine(const QString& text)
{
    // Either character ends the line, so "Acme\r\nMain Road" gives "Acme" without a stray carriage
    // return. Text that begins with a line break gives an empty string.
    const qsizetype at = text.indexOf(QRegularExpression("[\r\n]"));
    return at < 0 ? text : text.left(at);
}

QString qty(double value)
{
    // The format is read from the settings on every call, with two decimals as the fallback when
    // none is set.
    const QString f = gSettings().gQtyFormat;
    return Numbers::Format(value, f.isEmpty() ? QStringLiteral("#0.00") : f);
}

QString rule(int length) { return QString(length, QChar('=')); }

} // namespace orderlist

using namespace orderlist;

namespace {

// Display type, caption, pickers; the grid cleared to its first row.
void start(ReportState& s, const OrderListArgs& a, qint64 id, const QString& idText, int cols)
{
    s.displayType = a.displayType;
    // The picked name is added only when an id was picked, and cut to one line because picker text
    // may hold several. With id -1 the criteria are followed directly by the dates. The staff part
    // is added even when the name is empty.
    s.caption = a.criteria + " " + (id != -1 ? firstLine(idText) + " From " : QString()) + captionDate(a.from) +
                " To " + captionDate(a.to) + " Staff : " + a.salesManName;
    s.from = a.from;
    s.to = a.to;
    s.grid.setCols(cols);
    s.grid.reset(0);
}

bool read(ReportState& s, const Query& q, std::vector<db::Row>& rows)
{
    try {
        // On a failure rows is left as it was, and the false result makes the caller stop before
        // it lays out anything.
        rows = s.db.rows(q.sql, q.params);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return false;
    }
    s.lastError.clear();
    return true;
}

// The three running sums of the item list: quantity, rate, balance.
struct Sums {
    double qty = 0, rate = 0, bal = 0;
    // The figures are read back from the cells, so the totals agree with what the rows show. The
    // cells of row r must be filled before this is called.
    void add(const ReportGrid& g, int r) {
        qty += val(g.text(r, 10));
        rate += val(g.text(r, 11));
        bal += val(g.text(r, 12));
    }
    // The column numbers match those in add, so each sum stands under the figures it was built
    // from.
    void write(ReportGrid& g, int r) const {
        g.setText(r, 10, amt(qty));
        g.setText(r, 11, amt(rate));
        g.setText(r, 12, amt(bal));
        for (int c = 10; c <= 12; ++c) {
            g.setBold(r, c);
            g.setUnderline(r, c);
        }
    }
};

} // namespace

void CustomerWiseOrderList(ReportState& s, const OrderListArgs& a)
{
    start(s, a, a.party, a.partyText, 12);
    ReportGrid& g = s.grid;
    const QString d = s.db.dialect().dateParam();
    // The status text carries no parameter mark, so the stored kind remains the first value. The
    // party, the salesman and the two dates follow in the order their conditions are added.
    Query q{"SELECT o.InvNo, o.InvDate, o.LedgerId, l.LAliasName, o.BlnProcessed FROM tblOrder o "
            "JOIN tblLedger l ON l.LID = o.LedgerId WHERE o.VchType = ?" + statusSql(a.status),
            {storedKind(a.kind)}};
    if (a.party != -1) q.add(" AND l.LID = ?", {a.party});
    // The salesman test differs from the party test: 0 and below mean every salesman, whereas for
    // the party only -1 means every one.
    if (a.salesMan > 0) q.add(" AND o.SalesManID = ?", {a.salesMan});
    q.add(" AND o.InvDate >= " + d + " AND o.InvDate <= " + d, {a.from, a.to});
    q.add(" ORDER BY o.InvDate, l.LAliasName, o.InvNo, o.InvId");
    std::vector<db::Row> rows;
    if (!read(s, q, rows)) return;
    for (const db::Row& r : rows) {
        const int k = g.addRow();
        g.setText(k, 3, dateText(db::toDate(r[1])));
        g.setText(k, 5, db::toText(r[0]));
        g.setText(k, 6, db::toText(r[3]));
        g.setText(k, 8, statusText(r[4]));
    }
    // An empty list ends here, before the headings and column shares are set.
    if (rows.empty()) {
        g.refreshViews();
        return;
    }
    g.setFormatString("|||<InvDate|<|<Inv No|<Party|<|<Status");
    const double shares[12] = {0, 0, 0, 0.1, 0, 0.1, 0.3, 0, 0.15, 0, 0, 0};
    for (int c = 0; c < 12; ++c) g.setColShare(c, shares[c]);
    // A list of one status needs no status column.
    if (a.status != OrderStatus::All) g.setColWidth(8, 0);
    // The list has no totals; three blank rows close it.
    for (int k = 0; k < 3; ++k) g.addRow();
    g.refreshViews();
}

void ItemWiseOrderList(ReportState& s, const OrderListArgs& a)
{
    start(s, a, a.item, a.itemText, 14);
    ReportGrid& g = s.grid;
    const QString d = s.db.dialect().dateParam();
    // There is one result row per order line, so an order with three items comes back three times
    // with the same number, date and party.
    Query q{"SELECT o.InvId, o.InvNo, o.InvDate, l.LAliasName, o.LedgerId, i.ItemID, i.ItemName, o.BlnProcessed, "
            "oi.Qty, oi.Rate, oi.BalQty FROM tblOrder o JOIN tblLedger l ON l.LID = o.LedgerId "
            "JOIN tblOrderItem oi ON oi.InvID = o.InvId JOIN tblItemMaster i ON i.ItemID = oi.ItemId "
            "WHERE o.VchType = ?" + statusSql(a.status),
            {storedKind(a.kind)}};
    if (a.salesMan > 0) q.add(" AND o.SalesManID = ?", {a.salesMan});
    if (a.item != -1) q.add(" AND i.ItemID = ?", {a.item});
    q.add(" AND o.InvDate >= " + d + " AND o.InvDate <= " + d, {a.from, a.to});
    // An item's lines stay together even when another item has its name.
    q.add(" ORDER BY i.ItemName, i.ItemID, o.InvDate, o.InvNo, o.InvId, oi.SlNo");
    std::vector<db::Row> rows;
    if (!read(s, q, rows)) return;
    if (rows.empty()) {
        g.refreshViews();
        return;
    }

    Sums item, list;
    // The pending quantity is kept apart from the item sums because it goes into the heading row,
    // which is written before the item's lines are known.
    double pending = 0;
    // Being empty marks the state before the first row, so no item id has to be reserved for that
    // meaning.
    std::optional<qint64> current;
    int heading = 0;
    // Ends an item: the subtotal goes into a new row, then the heading row gets the pending
    // quantity, and both sums start again from zero. With balances of 5 and 3, the subtotal's
    // balance column and the heading both come to 8.
    const auto closeItem = [&] {
        item.write(g, g.addRow());
        item = {};
        g.setText(heading, 4, qty(pending));
        pending = 0;
    };
    for (const db::Row& r : rows) {
        const qint64 id = db::toInt(r[5]);
        // The previous item must be closed before the new heading is added, because closeItem
        // writes to the row that heading still points to. The rows must arrive sorted by item, or
        // one item would get several headings.
        if (current && *current != id) closeItem();
        if (!current || *current != id) {
            heading = g.addRow();
            g.setText(heading, 3, db::toText(r[6]));
            current = id;
        }
        const int k = g.addRow();
        g.setText(k, 5, db::toText(r[1]));
        g.setText(k, 6, db::toText(r[3]));
        g.setText(k, 7, dateText(db::toDate(r[2])));
        g.setText(k, 9, statusText(r[7]));
        g.setText(k, 10, qty(db::toDouble(r[8])));
        g.setText(k, 11, amt(db::toDouble(r[9])));
        g.setText(k, 12, amt(db::toDouble(r[10])));
        // The pending quantity is the sum of the balances, rounded once when shown.
        pending += val(g.text(k, 12));
        item.add(g, k);
        // The grand total is summed from the lines and not from the subtotals, as item is cleared
        // at each change of item.
        list.add(g, k);
    }
    // The loop closes an item only when the next one begins, so the last is closed here. The early
    // return for an empty result guarantees that there is one.
    closeItem();

    g.setFormatString("|||<Item Name|<Pending Qty|<Inv No|<Party|<Inv Date|<ExecutionDate|<Status|>Quantity|>Rate"
                      "|>Balance Qty");
    for (int c = 0; c < 14; ++c)
        g.setColShare(c, c <= 2 || c == 13 ? 0 : c == 3 || c == 6 ? 0.2 : 0.085);
    // The closing block is a row of rules, the total row and two blank rows; only columns 10 to 12
    // carry rules, above the three sums.
    const int top = g.addRow();
    for (int c = 10; c <= 12; ++c) g.setText(top, c, rule(73));
    const int t = g.addRow();
    g.setText(t, 3, QStringLiteral("Total:"));
    g.setBold(t, 3);
    list.write(g, t);
    g.addRow();
    g.addRow();
    g.refreshViews();
}

} // namespace reports
