// Who bought and who sold a batch: purchase bills, then live sales bills,
// one row per bill and batch.

#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/StockKinds.h"
#include "reports/StockLedgers.h"
#include "reportwindow/GridHelpers.h"

namespace reports {

using reportwindow::dateText;
using reportwindow::DrawLineOnGrid;
using reportwindow::plainNumber;
using reportwindow::ReportGrid;

namespace {

// Bills of the period carrying the item, per bill and batch, by party.
Query billsQuery(const QString& bill, const QString& line, const QString& d, const ProductLedgerArgs& a,
                 const QString& batch, bool sales)
{
    // The table names are spliced into the text, so they must be fixed names from the code;
    // everything else is bound. Inner joins drop a bill whose party has no ledger or whose item is
    // not in the master. MAX picks one expiry when lines of the same batch differ.
    Query q{"SELECT i.ItemName, l.Batch, MAX(l.Expiry), b.Party, b.InvNo, "
            "SUM(COALESCE(l.Qty, 0) + COALESCE(l.Free, 0)) FROM " + bill + " b JOIN " + line +
                " l ON l.InvID = b.InvId JOIN tblItemMaster i ON i.ItemID = l.ItemId "
                "JOIN tblLedger lg ON lg.LID = b.LedgerId WHERE b.InvDate >= " + d + " AND b.InvDate <= " + d +
                " AND i.ItemID = ?",
            {a.from, a.to, a.item}};
    if (!batch.isEmpty()) q.add(" AND l.Batch = ?", {batch});
    // Only sales bills are tested for cancellation and kind; purchase bills pass on date, item and
    // batch alone.
    if (sales)
        q.add(" AND COALESCE(b.Cancelled, 0) = 0 AND b.VchType IN " + kinds::marks(kinds::sales()), kinds::sales());
    // Grouping by InvId keeps two bills apart even if they share party and number. This must be
    // added last, after the optional conditions.
    q.add(" GROUP BY b.InvId, b.Party, b.InvNo, i.ItemName, l.Batch ORDER BY b.Party, b.InvNo, b.InvId, l.Batch");
    return q;
}

// Writing starts on the last row, so the caller must open an empty one first. One empty row is
// left at the end.
void fillBills(ReportGrid& g, const std::vector<db::Row>& rows)
{
    for (const db::Row& r : rows) {
        const int k = g.lastRow();
        g.setText(k, 0, db::toText(r[0]));
        g.setText(k, 1, db::toText(r[1]));
        g.setText(k, 2, dateText(db::toDate(r[2])));
        g.setText(k, 3, db::toText(r[3]));
        // The bill number skips to column 6, past the two columns without width.
        g.setText(k, 6, db::toText(r[4]));
        // Ten sold and two free show as 12.
        g.setText(k, 7, plainNumber(db::toDouble(r[5])));
        g.addRow();
    }
}

} // namespace

// Both lists are read before any row is written, so an error in the sales statement shows no
// purchases either.
void ShowItemBatch(ReportState& s, const ProductLedgerArgs& a)
{
    s.from = a.from;
    s.to = a.to;
    s.displayType = a.displayType;
    s.caption = "ItemBatch wise Purchase and Sales " + a.productName + " " + a.batch + " From : " + dateText(a.from) +
                " To " + dateText(a.to);
    ReportGrid& g = s.grid;
    g.setCols(10);
    g.reset(1);
    g.setFormatString("<Itemname|<Batch |>Expiry  |>Party  |SkipX||>InvNo  |>Qty|||");
    const double shares[10] = {0.10, 0.10, 0.10, 0.10, 0, 0, 0.10, 0.10, 0, 0};
    for (int c = 0; c < 10; ++c) g.setColShare(c, shares[c]);
    // The caption above keeps the batch as given; only the filter treats a blank one as none.
    const QString batch = a.batch.trimmed().isEmpty() ? QString() : a.batch;
    const QString d = s.db.dialect().dateParam();
    std::vector<db::Row> purchases, sales;
    try {
        const Query p = billsQuery("tblPurchase", "tblPurchaseItem", d, a, batch, false);
        purchases = s.db.rows(p.sql, p.params);
        const Query q = billsQuery("tblSales", "tblSalesItem", d, a, batch, true);
        sales = s.db.rows(q.sql, q.params);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();
    g.setText(g.addRow(), 0, QStringLiteral("Purchase"));
    g.addRow();
    fillBills(g, purchases);
    // The line goes on the spare row left by fillBills, directly under the heading when there are
    // no purchases.
    DrawLineOnGrid(g, g.lastRow(), 6, "_");
    g.addRow();
    g.setText(g.addRow(), 0, QStringLiteral("Sales"));
    g.addRow();
    fillBills(g, sales);
    reportwindow::FillStyletoFlexGrid(g);
    g.refreshViews();
}

} // namespace reports
