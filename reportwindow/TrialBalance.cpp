// The trial balance and the negative-ledger statement: group lines with their
// ledgers, from the ledgers' day totals.

#include "core/ui/Prompt.h"
#include "reportwindow/DayTotals.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/Statements.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace reportwindow {

namespace {

// Serves ledger names as well as group names; the queries turn a missing group name into NONE,
// which ends up here.
QString groupLabel(const QString& name) { return name.isEmpty() || name.compare("NONE", Qt::CaseInsensitive) == 0 ? "OPENING BALANCE" : name; }

void setUpTrialGrid(ReportGrid& g)
{
    g.setCols(10);
    // Leaves one empty data row, where the first group is written. The headings follow because a
    // reset forgets texts.
    g.reset(1);
    g.setFormatString("<Particulars|>Debit  |>Credit  |>VchNo  |SkipX||>Debit  |>Credit|||");
    // Of a 15000 twip grid, column 0 gets 7500 and columns 1 and 2 get 3000 each. Columns 3 and 4
    // have no width but hold each line's id and kind.
    for (int c = 0; c < 10; ++c) g.setColShare(c, c == 0 ? 0.5 : (c <= 2 ? 0.2 : 0));
}

// Expects the blank row that the callers' loops leave at the end and adds another before the first
// line.
void trialFoot(ReportGrid& g, double debit, double credit)
{
    g.addRow();
    DrawLineOnGrid(g, g.addRow(), 1);
    const int t = g.addRow();
    g.setText(t, 1, plainNumber(debit));
    g.setText(t, 2, plainNumber(credit));
    DrawLineOnGrid(g, g.addRow(), 1);
    FillStyletoFlexGrid(g);
}

} // namespace

