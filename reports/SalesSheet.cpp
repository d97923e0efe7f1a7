// The daily sales sheet: the period's bills with the parties' balances, the
// vouchers that moved money in or out of cash and bank, and the cash position.

#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/Analyses.h"
#include "reports/TaxFrame.h"

namespace reports {

using namespace frame;
using reportwindow::amt;
using reportwindow::dateText;
using reportwindow::DrawLineOnGrid;

// Four reads come first: bills, vouchers, ledger balances and the cash position. The grid is then
// filled from top to bottom in that order, the balances serving both the bills and the vouchers.
void FillSalesCashFlow(ReportState& s, const SalesSheetArgs& a)
{
    s.showRefresh = false;
    s.caption = "Daily Sales Sheet " + dateText(a.from) + " - " + dateText(a.to);
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    startGrid(g, 9);
    g.setFormatString("<InvDate|<InvNo|<Party|^MOP|>GrossAmt|>Discount|>BillAmt|>LedgerBalance");
    const double shares[9] = {0.1, 0.1, 0.2, 0.1, 0.1, 0.1, 0.1, 0.1, 0};
    for (int c = 0; c < 9; ++c) g.setColShare(c, shares[c]);
    const QString d = s.db.dialect().dateParam();
    // The caller writes the column name before this text and passes it again through arg() for the
    // second comparison. Each use takes two date values, first day then last.
    const QString period = " >= " + d + " AND %1 <= " + d;
    // The cash and bank ledgers: the current-asset group and its cash and bank groups.
    const QString cashAndBank = "(SELECT LID FROM tblLedger WHERE AccountGroupID IN (2, 16, 17))";
    // The voucher statement has eight marks written out for these eight values; a kind added here
    // needs another mark there.
    const db::Params voucherKinds{"Payment", "Receipt", "Contra", "Journal", "Debit Note", "DebitNote",
                                  "Credit Note", "CreditNote"};
    std::vector<db::Row> bills, vouchers, position;
    QHash<qint64, double> balance;
    try {
        // The discount is added back to get the gross amount: a bill of 950 with a discount of 50
        // shows 1000.
        bills = s.db.rows("SELECT AutoNum, InvDate, InvNo, LedgerId, Party, MOP, COALESCE(BillAmt, 0) + "
                          "COALESCE(Discount, 0), Discount, BillAmt FROM tblSales WHERE Cancelled = 0 "
                          "AND InvDate" + period.arg("InvDate") + " ORDER BY InvDate, InvNo, AutoNum",
                          {a.from, a.to});
        // The ledger tested for cash and bank is DrLID, while the name shown is that of the
        // opposite ledger, CrLID. The amount is debit less credit, so money coming in is positive
        // and money going out negative. Sorting by kind first is what the headings below rely on.
        vouchers = s.db.rows("SELECT l.LID, l.LName, v.TrType, v.TrDate, v.Particulars, v.UserNarration, "
                             "COALESCE(v.AmountD, 0) - COALESCE(v.AmountC, 0) FROM tblVoucher v "
                             "JOIN tblLedger l ON v.CrLID = l.LID WHERE v.TrDate" + period.arg("v.TrDate") +
                                 " AND v.Optional = 0 AND v.TrType IN (?, ?, ?, ?, ?, ?, ?, ?) AND v.DrLID IN " +
                                 cashAndBank + " ORDER BY v.TrType, v.TrDate, v.MainID",
                             db::Params{a.from, a.to} + voucherKinds);
        // Every ledger's balance as on the last day, pending postings included.
        for (const db::Row& r : s.db.rows("SELECT DrLID, SUM(AmountD) - SUM(AmountC) FROM tblVoucher "
                                          "WHERE TrDate <= " + d + " GROUP BY DrLID", {a.to}))
            balance.insert(db::toInt(r[0]), db::toDouble(r[1]));
        // Four subselects without an outer table give exactly one row, and each sum falls back to
        // 0, so front() below has a row even for an empty period. Their order is that of the
        // labels, and the values follow the marks: in the first two the dates precede the kind, in
        // the last two they follow it.
        position = s.db.rows(
            "SELECT (SELECT COALESCE(SUM(BillAmt), 0) FROM tblSales WHERE Cancelled = 0 AND InvDate" +
                period.arg("InvDate") + " AND MOP = ?), "
                "(SELECT COALESCE(SUM(BillAmt), 0) FROM tblSales WHERE Cancelled = 0 AND InvDate" +
                period.arg("InvDate") + " AND MOP = ?), "
                "(SELECT COALESCE(SUM(AmountD), 0) FROM tblVoucher WHERE TrType = ? AND DrLID = 3 AND TrDate" +
                period.arg("TrDate") + "), "
                "(SELECT COALESCE(SUM(AmountD), 0) FROM tblVoucher WHERE TrType = ? AND CrLID = 3 AND TrDate" +
                period.arg("TrDate") + ")",
            {a.from, a.to, "CREDIT", a.from, a.to, "CASH", "Receipt", a.from, a.to, "Payment", a.from, a.to});
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();

    double gross = 0, disc = 0, bill = 0;
    for (const db::Row& b : bills) {
        const int r = g.lastRow();
        g.setText(r, 0, dateText(db::toDate(b[1])));
        g.setText(r, 1, db::toText(b[2]));
        g.setText(r, 2, db::toText(b[4]).toUpper());
        g.setText(r, 3, db::toText(b[5]));
        g.setText(r, 4, amt(db::toDouble(b[6])));
        g.setText(r, 5, amt(db::toDouble(b[7])));
        g.setText(r, 6, amt(db::toDouble(b[8])));
        // The balance is that of the period's last day, not of the bill's date, so all bills of
        // one party show the same figure. A ledger without postings shows 0.
        g.setText(r, 7, amt(balance.value(db::toInt(b[3]))));
        // The totals add the amounts as read, before formatting.
        gross += db::toDouble(b[6]), disc += db::toDouble(b[7]), bill += db::toDouble(b[8]);
        g.addRow();
    }
    // The spare row left by the loop takes the line, or the first row when there are no bills.
    DrawLineOnGrid(g, g.lastRow(), 4);
    int t = g.addRow();
    g.setText(t, 3, "Total :");
    g.setText(t, 4, amt(gross));
    g.setText(t, 5, amt(disc));
    g.setText(t, 6, amt(bill));
    DrawLineOnGrid(g, g.addRow(), 4);
    t = g.addRow();
    for (int c : {0, 1, 3}) g.setText(t, c, "=========");
    g.setText(t, 2, "=======================================");
    DrawLineOnGrid(g, g.addRow(), 4);

    QString kind;
    for (const db::Row& v : vouchers) {
        // A heading is written whenever the kind changes, followed by a fresh row for its first
        // voucher.
        if (db::toText(v[2]) != kind) {
            kind = db::toText(v[2]);
            const int h = g.addRow();
            g.setText(h, 0, "=========");
            g.setText(h, 1, "=========");
            g.setText(h, 2, kind);
            g.addRow();
        }
        const int r = g.lastRow();
        g.setText(r, 0, dateText(db::toDate(v[3])));
        g.setText(r, 1, db::toText(v[4]));
        g.setText(r, 2, db::toText(v[1]).toUpper());
        g.setText(r, 3, kind);
        g.setText(r, 4, db::toText(v[5]));
        // The discount column is a fixed 0 for vouchers; the signed amount goes under the bill
        // amount.
        g.setText(r, 5, amt(0));
        g.setText(r, 6, amt(db::toDouble(v[6])));
        g.setText(r, 7, amt(balance.value(db::toInt(v[0]))));
        g.addRow();
    }
    const db::Row& p = position.front();
    const char* labels[4] = {"Credit Sales :", "Cash Sales :", "Receipt:", "Payment:"};
    for (int k = 0; k < 4; ++k) {
        const int r = g.addRow();
        g.setText(r, 5, labels[k]);
        g.setText(r, 6, amt(db::toDouble(p[k])));
    }
    DrawLineOnGrid(g, g.addRow(), 4);
    g.addRow();
    const int cash = g.addRow();
    g.setText(cash, 5, "Cash Balance:");
    // Credit sales stay out because they brought in no cash, and nothing is brought forward from
    // before the period. Cash sales of 5000, receipts of 1200 and payments of 700 give 5500.
    g.setText(cash, 6, amt(db::toDouble(p[1]) + db::toDouble(p[2]) - db::toDouble(p[3])));
    DrawLineOnGrid(g, g.addRow(), 4);
    g.addRow();
    g.refreshViews();
}

} // namespace reports
