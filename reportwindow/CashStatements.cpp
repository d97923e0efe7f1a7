// The receipts and payments account of the cash and bank ledgers, the cash
// flow and fund flow statements, and the bank reconciliation.

#include "core/ui/Prompt.h"
#include "reportwindow/DayTotals.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/Statements.h"

namespace reportwindow {

namespace {

// Balances of the cash (3) and bank (4) ledgers: day totals before `before`
// (or up to `upTo`) and opening entries of any later date.
std::vector<db::Row> cashBankBalances(const db::Database& db, const QDate& day, bool upTo)
{
    const QString d = db.dialect().dateParam();
    const QString totals = upTo ? "TrDate <= " + d : "TrDate < " + d;
    // The two date tests complement each other, so no date is covered by both halves of the query.
    // For 1 April with upTo false, day totals run through 31 March and openings start on 1 April;
    // with upTo true, openings start on 2 April.
    const QString later = upTo ? "TrDate > " + d : "TrDate >= " + d;
    // A plain UNION would merge a day total and an opening entry of the same ledger and amount, so
    // two amounts of 500 would count as 500. Each half has its own date placeholder, hence the day
    // is bound twice.
    return db.rows(
        "SELECT x.LID, l.LAliasName, l.AccountGroupID, SUM(x.B) AS Balance FROM ("
        "SELECT LID, AmountD - AmountC AS B FROM tblLedgerDayTotal WHERE LID IN (3, 4) AND Optional = 0 AND " + totals +
        " UNION ALL SELECT DrLID, AmountD - AmountC FROM tblVoucher WHERE DrLID IN (3, 4) AND Optional = 0 "
        "AND TrType = 'Opening' AND " + later + ") x JOIN tblLedger l ON l.LID = x.LID "
        "GROUP BY x.LID, l.LAliasName, l.AccountGroupID ORDER BY l.AccountGroupID, l.LAliasName", {day, day});
}

// Cash ledgers first, then bank ledgers, one row each from the grid's last row.
void writeBalances(ReportGrid& g, const std::vector<db::Row>& rows, int nameCol)
{
    for (int pass = 0; pass < 2; ++pass)
        for (const db::Row& r : rows) {
            const qint64 lid = db::toInt(r["LID"]), grp = db::toInt(r["AccountGroupID"]);
            const bool cash = lid == 3 || grp == 17, bank = lid == 4 || grp == 16;
            // The first pass takes cash, the second takes bank ledgers that are not cash too, so a
            // ledger matching both tests is written once. Ledger 4 in group 17, for example,
            // appears among the cash ledgers only. A ledger that is neither is left out.
            if (pass == 0 ? !cash : (!bank || cash)) continue;
            const int line = g.lastRow();
            g.setText(line, nameCol, "    " + db::toText(r["LAliasName"]));
            g.setText(line, nameCol + 1, amt(db::toDouble(r["Balance"])));
            g.addRow();
        }
}

} // namespace

// Builds a two-sided account: opening balances and receipts in columns 0 and 1, payments and
// closing balances in columns 2 and 3. Debits of ledgers 3 and 4 are receipts and their credits
// payments, listed under the counter ledger.
void ReceiptPayment(ReportState& s, const QDate& from, const QDate& to)
{
    s.displayType = "ReceiptandPayment";
    s.show();
    s.from = from;
    s.to = to;
    s.caption = "Receipt and Payment Account from " + dateText(from) + " To " + dateText(to);
    if (to < from) {
        ui::msgBox("Fromdate is greater than todate. Please enter dates correctly", ui::Ok, ui::Icon::Information);
        return;
    }
    ReportGrid& g = s.grid;
    try {
        // The queries finish before the grid is reset, so a failing one leaves no half-built
        // statement. The opening balance excludes the From day and the closing balance includes
        // the To day, matching the moves, which include both.
        const auto openings = cashBankBalances(s.db, from, false);
        const auto closings = cashBankBalances(s.db, to, true);
        const QString d = s.db.dialect().dateParam();
        const auto moves = s.db.rows(
            "SELECT SUM(v.AmountC) AS Amountc, SUM(v.AmountD) AS Amountd, v.CrLID, v.DrLID, c.LAliasName "
            "FROM tblVoucher v JOIN tblLedger c ON v.CrLID = c.LID WHERE v.DrLID IN (3, 4) AND v.Optional = 0 "
            "AND v.TrDate BETWEEN " + d + " AND " + d + " GROUP BY v.DrLID, v.CrLID, c.LAliasName "
            "ORDER BY c.LAliasName, v.CrLID", {from, to});
        g.setCols(5);
        g.reset(1);
        g.setFormatString("<Receipt |>Amount |<Payment |>Amount ");
        const double shares[5] = {0.3, 0.15, 0.3, 0.15, 0};
        for (int c = 0; c < 5; ++c) g.setColShare(c, shares[c]);

        g.setText(1, 0, "Opening Balance");
        g.addRow();
        writeBalances(g, openings, 0);
        g.addRow();
        // Opening entries are already part of the balances, so their counter account is dropped
        // here, as are the accounts named bank and cash. The test compares the whole alias,
        // trimmed and in capitals: "Cash " is dropped, "Cash Sales" stays.
        const auto counts = [](const db::Row& r) {
            const QString a = db::toText(r["LAliasName"]).trimmed().toUpper();
            return a != "OPENING BALANCE" && a != "BANK" && a != "CASH";
        };
        for (const db::Row& r : moves)
            if (counts(r) && db::toDouble(r["Amountd"]) != 0) {
                const int line = g.lastRow();
                g.setText(line, 0, db::toText(r["LAliasName"]));
                g.setText(line, 1, amt(db::toDouble(r["Amountd"])));
                g.addRow();
            }
        int cursor = 2;
        for (const db::Row& r : moves) {
            // Payments start in row 2 beside the opening balances and use the rows the receipts
            // made; beyond those the grid grows. With the last row and the cursor both at 6, row 7
            // is added before row 6 is filled.
            if (cursor >= g.lastRow()) g.addRow();
            if (counts(r) && db::toDouble(r["Amountc"]) != 0) {
                g.setText(cursor, 2, db::toText(r["LAliasName"]));
                g.setText(cursor, 3, amt(db::toDouble(r["Amountc"])));
                ++cursor;
            }
        }
        const int caption = g.addRow();
        g.setText(caption, 2, "Closing Balance");
        g.addRow();
        // Name column 2 puts the amounts in column 3, so the closing balances count in the
        // payments total, just as the opening balances count in the receipts total.
        writeBalances(g, closings, 2);
        double receipts = 0, payments = 0;
        // The sums are read back from the cell texts, so they agree with the amounts as printed.
        // Row 0 holds the headings, and the loop has to run before the total row is added.
        for (int r = 1; r < g.rows(); ++r) {
            receipts += val(g.text(r, 1));
            payments += val(g.text(r, 3));
        }
        DrawLineOnGrid(g, g.addRow(), 0);
        const int t = g.addRow();
        g.setText(t, 0, "Total ");
        g.setText(t, 1, amt(receipts));
        g.setText(t, 3, amt(payments));
        DrawLineOnGrid(g, g.addRow(), 0);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

namespace {

// Shared body of both statements: the figures come from the same two queries, and cash only
// decides captions, column widths, layout and the sign of outflow entries.
void flow(ReportState& s, const QDate& from, const QDate& to, bool cash)
{
    s.displayType = cash ? "CashFlow" : "FundFlow";
    s.caption = cash ? "Cash Flow Statement : " + dateText(from) + " to " + dateText(to)
                     : "Fund Flow Statement from " + dateText(from) + " To " + dateText(to);
    s.from = from;
    s.to = to;
    ReportGrid& g = s.grid;
    try {
        const QString d = s.db.dialect().dateParam();
        const auto query = [&](bool in) {
            // One row per counter ledger of the group 2 ledgers. Debits and credits are selected
            // apart, so a ledger with one entry of 500 debit and another of 200 credit shows 500
            // in the inflow and 200 in the outflow, not a net 300.
            return s.db.rows(
                QString("SELECT SUM(%1) AS Balance, c.LAliasName AS LAliasNameC, c.LID FROM tblVoucher v "
                        "JOIN tblLedger o ON v.DrLID = o.LID JOIN tblLedger c ON v.CrLID = c.LID "
                        "WHERE o.AccountGroupID = 2 AND v.TrDate BETWEEN " + d + " AND " + d + " AND %2 <> 0 "
                        "GROUP BY c.LAliasName, c.LID ORDER BY c.LAliasName, c.LID")
                    .arg(in ? "v.AmountD - v.AmountC" : "v.AmountC - v.AmountD", in ? "v.AmountD" : "v.AmountC"),
                {from, to});
        };
        const auto inflow = query(true);
        const auto outflow = query(false);
        g.setCols(9);
        g.reset(0);
        g.setFormatString("<Particulars     |>SubTotal  |>Amount");
        const double shares[3] = {0.5, cash ? 0.1 : 0.2, cash ? 0.1 : 0.2};
        for (int c = 0; c < 9; ++c) g.setColShare(c, c < 3 ? shares[c] : 0);
        g.setText(0, 0, "Particulars");
        const auto captionRow = [&](const QString& text) {
            const int r = g.addRow();
            g.setText(r, 0, text);
            g.setBold(r, 0);
            if (GridCell* c = g.cellRef(r, 0)) c->fontName = "Tahoma";
        };
        const auto totalRow = [&](const QString& text, double value) {
            const int r = g.addRow();
            g.setText(r, 0, text);
            g.setText(r, 2, amt(value));
            for (int c : {0, 2}) {
                g.setBold(r, c);
                g.setUnderline(r, c);
                if (GridCell* cell = g.cellRef(r, c)) cell->fontName = "Tahoma";
            }
        };
        // Entry rows; each caption is followed at once by the row of the first entry.
        const auto entries = [&](const std::vector<db::Row>& rows, bool out) {
            double total = 0;
            int r = g.addRow();
            for (const db::Row& row : rows) {
                double b = db::toDouble(row["Balance"]);
                if (b == 0) continue;
                // Only the cash flow drops the sign: an outflow of -50 is shown and added as 50
                // there, but stays -50 in the fund flow and lowers its total.
                if (out && cash) b = std::abs(b);
                g.setText(r, 0, db::toText(row["LAliasNameC"]));
                g.setText(r, 1, amt(b));
                g.setText(r, 3, QString::number(db::toInt(row["LID"])));
                total += val(g.text(r, 1));
                r = g.addRow();
            }
            // The loop keeps one empty row ahead of the entries; this removes the one left over.
            // With no entries it is the row added at the start, so nothing remains and the total
            // is 0.
            g.removeRow(g.lastRow());
            return total;
        };
        const auto ruleRow = [&] {
            const int r = g.addRow();
            g.setText(r, 0, QString(128, '_'));
            g.setText(r, 1, QString(48, '_'));
            g.setText(r, 2, QString(32, '_'));
        };
        g.addRow();
        double in = 0, out = 0;
        if (cash) {
            captionRow("IN FLOW");
            in = entries(inflow, false);
            g.setText(g.addRow(), 1, QString(36, '_') + "-");
            totalRow("Total cash Inflow", in);
            ruleRow();
            g.addRow();
            captionRow("OUT FLOW");
            out = entries(outflow, true);
            g.addRow();
            totalRow("Total cash Outflow", out);
            g.addRow();
            totalRow("Net Flow   [ Inflow - Outflow ]", in - out);
        } else {
            captionRow("Source of Fund");
            in = entries(inflow, false);
            g.addRow();
            totalRow("Total Fund Inflow", in);
            g.addRow();
            g.addRow();
            captionRow("Application of Fund");
            ruleRow();
            g.addRow();
            out = entries(outflow, true);
            g.addRow();
            totalRow("Total Application of Fund", out);
            g.addRow();
            // The caption carries the sign, so the amount is shown without it: 1000 in and 1200
            // out gives a release of 200. Equal totals also read as a release, of 0.
            totalRow(in - out > 0 ? "Increase of Working Capital" : "Release of Working Capital", std::abs(in - out));
        }
        g.setText(g.addRow(), 0, " ");
        g.setText(g.addRow(), 0, " ");
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

} // namespace

void FillCashFlow(ReportState& s, const QDate& from, const QDate& to) { flow(s, from, to, true); }
void FillFundFlow(ReportState& s, const QDate& from, const QDate& to) { flow(s, from, to, false); }

// Works back from the books to the bank: entries the bank has not counted yet are undone on the
// book balance. From appears only in the caption; the balance and the uncleared entries reach back
// without a lower date limit.
void BankReconciliation(ReportState& s, const QDate& from, const QDate& to)
{
    s.displayType = "BankReconciliation";
    s.caption = "Bank Reconciliation statement as between " + dateText(from) + " and " + dateText(to);
    ReportGrid& g = s.grid;
    try {
        const QString d = s.db.dialect().dateParam();
        // The books' balance of the bank ledgers up to To, uncleared entries included.
        const double books = db::toDouble(s.db.scalar(
            "SELECT SUM(t.AmountD - t.AmountC) FROM tblLedgerDayTotal t JOIN tblLedger l ON l.LID = t.LID "
            "WHERE l.AccountGroupID = 16 AND t.TrDate <= " + d, {to}));
        // Uncleared bank entries up to To: what the bank has not yet counted.
        const auto pending = [&](bool increases) {
            // A credit of the bank ledger has lowered the book balance but not yet the bank's, so
            // it belongs to the entries that increase; a debit is the reverse.
            return s.db.rows(
                QString("SELECT %1 AS LName, v.TrType, v.TrDate, v.Particulars, v.UserNarration, v.Optional, %2 AS Amount "
                        "FROM tblVoucher v JOIN tblLedger o ON v.DrLID = o.LID JOIN tblLedger c ON v.CrLID = c.LID "
                        "WHERE o.AccountGroupID = 16 AND v.Optional <> 0 AND " + stillUncleared("v") +
                        " AND v.TrDate <= " + d + " AND %3 <> 0 "
                        "AND v.TrType IN ('Payment', 'Receipt', 'Contra', 'Journal', 'Debit Note', 'Credit Note', "
                        "'DebitNote', 'CreditNote') ORDER BY v.TrDate, v.MainID")
                    .arg(increases ? "o.LName" : "c.LName", increases ? "v.AmountC" : "v.AmountD",
                         increases ? "v.AmountC" : "v.AmountD"),
                {to});
        };
        const auto up = pending(true);
        const auto down = pending(false);
        g.setCols(9);
        g.reset(1);
        g.setFormatString("<Particulars |<VchType  |<VchDate |3|<Narration|<Status|>Amount");
        const double shares[9] = {0.3, 0.1, 0.1, 0, 0.2, 0.1, 0.1, 0.1, 0};
        for (int c = 0; c < 9; ++c) g.setColShare(c, shares[c]);
        g.setText(1, 0, "Closing Balance as per Books ");
        g.setBold(1, 0);
        g.setUnderline(1, 0);
        g.setText(1, 6, amt(books));
        const auto heading = [&](int r, const QString& text) {
            g.setText(r, 0, text);
            g.setBold(r, 0);
        };
        heading(g.addRow(), "Entries that increases Bank Balance ");
        const auto list = [&](const std::vector<db::Row>& rows) {
            g.addRow();
            // This second row receives the first entry; the one before it stays blank below the
            // heading. Each entry adds the row for the next, so an empty row is left at the end.
            g.addRow();
            double total = 0;
            for (const db::Row& r : rows) {
                const int line = g.lastRow();
                g.setText(line, 0, "      " + db::toText(r["LName"]));
                g.setText(line, 1, db::toText(r["TrType"]));
                g.setText(line, 2, dateText(db::toDate(r["TrDate"])));
                g.setText(line, 3, db::toText(r["Particulars"]));
                g.setText(line, 4, db::toText(r["UserNarration"]));
                // The query returns only nonzero Optional values, so Posted means a value other
                // than 0 and 1.
                g.setText(line, 5, db::toInt(r["Optional"]) == 1 ? "Pending" : "Posted");
                g.setText(line, 6, amt(db::toDouble(r["Amount"])));
                total += val(g.text(line, 6));
                g.addRow();
            }
            return total;
        };
        const double increases = list(up);
        const int next = g.addRow();
        // The row is added either way; only the heading depends on there being entries. For an
        // empty result list returns 0, which leaves the balance below unchanged.
        if (!down.empty()) heading(next, "Entries that Decreases Bank Balance ");
        const double decreases = list(down);
        g.addRow();
        const int rule = g.addRow();
        g.setText(rule, 0, QString(67, '_'));
        for (int c = 1; c <= 6; ++c) g.setText(rule, c, QString(49, '_'));
        const int bal = g.addRow();
        heading(bal, "Bank Balance");
        // With books at 10000, uncleared credits of 1500 and uncleared debits of 400, the bank
        // balance is 11100.
        g.setText(bal, 6, amt(books + increases - decreases));
        g.setText(g.addRow(), 6, QString(47, '='));
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
    }
}

} // namespace reportwindow