// Draws each group's balance and, in detail, its ledgers beneath it. The foot adds up the group
// lines only, since the ledger lines are already contained in them.
void TrialBalance(ReportState& s, const QDate& from, const QDate& to)
{
    s.displayType = "TrialBalance";
    s.from = from;
    s.to = to;
    s.helpContext = 4000;
    s.showDayBook = false;
    s.showRefresh = s.showDetail = true;
    ReportGrid& g = s.grid;
    try {
        // One pass over the day totals: each ledger's balance with its
        // group's balance and the group's place in the groups' name order.
        const QString v = periodTotals(s.db);
        // The two dates fill placeholders inside the text from periodTotals. The window sums
        // repeat the group's balance on every ledger row, so any one row of a group is enough to
        // build its line.
        const auto rows = s.db.rows(
            "SELECT x.G, x.Balance, x.P, x.N, x.LID, x.RawG, "
            "SUM(x.D) OVER (PARTITION BY x.P, x.RawG) - SUM(x.C) OVER (PARTITION BY x.P, x.RawG), "
            "DENSE_RANK() OVER (ORDER BY x.P) FROM (SELECT COALESCE(l.AccountGroupID, 0) AS G, "
            "l.AccountGroupID AS RawG, UPPER(COALESCE(l.GroupName, 'NONE')) AS P, l.LAliasName AS N, l.LID, v.D, "
            "v.C, v.D - v.C AS Balance FROM " + v + " v JOIN tblLedger l ON v.LID = l.LID) x "
            "ORDER BY x.N DESC, x.LID DESC", {from, to});
        // Ledgers show while the button is not pressed, the reverse of the two-sided statements.
        const bool detail = !s.detailPressed;
        // The groups by name (then id), each once; its ledgers in name order.
        struct Group { qint64 rank; QVariant rawId; qint64 id; QString name; double balance; };
        std::vector<Group> groups;
        QSet<QString> seen;
        // Points into `rows`, which must stay unchanged until the grid is drawn. A QMultiHash
        // lists the last inserted value first, hence the descending query: C, B, A come back as A,
        // B, C.
        QMultiHash<qint64, const db::Row*> ledgersOf;
        for (const db::Row& r : rows) {
            // The zero character keeps name and id apart: "A1" with 2 and "A" with 12 would
            // otherwise both read "A12". A missing id stays distinct from id 0.
            const QString key = db::toText(r[2]) + QChar(0) + (r[5].isNull() ? QString("null") : db::toText(r[5]));
            if (!seen.contains(key)) {
                seen.insert(key);
                groups.push_back({db::toInt(r[7]), r[5], db::toInt(r[0]), db::toText(r[2]), db::toDouble(r[6])});
            }
            // Drops ledgers that balance to nothing within rounding noise; their group still gets
            // its line.
            if (detail && std::abs(db::toDouble(r[1])) > 0.0000001)
                ledgersOf.insert(db::toInt(r[0]), &r);   // values() gives them back in name order
        }
        // The rank follows the database's own name order, so names are not compared again here.
        // Under one name, groups with an id come first, by id, and one without an id comes last.
        std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
            if (a.rank != b.rank) return a.rank < b.rank;
            if (a.rawId.isNull() != b.rawId.isNull()) return b.rawId.isNull();
            return db::toInt(a.rawId) < db::toInt(b.rawId);
        });
        s.caption = "Trial balance from :" + dateText(from) + "  To   " + dateText(to);
        setUpTrialGrid(g);
        double debit = 0, credit = 0;
        for (const Group& grp : groups) {
            // Each line fills the blank last row and then appends the next one.
            const int r = g.lastRow();
            if (detail) for (int c = 0; c < 3; ++c) g.setBold(r, c);
            g.setText(r, 0, groupLabel(grp.name));
            g.setText(r, 4, "GROUP");
            const double b = grp.balance;
            // A debit balance is positive. -250.5 shows as 250.50 under Credit, and so does a zero
            // balance as 0.00.
            const int col = b > 0 ? 1 : 2;
            // The total takes the shown text back as a number, so the foot matches the printed
            // lines: with two decimals, 10.004 twice adds up to 20, not 20.008.
            g.setText(r, col, amt(std::abs(b)));
            (b > 0 ? debit : credit) += val(g.text(r, col));
            g.setText(r, 3, QString::number(grp.id));
            g.addRow();
            if (!detail) continue;
            for (const db::Row* l : ledgersOf.values(grp.id)) {
                const int lr = g.lastRow();
                g.setText(lr, 0, "     " + groupLabel(db::toText((*l)[3])));
                const double lb = db::toDouble((*l)[1]);
                g.setText(lr, lb > 0 ? 1 : 2, amt(std::abs(lb)));
                g.setText(lr, 3, QString::number(db::toInt((*l)[4])));
                g.setText(lr, 4, "LEDGER");
                g.addRow();
            }
        }
        trialFoot(g, debit, credit);
    } catch (const db::DbError& e) {
        // A failed query arrives here before the caption and grid are touched, so the previous
        // rows stay.
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

// Lists, under every group heading, the ledgers whose balance lies on the side opposite to the
// group's nature. Only ledger lines carry amounts and count in the foot.
void FillNegativeBalance(ReportState& s, const QDate& from, const QDate& to)
{
    s.displayType = "NegativeLedger";
    s.from = from;
    s.to = to;
    s.showDayBook = false;
    s.showRefresh = s.showDetail = true;
    s.helpContext = 4000;
    ReportGrid& g = s.grid;
    try {
        const QString v = periodTotals(s.db);
        // The inner join to tblAccountGroup supplies the nature and leaves out ledgers without a
        // matching group.
        const auto groups = s.db.rows(
            "SELECT COALESCE(l.GroupName, 'NONE') AS GroupName, COALESCE(l.AccountGroupID, 0) AS GID, g.Nature "
            "FROM " + v + " v JOIN tblLedger l ON v.LID = l.LID JOIN tblAccountGroup g "
            "ON g.AccountGroupID = l.AccountGroupID "
            "GROUP BY COALESCE(l.GroupName, 'NONE'), COALESCE(l.AccountGroupID, 0), g.Nature ORDER BY 1, 2", {from, to});
        const bool detail = !s.detailPressed;
        // Holds copies of the rows, because the result they come from lasts only as long as the
        // loop reading it.
        QMultiHash<qint64, db::Row> ledgersOf;
        if (detail)
            for (const db::Row& l : s.db.rows(
                     "SELECT COALESCE(l.AccountGroupID, 0) AS G, l.LAliasName, l.LID, SUM(v.D) - SUM(v.C) AS Balance "
                     "FROM " + v + " v JOIN tblLedger l ON v.LID = l.LID WHERE l.LID NOT IN (6, 7) "
                     "GROUP BY COALESCE(l.AccountGroupID, 0), l.LAliasName, l.LID "
                     "HAVING ABS(SUM(v.D) - SUM(v.C)) > 0.0000001 ORDER BY l.LAliasName DESC, l.LID DESC", {from, to}))
                ledgersOf.insert(db::toInt(l[0]), l);
        s.caption = "Negative balance from :" + dateText(from) + "  To   " + dateText(to);
        setUpTrialGrid(g);
        double debit = 0, credit = 0;
        static const QStringList debitNatures = {"CURRENT ASSET", "CUSTOMER", "DIRECT EXPENSE", "INDIRECT EXPENSE",
                                                 "FIXED ASSET"};
        for (const db::Row& grp : groups) {
            const int r = g.lastRow();
            if (detail) for (int c = 0; c < 3; ++c) g.setBold(r, c);
            const QString nature = db::toText(grp[2]);
            g.setText(r, 0, groupLabel(db::toText(grp[0])));
            g.setText(r, 4, "GROUP");
            g.setText(r, 5, nature);
            g.setText(r, 3, QString::number(db::toInt(grp[1])));
            g.addRow();
            if (!detail) continue;
            // Natures outside the list are treated as credit natures.
            const bool debitNature = debitNatures.contains(nature.toUpper());
            for (const db::Row& l : ledgersOf.values(db::toInt(grp[1]))) {
                const double b = db::toDouble(l[3]);
                // A CUSTOMER ledger at -300 is listed with 300.00 under Credit, while one at 300
                // is skipped. Under a credit nature it is the other way round.
                if (debitNature ? !(b < 0) : !(b > 0)) continue;
                const int lr = g.lastRow();
                g.setText(lr, 0, "     " + groupLabel(db::toText(l[1])));
                g.setText(lr, b > 0 ? 1 : 2, amt(std::abs(b)));
                (b > 0 ? debit : credit) += val(amt(std::abs(b)));
                g.setText(lr, 3, QString::number(db::toInt(l[2])));
                // Ledger lines carry the nature here, not "LEDGER" as in the trial balance; group
                // lines keep theirs in column 5.
                g.setText(lr, 4, nature);
                g.addRow();
            }
        }
        trialFoot(g, debit, credit);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

} // namespace reportwindow
