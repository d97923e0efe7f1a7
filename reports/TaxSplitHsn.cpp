// The GST registers by HSN code: the split under the rate groups and the
// summary of taxable value and tax per code (or per item).

#include "core/GstBills.h"
#include "core/db/Dialect.h"

#include <cmath>
#include "reports/TaxFrame.h"
#include "reports/TaxStatements.h"

namespace reports {

using namespace frame;
using reportwindow::amt;
using reportwindow::DrawLineOnGrid;
using reportwindow::FillStyletoFlexGrid;
using reportwindow::val;

namespace {

// The lines of the period's bills: table aliases l (lines), s (bills) and i
// (item master), the tax mode, GST type and, for sales, the live bills of the
// chosen kinds; purchases dated by the chosen date column.
Query hsnLines(const ReportState& st, const HsnArgs& a)
{
    const QString d = st.db.dialect().dateParam();
    const QString date = a.purchase ? a.dateColumn.column("s") : QStringLiteral("s.InvDate");
    Query q;
    q.add(a.purchase ? " FROM tblPurchaseItem l JOIN tblPurchase s ON s.InvId = l.InvID"
                     : " FROM tblSalesItem l JOIN tblSales s ON s.InvId = l.InvID");
    q.add(" JOIN tblItemMaster i ON i.ItemID = l.ItemId WHERE " + date + " >= " + d + " AND " + date + " <= " + d,
          {a.from, a.to});
    if (!a.purchase) q.add(" AND s.Cancelled = 0").add(a.kinds, "s");
    q.add(a.taxMode, "s").add(a.gstType, "s");
    return q;
}

const QString kPct = gst::gstRateSql(QStringLiteral("l"));

// The value a line (alias l) was taxed on, as the GST returns count it.
QString taxBase(const QString& taxable, const QString& qty)
{
    return gst::taxedValueSql(taxable, qty, QStringLiteral("l"));
}

// The summary's sums: CGST, SGST, IGST, total tax, taxable value (the tax base).
QString summarySums(const QString& taxable, const QString& qty)
{
    return "SUM(l.CGSTTaxAmt), SUM(l.SGSTTaxAmt), SUM(l.IGSTTaxAmt), "
           "SUM(COALESCE(l.CGSTTaxAmt, 0) + COALESCE(l.SGSTTaxAmt, 0) + COALESCE(l.IGSTTaxAmt, 0)), SUM(" +
           taxBase(taxable, qty) + ")";
}

const QString kSums = "SUM(l.CGSTTaxAmt), SUM(l.SGSTTaxAmt), SUM(l.IGSTTaxAmt), "
                      "SUM(COALESCE(l.CGSTTaxAmt, 0) + COALESCE(l.SGSTTaxAmt, 0) + COALESCE(l.IGSTTaxAmt, 0)), "
                      "SUM(l.ITaxableAmt)";

void startHsn(ReportState& s, const HsnArgs& a, int cols, const QString& format)
{
    s.displayType = a.purchase ? "TaxSplitPurchase" : "TaxSplitSales";
    s.caption = a.caption;
    s.from = a.from;
    s.to = a.to;
    startGrid(s.grid, cols);
    s.grid.setFormatString(format);
}

} // namespace

void FillTaxSplitHSNCODE(ReportState& s, const HsnArgs& a)
{
    ReportGrid& g = s.grid;
    startHsn(s, a, 12, "<HSNCODE|>|>|>|>|>|>|");
    for (int c = 0; c <= 10; ++c) g.setColShare(c, 0.1);
    std::vector<double> rates;
    struct Pair { QString hsn; double rate; double cg, sg, ig, total, taxable; };
    std::vector<Pair> pairs;
    try {
        // The rate set: every rate above 0 of the bills of the tax mode and GST
        // type (sales: of the period).
        Query qr{"SELECT DISTINCT " + kPct, {}};
        if (a.purchase) {
            qr.add(" FROM tblPurchaseItem l JOIN tblPurchase s ON s.InvId = l.InvID WHERE " + kPct + " > 0");
        } else {
            const QString d = s.db.dialect().dateParam();
            qr.add(" FROM tblSalesItem l JOIN tblSales s ON s.InvId = l.InvID WHERE " + kPct + " > 0 "
                   "AND s.InvDate >= " + d + " AND s.InvDate <= " + d, {a.from, a.to});
        }
        qr.add(a.taxMode, "s").add(a.gstType, "s");
        rates = readRates(s.db, qr);
        Query q{"SELECT COALESCE(i.HSNCODE, ''), " + kPct + ", " + kSums, {}};
        const Query lines = hsnLines(s, a);
        q.add(lines.sql, lines.params);
        q.add(" GROUP BY COALESCE(i.HSNCODE, ''), " + kPct + " ORDER BY 1, 2");
        for (const db::Row& r : s.db.rows(q.sql, q.params)) {
            const Pair p{db::toText(r[0]), round3(db::toDouble(r[1])), db::toDouble(r[2]), db::toDouble(r[3]),
                         db::toDouble(r[4]), db::toDouble(r[5]), db::toDouble(r[6])};
            if (!pairs.empty() && pairs.back().hsn.compare(p.hsn, Qt::CaseInsensitive) == 0
                && pairs.back().rate == p.rate) {
                Pair& b = pairs.back();
                b.cg += p.cg, b.sg += p.sg, b.ig += p.ig, b.total += p.total, b.taxable += p.taxable;
            } else {
                pairs.push_back(p);
            }
        }
    } catch (const db::DbError& e) {
        failed(s, e);
        return;
    }
    s.lastError.clear();
    s.show();

    const int n = int(rates.size());
    QStringList heads = {"<HSNCODE"};
    for (double r : rates)
        for (const QString& h : groupHeadings(r)) heads << ">" + h;
    if (n > 0) heads << "" << "";
    heads << "";
    g.setCols(int(heads.size()));
    for (int c = 11; c < g.cols(); ++c) g.setColWidth(c, -1);
    setHeadings(g, heads);
    for (int k = 0; k < n; ++k) g.setColShare(1 + 5 * k, 0.05);

    Running run(g.cols());
    for (const Pair& p : pairs) {
        const int r = g.lastRow();
        g.setText(r, 0, p.hsn);
        for (int k = 0; k < n; ++k) {
            if (rates[std::size_t(k)] != p.rate || p.rate == 0) continue;
            const int c = 1 + 5 * k;
            const double v[5] = {p.total, p.taxable, p.cg, p.sg, p.ig};
            for (int j = 0; j < 5; ++j) putAmt(g, run, r, c + j, v[j]);
            break;
        }
        g.addRow();
    }
    DrawLineOnGrid(g, g.lastRow(), 1);
    const int t = g.addRow();
    const double share = shareOf(g.cols());
    for (int c = 1; c < g.cols(); ++c) {
        if (g.text(0, c).isEmpty()) {
            g.setColWidth(c, 0);
            continue;
        }
        g.setColWidth(c, std::max(std::round(g.width() * share), kMinAmountTwips));
        if (run.v[c]) g.setText(t, c, amt(*run.v[c]));
    }
    DrawLineOnGrid(g, g.addRow(), 1);
    g.setColWidth(g.cols() - 2, 0);
    FillStyletoFlexGrid(g);
    g.refreshViews();
}

void FillTaxSplitHSNCODESummary(ReportState& s, const HsnArgs& a)
{
    ReportGrid& g = s.grid;
    startHsn(s, a, 12,
             "<Item Code |<Item Name|<HSNCODE|>Total Tax|>Total Taxable|>CGST Amt|>SGST Amt|>IGST Amt|>FloodCessAmt |"
             ">Cess Amt|");
    for (int c = 0; c <= 7; ++c) g.setColShare(c, c <= 1 && !a.perItem ? 0 : 0.1);
    const QString key = a.perItem ? "i.ItemCode, i.ItemName, COALESCE(i.HSNCODE, '')" : "COALESCE(i.HSNCODE, '')";
    std::vector<db::Row> rows;
    // Sales: the period's sales returns under GST, in the order of the columns
    // (total tax, taxable, CGST, SGST, IGST, flood cess, cess); empty for none.
    std::vector<double> returned;
    try {
        // Purchases carry no flood cess; both carry the compensation cess.
        // The taxable value is the one the tax was charged on.
        Query q{"SELECT " + key + ", " + summarySums("ITaxableAmt", "Qty") + ", " +
                    (a.purchase ? QString("0") : QString("SUM(l.IFloodCessAmt)")) + ", SUM(l.Icessamt)", {}};
        const Query lines = hsnLines(s, a);
        q.add(lines.sql, lines.params);
        q.add(" GROUP BY " + key + " ORDER BY " + key);
        rows = s.db.rows(q.sql, q.params);
        if (!a.purchase) {
            const QString d = s.db.dialect().dateParam();
            db::Params p{a.from, a.to};
            for (const QString& k : gst::salesReturnKinds()) p << k;
            Query r{"SELECT COUNT(*), " + summarySums("ItaxableAmt", "QtyIN") +
                        ", 0, SUM(l.IcessAmt) FROM tblStockJournalDetail l "
                        "JOIN tblStockJournal n ON n.VchID = l.VchID WHERE n.VchDate >= " + d + " AND n.VchDate <= " +
                        d + " AND n.VchType IN (" + gst::placeholders(gst::salesReturnKinds().size()) + ")",
                    p};
            db::Params gp;
            r.add(" AND " + gst::gstBillSql("n.TaxType", "n.VchDate", d, gp), gp);
            r.add(a.gstType, "n");
            const auto rr = s.db.rows(r.sql, r.params);
            if (!rr.empty() && db::toInt(rr.front()[0]) > 0) {
                const db::Row& x = rr.front();
                returned = {db::toDouble(x[4]), db::toDouble(x[5]), db::toDouble(x[1]), db::toDouble(x[2]),
                            db::toDouble(x[3]), db::toDouble(x[6]), db::toDouble(x[7])};
            }
        }
    } catch (const db::DbError& e) {
        failed(s, e);
        return;
    }
    // The rows are the sales bills; the returns come off below the total.
    if (!a.purchase) s.caption = a.caption + " (SALES BILLS BEFORE RETURNS)";
    s.lastError.clear();
    s.show();
    Running run(g.cols());
    const int base = a.perItem ? 2 : 0;
    for (const db::Row& row : rows) {
        const int r = g.lastRow();
        g.setText(r, 2, db::toText(row[base]));
        if (a.perItem) {
            g.setText(r, 0, db::toText(row[0]));
            g.setText(r, 1, db::toText(row[1]));
        }
        // Total tax, taxable, CGST, SGST, IGST, flood cess, cess.
        const int from = base + 1;
        const double v[7] = {db::toDouble(row[from + 3]), db::toDouble(row[from + 4]), db::toDouble(row[from]),
                             db::toDouble(row[from + 1]), db::toDouble(row[from + 2]), db::toDouble(row[from + 5]),
                             db::toDouble(row[from + 6])};
        for (int j = 0; j < 7; ++j) putAmt(g, run, r, 3 + j, v[j]);
        g.setColWidth(g.cols() - 1, 1500);
        g.addRow();
    }
    DrawLineOnGrid(g, g.lastRow(), 1);
    const int t = g.addRow();
    const double share = shareOf(g.cols());
    for (int c = 3; c < g.cols(); ++c) {
        if (g.text(0, c).trimmed().isEmpty()) g.setColWidth(c, 0);
        else g.setColWidth(c, std::max(std::round(g.width() * share), kMinAmountTwips));
        if (run.v[c]) g.setText(t, c, amt(*run.v[c]));
    }
    DrawLineOnGrid(g, g.addRow(), 1);
    if (!returned.empty()) {
        // The sales returns of the period and what is left: the net the GST
        // return reports.
        const int less = g.addRow(), net = g.addRow();
        g.setText(less, 2, QStringLiteral("Less Sales Returns"));
        g.setText(net, 2, QStringLiteral("Net of Returns"));
        for (int j = 0; j < 7; ++j) {
            const double sold = run.v[3 + j] ? *run.v[3 + j] : 0;
            g.setText(less, 3 + j, amt(returned[std::size_t(j)]));
            g.setText(net, 3 + j, amt(sold - returned[std::size_t(j)]));
        }
        DrawLineOnGrid(g, g.addRow(), 1);
    }
    g.setColWidth(g.cols() - 2, 0);
    FillStyletoFlexGrid(g);
    if (!a.perItem) g.setColWidth(0, 0), g.setColWidth(1, 0);
    g.refreshViews();
}

} // namespace reports
