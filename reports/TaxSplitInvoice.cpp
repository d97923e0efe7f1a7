// The GST split register by bill, of sales or of purchases.

#include "core/db/Dialect.h"
#include "reports/TaxFrame.h"
#include "reports/TaxStatements.h"

namespace reports {

using namespace frame;
using reportwindow::dateText;
using reportwindow::FillStyletoFlexGrid;
using reportwindow::fixed2;
using reportwindow::plainNumber;

// Reads everything first and draws afterwards: the rates of the period fix the column groups, the
// bill headers give the rows, and the line sums, looked up by bill key, fill each rate's group.
// The five fixed headings are set before the queries, so they already stand when a read fails. The
// full width is known only once the rates are read, which is why the headings are set a second
// time.
void FillTaxSplitWiseSales(ReportState& s, const TaxSplitArgs& a)
{
    s.displayType = a.displayType;
    s.caption = a.caption;
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    startGrid(g, 5);
    setHeadings(g, {"<Date", "<InvoiceNo", "<Party ", "<GSTNo", "<TaxExempted "});
    for (int c = 0; c <= 4; ++c) g.setColShare(c, 0.1);
    const bool p = a.purchase;
    const QString bills = p ? "tblPurchase" : "tblSales", items = p ? "tblPurchaseItem" : "tblSalesItem";
    const QString d = s.db.dialect().dateParam();
    const QString period = " AND b.InvDate >= " + d + " AND b.InvDate <= " + d;
    const Filter mode = a.taxMode.isEmpty() ? Filter::gstBills() : a.taxMode;
    // Appends the filters and their values to a query that already holds the two dates. The values
    // are matched to the placeholders by position, so this must come after the period's text and
    // before any GROUP BY.
    const auto where = [&](Query& q) {
        if (!p) q.add(a.kinds, "b");
        q.add(mode, "b").add(a.gstType, "b");
    };
    // The 1 = 1 gives purchases a WHERE too, so the period can begin with AND in both cases.
    const QString live = p ? QString(" WHERE 1 = 1") : QString(" WHERE b.Cancelled = 0");
    std::vector<double> rates;
    std::vector<db::Row> bills_;
    QHash<QString, double> exempted;
    LineSums sums;
    try {
        // A null part counts as 0, since one null would turn the whole sum into null: 9 + 9 + null
        // gives 18 here.
        const QString pct = "COALESCE(l.CGSTTaxPer, 0) + COALESCE(l.SGSTTaxPer, 0) + COALESCE(l.IGSTTaxPer, 0)";
        Query qr{"SELECT DISTINCT " + pct + " FROM " + items + " l JOIN " + bills + " b ON b.InvId = l.InvID" +
                     (p ? QString() : QString(" JOIN tblItemMaster i ON i.ItemID = l.ItemId")) + live + period +
                     " AND " + pct + " > 0",
                 {a.from, a.to}};
        where(qr);
        rates = readRates(s.db, qr);
        // Both selects must keep the same eleven columns in the same order, because the drawing
        // loop reads them by position: 4 is the party, 5 the exempted value, 6 to 10 the closing
        // columns. Purchases hold a constant 0 in 5, which the exempted values read below
        // overwrite.
        Query qb{p ? "SELECT b.InvId, b.InvDate, b.InvNo, ld.Fax, b.Party, 0, SUM(b.CessOnTax), "
                     "SUM(COALESCE(b.OtherExpense, 0) + COALESCE(b.RoundOff, 0)), SUM(b.Discount), "
                     "SUM(b.CreditNote), SUM(b.BillAmount)"
                   : "SELECT b.InvId, b.InvDate, b.InvNo, ld.Fax, b.Party, SUM(b.NonTaxable), "
                     "SUM(COALESCE(b.CessOnTax, 0) + COALESCE(b.CessOnMedTax, 0) + COALESCE(b.FloodCessTot, 0)), "
                     "SUM(COALESCE(b.OtherExpense, 0) + COALESCE(b.RoundOff, 0)), SUM(b.Discount), "
                     "SUM(b.DebitNoteAmt), SUM(b.BillAmt)",
                 {a.from, a.to}};
        qb.sql += " FROM " + bills + " b JOIN tblLedger ld ON ld.LID = b.LedgerId" + live + period;
        where(qb);
        qb.add(" GROUP BY b.InvId, b.InvDate, b.InvNo, ld.Fax, b.Party ORDER BY b.InvDate, b.InvId");
        bills_ = s.db.rows(qb.sql, qb.params);
        const QString lines = " FROM " + bills + " b JOIN " + items + " l ON l.InvID = b.InvId" + live + period;
        if (p) {
            // A purchase bill's exempted value: its lines at rate 0.
            Query qe{"SELECT b.InvId, SUM(l.Amount)" + lines + " AND l.TaxPer = 0", {a.from, a.to}};
            where(qe);
            qe.add(" GROUP BY b.InvId");
            // A bill with no sum here stays out of the map and keeps the 0 of the header query.
            for (const db::Row& r : s.db.rows(qe.sql, qe.params))
                if (!r[1].isNull()) exempted.insert(keyOf(r[0]), db::toDouble(r[1]));
        }
        Query ql{"SELECT b.InvId, " + lineSumColumns("l") + lines, {a.from, a.to}};
        where(ql);
        ql.add(" GROUP BY b.InvId, " + lineSumGroup("l"));
        sums = readLineSums(s.db, ql);
    } catch (const db::DbError& e) {
        failed(s, e);
        return;
    }
    s.lastError.clear();

    const int n = int(rates.size());
    QStringList heads = {"<Date", "<InvoiceNo", "<Party ", "<GSTNo", "<TaxExempted "};
    for (double r : rates)
        for (const QString& h : groupHeadings(r)) heads << ">" + h;
    for (int k = 0; k < (n > 0 ? 7 : 4); ++k) heads << "";
    for (const char* t : {"CessOnTax", "RoundOff", "Discount", "CreditNote", "BillAmount"}) heads << ">" + QString(t);
    g.setCols(int(heads.size()));
    for (int c = 5; c < g.cols(); ++c) g.setColWidth(c, -1);
    setHeadings(g, heads);
    for (int k = 0; k < n; ++k) g.setColShare(5 + 5 * k, 0.1);
    // With two rates the grid has 5 + 10 + 7 + 5 = 27 columns: groups at 5 and 10, blanks from 15
    // to 21, closing columns from 22. Without rates it has 5 + 4 + 5 = 14 and the closing columns
    // start at 9.
    const int tail = g.cols() - 5;

    Running run(g.cols());
    for (const db::Row& b : bills_) {
        const int r = g.lastRow();
        const QString key = keyOf(b[0]);
        g.setText(r, 0, dateText(db::toDate(b[1])));
        g.setText(r, 1, db::toText(b[2]));
        g.setText(r, 2, db::toText(b[4]));
        g.setText(r, 3, db::toText(b[3]));
        g.setText(r, 4, b[5].isNull() ? QString() : plainNumber(db::toDouble(b[5])));
        s.show();
        for (int k = 0; k < 5; ++k) putAmt(g, run, r, tail + k, db::toDouble(b[6 + k]));
        if (p && exempted.contains(key)) g.setText(r, 4, fixed2(exempted.value(key)));
        // Group k starts at 5 + 5k because the headings were added in the order of rates; that
        // order must not change in between.
        for (int k = 0; k < n; ++k) fillGroup(g, run, r, 5 + 5 * k, rates[std::size_t(k)], sums, key, false);
        g.addRow();
    }
    closeRegister(g, run, 4, 4, shareOf(g.cols()), 1);
    FillStyletoFlexGrid(g);
    g.refreshViews();
}

} // namespace reports
