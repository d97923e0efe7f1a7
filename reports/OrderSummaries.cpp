// The order item summary and the salesman order list: one statement each,
// rows, subtotals and totals laid out here.

#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/OrderListSupport.h"
#include "reportwindow/GridHelpers.h"

#include <optional>

namespace reports {

using namespace orderlist;
using reportwindow::amt;
using reportwindow::captionDate;
using reportwindow::dateText;
using reportwindow::ReportGrid;
using reportwindow::val;

namespace {

void start(ReportState& s, const OrderSummaryArgs& a, int cols)
{
    // The caption names a salesman only when the id is not -1, and then only by the first line of
    // the name. Unlike the party and item lists, it has no separate staff part at the end.
    s.displayType = a.displayType;
    s.caption = a.criteria + " " + (a.salesMan != -1 ? firstLine(a.salesManName) + " From " : QString()) +
                captionDate(a.from) + " To " + captionDate(a.to);
    s.from = a.from;
    s.to = a.to;
    s.grid.setCols(cols);
    s.grid.reset(0);
}

bool read(ReportState& s, const Query& q, std::vector<db::Row>& rows)
{
    try {
        // Rows are replaced only on success. A failure is kept in lastError and shown, and both
        // lists then return without adding a row.
        rows = s.db.rows(q.sql, q.params);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return false;
    }
    s.lastError.clear();
    return true;
}

QString balanceSql(LineBalance b)
{
    // The conditions work on order lines and not on items. If an item has one line with a balance
    // of 4 and one with 0, Pending sums only the first line and Cleared only the second. A null or
    // negative balance counts as cleared.
    switch (b) {
    case LineBalance::Pending: return QStringLiteral(" AND COALESCE(oi.BalQty, 0) > 0");
    case LineBalance::Cleared: return QStringLiteral(" AND COALESCE(oi.BalQty, 0) <= 0");
    case LineBalance::All: break;
    }
    return {};
}

// Keeps a missing figure apart from a zero: AVG and SUM give null when every value in the group is
// null, and the cell then stays empty.
QString amtOrEmpty(const QVariant& v) { return v.isNull() ? QString() : amt(db::toDouble(v)); }

} // namespace

void SalesmanItemWiseOrderList(ReportState& s, const OrderSummaryArgs& a)
{
    start(s, a, 10);
    ReportGrid& g = s.grid;
    const QString d = s.db.dialect().dateParam();
    // The amount is what the lines are worth: each line's quantity at its own rate.
    Query q{"SELECT i.ItemName, i.ItemID, AVG(oi.Rate), SUM(oi.Qty), SUM(oi.Qty) - SUM(COALESCE(oi.BalQty, 0)), "
            "SUM(COALESCE(oi.Qty, 0) * COALESCE(oi.Rate, 0)) FROM tblOrder o "
            "JOIN tblOrderItem oi ON oi.InvID = o.InvId JOIN tblItemMaster i ON i.ItemID = oi.ItemId "
            "WHERE o.VchType = ?" + balanceSql(a.balance),
            {storedKind(a.kind)}};
    if (a.item != -1) q.add(" AND i.ItemID = ?", {a.item});
    q.add(" AND o.InvDate >= " + d + " AND o.InvDate <= " + d, {a.from, a.to});
    // Grouping by the id as well as the name keeps two items of the same name in separate rows.
    q.add(" GROUP BY i.ItemName, i.ItemID ORDER BY i.ItemName, i.ItemID");
    std::vector<db::Row> rows;
    if (!read(s, q, rows)) return;
    double quantity = 0, processed = 0, amount = 0;
    for (const db::Row& r : rows) {
        const int k = g.addRow();
        g.setText(k, 4, db::toText(r[0]));
        g.setText(k, 5, amtOrEmpty(r[2]));
        g.setText(k, 6, amtOrEmpty(r[3]));
        g.setText(k, 7, amtOrEmpty(r[4]));
        g.setText(k, 8, amt(db::toDouble(r[5])));
        // The totals come from the cell text, so each of the three cells has to be written before
        // it is added.
        quantity += val(g.text(k, 6));
        processed += val(g.text(k, 7));
        amount += val(g.text(k, 8));
    }
    // With no rows the report stops here, so an empty list gets neither headings nor a total of
    // zero.
    if (rows.empty()) {
        g.refreshViews();
        return;
    }
    // The total row is framed by a row of rules above and below, in columns 6 to 8. The rate in
    // column 5 is left without a total, since a sum of averages would mean nothing.
    const int top = g.addRow();
    for (int c = 6; c <= 8; ++c) g.setText(top, c, rule(62));
    g.setFormatString("|||<Sales Staff|<Item Name|>Rate|>Quantity|>Processed|>Amount|>");
    for (int c = 0; c < 10; ++c) g.setColShare(c, c <= 3 || c == 9 ? 0 : c == 4 ? 0.25 : 0.1);
    const int t = g.addRow();
    g.setText(t, 4, QStringLiteral("Total:"));
    g.setText(t, 6, amt(quantity));
    g.setText(t, 7, amt(processed));
    g.setText(t, 8, amt(amount));
    for (int c : {4, 6, 7, 8}) g.setBold(t, c);
    const int bottom = g.addRow();
    for (int c = 6; c <= 8; ++c) g.setText(bottom, c, rule(62));
    g.refreshViews();
}

void SalesmanWiseOrderList(ReportState& s, const OrderSummaryArgs& a)
{
    start(s, a, 15);
    ReportGrid& g = s.grid;
    const QString d = s.db.dialect().dateParam();
    // The inner join to the employees leaves out orders whose SalesManID matches no employee, also
    // when every salesman is listed. Such orders are missing from the total too.
    Query q{"SELECT o.InvId, o.InvNo, o.InvDate, e.Empid, l.LAliasName, e.EmpFname, o.OrderExecDate, "
            "o.BlnProcessed, o.BillAmount, o.AdvanceAmt FROM tblOrder o "
            "JOIN tblEmployeeMaster e ON e.Empid = o.SalesManID JOIN tblLedger l ON l.LID = o.LedgerId "
            "WHERE o.VchType = ?" + statusSql(a.status),
            {storedKind(a.kind)}};
    // Here the salesman really limits the list, while SalesmanItemWiseOrderList uses the same
    // field only in its caption.
    if (a.salesMan != -1) q.add(" AND e.Empid = ?", {a.salesMan});
    q.add(" AND o.InvDate >= " + d + " AND o.InvDate <= " + d, {a.from, a.to});
    // A salesman's orders stay together even when another has the same name.
    q.add(" ORDER BY e.EmpFname, e.Empid, o.InvDate, o.InvNo, o.InvId");
    std::vector<db::Row> rows;
    if (!read(s, q, rows)) return;
    if (rows.empty()) {
        g.refreshViews();
        return;
    }
    // Two pairs of sums run side by side: the first is cleared after each salesman, the second
    // runs through the whole list. Bills of 100 and 50 for one salesman and 30 for the next give
    // subtotals of 150 and 30 and a total of 180.
    double billSum = 0, advanceSum = 0, listBill = 0, listAdvance = 0;
    // Adds its own row below the salesman's orders and clears the pair, so it must run before the
    // next salesman's heading is added.
    const auto subtotal = [&] {
        const int k = g.addRow();
        g.setText(k, 11, amt(billSum));
        g.setText(k, 12, amt(advanceSum));
        for (int c : {11, 12}) {
            g.setBold(k, c);
            g.setUnderline(k, c);
        }
        billSum = advanceSum = 0;
    };
    std::optional<qint64> current;
    for (const db::Row& r : rows) {
        const qint64 emp = db::toInt(r[3]);
        // On the first row current is empty, so a heading is written without a subtotal before it.
        // Later changes of id write the subtotal first. This relies on the query's order by name
        // and id.
        if (current && *current != emp) subtotal();
        if (!current || *current != emp) {
            g.setText(g.addRow(), 3, db::toText(r[5]));
            current = emp;
        }
        const int k = g.addRow();
        // Only order rows carry this marker and the order's id, in columns that get no share of
        // the width; headings, subtotals and the total row leave them empty.
        g.setText(k, 0, QStringLiteral("OpenTrans"));
        g.setText(k, 1, QString::number(db::toInt(r[0])));
        g.setText(k, 2, QStringLiteral("0"));
        g.setText(k, 5, db::toText(r[1]));
        g.setText(k, 6, db::toText(r[4]));
        g.setText(k, 7, dateText(db::toDate(r[2])));
        // An order may have no execution date yet, and its cell is then left empty.
        const QDate exec = db::toDate(r[6]);
        g.setText(k, 8, exec.isValid() ? dateText(exec) : QString());
        g.setText(k, 9, statusText(r[7]));
        g.setText(k, 11, amt(db::toDouble(r[8])));
        g.setText(k, 12, amt(db::toDouble(r[9])));
        billSum += val(g.text(k, 11));
        advanceSum += val(g.text(k, 12));
        listBill += val(g.text(k, 11));
        listAdvance += val(g.text(k, 12));
    }
    // No following salesman triggers the last subtotal, so it is written here. The list is not
    // empty at this point, so it belongs to a real group.
    subtotal();
    g.setFormatString("|||<Sales Staff|<|<Inv No|<Party|<Inv Date|<Execution Date|<Status|<DespatchDetails"
                      "|>BillAmount|>AdvanceAmt");
    const double shares[15] = {0, 0, 0, 0.1, 0, 0.075, 0.15, 0.1, 0.1, 0.08, 0.2, 0.1, 0.1, 0, 0};
    for (int c = 0; c < 15; ++c) g.setColShare(c, shares[c]);
    // Only the two amount columns get a rule, and the total below is taken from the list sums
    // because the salesman sums have just been cleared.
    const int top = g.addRow();
    for (int c : {11, 12}) g.setText(top, c, rule(62));
    const int t = g.addRow();
    g.setText(t, 3, QStringLiteral("Total:"));
    g.setBold(t, 3);
    g.setText(t, 11, amt(listBill));
    g.setText(t, 12, amt(listAdvance));
    for (int c : {11, 12}) {
        g.setBold(t, c);
        g.setUnderline(t, c);
    }
    g.addRow();
    g.refreshViews();
}

} // namespace reports
