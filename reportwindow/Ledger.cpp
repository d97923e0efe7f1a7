// Ledger statements: one ledger's book for a period, the ledgers of a group
// one below the other, and a ledger's plain balance up to a date.

#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "printing/GridSource.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/Statements.h"

namespace reportwindow {

namespace {

// Blank means no text in any column, including those without a width; row data and formatting do
// not count.
bool rowBlank(const ReportGrid& g, int r)
{
    for (int c = 0; c < g.cols(); ++c)
        if (!g.text(r, c).isEmpty()) return false;
    return true;
}

// The row a new block starts in: the grid's last row when it is still empty.
int appendLine(ReportGrid& g)
{
    // Row 0 is not reused even when blank: with a single row in the grid a new one is added.
    if (g.rows() > 1 && rowBlank(g, g.lastRow())) return g.lastRow();
    return g.addRow();
}

// The side follows the sign of debit less credit: 1000 and 400 give 600 Dr, 400 and 1000 give 600
// Cr, and 0 reads Cr. An empty separator also switches the number format from amt to fixed2.
QString balanceText(double debit, double credit, const QString& sep)
{
    const double b = debit - credit;
    return (sep.isEmpty() ? fixed2(std::abs(b)) : amt(std::abs(b))) + sep + (b > 0 ? "Dr" : "Cr");
}

// Draws one ledger's block. While the entries are drawn, the grid's last row is the blank one to
// fill next, so a step that fills it also adds the next. alias is overwritten with the stored
// name. Database errors pass to the caller and leave the rows drawn so far in the grid.
bool drawLedger(ReportState& s, qint64 ledgerID, const QDate& from, const QDate& to, QString& alias,
                bool blnContinue, const QString& combinationLID)
{
    ReportGrid& g = s.grid;
    const QString d = s.db.dialect().dateParam();
    // The contra ledgers a caller restricts the statement to, each a bound value.
    QString extra;
    db::Params extraParams;
    // A list such as "12,15" becomes IN (?,?) with 12 and 15 bound. Both queries below put this
    // condition last, so its values must also come last in their parameters.
    if (!combinationLID.trimmed().isEmpty()) {
        QStringList marks;
        for (const QString& id : combinationLID.split(',', Qt::SkipEmptyParts)) {
            marks << "?";
            extraParams << qint64(val(id));
        }
        extra = " AND v.CrLID IN (" + marks.join(',') + ")";
    }
    alias = db::toText(s.db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {ledgerID}));

    double opening = 0;
    // Postings of type Opening count here whatever their date, which is why the period query below
    // leaves them out; otherwise they would count twice.
    if (ledgerID > 0) {
        db::Params p{ledgerID, from};
        p += extraParams;
        // Own rows: the ledger's credit (AmountC) less its debit is the mirror rows' balance.
        opening = db::toDouble(s.db.scalar(
            "SELECT SUM(v.AmountC) - SUM(v.AmountD) FROM tblVoucher v JOIN tblLedger c ON v.CrLID = c.LID "
            "WHERE v.Optional = 0 AND v.DrLID = ? AND (v.TrDate < " + d + " OR v.TrType = 'Opening')" + extra, p));
    }
    s.from = from;
    s.to = to;
    s.caption = ("Ledger Balance :" + alias + "   " + captionDate(from) + "  To   " + captionDate(to)).toUpper();
    g.setCols(10);
    const double shares[10] = {0.09, 0.2, 0.09, 0.1, 0, 0, 0.1, 0.1, 0.13, 0};
    // Columns 4, 5 and 9 get no share of the width; 4 and 5 still carry each line's TrID and
    // reference.
    for (int c = 0; c < 10; ++c) g.setColShare(c, shares[c]);
    if (!blnContinue) g.reset(1);

    const int title = appendLine(g);
    g.setText(title, 0, "Ledger ");
    g.setText(title, 1, alias);
    g.setBold(title, 1);
    g.setUnderline(title, 1);
    // Ledgers printed one below the other: a page going on with this one names it.
    g.setRowData(title, printing::kTitleRowData);
    const int head = g.addRow();
    const char* heads[10] = {"VchDate", "Particulars", "VchType", "VchNo", "", "", "Debit", "Credit", "Balance", ""};
    for (int c = 0; c < 10; ++c) g.setText(head, c, heads[c]);
    g.setRowData(head, printing::kCaptionRowData);   // the captions: the heading of a printed page
    g.addRow();
    s.show();

    double debitTotal = 0, creditTotal = 0;
    bool drawn = false;
    const auto running = [&] { return amt(std::abs(debitTotal - creditTotal)) + (debitTotal - creditTotal > 0 ? " Dr" : " Cr"); };
    if (opening != 0) {
        const int r = g.lastRow();
        g.setText(r, 0, dateText(from));
        g.setText(r, 1, "Opening Balance");
        // A negative opening is a debit balance: own rows with 1000 debit and 200 credit give 200
        // - 1000 = -800, shown as 800 under Debit.
        g.setText(r, 6, amt(opening < 0 ? std::abs(opening) : 0));
        g.setText(r, 7, amt(opening > 0 ? opening : 0));
        debitTotal = val(g.text(r, 6));
        creditTotal = val(g.text(r, 7));
        g.setText(r, 8, running());
        g.addRow();
        drawn = true;
    }

