// The day book: every posting of a period, day by day, with the cash balance
// brought forward, a running cash balance and each day's totals; and the
// day-wise table of sales and purchases.

#include "core/db/Dialect.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/Statements.h"

#include <algorithm>

namespace reportwindow {

namespace {

const QString kDashes = QString(18, '-');
const QString kEquals = QString(19, '=');

// Joins the lines of one name within a day (see the summarising question).
void summariseDuplicates(ReportGrid& g)
{
    for (int i = 1; i < g.rows(); ++i) {
        for (int j = i + 1; j < g.rows(); ++j) {
            if (g.text(j, 7).contains('=')) break;
            const QString name = g.text(j, 1);
            if (blank(name)) continue;
            if (name == g.text(i, 1) && g.rowHeight(j) != 0) {
                const double id = val(g.text(i, 6)), jd = val(g.text(j, 6));
                const double ic = val(g.text(i, 7)), jc = val(g.text(j, 7));
                if (id > 0 && jd > 0) {
                    g.setText(i, 6, amt(id + jd));
                    g.setText(j, 6, "0");
                    g.setRowHeight(j, 0);
                } else if (id > 0 && jc > 0) {
                    g.setText(i, 7, amt(ic + jc));
                    g.setText(j, 7, "0");
                    g.setRowHeight(j, 0);
                }
                if (val(g.text(i, 7)) > 0 && val(g.text(j, 7)) > 0 && g.rowHeight(j) != 0) {
                    g.setText(i, 7, amt(val(g.text(i, 7)) + val(g.text(j, 7))));
                    g.setText(j, 7, "0");
                    g.setRowHeight(j, 0);
                }
            }
            if (val(g.text(j, 6)) == 0 && val(g.text(j, 7)) == 0) g.setRowHeight(j, 0);
        }
    }
}

} // namespace

void FillDayBook(ReportState& s, const QDate& from, const QDate& to, const QString& voucherType, const QString&)
{
    s.from = from;
    s.to = to;
    s.displayType = "FillDayBook";
    s.helpContext = 4300;
    s.showDetail = true;
    ReportGrid& g = s.grid;
    try {
        const std::optional<double> openingRead = GetLedgerBalance(s.db, 3, from.addDays(-1));
        if (!openingRead) return;
        const double opening = *openingRead;
        const bool toBy = mdlMain::AppSetting("BLNTOBYINDAYBOOK", false, "0") == "1";
        const bool detailed = s.detailPressed;
        const QString d = s.db.dialect().dateParam();
        QString where = "v.Optional = 0 AND v.TrType <> 'Opening' AND v.TrDate BETWEEN " + d + " AND " + d;
        db::Params p{from, to};
        if (!voucherType.isEmpty()) {
            where += " AND v.TrType = ?";
            p << voucherType;
        }
        const QString joins = " FROM tblVoucher v JOIN tblLedger lD ON v.DrLID = lD.LID JOIN tblLedger lC ON v.CrLID = lC.LID ";
        const QString sql = detailed
            ? "SELECT v.TrDate, v.TrType, v.AmountD, v.DrLID, v.CrLID, v.AmountC, v.VchNo AS Narration, v.Particulars, "
              "lD.LAliasName AS DaliAsName, lC.LAliasName AS CAliasName, v.UserNarration" + joins + "WHERE " + where +
              " ORDER BY v.TrDate, CASE WHEN v.TrType = 'Receipt' OR v.TrType = 'Sales' OR v.TrType = 'Opening' OR "
              "v.TrType = 'Purchase Return' THEN 0 ELSE 1 END, v.TrType, v.SortOrder, v.MainID"
            : "SELECT v.TrDate, '' AS TrType, SUM(v.AmountD) AS AmountD, v.DrLID, v.CrLID, SUM(v.AmountC) AS AmountC, "
              "'' AS Narration, '' AS Particulars, lD.LAliasName AS DaliAsName, lC.LAliasName AS CAliasName, "
              "v.UserNarration" + joins + "WHERE " + where +
              " GROUP BY v.DrLID, v.CrLID, lD.LAliasName, lC.LAliasName, v.UserNarration, v.TrDate "
              "ORDER BY v.TrDate, MIN(v.MainID)";
        const auto rows = s.db.rows(sql, p);

        s.caption = "Day Book from :" + dateText(from) + "  To   " + dateText(to);
        g.setCols(10);
        g.reset(1);
        g.setFormatString("<VchDate|<Particulars  |>VchType  |>VchNo  |Narration||>Debit  |>Credit|>Balance||");
        const double detailShares[10] = {0.1, 0.3, 0.1, 0.1, 0.1, 0, 0.1, 0.1, 0.1, 0};
        const double condensedShares[10] = {0.1, 0.5, 0, 0, 0, 0, 0.1, 0.1, 0, 0};
        for (int c = 0; c < 10; ++c) g.setColShare(c, detailed ? detailShares[c] : condensedShares[c]);

        double carried = 0, D = 0, K = 0, R = 0, S = 0;
        if (opening != 0) {
            const int r = g.lastRow();
            g.setText(r, 0, dateText(from));
            g.setText(r, 1, "Opening Balance");
            g.setText(r, opening > 0 ? 6 : 7, amt(std::abs(opening)));
            carried = val(g.text(r, 6)) - val(g.text(r, 7));
            g.addRow();
            // The first day's opening is then written over this line.
            const bool anyEntry = std::any_of(rows.begin(), rows.end(),
                                              [](const db::Row& r) { return db::toInt(r["DrLID"]) != 3; });
            if (anyEntry) g.removeRow(g.lastRow());
        }
        const auto closeDay = [&] {
            if (D + K > 0) {
                g.setText(g.lastRow(), 6, kDashes);
                g.setText(g.lastRow(), 7, kDashes);
                const int t = g.addRow();
                g.setText(t, 6, fixed2(D));
                g.setText(t, 7, fixed2(K));
                const int dash = g.addRow();
                g.setText(dash, 6, kDashes);
                g.setText(dash, 7, kDashes);
                g.addRow();
            }
            const int r = g.lastRow();
            if (D - K > 0) g.setText(r, 6, fixed2(D - K));
            else g.setText(r, 7, fixed2(K - D));
            if (carried == 0) carried = val(g.text(r, 6)) - val(g.text(r, 7));
            if (D + K > 0) {
                const int e = g.addRow();
                g.setText(e, 6, kEquals);
                g.setText(e, 7, kEquals);
                g.addRow();
            }
            D = K = 0;
        };
        QDate day;
        for (const db::Row& row : rows) {
            if (db::toInt(row["DrLID"]) == 3) continue;
            const QDate date = db::toDate(row["TrDate"]);
            if (day.isValid() && date != day && date != from) closeDay();
            day = date;
            const double amountC = db::toDouble(row["AmountC"]), amountD = db::toDouble(row["AmountD"]);
            D += amountC;
            K += amountD;
            g.setText(g.lastRow(), 0, dateText(date));
            if (carried != 0) {
                const int r = g.lastRow();
                g.setText(r, 1, "Opening Balance ");
                g.setText(r, carried > 0 ? 6 : 7, amt(std::abs(carried)));
                R = carried > 0 ? carried : 0;
                S = carried > 0 ? 0 : std::abs(carried);
                D += val(g.text(r, 6));
                K += val(g.text(r, 7));
                g.addRow();
                carried = 0;
            }
            const int r = g.lastRow();
            g.setText(r, 2, db::toText(row["TrType"]));
            g.setText(r, 3, db::toText(row["Narration"]));
            const QString narration = db::toText(row["UserNarration"]);
            g.setText(r, 4, narration);
            if (narration.size() > 25) g.wordWrap = true;
            g.setText(r, 5, db::toText(row["Particulars"]));
            g.setText(r, 6, amt(amountC));
            g.setText(r, 7, amt(amountD));
            QString prefix;
            if (toBy) {
                if (val(g.text(r, 6)) > 0) prefix = "To ";
                else if (val(g.text(r, 7)) > 0) prefix = "By ";
            }
            g.setText(r, 1, prefix + db::toText(row["DaliAsName"]));
            if (db::toInt(row["DrLID"]) == 3 || db::toInt(row["CrLID"]) == 3) {
                R += val(g.text(r, 6));
                S += val(g.text(r, 7));
            }
            g.setText(r, 8, amt(std::abs(R - S)) + (R - S >= 0 ? " Dr" : " Cr"));
            g.addRow();
        }
        if (carried != 0) {   // no entries took the opening in: it is the whole day
            D += carried > 0 ? carried : 0;
            K += carried < 0 ? -carried : 0;
        }
        const auto pair = [&](int r, const QString& a, const QString& b) { g.setText(r, 6, a); g.setText(r, 7, b); };
        pair(g.lastRow(), kDashes, kDashes);
        pair(g.addRow(), amt(D), amt(K));
        pair(g.addRow(), kDashes, kDashes);
        const int closing = g.addRow();
        if (D - K > 0) g.setText(closing, 6, amt(D - K));
        else g.setText(closing, 7, amt(K - D));
        pair(g.addRow(), kEquals, kEquals);
        DrawLineOnGrid(g, g.addRow(), 0);
        g.addRow();
        if (g.rows() > 10 && ui::msgBox("Do you want to Summarise Duplicate Ledger", ui::YesNo, ui::Icon::Question) == ui::Yes)
            summariseDuplicates(g);
        FillStyletoFlexGrid(g);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

void ShowCashBalance(ReportState& s, const QDate& from, const QDate& to)
{
    s.caption = "Cash Balance from :" + dateText(from) + "  To   " + dateText(to);
    s.displayType = "ShowCashBalance";
    s.showDayBook = s.showRefresh = s.showDetail = false;
    ReportGrid& g = s.grid;
    try {
        const QString d = s.db.dialect().dateParam();
        const auto rows = s.db.rows(
            "SELECT t.TrDate, sa.Amt, pu.Amt FROM (SELECT DISTINCT TrDate FROM tblVoucher WHERE TrDate BETWEEN " + d +
            " AND " + d + ") t LEFT JOIN (SELECT InvDate, SUM(BillAmt) AS Amt FROM tblSales WHERE Cancelled = 0 "
            "GROUP BY InvDate) sa ON sa.InvDate = t.TrDate LEFT JOIN (SELECT InvDate, SUM(BillAmount) AS Amt "
            "FROM tblPurchase GROUP BY InvDate) pu ON pu.InvDate = t.TrDate ORDER BY t.TrDate", {from, to});
        g.setCols(10);
        g.reset(1);
        g.setFormatString("<VchDate|>Sales  |>Purchase  |>CashBalance |SkipX||>Debit  |>Credit|||");
        for (int c = 0; c < 10; ++c) g.setColShare(c, c == 0 ? 0.2 : (c <= 3 ? 0.25 : 0));
        double ts = 0, tp = 0, tb = 0;
        for (const db::Row& r : rows) {
            const int line = g.lastRow();
            const double sales = db::toDouble(r[1]), purchase = db::toDouble(r[2]);
            g.setText(line, 0, dateText(db::toDate(r[0])));
            g.setText(line, 1, fixed2(sales));
            g.setText(line, 2, fixed2(purchase));
            g.setText(line, 3, fixed2(sales - purchase));
            ts += sales;
            tp += purchase;
            tb += sales - purchase;
            g.addRow();
        }
        const int dash = g.lastRow();
        g.setText(dash, 1, QString(41, '-'));
        g.setText(dash, 2, QString(43, '-'));
        g.setText(dash, 3, QString(47, '-'));
        const int t = g.addRow();
        g.setText(t, 0, "Total : ");
        g.setText(t, 1, fixed2(ts));
        g.setText(t, 2, fixed2(tp));
        g.setText(t, 3, fixed2(tb));
        g.addRow();
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

} // namespace reportwindow
