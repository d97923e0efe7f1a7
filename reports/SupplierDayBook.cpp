// One supplier's purchase bills, each followed by a folded block of its items
// with the batch's sales, other adjustments and stock; the report window's
// double click opens and closes a block.

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/Analyses.h"
#include "reports/TaxFrame.h"

#include <QMultiHash>

namespace reports {

using namespace frame;
using reportwindow::amt;
using reportwindow::dateText;
using reportwindow::DrawLineOnGrid;

namespace {
QString qty(double v) { return Numbers::Format(v, gSettings().gQtyFormat.isEmpty() ? "#0.00" : gSettings().gQtyFormat); }
// Joins item and batch with a control character, so that item 1 with batch "23" and item 12 with
// batch "3" stay apart. The batch is lower-cased, so spellings that differ only in case share one
// key.
QString batchKey(const QVariant& item, const QVariant& batch) { return db::toText(item) + '\x1f' + db::toText(batch).toLower(); }
} // namespace

// Reads bills, item lines and batch figures before it fills a grid row, so a failed statement
// never leaves a half-built report. The batch figures are then looked up by batchKey while each
// bill's block is written.
void PurchaseDayBookDetailSupplier(ReportState& s, const SupplierDayBookArgs& a)
{
    s.displayType = "PurchaseDayBookDetailSupplier";
    s.caption = a.caption;
    s.showRefresh = false;
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    startGrid(g, 10);
    g.setFormatString("<SlNo|<Vchno|<InvDate|<Discount|>OtherExpense|>BillAmount|>|>|>");
    for (int c = 1; c < 10; ++c) g.setColWidth(c, c <= 2 ? 2500 : c <= 8 ? 1500 : 0);
    const QString d = s.db.dialect().dateParam();
    // The inner join on the ledger leaves out bills whose ledger row is missing; the item lines
    // further down repeat the join, so both lists cover the same bills.
    const QString bills = " FROM tblPurchase b JOIN tblLedger ld ON ld.LID = b.LedgerId WHERE b.LedgerId = ? "
                          "AND b.InvDate >= " + d + " AND b.InvDate <= " + d;
    // Positional values: ledger, first day, last day. A statement that takes p must have its
    // placeholders in this order.
    const db::Params p{a.ledgerId, a.from, a.to};
    // The batches of the supplier's lines in the period.
    const QString theirs = "EXISTS (SELECT 1 FROM tblPurchaseItem pl JOIN tblPurchase b ON b.InvId = pl.InvID "
                           "WHERE b.LedgerId = ? AND b.InvDate >= " + d + " AND b.InvDate <= " + d +
                           " AND pl.ItemId = %1.ItemID AND pl.Batch = %1.Batch)";
    std::vector<db::Row> heads, lines;
    QHash<QString, double> sold, other, stock;
    try {
        heads = s.db.rows("SELECT b.InvId, b.InvDate, b.InvNo, b.Discount, b.OtherExpense, b.BillAmount" + bills +
                              " ORDER BY b.InvDate, b.InvId", p);
        lines = s.db.rows("SELECT l.InvID, l.ItemId, i.ItemCode, i.ItemName, l.Batch, l.Prate, l.Qty "
                          "FROM tblPurchaseItem l JOIN tblItemMaster i ON i.ItemID = l.ItemId "
                          "JOIN tblPurchase b ON b.InvId = l.InvID JOIN tblLedger ld ON ld.LID = b.LedgerId "
                          "WHERE b.LedgerId = ? AND b.InvDate >= " + d + " AND b.InvDate <= " + d +
                              " ORDER BY l.InvID, l.SlNo", p);
        // The two voucher types come first because their placeholders stand in the select list,
        // ahead of the subquery's three. The period only chooses the batches; their history is
        // summed over its whole length. With 10 in by Purchase, 4 out by Sales and 1 out by
        // another type, stock is 5 and the other adjustment is -1.
        for (const db::Row& r : s.db.rows(
                 "SELECT h.ItemID, h.Batch, SUM(COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)), "
                 "SUM(CASE WHEN h.VchType IN (?, ?) THEN 0 ELSE COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0) END) "
                 "FROM tblStockHistory h WHERE " + theirs.arg("h") + " GROUP BY h.ItemID, h.Batch",
                 {"Purchase", "Sales", a.ledgerId, a.from, a.to})) {
            // Added rather than assigned: groups the database keeps apart by case, say "AB1" with
            // 5 and "ab1" with 3, meet under one key and give 8.
            stock[batchKey(r[0], r[1])] += db::toDouble(r[2]);
            other[batchKey(r[0], r[1])] += db::toDouble(r[3]);
        }
        // The item marker is replaced first, then arg fills the marker left for the batch column.
        // Like the stock figures, the sales are not limited to the period.
        for (const db::Row& r : s.db.rows("SELECT si.ItemId, si.Batch, SUM(si.Qty) FROM tblSalesItem si WHERE " +
                                              QString(theirs).replace("%1.ItemID", "si.ItemId").arg("si") +
                                              " GROUP BY si.ItemId, si.Batch", p))
            sold[batchKey(r[0], r[1])] += db::toDouble(r[2]);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        // Only the heading row remains after a failure.
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return;
    }
    s.lastError.clear();
    QMultiHash<qint64, db::Row> linesOf;
    // QMultiHash::values returns the latest insertion first, so the lines go in backwards: 3, 2, 1
    // inserted comes out as 1, 2, 3, the SlNo order of the statement.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) linesOf.insert(db::toInt((*it)[0]), *it);

    double tDisc = 0, tExp = 0, tBill = 0;
    int billNo = 0;
    for (const db::Row& h : heads) {
        const qint64 id = db::toInt(h[0]);
        const qint32 key = qint32(id);
        // The bill goes into the empty last row, left by startGrid for the first bill and by the
        // end of this loop for later ones.
        int r = g.lastRow();
        g.setRowData(r, key);
        g.setText(r, 0, QString::number(++billNo));
        g.setText(r, 1, db::toText(h[2]));
        g.setText(r, 2, dateText(db::toDate(h[1])));
        g.setText(r, 3, amt(db::toDouble(h[3])));
        g.setText(r, 4, amt(db::toDouble(h[4])));
        g.setText(r, 5, amt(db::toDouble(h[5])));
        tDisc += db::toDouble(h[3]), tExp += db::toDouble(h[4]), tBill += db::toDouble(h[5]);
        // Folds a row to height 0 and tags it with the bill's key. The bill's own row carries the
        // same key but keeps its height, so a block can be matched to its bill.
        const auto hidden = [&](int row) { g.setRowData(row, key); g.setRowHeight(row, 0); };
        r = g.addRow();
        const QStringList itemHeads{"SlNo", "ItemCode", "ItemName", "BatchCode", "Rate", "Qty", "Sales", "Oth Adj", "Balance"};
        for (int c = 0; c < itemHeads.size(); ++c) {
            g.setText(r, c, itemHeads[c]);
            g.setBold(r, c);
        }
        hidden(r);
        double sums[4] = {};
        int itemNo = 0;
        for (const db::Row& l : linesOf.values(id)) {
            r = g.addRow();
            const QString bk = batchKey(l[1], l[4]);
            // The order must match the headings of columns 5 to 8: Qty, Sales, Oth Adj, Balance. A
            // batch without sales or history reads as 0.
            const double v[4] = {db::toDouble(l[6]), sold.value(bk), other.value(bk), stock.value(bk)};
            g.setText(r, 0, QString::number(++itemNo));
            g.setText(r, 1, db::toText(l[2]));
            g.setText(r, 2, db::toText(l[3]));
            g.setText(r, 3, db::toText(l[4]));
            g.setText(r, 4, amt(db::toDouble(l[5])));
            for (int k = 0; k < 4; ++k) {
                g.setText(r, 5 + k, qty(v[k]));
                sums[k] += v[k];
            }
            hidden(r);
        }
        r = g.addRow();
        g.setText(r, 1, "Total:");
        for (int k = 0; k < 4; ++k) g.setText(r, 5 + k, qty(sums[k]));
        for (int c = 0; c < 10; ++c) g.setBold(r, c);
        hidden(r);
        // A folded blank row ends the block; the visible one added after it takes the next bill or
        // the closing rule.
        hidden(g.addRow());
        g.addRow();
    }
    // Without bills this rule falls on the row startGrid left, and the totals below are those of
    // zero.
    DrawLineOnGrid(g, g.lastRow(), 0);
    const int t = g.addRow();
    g.setText(t, 1, "Total:");
    g.setText(t, 3, amt(tDisc));
    g.setText(t, 4, amt(tExp));
    g.setText(t, 5, amt(tBill));
    DrawLineOnGrid(g, g.addRow(), 0);
    g.addRow();
    g.refreshViews();
}

} // namespace reports
