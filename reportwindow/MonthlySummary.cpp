// The voucher-type summary (MonthlySummary) and the debtors statements
// (PartyAnalysis, PartyAnalysisCashCredit).

#include "reportwindow/AccountsBooks.h"

#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reportwindow/GridHelpers.h"

#include <QApplication>
#include <QMap>
#include <array>
#include <cmath>

namespace reportwindow {

namespace {

// Kinds of bills whose postings are sales, and the sales-return kinds (both
// spellings the books carry).
const char* const kSalesKinds = "'Sales', 'PettySales', 'SalesCash', 'SalesCredit'";
// Both lists carry their own quotes and commas because arg() pastes them into IN (...) as SQL
// text; they are not bound values.
const char* const kReturnKinds = "'SalesReturn', 'Sales Return'";

// The posting kinds whose days the voucher-type summary lists.
const char* const kSummaryKinds = "'Sales', 'SalesCash', 'SalesCredit', 'Petty Sales', 'PettySales', 'Purchase', "
                                  "'Local Purchase', "
                                  "'LocalPurchase', 'Purchase Return', 'PurchaseReturn', 'Sales Return', "
                                  "'SalesReturn', 'Receipt', 'Payment'";

} // namespace

// Two queries feed the grid: the first lists the periods that get a row, the second sums amounts
// by day, and its figures are added only to periods already listed. The totals at index 0 to 7 are
// Sales, PettySales, SalesReturn, Purchase, LocalPurchase, Purchase Return, Receipt and Payment,
// so the grid column is the index plus 1.
void MonthlySummary(ReportState& s, const QDate& fromDate, const QDate& toDate, bool detailed, const QString&)
{
    s.showRefresh = false;
    s.caption = (detailed ? QStringLiteral("Daily VoucherType ") : QStringLiteral("Monthly VoucherType Summary ")) +
                QStringLiteral(" Statement ") + dateText(fromDate) + QStringLiteral(" - ") + dateText(toDate);
    s.from = fromDate;
    s.to = toDate;
    ReportGrid& g = s.grid;
    g.setRows(0);
    g.reset(1);   // before the headings: reset clears the rows
    g.setFormatString(QStringLiteral("MonthName |>Sales   |>PettySales   |>SalesReturn |> Purchase |> LocalPurchase "
                                     "|> Purchase Return |> Receipt |>Payment "));
    g.setCols(9);
    for (int c = 0; c < 9; ++c) g.setColShare(c, 0.1);
    const db::Database& db = s.db;
    const QString d = db.dialect().dateParam();
    // The statements sum by day (no date arithmetic per row); the days fold
    // into their period here: the date itself (daily) or year * 100 + month.
    auto key = [&](const QDate& date) {
        // 5 March 2024 gives "2024-03-05" in the daily form and 2024 * 100 + 3 = "202403" in the
        // monthly one, so the days of a month share a key.
        return detailed ? date.toString(Qt::ISODate) : QString::number(date.year() * 100 + date.month());
    };
    try {
        QMap<QString, std::array<double, 8>> totals;   // ordered by the key
        QMap<QString, QDate> firstDate;
        // The periods listed: the days with postings of the summary's kinds.
        // The books post on most days, and each day is one step through the
        // date index to the next day's first posting of those kinds, so the
        // postings of a day are not read one by one. The kind is tested inside
        // a CASE so that no engine takes the kind-and-date index for the step
        // (which would read and sort every later posting of those kinds).
        const QString kinds = QLatin1String(kSummaryKinds);
        // The recursion starts at the first listed day and asks for the next later one. When there
        // is none the inner SELECT gives NULL; that row ends the recursion and the outer WHERE
        // drops it. The dates bind in text order: from, to, then to again for the step. Optional
        // is not tested, so a period can be listed to which the second query adds nothing.
        for (const db::Row& r : db.rows(
                 QStringLiteral("WITH RECURSIVE listed (day) AS ("
                                "SELECT (SELECT TrDate FROM tblVoucher WHERE TrDate >= %1 AND TrDate <= %1 "
                                "AND CASE WHEN TrType IN (%2) THEN 1 ELSE 0 END = 1 ORDER BY TrDate LIMIT 1) "
                                "UNION ALL "
                                "SELECT (SELECT v.TrDate FROM tblVoucher v WHERE v.TrDate > listed.day AND v.TrDate <= %1 "
                                "AND CASE WHEN v.TrType IN (%2) THEN 1 ELSE 0 END = 1 ORDER BY v.TrDate LIMIT 1) "
                                "FROM listed WHERE listed.day IS NOT NULL) "
                                "SELECT day FROM listed WHERE day IS NOT NULL")
                     .arg(d, kinds),
                 {fromDate, toDate, toDate})) {
            const QDate date = db::toDate(r[0]);
            const QString k = key(date);
            // In the monthly form this runs again for each listed day of a month and sets its
            // zeros anew. That does no harm only because no amount has been added yet, so this
            // loop must finish before the sums are folded in.
            totals.insert(k, std::array<double, 8>{});
            // The earliest listed day stands for its period: it gives the sort order and the
            // label's month and year.
            auto first = firstDate.find(k);
            if (first == firstDate.end()) firstDate.insert(k, date);
            else if (date < *first) *first = date;
        }
        // The eight totals by day in one statement. Each part sums two columns,
        // whose places lead its rows (-1: none). The receipts and payments are
        // read by kind and day from the kind's own range of the kind-and-date
        // index, without visiting the postings themselves; a group's kind
        // names its column.
        const auto rows = db.rows(
            QStringLiteral(
                "SELECT 0, 1, InvDate, SUM(CASE WHEN VchType IN ('Sales', 'SalesCash', 'SalesCredit') THEN BillAmt "
                "ELSE 0 END), SUM(CASE WHEN VchType IN ('PettySales', 'Petty Sales') THEN BillAmt ELSE 0 END) "
                "FROM tblSales WHERE InvDate >= %1 AND InvDate <= %1 AND Cancelled = 0 "
                "AND VchType IN ('Sales', 'SalesCash', 'SalesCredit', 'PettySales', 'Petty Sales') GROUP BY InvDate "
                "UNION ALL "
                "SELECT 3, 4, InvDate, SUM(CASE WHEN VchType = 'Purchase' THEN BillAmount ELSE 0 END), "
                "SUM(CASE WHEN VchType IN ('Local Purchase', 'LocalPurchase') THEN BillAmount ELSE 0 END) "
                "FROM tblPurchase WHERE InvDate >= %1 AND InvDate <= %1 "
                "AND VchType IN ('Purchase', 'Local Purchase', 'LocalPurchase') GROUP BY InvDate "
                "UNION ALL "
                "SELECT 2, 5, VchDate, SUM(CASE WHEN VchType IN ('Sales Return', 'SalesReturn') THEN Amount ELSE 0 END), "
                "SUM(CASE WHEN VchType IN ('Purchase Return', 'PurchaseReturn') THEN Amount ELSE 0 END) "
                "FROM tblStockJournal WHERE VchDate >= %1 AND VchDate <= %1 "
                "AND VchType IN ('Sales Return', 'SalesReturn', 'Purchase Return', 'PurchaseReturn') GROUP BY VchDate "
                "UNION ALL "
                "SELECT CASE WHEN TrType = 'Receipt' THEN 6 ELSE -1 END, CASE WHEN TrType = 'Payment' THEN 7 ELSE -1 END, "
                "TrDate, SUM(AmountD), SUM(AmountC) "
                "FROM tblVoucher WHERE TrType IN ('Receipt', 'Payment') AND TrDate >= %1 AND TrDate <= %1 "
                "AND Optional = 0 GROUP BY TrType, TrDate")
                .arg(d),
            {fromDate, toDate, fromDate, toDate, fromDate, toDate, fromDate, toDate});
        // A row holds two target indexes, the day and two sums. The row 3, 4, day, 500, 80 adds
        // 500 to Purchase and 80 to LocalPurchase; a receipts row starts with 6, -1, so its second
        // sum is passed over.
        for (const db::Row& r : rows) {
            auto it = totals.find(key(db::toDate(r[2])));
            // Amounts whose period has no listed posting are dropped. In the daily form the day
            // itself must be listed; in the monthly form one listed day lets in the amounts of
            // that month's other days too.
            if (it == totals.end()) continue;
            for (int part = 0; part < 2; ++part)
                if (const qint64 col = db::toInt(r[part]); col >= 0) (*it)[size_t(col)] += db::toDouble(r[3 + part]);
        }

        std::array<double, 8> sum{};
        // Pairs with removeRow(1) after the totals: this line makes the body start one row lower,
        // so the two must stay or go together.
        g.addRow();
        // The daily keys are ISO dates, the monthly ones year * 100 + month:
        // both sort in date order.
        std::vector<std::pair<QDate, QString>> order;
        for (auto it = firstDate.begin(); it != firstDate.end(); ++it) order.emplace_back(it.value(), it.key());
        // A date belongs to one key, so no two entries share a date and the key never decides the
        // order.
        std::sort(order.begin(), order.end());
        for (const auto& [date, k] : order) {
            const int r = g.lastRow();
            g.setText(r, 0, detailed ? dateText(date) : Dates::monthName(date.month(), true) + QStringLiteral(" ") +
                                                             QString::number(date.year()));
            const auto& t = totals[k];
            for (int c = 0; c < 8; ++c) {
                g.setText(r, c + 1, amt(t[size_t(c)]));
                // Read back from the text just written, so the bottom line adds up the figures as
                // displayed.
                sum[size_t(c)] += val(g.text(r, c + 1));
            }
            g.addRow();
        }
        DrawLineOnGrid(g, g.lastRow(), 1);
        const int tr = g.addRow();
        for (int c = 0; c < 8; ++c) g.setText(tr, c + 1, amt(sum[size_t(c)]));
        DrawLineOnGrid(g, g.addRow(), 1);
        // Moves the rows below it up by one, so row numbers taken earlier, tr among them, no
        // longer apply.
        g.removeRow(1);
        g.refreshViews();
        s.lastError.clear();
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::warn(e.text());
    }
}

// Lists the ledgers of account group 10 from their own postings (DrLID is the party), where debit
// less credit is what the party owes. One grouped query yields the amounts, and the loop formats
// them. The inner join leaves out ledgers without postings.
void PartyAnalysis(ReportState& s, const QDate& fromDate, const QDate& toDate)
{
    s.displayType = QStringLiteral("StockValue");
    s.caption = QStringLiteral("Debtors Statement");
    s.showRefresh = false;
    s.from = fromDate;
    s.to = toDate;
    // Qt stacks override cursors, so this call needs one restore on each way out: the catch block
    // does its own and returns, the normal path does it at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    ReportGrid& g = s.grid;
    g.setRows(0);
    g.reset(1);   // before the headings: reset clears the rows
    g.setFormatString(QStringLiteral("<SlNo |<Name        |<Address        |>OP.Amount |>Sales  |>CashCollected "
                                     "|>Balance  |>Difference |> ClosingBalance "));
    g.setCols(10);
    g.setColWidth(1, 3500);
    for (int c = 2; c <= 7; ++c) g.setColWidth(c, 1500);
    g.setColWidth(8, 0);
    g.setColWidth(9, 0);
    const QString d = s.db.dialect().dateParam();
    try {
        // The dates bind in text order: the opening takes fromDate, sales and receipts take both
        // dates, the balance takes toDate. The balance is not simply opening plus sales less
        // receipts: it covers postings of all types up to toDate, and it alone requires Optional =
        // 0.
        const auto rows = s.db.rows(
            QStringLiteral(
                "SELECT l.LID, l.LAliasName, l.Address, "
                "SUM(CASE WHEN v.TrDate < %1 THEN v.AmountD - v.AmountC ELSE 0 END), "
                "SUM(CASE WHEN v.TrDate >= %1 AND v.TrDate <= %1 AND v.TrType IN (%2) THEN v.AmountD - v.AmountC ELSE 0 END), "
                "SUM(CASE WHEN v.TrDate >= %1 AND v.TrDate <= %1 AND v.TrType = 'Receipt' THEN v.AmountC - v.AmountD ELSE 0 END), "
                "SUM(CASE WHEN v.Optional = 0 AND v.TrDate <= %1 THEN v.AmountD - v.AmountC ELSE 0 END) "
                "FROM tblLedger l JOIN tblVoucher v ON v.DrLID = l.LID WHERE l.AccountGroupID = 10 "
                "GROUP BY l.LID, l.LAliasName, l.Address ORDER BY l.LAliasName")
                .arg(d, QLatin1String(kSalesKinds)),
            {fromDate, fromDate, toDate, fromDate, toDate, toDate});
        std::array<double, 5> tot{};
        int n = 0;
        for (const db::Row& r : rows) {
            const double balance = db::toDouble(r[6]);
            // Tolerance for sums of doubles. A party that owed nothing, bought for 500 and paid
            // 500 is left out although it traded in the period. Skipping before ++n keeps the
            // serial numbers free of gaps.
            if (std::abs(balance) < 0.005) continue;
            const int row = g.lastRow();
            g.setText(row, 0, QString::number(++n));
            g.setText(row, 1, db::toText(r[1]));
            g.setText(row, 2, db::toText(r[2]));
            g.setText(row, 3, amt(db::toDouble(r[3])));
            g.setText(row, 4, amt(db::toDouble(r[4])));
            g.setText(row, 5, amt(db::toDouble(r[5])));
            g.setText(row, 6, amt(balance));
            // Sales less cash collected, both as displayed: 800 and 300 give 500. The opening
            // amount plays no part.
            g.setText(row, 7, amt(val(g.text(row, 4)) - val(g.text(row, 5))));
            g.setRowData(row, qint32(db::toInt(r[0])));
            // Columns 3 to 7 map to tot[0] to tot[4], so the array size, this loop and the one for
            // the total line must change together.
            for (int c = 3; c <= 7; ++c) tot[size_t(c - 3)] += val(g.text(row, c));
            g.addRow();
        }
        // The last row is still blank here, so adding another leaves an empty line above the rule.
        DrawLineOnGrid(g, g.addRow(), 3);
        const int tr = g.addRow();
        for (int c = 3; c <= 7; ++c) g.setText(tr, c, amt(tot[size_t(c - 3)]));
        DrawLineOnGrid(g, g.addRow(), 3, QStringLiteral("="));
        g.refreshViews();
        s.lastError.clear();
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        // Restored before the message box, which would otherwise open under the wait cursor.
        QApplication::restoreOverrideCursor();
        ui::msgBox(e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
}

// A ledger is listed when it has a bill in tblSales, whatever that bill's date, and unlike in
// PartyAnalysis a zero balance does not remove it. The posting sums read the mirror rows (CrLID is
// the party), so there AmountC less AmountD is what the party owes.
void PartyAnalysisCashCredit(ReportState& s, const QDate& fromDate, const QDate& toDate)
{
    s.displayType = QStringLiteral("StockValue");
    s.caption = QStringLiteral("Debtors Statement");
    s.showRefresh = false;
    s.from = fromDate;
    s.to = toDate;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    ReportGrid& g = s.grid;
    g.setRows(0);
    g.reset(1);   // before the headings: reset clears the rows
    g.setFormatString(QStringLiteral("<SlNo |<Name        |<Address        |>OP.Amount |>CashSales  |>CreditSales  "
                                     "|>CashCollected |>SalesReturns |>Balance  "));
    g.setCols(10);
    g.setColWidth(1, 3500);
    for (int c = 2; c <= 9; ++c) g.setColWidth(c, 1500);
    const QString d = s.db.dialect().dateParam();
    // The dates bind in text order: both for the cash bills, both for the credit bills, fromDate
    // alone for the opening, then both for collections and both for returns. Collections take in
    // posting types found in neither kind list, so a new sales or return kind must be added to
    // those constants or it counts as cash collected.
    try {
        // Cancelled bills are no sales.
        const auto rows = s.db.rows(
            QStringLiteral(
                "SELECT l.LID, l.LAliasName, l.Address, "
                "(SELECT SUM(BillAmt) FROM tblSales b WHERE b.LedgerID = l.LID AND b.MOP = 'CASH' AND b.Cancelled = 0 "
                " AND b.InvDate >= %1 AND b.InvDate <= %1), "
                "(SELECT SUM(BillAmt) FROM tblSales b WHERE b.LedgerID = l.LID AND b.MOP = 'CREDIT' AND b.Cancelled = 0 "
                " AND b.InvDate >= %1 AND b.InvDate <= %1), "
                "(SELECT SUM(CASE WHEN v.TrDate < %1 THEN v.AmountC - v.AmountD ELSE 0 END) FROM tblVoucher v WHERE v.CrLID = l.LID), "
                "(SELECT SUM(CASE WHEN v.TrDate >= %1 AND v.TrDate <= %1 AND v.TrType NOT IN (%2) AND v.TrType NOT IN (%3) "
                " THEN v.AmountD ELSE 0 END) FROM tblVoucher v WHERE v.CrLID = l.LID), "
                "(SELECT SUM(CASE WHEN v.TrDate >= %1 AND v.TrDate <= %1 AND v.TrType IN (%3) THEN v.AmountD ELSE 0 END) "
                " FROM tblVoucher v WHERE v.CrLID = l.LID) "
                "FROM tblLedger l WHERE EXISTS (SELECT 1 FROM tblSales x WHERE x.LedgerID = l.LID) ORDER BY l.LAliasName")
                .arg(d, QLatin1String(kSalesKinds), QLatin1String(kReturnKinds)),
            {fromDate, toDate, fromDate, toDate, fromDate, fromDate, toDate, fromDate, toDate});
        std::array<double, 6> tot{};
        int n = 0;
        for (const db::Row& r : rows) {
            const int row = g.lastRow();
            g.setText(row, 0, QString::number(++n));
            g.setText(row, 1, db::toText(r[1]));
            g.setText(row, 2, db::toText(r[2]));
            // The query's fields come in another order than the grid's columns: 5 is the opening,
            // 3 and 4 the cash and credit bills, 6 the collections and 7 the returns.
            g.setText(row, 3, amt(db::toDouble(r[5])));
            g.setText(row, 4, amt(db::toDouble(r[3])));
            g.setText(row, 5, amt(db::toDouble(r[4])));
            g.setText(row, 6, amt(db::toDouble(r[6])));
            g.setText(row, 7, amt(db::toDouble(r[7])));
            // Opening plus credit sales, less collections and returns; cash sales are shown but
            // not counted. Opening 1000, credit 500, collected 300 and returns 100 give 1100.
            g.setText(row, 8, amt(val(g.text(row, 3)) + val(g.text(row, 5)) - val(g.text(row, 6)) - val(g.text(row, 7))));
            g.setRowData(row, qint32(db::toInt(r[0])));
            for (int c = 3; c <= 8; ++c) tot[size_t(c - 3)] += val(g.text(row, c));
            g.addRow();
        }
        DrawLineOnGrid(g, g.addRow(), 3);
        const int tr = g.addRow();
        for (int c = 3; c <= 8; ++c) g.setText(tr, c, amt(tot[size_t(c - 3)]));
        DrawLineOnGrid(g, g.addRow(), 3, QStringLiteral("="));
        g.refreshViews();
        s.lastError.clear();
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        QApplication::restoreOverrideCursor();
        ui::msgBox(e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
}

} // namespace reportwindow