    QString where = "v.Optional = 0 AND v.DrLID = ?";
    db::Params p{ledgerID};
    if (ledgerID != 0) {
        where += " AND v.TrDate BETWEEN " + d + " AND " + d + " AND v.TrType <> 'Opening'";
        p << from << to;
    }
    p += extraParams;
    // The aliases name the opposite side: Credit sums AmountD and ends in the Debit column, Debit
    // sums AmountC and ends in the Credit column. DocFirst keeps a document's lines together, as
    // the merging below compares neighbours. Say one document has lines at MainID 5 and 9, and
    // another, of the same date, type and SortOrder, has 7: DocFirst is 5, 5 and 7, and the order
    // becomes 5, 9, 7.
    const auto rows = s.db.rows(
        "SELECT c.LID, v.Particulars AS refno, v.UserNarration, c.LAliasName AS AliasName, v.TrType, v.VchNo, "
        "v.SortOrder, v.TrDate, v.TrID, SUM(v.AmountD) AS Credit, SUM(v.AmountC) AS Debit, "
        "MIN(v.MainID) AS FirstID, MIN(MIN(v.MainID)) OVER (PARTITION BY v.TrType, v.Particulars) AS DocFirst "
        "FROM tblVoucher v JOIN tblLedger c ON v.CrLID = c.LID WHERE " + where + extra +
        " GROUP BY v.Particulars, v.SortOrder, c.LAliasName, v.UserNarration, c.LID, v.TrDate, v.TrID, "
        "v.Narration, v.TrType, v.VchNo "
        "ORDER BY v.TrDate, v.TrType DESC, v.SortOrder, DocFirst, FirstID", p);
    QString prevKey;
    for (size_t i = 0; i < rows.size(); ++i) {
        const db::Row& row = rows[i];
        const int r = g.lastRow();
        const QString key = db::toText(row["TrType"]) + db::toText(row["refno"]);
        const double credit = db::toDouble(row["Credit"]), debit = db::toDouble(row["Debit"]);
        g.setText(r, 0, dateText(db::toDate(row["TrDate"])));
        g.setText(r, 2, db::toText(row["TrType"]));
        g.setText(r, 3, db::toText(row["VchNo"]));
        g.setText(r, 4, db::toText(row["TrID"]));
        g.setText(r, 5, db::toText(row["refno"]));
        creditTotal += val(amt(debit));
        debitTotal += val(amt(credit));
        // No row was added after the previous line of this document, so the last row is still its
        // own. Contra lines of 100 and 50 end as one line of 150 with both names.
        if (key == prevKey) {
            g.setText(r, 1, g.text(r, 1) + "," + db::toText(row["AliasName"]));
            g.setText(r, 7, amt(val(g.text(r, 7)) + debit));
            g.setText(r, 6, amt(val(g.text(r, 6)) + credit));
        } else {
            g.setText(r, 1, QString(debit <= 0 ? "To " : "By ") + db::toText(row["AliasName"]));
            g.setText(r, 7, amt(debit));
            g.setText(r, 6, amt(credit));
        }
        g.setText(r, 8, running());
        drawn = true;
        prevKey = key;
        const QString narration = db::toText(row["UserNarration"]);
        const bool sameNext = i + 1 < rows.size() &&
            db::toText(rows[i + 1]["TrType"]) + db::toText(rows[i + 1]["refno"]) == key;
        // The row stays open while the next record has the same key, so the narration comes from
        // the document's last record. The look-ahead must build its key exactly as above.
        if (sameNext) continue;
        const int n = g.addRow();
        if (!blank(narration)) {
            g.setText(n, 1, "  " + narration);
            g.setRowHeight(n, 200);
            g.setItalic(n, 1);
            g.setFontSize(n, 1, 8);
            g.addRow();
        }
    }
    // The cheques still pending show also where they are the ledger's only
    // entry (one carried from the year before).
    const QVariant pending = s.db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE DrLID = ? AND "
                                         "Optional <> 0 AND " + stillUncleared("tblVoucher"), {ledgerID});
    // SUM over no rows is NULL, which tells a ledger without pending entries from one whose
    // entries cancel to 0.
    if (pending.isValid() && !pending.isNull()) drawn = true;
    // The block is removed from the bottom up to its title, so ledgers drawn above it stay.
    if (!drawn) {
        while (g.lastRow() >= title) g.removeRow(g.lastRow());
        if (g.rows() < 2) g.setRows(2);
        return true;
    }
    DrawLineOnGrid(g, g.lastRow(), 0);
    g.addRow();
    const int totals = g.addRow();
    g.setText(totals, 6, fixed2(debitTotal));
    g.setText(totals, 7, fixed2(creditTotal));
    DrawLineOnGrid(g, g.addRow(), 0);
    const int closing = g.addRow();
    g.setText(closing, 7, "Balance");
    g.setBold(closing, 7);
    // The closing balance is written before the pending amount joins the totals. Totals of 1000
    // and 400 close at 600 Dr; a pending amount of -100 then gives 500 Dr on the uncleared line.
    g.setText(closing, 8, balanceText(debitTotal, creditTotal, {}));
    g.setBold(closing, 8);
    g.setUnderline(closing, 8);
    DrawLineOnGrid(g, g.addRow(), 0);
    const int uncleared = g.addRow();
    if (pending.isValid() && !pending.isNull()) {
        const double pv = db::toDouble(pending);
        g.setText(uncleared, 1, "Total Uncleared Balance");
        if (pv > 0) {
            g.setText(uncleared, 6, fixed2(pv));
            debitTotal += val(fixed2(pv));
        } else {
            g.setText(uncleared, 7, fixed2(std::abs(pv)));
            creditTotal += val(fixed2(std::abs(pv)));
        }
        g.setText(uncleared, 8, balanceText(debitTotal, creditTotal, {}));
    }
    DrawLineOnGrid(g, g.addRow(), 0);
    if (!blnContinue) FillStyletoFlexGrid(g);
    return true;
}

} // namespace

