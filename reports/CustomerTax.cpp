// The party-wise tax statement, of customers (sales bills) or suppliers
// (purchase bills).

#include "core/Dates.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/TaxFrame.h"
#include "reports/TaxStatements.h"

#include <QMultiHash>

namespace reports {

using namespace frame;
using reportwindow::amt;
using reportwindow::DrawLineOnGrid;
using reportwindow::FillStyletoFlexGrid;
using reportwindow::val;

namespace {
// Runs one statement; a failure shows its text and the statement goes on without its rows.
std::vector<db::Row> rowsOrNone(ReportState& s, const Query& q)
{
    // Each of the statement's queries fails on its own: the caller gets an empty list and carries
    // on, and lastError keeps the text of the latest failure.
    try {
        return s.db.rows(q.sql, q.params);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return {};
    }
}
} // namespace

// Runs four queries under the same conditions (rates, parties, bills, sums per bill and rate),
// then walks parties and their bills to fill the grid. The rates come first because they decide
// how many columns the grid has.
void CustomerTax(ReportState& s, const CustomerTaxArgs& a)
{
    s.showRefresh = false;
    s.caption = a.caption;
    s.from = a.from;
    s.to = a.to;
    s.lastError.clear();
    const bool p = a.purchase;
    const QString bills = p ? "tblPurchase" : "tblSales", items = p ? "tblPurchaseItem" : "tblSalesItem";
    const QString d = s.db.dialect().dateParam();
    // Only sales bills are tested for cancellation here; for purchases the text stays empty.
    const QString live = p ? QString() : QString(" AND b.Cancelled = 0");
    // Must be called straight after the FROM text: it opens the WHERE, and whatever is added later
    // starts with AND or is a closing clause. Text and values are appended together, so the
    // placeholders keep their order.
    const auto where = [&](Query& q) {
        q.add(" WHERE b.InvDate >= " + d + " AND b.InvDate <= " + d + live, {a.from, a.to});
        if (!p) q.add(a.kinds, "b");
        q.add(a.taxMode, "b").add(a.gstType, "b").add(a.party, "b");
    };
    const QString lines = " FROM " + bills + " b JOIN " + items + " l ON l.InvID = b.InvId "
                          "JOIN tblItemMaster i ON i.ItemID = l.ItemId";
    // The rates of the non-medicine lines.
    Query qr{"SELECT DISTINCT l.TaxPer" + lines, {}};
    where(qr);
    qr.add(" AND i.blnMedicine = 0");
    std::vector<double> rates;
    for (const db::Row& r : rowsOrNone(s, qr)) {
        // The rate sums below are keyed with the same rounding. Both sides must match exactly,
        // since a rate is later looked up as a double.
        const double x = round3(db::toDouble(r[0]));
        if (std::find(rates.begin(), rates.end(), x) == rates.end()) rates.push_back(x);
    }
    std::sort(rates.begin(), rates.end());
    // Joining a null with || gives null, so without COALESCE one missing address would lose the
    // whole name.
    const QString nameText = "COALESCE(ld.LName, '') || ', ' || COALESCE(ld.Address, '') || ', ' || COALESCE(ld.Fax, '')";
    Query qp{"SELECT DISTINCT b.LedgerId, " + nameText + " FROM " + bills + " b JOIN tblLedger ld ON ld.LID = b.LedgerId", {}};
    where(qp);
    // Sorts by the name text, then by ledger id, so parties with equal names keep a fixed order.
    qp.add(" ORDER BY 2, 1");
    // This query does not join the item lines, so a party whose bills have no lines still gets its
    // heading and a total of zeros.
    const std::vector<db::Row> parties = rowsOrNone(s, qp);
    // Per bill: medicine and non-medicine values, total tax and bill amount;
    // the bill's own amounts once per bill.
    Query qb{p ? "SELECT b.LedgerId, b.InvId, b.InvNo, b.InvDate, b.BillAmount, "
                 "SUM(CASE WHEN i.blnMedicine = 1 THEN l.Amount ELSE 0 END), "
                 "SUM(CASE WHEN i.blnMedicine = 0 THEN l.Amount ELSE 0 END), SUM(l.TaxAmount), "
                 "SUM(CASE WHEN i.blnMedicine = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN i.blnMedicine = 0 THEN 1 ELSE 0 END)" +
                     lines
               : "SELECT b.LedgerId, b.InvId, b.InvNo, b.InvDate, b.BillAmt, "
                 "MAX(COALESCE(b.NonTaxable, 0) + COALESCE(b.Astamt, 0)), "
                 "MAX(COALESCE(b.Taxable, 0) + COALESCE(b.TaxAmt, 0)), SUM(l.TaxAmount), 1, "
                 "SUM(CASE WHEN i.blnMedicine = 0 THEN 1 ELSE 0 END)" + lines,
             {}};
    where(qb);
    // Result columns 5 to 7 are the medicine value, the other value and the tax; 8 and 9 are
    // counts that decide whether the two values are shown. For sales, column 8 is the constant 1,
    // so Medicine is filled on each bill, and MAX takes one copy of header figures that the join
    // repeats per line.
    qb.add(p ? " GROUP BY b.LedgerId, b.InvId, b.InvNo, b.InvDate, b.BillAmount ORDER BY b.InvDate, b.InvNo, b.InvId"
             : " GROUP BY b.LedgerId, b.InvId, b.InvNo, b.InvDate, b.BillAmt ORDER BY b.InvDate, b.InvNo, b.InvId");
    QMultiHash<qint64, db::Row> billsOf;
    const std::vector<db::Row> billRows = rowsOrNone(s, qb);
    // QMultiHash returns the values of a key latest insertion first, so inserting backwards gives
    // each party's bills back in date order.
    for (auto it = billRows.rbegin(); it != billRows.rend(); ++it) billsOf.insert(db::toInt((*it)[0]), *it);
    // Per bill and rate: the non-medicine lines' taxable value and tax.
    Query qs{"SELECT b.InvId, l.TaxPer, SUM(" + QString(p ? "l.ITaxableAmt" : "l.iTaxableAmt") + "), SUM(l.TaxAmount)" + lines, {}};
    where(qs);
    qs.add(" AND i.blnMedicine = 0 GROUP BY b.InvId, l.TaxPer");
    QHash<QString, QMap<double, std::pair<double, double>>> rateSums;
    for (const db::Row& r : rowsOrNone(s, qs)) {
        // Two stored rates can round to the same key, so the sums are added up, not assigned.
        auto& v = rateSums[keyOf(r[0])][round3(db::toDouble(r[1]))];
        v.first += db::toDouble(r[2]);
        v.second += db::toDouble(r[3]);
    }

    ReportGrid& g = s.grid;
    QStringList heads{"InvNo", "InvDate", "Medicine", "NonMedicine"};
    // With rates 0, 5 and 12 the entries are 4, 5 and 7: rate 0 takes one column, the others two.
    // Total tax is then column 9 and the bill amount column 10.
    QVector<int> rateCol;   // first column of each rate
    for (double r : rates) {
        rateCol << int(heads.size());
        if (r == 0) heads << "Non Taxable ";
        else heads << rateText(r) + " Per Taxable " << rateText(r) + " Per TaxAmt ";
    }
    heads << " Total TaxAmt " << " Total BillAmt ";
    startGrid(g, int(heads.size()));
    for (int c = 0; c < heads.size(); ++c) {
        g.setText(0, c, heads[c]);
        if (c >= 4) g.setColShare(c, 0.1);
    }
    const int last = g.cols() - 1, totalTax = last - 1;
    Running party(g.cols()), grand(g.cols());
    const auto add = [&](int col, double x) { party.add(col, x); grand.add(col, x); };
    // From here on r is the row waiting to be filled at the top of the loop: a party's heading or,
    // after the last party, the grand total.
    int r = g.addRow();   // the first party's heading row
    for (const db::Row& pr : parties) {
        const qint64 lid = db::toInt(pr[0]);
        QString name = db::toText(pr[1]);
        name.replace("\r\n", ",");
        for (int c = 0; c < g.cols(); ++c) {
            g.setText(r, c, name);
            g.setBold(r, c);
        }
        g.setRowData(r, qint32(lid));
        for (const db::Row& b : billsOf.values(lid)) {
            r = g.addRow();
            const QString key = keyOf(b[1]);
            g.setText(r, 0, db::toText(b[2]));
            g.setText(r, 1, Dates::format(db::toDate(b[3]), "dd/MMM/yy"));
            g.setText(r, totalTax, amt(db::toDouble(b[7])));
            add(totalTax, db::toDouble(b[7]));
            g.setText(r, last, amt(db::toDouble(b[4])));
            add(last, db::toDouble(b[4]));
            if (db::toInt(b[8]) > 0) {
                g.setText(r, 2, amt(db::toDouble(b[5])));
                // Adds the figure as it reads in the cell, so the total agrees with the column
                // shown; tax and bill amount above add the stored values.
                add(2, val(g.text(r, 2)));
            }
            if (db::toInt(b[9]) > 0) {
                g.setText(r, 3, amt(db::toDouble(b[6])));
                add(3, val(g.text(r, 3)));
            }
            const auto sums = rateSums.value(key);
            for (int k = 0; k < int(rates.size()); ++k) {
                const auto it = sums.constFind(rates[std::size_t(k)]);
                // A bill without lines at this rate leaves the cells blank.
                if (it == sums.constEnd()) continue;
                const int c = rateCol[k];
                g.setText(r, c, amt(it->first));
                add(c, val(g.text(r, c)));
                // Rate 0 has no tax column; writing to c + 1 would land in the next rate's taxable
                // column.
                if (rates[std::size_t(k)] != 0) {
                    g.setText(r, c + 1, amt(it->second));
                    add(c + 1, val(g.text(r, c + 1)));
                }
            }
            // The summary keeps the bill rows at height 0, so the totals are built the same way in
            // both forms.
            if (a.summary) g.setRowHeight(r, 0);
        }
        if (!a.summary) DrawLineOnGrid(g, g.addRow(), 2);
        const int t = g.addRow();
        g.setText(t, 0, "TOTAL");
        for (int c = 2; c < g.cols(); ++c) g.setText(t, c, amt(party.v[c].value_or(0)));
        // Starts the next party from nothing, while grand runs on to the end.
        party = Running(g.cols());
        DrawLineOnGrid(g, g.addRow(), 2);
        r = g.addRow();
    }
    g.setText(r, 0, "GRAND TOTAL  :     ");
    for (int c = 2; c < g.cols(); ++c) g.setText(r, c, amt(grand.v[c].value_or(0)));
    DrawLineOnGrid(g, g.addRow(), 2);
    FillStyletoFlexGrid(g);
    g.refreshViews();
}

} // namespace reports
