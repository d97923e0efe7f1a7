// Re-order and excess stock from the period's sales: the stock on hand per
// item and the quantity sold, two grouped statements merged here.

#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/StockKinds.h"
#include "reports/StockLedgers.h"
#include "reportwindow/GridHelpers.h"

#include <QHash>

namespace reports {

using reportwindow::dateText;
using reportwindow::ReportGrid;
using reportwindow::val;

// The stock rows drive the report and the sales are looked up for each of them, so an item sold
// but absent from the stock view is not listed.
void ReOrderStockReport(ReportState& s, const ReOrderArgs& a)
{
    s.displayType = a.reorder ? QStringLiteral("ReOrderStockReport") : QStringLiteral("ExcessStockReport");
    bool ok = false;
    const QString answer = ui::inputBox("Please enter number of days stock to be maintained ", {}, "7", &ok);
    // A cancelled prompt counts as 0 days, which is refused before the period and the grid are
    // touched.
    const double days = ok ? Numbers::Round(Numbers::Val(answer)) : 0;
    if (days == 0) {
        ui::msgBox("Please choose a valid number", ui::Ok, ui::Icon::Critical);
        return;
    }
    s.from = a.from;
    s.to = a.to;
    // Both ends of the period count: one day is a period of 1.
    const qint64 n = a.from.daysTo(a.to) + 1;
    ReportGrid& g = s.grid;
    g.setCols(15);
    g.reset(1);
    s.caption = "Re Order report based on sales between " + dateText(a.from) + " to " + dateText(a.to) +
                "  Re order qty assumed for " + QString::number(days) + "days ";
    g.setFormatString("<Itemname               |<ItemCode                   |<Composition            |<category           "
                      "|< Manufacturer   |> ReOrderlevel    |>QOH       |>Sales for " + QString::number(n) +
                      " Days  |>Excess Stock ");
    const QString d = s.db.dialect().dateParam();
    std::vector<db::Row> stock, sold;
    try {
        stock = s.db.rows("SELECT v.ItemID, i.ItemName, i.ItemCode, i.Description, c.Category, m.MnfName, "
                          "SUM(v.QOH) FROM VwStockQty v JOIN tblItemMaster i ON i.ItemID = v.ItemID "
                          "JOIN tblManufacturers m ON m.MnfID = i.MnfID JOIN tblCategories c "
                          "ON c.CategoryID = i.CategoryID GROUP BY v.ItemID, i.ItemName, i.ItemCode, i.Description, "
                          "c.Category, m.MnfName ORDER BY i.ItemCode, i.ItemName, v.ItemID");
        // Free goods count as sold, and a bill with a null Cancelled counts as live. The kinds are
        // bound before the dates because their marks come first.
        sold = s.db.rows("SELECT l.ItemId, SUM(COALESCE(l.Qty, 0) + COALESCE(l.Free, 0)) FROM tblSales b "
                         "JOIN tblSalesItem l ON l.InvID = b.InvId WHERE COALESCE(b.Cancelled, 0) = 0 "
                         "AND b.VchType IN " + kinds::marks(kinds::sales()) + " AND b.InvDate >= " + d +
                             " AND b.InvDate <= " + d + " GROUP BY l.ItemId",
                         kinds::sales() + db::Params{a.from, a.to});
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return;
    }
    s.lastError.clear();
    QHash<qint64, double> soldOf;
    for (const db::Row& r : sold) soldOf.insert(db::toInt(r[0]), db::toDouble(r[1]));
    for (const db::Row& r : stock) {
        // An item without sales in the period is not in the hash and gets 0, hence a level of 0.
        const double qty = soldOf.value(db::toInt(r[0]));
        // The daily sale is rounded to two decimals before it is multiplied, and the level to a
        // whole number. With 40 sold in 30 days and 7 days to cover, 1.33 * 7 = 9.31 gives a level
        // of 9.
        const double daily = val(Numbers::Format(qty / double(n), "0.00"));
        const double level = val(Numbers::Format(daily * days, "#0"));
        const double inHand = val(Numbers::Format(db::toDouble(r[6]), "#0.00"));
        // The re-order report hides the excess column and the excess report hides the sales
        // column.
        g.setColWidth(8, a.reorder ? 0 : 2000);
        g.setColWidth(7, a.reorder ? 2000 : 0);
        // Stock equal to the level appears in neither report. The stock is compared with two
        // decimals, so 9.40 is above a level of 9.
        if (a.reorder ? !(inHand < level) : !(inHand > level)) continue;
        const int k = g.lastRow();
        for (int c = 0; c < 5; ++c) g.setText(k, c, db::toText(r[c + 1]));
        g.setText(k, 5, Numbers::Format(daily * days, "#0"));
        g.setText(k, 6, Numbers::Format(db::toDouble(r[6]), "#0"));
        g.setText(k, 7, Numbers::Format(qty, "#0"));
        // The difference is taken from the whole numbers shown: 4 in hand against a level of 9
        // gives -5.
        g.setText(k, 8, Numbers::Format(val(g.text(k, 6)) - val(g.text(k, 5)), "#0"));
        g.addRow();
    }
    // The rows are sorted on the excess column even when it is hidden, so it must be filled in
    // both reports.
    reportwindow::SortGridByColumn(g, 8);
    g.refreshViews();
}

} // namespace reports
