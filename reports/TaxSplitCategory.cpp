// The date-wise tax split of one item category, by the lines' single tax
// percentage: taxable value and tax per rate.

#include "core/db/Dialect.h"
#include "reports/TaxFrame.h"
#include "reports/TaxStatements.h"

namespace reports {

using namespace frame;
using reportwindow::dateText;
using reportwindow::FillStyletoFlexGrid;
using reportwindow::fixed2;
using reportwindow::val;

void FillTaxSplitCategoryWise(ReportState& s, const CategorySplitArgs& a)
{
    s.displayType = "TaxSplit";
    s.caption = a.caption;
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    startGrid(g, 12);
    // These headings stay visible if a statement fails; after a successful read they are replaced
    // by ones with the rates found.
    g.setFormatString("<Date|>NonTaxable |>Taxable  |> ||>|>|>|>|>|>");
    for (int c = 0; c <= 10; ++c) g.setColShare(c, c == 3 ? 0 : 0.1);
    const bool p = a.purchase;
    const QString bills = p ? "tblPurchase" : "tblSales", items = p ? "tblPurchaseItem" : "tblSalesItem";
    const QString d = s.db.dialect().dateParam();
    const QString period = " AND b.InvDate >= " + d + " AND b.InvDate <= " + d;
    const QString lines = " FROM " + bills + " b JOIN " + items + " l ON l.InvID = b.InvId "
                          "JOIN tblItemMaster i ON i.ItemID = l.ItemId WHERE 1 = 1" + period;
    const QString live = p ? QString() : QString(" AND b.Cancelled = 0");
    // The bill kinds apply to sales only. Each call appends conditions with their values, so the
    // place of the call in a statement fixes the order of its parameters.
    const auto bill = [&](Query& q) {
        if (!p) q.add(a.kinds, "b");
        q.add(a.taxMode, "b");
    };
    std::vector<double> rates;
    std::vector<db::Row> days;
    QHash<QString, double> exempt;
    QHash<QString, QMap<double, std::pair<double, double>>> sums;   // date -> rate -> (value, tax)
    try {
        // Zero rates are kept out: they get no columns, and for purchases the rate is a divisor
        // further down.
        Query qr{"SELECT DISTINCT l.TaxPer" + lines + " AND l.TaxPer > 0", {a.from, a.to}};
        qr.add(a.taxMode, "b").add(a.category, "b");
        rates = readRates(s.db, qr);
        // A bill's own amounts count once, for the bills with lines in the category.
        Query qd{p ? "SELECT b.InvDate, SUM(b.BillAmount), 0, 0" : "SELECT b.InvDate, SUM(b.BillAmt), SUM(b.NonTaxable), SUM(b.Taxable)",
                 {}};
        // EXISTS instead of a join: a bill of 500 with three lines in the category adds 500 to its
        // day, not 1500.
        qd.add(" FROM " + bills + " b WHERE EXISTS (SELECT 1 FROM " + items + " l JOIN tblItemMaster i ON "
               "i.ItemID = l.ItemId WHERE l.InvID = b.InvId");
        // The category belongs inside the subquery, so it is added before the closing parenthesis;
        // the dates and bill conditions follow outside. The values are bound in that same order.
        qd.add(a.category, "b").add(")" + live + period, {a.from, a.to});
        bill(qd);
        qd.add(" GROUP BY b.InvDate ORDER BY b.InvDate");
        days = s.db.rows(qd.sql, qd.params);
        if (p) {
            Query qe{"SELECT b.InvDate, SUM(l.Amount)" + lines + " AND l.TaxPer = 0", {a.from, a.to}};
            qe.add(a.taxMode, "b").add(" GROUP BY b.InvDate");
            // Days without a sum are not stored, and their cell keeps the zero amount written
            // first.
            for (const db::Row& r : s.db.rows(qe.sql, qe.params))
                if (!r[1].isNull()) exempt.insert(keyOf(r[0]), db::toDouble(r[1]));
        }
        Query ql{"SELECT b.InvDate, l.TaxPer, SUM(l.Amount), SUM(l.TaxAmount)" + lines + live, {a.from, a.to}};
        bill(ql);
        ql.add(a.category, "b").add(" AND l.TaxPer > 0 GROUP BY b.InvDate, l.TaxPer");
        for (const db::Row& r : s.db.rows(ql.sql, ql.params)) {
            // Rounded like the column rates, so the lookup by rate hits. Percentages that round to
            // the same rate are added together.
            auto& v = sums[keyOf(r[0])][round3(db::toDouble(r[1]))];
            v.first += db::toDouble(r[2]);
            v.second += db::toDouble(r[3]);
        }
    } catch (const db::DbError& e) {
        failed(s, e);
        return;
    }
    s.lastError.clear();

    const int m = int(rates.size());
    QStringList heads{"<Date", ">NonTaxable ", ">Taxable  ", "> "};
    for (double r : rates) heads << ">" + rateText(r) + "  Taxable" << ">" + rateText(r) + "  Tax";
    // Four columns close the row, with BillAmount second from the end. Two rates give 4 + 4 + 4 =
    // 12 columns and the bill amount in column 10.
    heads << "" << "" << ">BillAmount" << "";
    g.setCols(int(heads.size()));
    for (int c = 11; c < g.cols(); ++c) g.setColWidth(c, -1);
    setHeadings(g, heads);
    const int billCol = g.cols() - 2;
    Running run(g.cols());
    for (const db::Row& day : days) {
        // Fills the empty last row; the addRow at the end of the loop provides the next one, which
        // finally takes the closing rule.
        const int r = g.lastRow();
        const QDate date = db::toDate(day[0]);
        const QString key = keyOf(date);
        g.setText(r, 0, dateText(date));
        putAmt(g, run, r, 1, db::toDouble(day[2]));
        putAmt(g, run, r, 2, db::toDouble(day[3]));
        putAmt(g, run, r, billCol, db::toDouble(day[1]));
        // Overwrites the zero that putAmt has just written and counted, so the running total of
        // column 1 no longer fits and is rebuilt after the loop.
        if (p && exempt.contains(key)) g.setText(r, 1, fixed2(exempt.value(key)));
        const auto rs = sums.value(key);
        for (int k = 0; k < m; ++k) {
            const double rate = rates[std::size_t(k)];
            // A day without lines at this rate gives a pair of zeros. For purchases, a tax of 90
            // at rate 18 shows a taxable value of 90 / 18 * 100 = 500.
            const auto v = rs.value(rate);
            // Purchases: the taxable value worked back from the tax.
            putAmt(g, run, r, 4 + 2 * k, p ? v.second / rate * 100 : v.first);
            putAmt(g, run, r, 5 + 2 * k, v.second);
        }
        g.addRow();
    }
    // Column 1 shows what was written into it, so its total follows the cells.
    if (p) {
        run.v[1].reset();
        // Stops before the last row, which is still empty.
        for (int r = 1; r < g.lastRow(); ++r) run.add(1, val(g.text(r, 1)));
    }
    // Totals start at column 1, width changes at column 4. The spare columns with blank headings
    // are hidden there; with 12 columns the others get a share of 0.08, but not less than
    // kMinAmountTwips.
    closeRegister(g, run, 1, 4, shareOf(g.cols()), 1);
    FillStyletoFlexGrid(g);
    g.refreshViews();
}

} // namespace reports
