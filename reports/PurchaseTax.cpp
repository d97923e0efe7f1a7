// The purchase tax statement: purchase lines by GST rate and item, a total
// under each rate and a grand total.

#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/TaxFrame.h"
#include "reports/TaxStatements.h"

#include <QMap>

namespace reports {

using namespace frame;
using reportwindow::amt;
using reportwindow::DrawLineOnGrid;
using reportwindow::FillStyletoFlexGrid;
using reportwindow::plainNumber;
using reportwindow::SumupCols;
using reportwindow::val;

// One block is written per rate: the rates come from one statement, the item rows from another,
// and they meet in a map keyed by the rounded rate. The key must be exactly the double that
// readRates returns, or the block stays without items.
void PurchaseTaxStatement(ReportState& s, const PurchaseTaxArgs& a)
{
    s.displayType = "TaxSplit";
    s.caption = a.caption;
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    startGrid(g, 11);
    g.setFormatString("<TaxPer|<Item Name|<Item Code|<HSNCODE|>Qty|>Tax|>CGST Tax|>SGST Tax|>IGST Tax|>Value");
    const double shares[11] = {0.1, 0.2, 0.2, 0.2, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    for (int c = 0; c < 11; ++c) g.setColShare(c, shares[c]);
    const QString d = s.db.dialect().dateParam();
    // The three percentages are added with nulls as 0, so 9 + 9 + 0 and 0 + 0 + 18 both fall under
    // 18.
    const QString pct = "COALESCE(l.CGSTTaxPer, 0) + COALESCE(l.SGSTTaxPer, 0) + COALESCE(l.IGSTTaxPer, 0)";
    struct Item { QVariant name, code, hsn; double v[6]; };   // qty, tax, CGST, SGST, IGST, value
    std::vector<double> rates;
    QMap<double, std::vector<Item>> items;
    try {
        Query qr{"SELECT DISTINCT " + pct + " FROM tblPurchaseItem l JOIN tblPurchase b ON b.InvId = l.InvID "
                 "WHERE b.InvDate >= " + d + " AND b.InvDate <= " + d, {a.from, a.to}};
        // The same period and bill filters go into both statements, so that the rates listed are
        // those of the item rows.
        qr.add(Filter::gstBills(), "b").add(a.gstType, "b");
        rates = readRates(s.db, qr);
        Query qi{"SELECT " + pct + ", i.ItemName, i.ItemCode, i.HSNCODE, SUM(l.Qty), "
                 "SUM(COALESCE(l.CGSTTaxAmt, 0) + COALESCE(l.SGSTTaxAmt, 0) + COALESCE(l.IGSTTaxAmt, 0)), "
                 "SUM(l.CGSTTaxAmt), SUM(l.SGSTTaxAmt), SUM(l.IGSTTaxAmt), SUM(l.Amount) "
                 "FROM tblItemMaster i JOIN tblPurchaseItem l ON i.ItemID = l.ItemId "
                 "JOIN tblPurchase b ON b.InvId = l.InvID WHERE b.InvDate >= " + d + " AND b.InvDate <= " + d,
                 {a.from, a.to}};
        qi.add(Filter::gstBills(), "b").add(a.gstType, "b");
        // Sorting by name and code before the percentage keeps an item's rows together, which lets
        // the merge below look only at the last entry of a rate's list.
        qi.add(" GROUP BY " + pct + ", i.ItemName, i.ItemCode, i.HSNCODE ORDER BY i.ItemName, i.ItemCode, " + pct);
        for (const db::Row& r : s.db.rows(qi.sql, qi.params)) {
            std::vector<Item>& list = items[round3(db::toDouble(r[0]))];
            Item it{r[1], r[2], r[3], {}};
            // Columns 4 to 9 of the result fill v[0] to v[5], and the grid later puts them back in
            // columns 4 to 9.
            for (int k = 0; k < 6; ++k) it.v[k] = db::toDouble(r[4 + k]);
            // Percentages that round alike join one item row.
            if (!list.empty() && list.back().code == it.code && list.back().name == it.name && list.back().hsn == it.hsn)
                for (int k = 0; k < 6; ++k) list.back().v[k] += it.v[k];
            else
                list.push_back(it);
        }
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();

    double grand[6] = {};
    for (double rate : rates) {
        const int first = g.lastRow();
        g.setText(first, 0, rateText(rate));
        // A rate without items yields an empty temporary list, which the const reference keeps
        // alive through the loop.
        const std::vector<Item>& list = items.value(rate);
        for (const Item& it : list) {
            const int r = g.lastRow();
            g.setText(r, 1, db::toText(it.name));
            g.setText(r, 2, db::toText(it.code));
            g.setText(r, 3, db::toText(it.hsn));
            for (int k = 0; k < 6; ++k) {
                g.setText(r, 4 + k, plainNumber(it.v[k]));
                // The grand total adds the printed figures, read back from the cells.
                grand[k] += val(g.text(r, 4 + k));
            }
            g.addRow();
        }
        // The loop leaves one spare row, which must go before the block is summed. An empty list
        // has no spare row, and removing one would take the rate's own row.
        if (!list.empty()) g.removeRow(g.lastRow());
        SumupCols(g, first, {4, 5, 6, 7, 8, 9});
        // The rules of the block drawn thin.
        const int total = g.lastRow() - 2;
        // The row two above the last is taken as the total, so this offset depends on the rows
        // SumupCols adds.
        g.setRowHeight(total - 1, 160);
        g.setRowHeight(total + 1, 160);
        g.addRow();
    }
    DrawLineOnGrid(g, g.lastRow(), 1);
    const int t = g.addRow();
    g.setText(t, 0, "Total : ");
    for (int k = 0; k < 6; ++k) g.setText(t, 4 + k, amt(grand[k]));
    DrawLineOnGrid(g, g.addRow(), 1);
    FillStyletoFlexGrid(g);
    g.refreshViews();
}

} // namespace reports
