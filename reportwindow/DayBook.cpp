// The day book: every posting of a period, day by day, with the cash balance
// brought forward, a running cash balance and each day's totals; and the
// day-wise table of sales and purchases.

#include "core/db/Dialect.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/Statements.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace reportwindow {

namespace {

const QString kDashes = QString(18, '-');
const QString kEquals = QString(19, '=');

} // namespace

// Joins the lines of one name within a day (see the summarising question), in
// one pass over the grid. A day ends at a line whose credit cell holds "=".
// Each line with an amount takes, in order, the later visible lines of its own
// name and day: a line with a debit takes those with a debit and those with
// only a credit; a line with only a credit takes every later line with a
// credit. A line taken gives all its amounts (debit into debit, credit into
// credit), so that the lines shown still add up to the day's totals, is
// hidden and keeps "0" in the cells it gave. A named line whose amounts both
// read 0 is hidden once a line with an amount stands above it. The day's
// opening and closing lines carry no amount and stay.
void SummariseDuplicateLedgers(ReportGrid& g)
{
    const auto hasAmount = [&](int r) { return !blank(g.text(r, 6)) || !blank(g.text(r, 7)); };
    // The visible lines of one name and day not yet taken, by kind: a kind's
    // lines keep their grid order (those before `from` are gone), and a
    // line's kind never changes while it is visible (only a taken line's
    // cells change).
    struct Lines {
        std::vector<int> rows;
        std::size_t from = 0;
        void dropUpTo(int row) { while (from < rows.size() && rows[from] <= row) ++from; }
        auto begin() const { return rows.begin() + std::ptrdiff_t(from); }
        auto end() const { return rows.end(); }
        void clear() { from = rows.size(); }
    };
    struct Group {
        std::vector<int> members;              // every line of the name and day with an amount
        Lines debitOnly, debitCredit, creditOnly;
    };
    QHash<QString, int> groupOf;               // name -> index in groups, for the current day
    std::vector<Group> groups;
    std::vector<std::vector<int>> days;        // the group indexes of each day
    bool armed = false;                        // a line with an amount stands above
    days.emplace_back();
    for (int r = 1; r < g.rows(); ++r) {
        if (g.text(r, 7).contains('=')) {
            groupOf.clear();
            days.emplace_back();
            armed = true;
            continue;
        }
        const QString name = g.text(r, 1);
        if (blank(name) || !hasAmount(r)) {
            if (hasAmount(r)) armed = true;
            continue;
        }
        const double d = val(g.text(r, 6)), c = val(g.text(r, 7));
        auto it = groupOf.find(name);
        if (it == groupOf.end()) {
            it = groupOf.insert(name, int(groups.size()));
            groups.emplace_back();
            days.back().push_back(*it);
        }
        Group& grp = groups[*it];
        grp.members.push_back(r);
        if (armed && d == 0 && c == 0) g.setRowHeight(r, 0);
        else if (d > 0) (c > 0 ? grp.debitCredit : grp.debitOnly).rows.push_back(r);
        else if (c > 0) grp.creditOnly.rows.push_back(r);
        armed = true;
    }
    const auto take = [&](int into, int from) {
        for (const int col : {6, 7}) {
            if (val(g.text(from, col)) == 0) continue;
            g.setText(into, col, amt(val(g.text(into, col)) + val(g.text(from, col))));
            g.setText(from, col, "0");
        }
        g.setRowHeight(from, 0);
    };
    for (const auto& day : days)
        for (int gi : day) {
            Group& grp = groups[gi];
            for (int i : grp.members) {
                grp.debitOnly.dropUpTo(i);
                grp.debitCredit.dropUpTo(i);
                grp.creditOnly.dropUpTo(i);
                if (val(g.text(i, 6)) > 0) {
                    // Debits in grid order, then the credits of lines without a debit.
                    std::vector<int> withDebit;
                    std::merge(grp.debitOnly.begin(), grp.debitOnly.end(), grp.debitCredit.begin(),
                               grp.debitCredit.end(), std::back_inserter(withDebit));
                    for (int j : withDebit) take(i, j);
                    for (int j : grp.creditOnly) take(i, j);
                    grp.debitOnly.clear();
                    grp.debitCredit.clear();
                    grp.creditOnly.clear();
                } else if (val(g.text(i, 7)) > 0) {
                    std::vector<int> withCredit;
                    std::merge(grp.debitCredit.begin(), grp.debitCredit.end(), grp.creditOnly.begin(),
                               grp.creditOnly.end(), std::back_inserter(withCredit));
                    for (int j : withCredit) take(i, j);
                    grp.debitCredit.clear();
                    grp.creditOnly.clear();
                }
            }
        }
}

