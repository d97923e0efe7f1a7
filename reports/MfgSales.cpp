// Sales by manufacturer: by mode of payment with returns, and by month.

#include "core/Dates.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/Analyses.h"
#include "reports/TaxFrame.h"

#include <QLocale>
#include <QMap>

namespace reports {

using namespace frame;
using reportwindow::amt;
using reportwindow::dateText;
using reportwindow::plainNumber;
using reportwindow::SumupCols;
using reportwindow::val;

namespace {
// Two spellings of one kind, bound to the two placeholders of the IN list below; the counts must
// stay equal.
const db::Params kReturnKinds{QStringLiteral("Sales Return"), QStringLiteral("SalesReturn")};
const QString kSalesKinds = "('Sales', 'PettySales', 'SalesCash', 'SalesCredit')";
} // namespace

// Reads sales and returns separately and joins them by manufacturer id in memory, so a
// manufacturer with only one of the two still gets a row.
void FillManufacturersMOPWiseSales(ReportState& s, const MfgSalesArgs& a)
{
    s.displayType = a.displayType;
    s.caption = "Manufacturer Wise Sales From " + dateText(a.from) + " to " + dateText(a.to);
    s.from = a.from;
    s.to = a.to;
    s.showRefresh = s.showDetail = false;
    ReportGrid& g = s.grid;
    startGrid(g, 7);
    g.setFormatString("<Manufacturer|>Cash|>Credit|>Total|>SalesReturn|>NetSales|>");
    const QString d = s.db.dialect().dateParam();
    std::vector<db::Row> sales, returns;
    // Both queries share one try: if either fails, no figures are shown and the grid is cut back
    // to its heading row.
    try {
        Query q{"SELECT i.MnfID, m.MnfName, b.MOP, SUM(l.Amount) FROM tblSales b "
                "JOIN tblSalesItem l ON l.InvID = b.InvId JOIN tblItemMaster i ON i.ItemID = l.ItemId "
                "JOIN tblManufacturers m ON m.MnfID = i.MnfID WHERE COALESCE(b.Cancelled, 0) = 0 "
                "AND b.InvDate >= " + d + " AND b.InvDate <= " + d, {a.from, a.to}};
        q.add(a.kinds, "b").add(" GROUP BY m.MnfName, i.MnfID, b.MOP ORDER BY m.MnfName, i.MnfID, b.MOP");
        sales = s.db.rows(q.sql, q.params);
        returns = s.db.rows(
            "SELECT i.MnfID, m.MnfName, SUM(dt.Amount) FROM tblStockJournal j "
            "JOIN tblStockJournalDetail dt ON dt.VchID = j.VchID JOIN tblItemMaster i ON i.ItemID = dt.ItemID "
            "LEFT JOIN tblManufacturers m ON m.MnfID = i.MnfID WHERE j.VchType IN (?, ?) "
            "AND j.VchDate >= " + d + " AND j.VchDate <= " + d + " GROUP BY i.MnfID, m.MnfName ORDER BY m.MnfName, i.MnfID",
            kReturnKinds + db::Params{a.from, a.to});
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return;
    }
    s.lastError.clear();
    QHash<qint64, double> returnOf;
    // Returns are grouped by id and name, so rows with the same id are added together.
    for (const db::Row& r : returns) returnOf[db::toInt(r[0])] += db::toDouble(r[2]);
    QSet<qint64> shown;
    // The loop has no step of its own. The inner loop moves k past the rows of one manufacturer,
    // which the ORDER BY keeps together, and it always takes at least the first.
    for (std::size_t k = 0; k < sales.size();) {
        const qint64 mnf = db::toInt(sales[k][0]);
        // The last row is the blank one waiting to be filled; addRow below provides the next.
        const int r = g.lastRow();
        shown.insert(mnf);
        g.setText(r, 0, db::toText(sales[k][1]));
        for (; k < sales.size() && db::toInt(sales[k][0]) == mnf; ++k) {
            const QString mop = db::toText(sales[k][2]).trimmed();
            // The mode is compared without regard to case, so "Cash" and "CASH" rows add up in
            // column 1, which is why the cell is read back first. Other modes give 0 and enter
            // neither a column nor the total.
            const int c = mop.compare("Cash", Qt::CaseInsensitive) == 0     ? 1
                          : mop.compare("Credit", Qt::CaseInsensitive) == 0 ? 2
                                                                           : 0;
            if (c) g.setText(r, c, plainNumber(val(g.text(r, c)) + db::toDouble(sales[k][3])));
        }
        // Cash 100 and credit 50 give a total of 150; with returns of 30 the net is 120.
        g.setText(r, 3, plainNumber(val(g.text(r, 1)) + val(g.text(r, 2))));
        g.setText(r, 4, amt(returnOf.value(mnf)));
        g.setText(r, 5, plainNumber(val(g.text(r, 3)) - val(g.text(r, 4))));
        g.addRow();
    }
    // Manufacturers with returns and no sales follow.
    for (const db::Row& ret : returns) {
        const qint64 mnf = db::toInt(ret[0]);
        // Skips those already given a row above, and returns whose item has no manufacturer
        // record, which the LEFT JOIN delivers with a null name.
        if (shown.contains(mnf) || ret[1].isNull()) continue;
        const int r = g.lastRow();
        g.setText(r, 0, db::toText(ret[1]).trimmed());
        g.setText(r, 4, amt(db::toDouble(ret[2])));
        // Without sales the net is the returns with a minus sign: 30 returned shows as -30.
        g.setText(r, 5, plainNumber(0 - val(g.text(r, 4))));
        g.addRow();
    }
    // More than two rows means that at least one manufacturer was written, so the last row is the
    // unused blank one. It must go before the columns are summed.
    if (g.rows() > 2) {
        g.removeRow(g.lastRow());
        SumupCols(g, 1, {1, 2, 3, 4, 5});
    }
    const double widths[6] = {2500, 2500, 2500, 1500, 1500, 2000};
    for (int c = 0; c < 6; ++c) g.setColWidth(c, widths[c]);
    g.refreshViews();
}

// Gets one row per manufacturer and month from the database and spreads the months over columns,
// with the period's total beside them.
void SalesMonthlyAnalysisMfgWise(ReportState& s, const MonthlyArgs& a)
{
    s.displayType = s.caption = "MonthlyAnalysisItem";
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    const db::Dialect& dl = s.db.dialect();
    const QString d = dl.dateParam();
    // The combined view of this and the previous company's lines when the
    // console made it; this company's lines otherwise. Live sales bills only.
    QString source;
    if (dl.viewExists(s.db, "CombinedSales")) {
        const QStringList cols = dl.columns(s.db, "CombinedSales");
        // The condition may name only columns that the view has, so it is added when both are
        // present; otherwise the view's rows are taken as they are.
        const auto has = [&](const QString& c) { return cols.contains(c, Qt::CaseInsensitive); };
        source = "(SELECT InvDate, ItemId, amount FROM CombinedSales" +
                 QString(has("Cancelled") && has("VchType")
                             ? " WHERE COALESCE(Cancelled, 0) = 0 AND VchType IN " + kSalesKinds : "") + ")";
    } else {
        // Yields the same three column names as the view branch, so the query below can read
        // either source as c.
        source = "(SELECT b.InvDate, l.ItemId, l.Amount AS amount FROM tblSales b JOIN tblSalesItem l "
                 "ON l.InvID = b.InvId WHERE COALESCE(b.Cancelled, 0) = 0 AND b.VchType IN " + kSalesKinds + ")";
    }
    std::vector<db::Row> rows;
    try {
        // The order keeps each manufacturer's rows together, as the grouping loop needs. The
        // months need no order, since each finds its column through colOf.
        rows = s.db.rows("SELECT m.MnfID, m.MnfName, m.MnfCode, " + dl.year("c.InvDate") + ", " + dl.month("c.InvDate") +
                             ", SUM(c.amount) FROM tblItemMaster i JOIN tblManufacturers m ON i.MnfID = m.MnfID "
                             "JOIN " + source + " c ON i.ItemID = c.ItemId WHERE c.InvDate >= " + d +
                             " AND c.InvDate <= " + d + " GROUP BY m.MnfName, m.MnfCode, m.MnfID, " +
                             dl.year("c.InvDate") + ", " + dl.month("c.InvDate") + " ORDER BY m.MnfName, m.MnfID",
                         {a.from, a.to});
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        startGrid(g, 8);
        g.setFormatString("<Manufacturer|<MnfID|<|>|> TotalSales ");
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();
    // Counts the calendar months touched, not full months: 15 November 2023 to 3 February 2024
    // gives 12 + 2 - 11 + 1 = 4. An invalid or reversed period gives 0 and no month columns.
    const int months = a.from.isValid() && a.to >= a.from
                           ? (a.to.year() - a.from.year()) * 12 + a.to.month() - a.from.month() + 1 : 0;
    startGrid(g, 8 + months);
    g.setFormatString("<Manufacturer|<MnfID|<|>|> TotalSales ");
    const QLocale en(QLocale::English);
    QHash<int, int> colOf;   // year * 100 + month
    for (int k = 0; k < months; ++k) {
        // Counted from the start date each time. From 31 January, one month on is the last day of
        // February and two months on is 31 March, so no month is skipped.
        const QDate m = a.from.addMonths(k);
        g.setText(0, 7 + k, en.monthName(m.month(), QLocale::ShortFormat) + "-" + QString::number(m.year()));
        g.setColWidth(7 + k, 1000);
        // November 2023 has the key 202311, so the same month of two years keeps separate columns.
        colOf.insert(m.year() * 100 + m.month(), 7 + k);
    }
    // Width 0 hides these columns; the text in column 0 and the manufacturer id in column 1 stay
    // in the row unseen.
    for (int c : {0, 1, 5, 6}) g.setColWidth(c, 0);
    for (int c : {2, 3, 4, 7}) g.setColShare(c, 0.1);
    for (std::size_t k = 0; k < rows.size();) {
        const qint64 mnf = db::toInt(rows[k][0]);
        const int r = g.lastRow();
        g.setText(r, 0, "OpenHistory");
        g.setText(r, 1, QString::number(mnf));
        g.setText(r, 2, db::toText(rows[k][1]));
        g.setText(r, 3, db::toText(rows[k][2]));
        double total = 0;
        for (; k < rows.size() && db::toInt(rows[k][0]) == mnf; ++k) {
            const double v = db::toDouble(rows[k][5]);
            total += v;
            // Month columns start at 7, so -1 marks a month without a column; its amount still
            // counts in the total.
            const int c = colOf.value(int(db::toInt(rows[k][3]) * 100 + db::toInt(rows[k][4])), -1);
            if (c > 0) g.setText(r, c, amt(val(g.text(r, c)) + v));
        }
        g.setText(r, 4, amt(total));
        g.setText(r, 5, "0");
        g.addRow();
    }
    g.refreshViews();
}

} // namespace reports
