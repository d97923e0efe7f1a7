// The GST split registers by date: sales (the frame of the family) and
// purchases, optionally for one item category.

#include "core/Numbers.h"

#include <cmath>
#include "core/db/Dialect.h"
#include "core/db/LargePass.h"
#include "core/ui/Prompt.h"
#include "reports/TaxFrame.h"
#include "reports/TaxStatements.h"

namespace reports {

using namespace frame;
using reportwindow::amt;
using reportwindow::dateText;
using reportwindow::DrawLineOnGrid;
using reportwindow::FillStyletoFlexGrid;
using reportwindow::fixed2;
using reportwindow::plainNumber;
using reportwindow::val;

namespace frame {

const QStringList kSalesTail = {"MRPTotal", "RateTotal", "TaxExcempted", "CessOnTax + FloodCess",
                                "RoundOff", "Discount", "CreditNote", "BillAmount"};

// The failure of a register: its text, and the grid left with its headings.
void failed(ReportState& s, const db::DbError& e)
{
    s.lastError = e.text();
    s.grid.setRows(1);
    ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
}

// Fills a group's cells from the line sums of one row key, as the CGST, SGST
// and IGST steps do: CGST writes total, taxable and CGST; SGST its column;
// IGST adds its total and taxable to the cells and writes its amount.
// `plainIgst`: the IGST additions are written as plain numbers (date-wise
// registers), otherwise in the amount format.
void fillGroup(ReportGrid& g, Running& run, int r, int c, double rate, const LineSums& sums, const QString& key,
               bool plainIgst)
{
    const PctSums cg = LineSums::find(sums.cgst, key, rate / 2);
    if (cg.present) {
        g.setColWidth(c, 1500);
        putAmt(g, run, r, c, cg.total);
        putAmt(g, run, r, c + 1, cg.taxable);
        putAmt(g, run, r, c + 2, cg.amount);
    }
    const PctSums sg = LineSums::find(sums.sgst, key, rate / 2);
    if (sg.present) {
        g.setColWidth(c, 1500);
        putAmt(g, run, r, c + 3, sg.amount);
    }
    const PctSums ig = LineSums::find(sums.igst, key, rate);
    if (ig.present) {
        g.setColWidth(c, 1500);
        const double total = val(amt(ig.total)), taxable = val(amt(ig.taxable)), amount = val(amt(ig.amount));
        const auto add = [&](int col, double x) {
            const double sum = val(g.text(r, col)) + x;
            g.setText(r, col, plainIgst ? plainNumber(sum) : amt(sum));
            run.add(col, x);
        };
        add(c, total);
        add(c + 1, taxable);
        add(c + 4, amount);
    }
}

// The closing rows: rule, totals of every column from `firstTotal` (hiding
// columns without a heading), rule. `share`: columns with a heading get that
// share of the grid's width (0: widths stay).
void closeRegister(ReportGrid& g, const Running& run, int firstTotal, int firstWidth, double share, int ruleFrom)
{
    DrawLineOnGrid(g, g.lastRow(), ruleFrom);
    const int t = g.addRow();
    for (int c = std::min(firstTotal, firstWidth); c < g.cols(); ++c) {
        if (c >= firstWidth) {
            if (g.text(0, c).isEmpty()) {
                g.setColWidth(c, 0);
                continue;
            }
            // A share of a wide register's grid is narrower than an amount: keep
            // a column wide enough to read "1234567.00".
            if (share > 0) g.setColWidth(c, std::max(std::round(g.width() * share), kMinAmountTwips));
        }
        if (c >= firstTotal && run.v[c]) g.setText(t, c, fixed2(*run.v[c]));
    }
    DrawLineOnGrid(g, g.addRow(), ruleFrom);
}

double shareOf(int cols) { return Numbers::Round(1.0 / cols, 2); }

const double kMinAmountTwips = 1200;

} // namespace frame

void FillTaxSplitDateWiseSales(ReportState& s, const TaxSplitArgs& a)
{
    s.displayType = a.displayType;
    s.caption = a.caption;
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    startGrid(g, 13);
    setHeadings(g, {"<Date", "<BillNos", "", "", ">", ">", ">", ">", ">", ">"});
    for (int c = 0; c <= 11; ++c) g.setColShare(c, 0.1);
    const QString d = s.db.dialect().dateParam();
    const Filter mode = a.taxMode.isEmpty() ? Filter::gstBills() : a.taxMode;
    const auto where = [&](Query& q) {
        q.add(a.kinds, "b").add(mode, "b").add(a.gstType, "b");
    };
    std::vector<double> rates;
    std::vector<db::Row> days, lineRows;
    LineSums sums;
    try {
        // One snapshot for the three statements. The pass over the lines
        // sorts them all into their day and rate groups: on SQLite helper
        // threads sort it in pieces.
        db::Transaction read(s.db, db::TxMode::ReadSnapshot);
        const db::LargePass pass(s.db, db::LargePass::Reads::Sorted);
        // Every rate of the uncancelled bills the register takes, whatever
        // their date. The distinct line rates step along the rate index (one
        // seek a rate); a rate is kept when one of its lines lies on such a
        // bill and names an item.
        const QString rate = QStringLiteral("COALESCE(%1CGSTTaxPer, 0) + COALESCE(%1SGSTTaxPer, 0) + "
                                            "COALESCE(%1IGSTTaxPer, 0)");
        const QString any = rate.arg(QString()), line = rate.arg(QStringLiteral("l."));
        Query qr{"WITH RECURSIVE r(x) AS (SELECT MIN(" + any + ") FROM tblSalesItem UNION ALL SELECT (SELECT MIN(" +
                     any + ") FROM tblSalesItem WHERE " + any + " > r.x) FROM r WHERE r.x IS NOT NULL) "
                     "SELECT r.x FROM r WHERE r.x IS NOT NULL AND (SELECT 1 FROM tblSalesItem l "
                     "JOIN tblItemMaster i ON i.ItemID = l.ItemId JOIN tblSales b ON b.InvId = l.InvID WHERE " +
                     line + " = r.x AND b.Cancelled = 0",
                 {}};
        where(qr);
        qr.add(" LIMIT 1) = 1");
        rates = readRates(s.db, qr);
        Query qd{"SELECT b.InvDate, SUM(b.MRPTotal), SUM(b.RateTotal), SUM(b.TaxExempted), "
                 "SUM(COALESCE(b.CessOnTax, 0) + COALESCE(b.CessOnMedTax, 0) + COALESCE(b.FloodCessTot, 0)), "
                 "SUM(COALESCE(b.OtherExpense, 0) + COALESCE(b.RoundOff, 0)), SUM(b.Discount), "
                 "SUM(b.DebitNoteAmt), SUM(b.BillAmt) FROM tblSales b WHERE b.Cancelled = 0 "
                 "AND b.InvDate >= " + d + " AND b.InvDate <= " + d, {a.from, a.to}};
        where(qd);
        qd.add(" GROUP BY b.InvDate ORDER BY b.InvDate");
        days = s.db.rows(qd.sql, qd.params);
        // The line sums per day and rates, and with them the first and last
        // bill number of each day's bills that have lines: one pass over the
        // lines.
        Query ql{"SELECT b.InvDate, " + lineSumColumns("l") + ", MIN(b.AutoNum), MAX(b.AutoNum) "
                 "FROM tblSales b JOIN tblSalesItem l ON l.InvID = b.InvId "
                 "JOIN tblItemMaster i ON i.ItemID = l.ItemId WHERE b.Cancelled = 0 "
                 "AND b.InvDate >= " + d + " AND b.InvDate <= " + d, {a.from, a.to}};
        where(ql);
        ql.add(" GROUP BY b.InvDate, " + lineSumGroup("l"));
        lineRows = s.db.rows(ql.sql, ql.params);
        sums = readLineSums(lineRows);
        read.commit();
    } catch (const db::DbError& e) {
        failed(s, e);
        return;
    }
    s.lastError.clear();
    s.show();

    // Column groups from column 5, two spare columns, then the tail.
    const int n = int(rates.size());
    QStringList heads = {"<Date", "<BillNos", "", "", ""};
    for (double r : rates)
        for (const QString& h : groupHeadings(r)) heads << ">" + h;
    if (n > 0) heads << "" << "";
    for (const QString& t : kSalesTail) heads << ">" + t;
    g.setCols(int(heads.size()));
    for (int c = 12; c < g.cols(); ++c) g.setColWidth(c, -1);
    setHeadings(g, heads);
    for (int k = 0; k < n; ++k) g.setColShare(5 + 5 * k, 0.1);
    const int tail = g.cols() - 8;

    // A day's first and last bill number over its rate groups (a number
    // missing from every bill of the day stays empty).
    QHash<QString, std::pair<QVariant, QVariant>> range;
    for (const db::Row& r : lineRows) {
        auto& [first, last] = range[keyOf(r[0])];
        if (!r[9].isNull() && (first.isNull() || db::toDouble(r[9]) < db::toDouble(first))) first = r[9];
        if (!r[10].isNull() && (last.isNull() || db::toDouble(r[10]) > db::toDouble(last))) last = r[10];
    }
    QHash<QString, QString> nos;
    for (auto it = range.cbegin(); it != range.cend(); ++it)
        nos.insert(it.key(), db::toText(it->first) + " -  " + db::toText(it->second));
    Running run(g.cols());
    for (const db::Row& day : days) {
        const int r = g.lastRow();
        const QDate date = db::toDate(day[0]);
        const QString key = keyOf(date);
        g.setText(r, 0, dateText(date));
        for (int k = 0; k < 8; ++k) {
            const QVariant v = day[k + 1];
            if (k == 2 && v.isNull()) continue;   // no exempted amount: the cell stays empty
            putAmt(g, run, r, tail + k, db::toDouble(v));
        }
        g.setText(r, 1, nos.value(key, " -  "));
        for (int k = 0; k < n; ++k)
            if (rates[std::size_t(k)] > 0) fillGroup(g, run, r, 5 + 5 * k, rates[std::size_t(k)], sums, key, true);
        g.addRow();
    }
    closeRegister(g, run, 2, 2, 0, 1);
    FillStyletoFlexGrid(g);
    g.refreshViews();
}

void FillTaxSplitDateWisePurchase(ReportState& s, const PurchaseTaxSplitArgs& a)
{
    s.displayType = a.displayType;
    s.caption = a.caption + a.categoryText;
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    startGrid(g, 12);
    setHeadings(g, {"<Date", ">Medicine ", ">Medicine Tax ", "> Non Medicine", ">", "> ", ">", ">", ">", ">", ">", ">"});
    for (int c = 0; c <= 10; ++c) g.setColShare(c, c == 4 ? 0 : 0.1);
    const QString d = s.db.dialect().dateParam();
    const QString lines = " FROM tblPurchaseItem l JOIN tblItemMaster i ON i.ItemID = l.ItemId "
                          "JOIN tblPurchase b ON b.InvId = l.InvID WHERE b.InvDate >= " + d + " AND b.InvDate <= " + d;
    const auto lineWhere = [&](Query& q) {
        q.add(a.category, "b").add(Filter::gstBills(), "b").add(a.gstType, "b");
    };
    std::vector<double> rates;
    std::vector<db::Row> days, values;
    LineSums sums;
    try {
        Query qr{"SELECT DISTINCT COALESCE(l.CGSTTaxPer, 0) + COALESCE(l.SGSTTaxPer, 0) + COALESCE(l.IGSTTaxPer, 0)" +
                     lines + " AND COALESCE(l.CGSTTaxPer, 0) + COALESCE(l.SGSTTaxPer, 0) + COALESCE(l.IGSTTaxPer, 0) > 0",
                 {a.from, a.to}};
        lineWhere(qr);
        rates = readRates(s.db, qr);
        Query qd{"SELECT b.InvDate, SUM(b.CessOnTax), SUM(b.BillAmount), SUM(b.CreditNote), "
                 "SUM(COALESCE(b.OtherExpense, 0) + COALESCE(b.RoundOff, 0)), SUM(b.Discount) "
                 "FROM tblPurchase b WHERE b.InvDate >= " + d + " AND b.InvDate <= " + d, {a.from, a.to}};
        qd.add(Filter::gstBills(), "b").add(a.gstType, "b").add(" GROUP BY b.InvDate ORDER BY b.InvDate");
        days = s.db.rows(qd.sql, qd.params);
        Query qv{"SELECT b.InvDate, SUM(l.Amount), SUM(l.TaxAmount)" + lines, {a.from, a.to}};
        lineWhere(qv);
        qv.add(" GROUP BY b.InvDate");
        values = s.db.rows(qv.sql, qv.params);
        Query ql{"SELECT b.InvDate, " + lineSumColumns("l") + lines, {a.from, a.to}};
        lineWhere(ql);
        ql.add(" GROUP BY b.InvDate, " + lineSumGroup("l"));
        sums = readLineSums(s.db, ql);
    } catch (const db::DbError& e) {
        failed(s, e);
        return;
    }
    s.lastError.clear();

    const int n = int(rates.size());
    QStringList heads = {"<Date", ">Medicine ", ">Medicine Tax ", "> Non Medicine", ">"};
    for (double r : rates)
        for (const QString& h : groupHeadings(r)) heads << ">" + h;
    if (n > 0) heads << "" << "";
    for (const char* t : {"CessOnTax", "Discount", "Expense", "DebitNote", "BillAmount"}) heads << ">" + QString(t);
    g.setCols(int(heads.size()));
    for (int c = 11; c < g.cols(); ++c) g.setColWidth(c, -1);
    if (n == 0) g.setColShare(5, 0.1);
    setHeadings(g, heads);
    const int tail = g.cols() - 5;

    QHash<QString, db::Row> valueOf;
    for (const db::Row& v : values) valueOf.insert(keyOf(v[0]), v);
    Running run(g.cols());
    for (const db::Row& day : days) {
        const int r = g.lastRow();
        const QDate date = db::toDate(day[0]);
        const QString key = keyOf(date);
        g.setText(r, 0, dateText(date));
        // CessOnTax, Discount, Expense, DebitNote, BillAmount
        putAmt(g, run, r, tail, db::toDouble(day[1]));
        putAmt(g, run, r, tail + 1, db::toDouble(day[5]));
        putAmt(g, run, r, tail + 2, db::toDouble(day[4]));
        putAmt(g, run, r, tail + 3, db::toDouble(day[3]));
        putAmt(g, run, r, tail + 4, db::toDouble(day[2]));
        const auto v = valueOf.constFind(key);
        if (v != valueOf.constEnd() && !(*v)[1].isNull()) {
            g.setText(r, 1, fixed2(db::toDouble((*v)[1])));
            g.setText(r, 2, fixed2(db::toDouble((*v)[2])));
            g.setText(r, 3, fixed2(db::toDouble((*v)[1])));
            for (int c = 1; c <= 3; ++c) run.add(c, val(g.text(r, c)));
        } else {
            putAmt(g, run, r, 1, 0);
            putAmt(g, run, r, 2, 0);
        }
        for (int k = 0; k < n; ++k) fillGroup(g, run, r, 5 + 5 * k, rates[std::size_t(k)], sums, key, true);
        g.addRow();
    }
    closeRegister(g, run, 1, 1, shareOf(g.cols()), 1);
    if (!a.categoryText.trimmed().isEmpty())
        for (int c = tail; c < tail + 4; ++c) g.setColWidth(c, 0);
    g.setColWidth(3, 0);
    FillStyletoFlexGrid(g);
    g.refreshViews();
}

} // namespace reports
