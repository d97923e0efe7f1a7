// The VAT statement of sales bills: tax collected, tax paid on the goods
// sold at the items' purchase rates, and the tax payable.

#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/Analyses.h"
#include "reports/TaxFrame.h"

namespace reports {

using namespace frame;
using reportwindow::dateText;
using reportwindow::DrawLineOnGrid;
using reportwindow::fixed2;
using reportwindow::plainNumber;
using reportwindow::val;

// One query brings a row per uncancelled bill of tax type VAT, with the tax paid worked out by a
// subquery over the bill's lines. Payable and the totals are then computed from the cell texts,
// not from the query's values, so they agree with the figures on display.
void VatStatement(ReportState& s, const VatArgs& a)
{
    s.displayType = "VATStatement";
    s.from = a.from;
    s.to = a.to;
    s.showDayBook = s.showRefresh = s.showDetail = false;
    ReportGrid& g = s.grid;
    startGrid(g, 11);
    g.setFormatString("<InvDate|<InvNo|<Party  |<VAT No  |SkipX|>TaxablAmt|>NonTaxblAmt|>BillAmt|>TaxColctd|>TaxPaid|>TaxPayable");
    // Column 4 gets no width: it carries the bill's InvId, not something to read.
    for (int c = 0; c < 11; ++c) g.setColShare(c, c == 4 ? 0 : 0.1);
    const QString d = s.db.dialect().dateParam();
    std::vector<db::Row> rows;
    try {
        // Tax paid: quantity x the item's purchase rate without tax x its purchase tax.
        Query q{"SELECT ld.Fax, b.InvDate, b.InvId, b.InvNo, b.Party, b.Taxable, b.NonTaxable, "
                "COALESCE(b.TaxAmt, 0) + COALESCE(b.Astamt, 0), b.BillAmt, "
                "(SELECT SUM(l.Qty * CASE COALESCE(i.RateInclusivePurchase, 0) WHEN 0 THEN i.PRate "
                "ELSE i.PRate / (1 + (i.PSTPER / 100)) END * i.PSTPER / 100) FROM tblSalesItem l "
                "JOIN tblItemMaster i ON i.ItemID = l.ItemId WHERE l.InvID = b.InvId) "
                "FROM tblSales b JOIN tblLedger ld ON ld.LID = b.LedgerId WHERE b.TaxType = ? AND b.Cancelled = 0 "
                "AND b.InvDate >= " + d + " AND b.InvDate <= " + d, {"VAT", a.from, a.to}};
        // The kinds bring their own values, which must follow the three already bound: tax type,
        // from, to.
        q.add(a.kinds, "b").add(" ORDER BY b.InvDate, b.InvId");
        rows = s.db.rows(q.sql, q.params);
    } catch (const db::DbError& e) {
        // One row left means the heading row alone. The caption is set further down, so a failed
        // read leaves it as it was.
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();
    s.caption = "VAT Statement from :" + dateText(a.from) + "  To   " + dateText(a.to);
    Running run(11);
    for (const db::Row& b : rows) {
        const int r = g.lastRow();
        g.setText(r, 0, dateText(db::toDate(b[1])));
        g.setText(r, 1, db::toText(b[3]));
        g.setText(r, 2, db::toText(b[4]));
        g.setText(r, 3, db::toText(b[0]));
        g.setText(r, 4, db::toText(b[2]));
        g.setText(r, 5, fixed2(db::toDouble(b[5])));
        g.setText(r, 6, fixed2(db::toDouble(b[6])));
        // The query returns tax before bill amount and the grid shows them the other way round, so
        // indexes 7 and 8 cross over here.
        g.setText(r, 7, fixed2(db::toDouble(b[8])));
        g.setText(r, 8, fixed2(db::toDouble(b[7])));
        // For example, 2 pieces at a tax-inclusive rate of 112 with 12 percent: 112 / 1.12 = 100
        // each without tax, so 24 was paid.
        g.setText(r, 9, fixed2(db::toDouble(b[9])));
        g.setText(r, 10, fixed2(val(g.text(r, 8)) - val(g.text(r, 9))));
        for (int c = 5; c <= 10; ++c) run.add(c, val(g.text(r, c)));
        g.addRow();
    }
    // Each bill adds a row after itself, so the last row is still empty and takes the line above
    // the totals.
    DrawLineOnGrid(g, g.lastRow(), 5);
    const int t = g.addRow();
    for (int c = 5; c <= 10; ++c) g.setText(t, c, plainNumber(run.v[c].value_or(0)));
    DrawLineOnGrid(g, g.addRow(), 5);
    g.refreshViews();
}

} // namespace reports