// The state takes the alias as passed in, before drawLedger replaces the caller's variable with
// the stored name.
void FillLedger(ReportState& s, qint64 ledgerID, const QDate& from, const QDate& to, QString& ledgerAliasName,
                bool blnContinue, const QString& combinationLID)
{
    s.displayType = "FillLedger";
    s.ledgerID = ledgerID;
    s.ledgerAliasName = ledgerAliasName;
    s.from = from;
    s.to = to;
    s.showDayBook = false;
    s.showRefresh = true;
    try {
        drawLedger(s, ledgerID, from, to, ledgerAliasName, blnContinue, combinationLID);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

// Builds a condition for a larger query; voucher must be the table name or alias used there. A
// voucher with no note, or whose note has a NULL status, passes. A status of " bounced " fails,
// since it is trimmed and upper-cased first.
QString stillUncleared(const QString& voucher)
{
    return "NOT EXISTS (SELECT 1 FROM tblNotes n WHERE n.VchType = " + voucher + ".TrType AND n.VchId = " + voucher +
           ".RefNo AND UPPER(TRIM(n.ChequeStatus)) IN ('BOUNCED', 'CANCELLED'))";
}

// Positive when debits exceed credits; Optional is not tested. An empty result means the query
// failed and the message was already shown, so it must not be read as a balance of 0.
std::optional<double> GetLedgerBalance(const db::Database& db, qint64 ledgerID, const QDate& asOnDate)
{
    try {
        return db::toDouble(db.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblLedgerDayTotal "
                                      "WHERE LID = ? AND TrDate <= " + db.dialect().dateParam(),
                                      {ledgerID, asOnDate}));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return std::nullopt;
    }
}

// Clears the grid once, then lets each ledger continue below the one before. Group 0 also finds
// ledgers whose AccountGroupID is NULL. The state ends up describing the last ledger handled.
void ShowLedgersOnGroup(ReportState& s, qint64 groupID, const QDate& from, const QDate& to)
{
    try {
        s.grid.reset(1);
        const auto ledgers = s.db.rows(
            "SELECT LID, LAliasName FROM tblLedger WHERE COALESCE(AccountGroupID, 0) = ? ORDER BY LID", {groupID});
        for (const db::Row& l : ledgers) {
            QString alias = db::toText(l[1]);
            s.displayType = "FillLedger";
            s.ledgerID = db::toInt(l[0]);
            s.ledgerAliasName = alias;
            s.from = from;
            s.to = to;
            drawLedger(s, db::toInt(l[0]), from, to, alias, true, {});
        }
    } catch (const db::DbError&) {
        // The run ends where it stood.
    }
}

// Does not clear the grid, so the blocks go below what it holds. displayType lasts until the first
// ledger is found, as each ledger sets FillLedger.
void ShowGroupLedger(ReportState& s, const QStringList& selectedGroups, const QString& currentText,
                     const QDate& from, const QDate& to, const QString& displayType)
{
    s.displayType = displayType;
    s.grid.gridLineColor = QColor(Qt::white);
    try {
        for (const QString& group : selectedGroups) {
            const auto ledgers = s.db.rows(
                "SELECT LID, LAliasName FROM tblLedger WHERE GroupName = ? ORDER BY LAliasName", {group});
            for (const db::Row& l : ledgers) {
                QString alias = db::toText(l[1]);
                s.displayType = "FillLedger";
                s.ledgerID = db::toInt(l[0]);
                s.ledgerAliasName = alias;
                s.from = from;
                s.to = to;
                drawLedger(s, db::toInt(l[0]), from, to, alias, true, {});
            }
        }
        // Set after the loop, because drawLedger writes a caption of its own for each ledger.
        s.caption = ("Ledger Balance of ledgers under group :" + currentText + "   " + captionDate(from) + "  To   " +
                     captionDate(to)).toUpper();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

} // namespace reportwindow