namespace {

QString cashText(double balance)
{
    return amt(std::abs(balance)) + (balance >= 0 ? " Dr" : " Cr");
}

} // namespace

// Every posting of the period on its own side: both rows of each posting are
// listed, the debited ledger's row with its amount under Debit and the
// credited ledger's under Credit, so each day's debit total equals its credit
// total. The cash balance is not one of the columns' amounts: it opens each
// day (brought forward), follows every cash line and closes the day, and
// always equals the cash ledger's balance (opening postings count as brought
// forward, as in the ledger statement). Lines come in posting order, the
// posting's own id breaking ties, the debit row of a posting first.
void FillDayBook(ReportState& s, const QDate& from, const QDate& to, const QString& voucherType, const QString&)
{
    s.from = from;
    s.to = to;
    s.displayType = "FillDayBook";
    s.helpContext = 4300;
    s.showDetail = true;
    ReportGrid& g = s.grid;
    try {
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
              "v.TrType = 'Purchase Return' THEN 0 ELSE 1 END, v.TrType, v.SortOrder, v.MainID, "
              "CASE WHEN v.AmountD <> 0 THEN 0 ELSE 1 END, v.DrLID, v.CrLID"
            // The postings summed per pair of ledgers, narration and day, then
            // the ledgers' names joined (a name is its ledger's: grouping by
            // it too would only sort the names).
            : "SELECT g.TrDate, '' AS TrType, g.AmountD, g.DrLID, g.CrLID, g.AmountC, '' AS Narration, "
              "'' AS Particulars, lD.LAliasName AS DaliAsName, lC.LAliasName AS CAliasName, g.UserNarration FROM "
              "(SELECT v.TrDate, SUM(v.AmountD) AS AmountD, v.DrLID, v.CrLID, SUM(v.AmountC) AS AmountC, "
              "v.UserNarration, MIN(v.MainID) AS MainID FROM tblVoucher v WHERE " + where +
              " GROUP BY v.DrLID, v.CrLID, v.UserNarration, v.TrDate) g JOIN tblLedger lD ON g.DrLID = lD.LID "
              "JOIN tblLedger lC ON g.CrLID = lC.LID ORDER BY g.TrDate, g.MainID, CASE WHEN g.AmountD <> 0 THEN 0 "
              "ELSE 1 END, g.DrLID, g.CrLID, g.UserNarration";
        db::Transaction read(s.db, db::TxMode::ReadSnapshot);
        // The cash brought forward: the cash ledger's postings before the
        // first date (its day totals) and its opening postings up to the last.
        const double opening =
            db::toDouble(s.db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblLedgerDayTotal WHERE LID = 3 AND "
                                     "Optional = 0 AND TrDate < " + d, {from})) +
            db::toDouble(s.db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE DrLID = 3 AND "
                                     "Optional = 0 AND TrType = 'Opening' AND TrDate BETWEEN " + d + " AND " + d,
                                     {from, to}));

        s.caption = "Day Book from :" + dateText(from) + "  To   " + dateText(to);
        g.setCols(10);
        g.reset(1);
        g.setFormatString("<VchDate|<Particulars  |>VchType  |>VchNo  |Narration||>Debit  |>Credit|>Balance||");
        const double detailShares[10] = {0.1, 0.3, 0.1, 0.1, 0.1, 0, 0.1, 0.1, 0.1, 0};
        const double condensedShares[10] = {0.1, 0.4, 0, 0, 0, 0, 0.1, 0.1, 0.1, 0};
        for (int c = 0; c < 10; ++c) g.setColShare(c, detailed ? detailShares[c] : condensedShares[c]);

        double cash = opening;            // the running cash balance
        std::vector<char> cashLine;       // by grid row: 1 an entry of the cash ledger, 2 any other entry
        double D = 0, K = 0;              // the day's totals
        double totalD = 0, totalK = 0;    // the period's
        const auto pair = [&](int r, const QString& a, const QString& b) { g.setText(r, 6, a); g.setText(r, 7, b); };
        const auto openDay = [&](const QDate& date) {
            const int r = g.lastRow();
            g.setText(r, 0, dateText(date));
            g.setText(r, 1, "Opening Balance");
            g.setText(r, 8, cashText(cash));
            g.addRow();
        };
        const auto closeDay = [&] {
            pair(g.lastRow(), kDashes, kDashes);
            pair(g.addRow(), amt(D), amt(K));
            pair(g.addRow(), kDashes, kDashes);
            const int r = g.addRow();
            g.setText(r, 1, "Closing Balance");
            g.setText(r, 8, cashText(cash));
            pair(g.addRow(), kEquals, kEquals);
            g.addRow();
            totalD += D;
            totalK += K;
            D = K = 0;
        };
        QDate day;
        // The columns of both statements, in their order.
        enum { cDate, cType, cDebit, cDrLID, cCrLID, cCredit, cNarration, cParticulars, cName, cCrName, cUser };
        s.db.eachRow(sql, p, [&](const db::Row& row) {
            const QDate date = db::toDate(row[cDate]);
            if (!day.isValid() || date != day) {
                if (day.isValid()) closeDay();
                openDay(date);
                day = date;
            }
            const double amountC = db::toDouble(row[cCredit]), amountD = db::toDouble(row[cDebit]);
            const int r = g.lastRow();
            g.setText(r, 2, db::toText(row[cType]));
            g.setText(r, 3, db::toText(row[cNarration]));
            const QString narration = db::toText(row[cUser]);
            g.setText(r, 4, narration);
            if (narration.size() > 25) g.wordWrap = true;
            g.setText(r, 5, db::toText(row[cParticulars]));
            if (amountD != 0) g.setText(r, 6, amt(amountD));
            if (amountC != 0) g.setText(r, 7, amt(amountC));
            D += val(g.text(r, 6));
            K += val(g.text(r, 7));
            QString prefix;
            if (toBy) {
                if (val(g.text(r, 6)) > 0) prefix = "To ";
                else if (val(g.text(r, 7)) > 0) prefix = "By ";
            }
            g.setText(r, 1, prefix + db::toText(row[cName]));
            if (db::toInt(row[cDrLID]) == 3) cash += amountD - amountC;
            g.setText(r, 8, cashText(cash));
            if (cashLine.size() <= size_t(r)) cashLine.resize(size_t(r) + 1, 0);
            cashLine[size_t(r)] = db::toInt(row[cDrLID]) == 3 ? 1 : 2;
            g.addRow();
        });
        read.commit();
        if (day.isValid()) closeDay();
        else openDay(from);
        // The period's foot: its totals and the cash carried out of it.
        const int t = g.lastRow();
        g.setText(t, 1, "Total");
        pair(t, amt(totalD), amt(totalK));
        pair(g.addRow(), kEquals, kEquals);
        const int closing = g.addRow();
        g.setText(closing, 1, "Closing Balance");
        g.setText(closing, 8, cashText(cash));
        DrawLineOnGrid(g, g.addRow(), 0);
        g.addRow();
        if (g.rows() > 10 && ui::msgBox("Do you want to Summarise Duplicate Ledger", ui::YesNo, ui::Icon::Question) == ui::Yes) {
            SummariseDuplicateLedgers(g);
            // The joined lines carry the amounts of those they took: each
            // line shown is again the balance above it and its own cash.
            double running = opening;
            for (int r = 1; r < g.rows(); ++r) {
                const char kind = size_t(r) < cashLine.size() ? cashLine[size_t(r)] : 0;
                if (kind == 0) {
                    const QString label = g.text(r, 1).trimmed();
                    if (label == "Opening Balance" || label == "Closing Balance") g.setText(r, 8, cashText(running));
                    continue;
                }
                if (g.isRowHidden(r)) {
                    g.setText(r, 8, QString());
                    continue;
                }
                if (kind == 1) running += val(g.text(r, 6)) - val(g.text(r, 7));
                g.setText(r, 8, cashText(running));
            }
        }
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
