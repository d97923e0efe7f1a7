// Bill-wise outstanding (FillOutstanding) and party balances (Outstanding).

#include "reportwindow/AccountsBooks.h"

#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "printing/GridSource.h"
#include "reportwindow/GridHelpers.h"

#include <QApplication>
#include <QHash>
#include <QUuid>
#include <cmath>

namespace reportwindow {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);          // 12632256
// The number has blue in its high byte, so the bytes 80 C0 FF are read backwards: red FF, green
// C0, blue 80.
const QColor kPeriodBack(0xFF, 0xC0, 0x80);      // 8438015 (&H80C0FF)

// One voucher's postings summed, read from the rows whose contra ledger is the party. The query
// picks a customer's bills by AmountC and a supplier's by AmountD, and the grid shows credit and
// debit added together. A default Bill, known by its invalid date, stands in for a party without
// bills.
struct Bill {
    QDate date;
    QString type, particulars, vchNo;
    double credit = 0, debit = 0;
};

struct Payment {
    QDate date;
    QString type, particulars;
    double amount = 0;
};

// Filled by position from a braced list, so reordering the fields breaks the code that reads the
// parties. There the area is query field 5 and the target is field 4.
struct Party {
    qint64 lid = 0;
    QString alias, creditDays, address, area;
    double target = 0;
};

QString oneLine(QString s)
{
    // The pair must go first: "A\r\nB" then becomes "A,B", while replacing the single characters
    // first would give "A,,B".
    s.replace(QStringLiteral("\r\n"), QStringLiteral(","));
    s.replace(QLatin1Char('\r'), QLatin1Char(','));
    s.replace(QLatin1Char('\n'), QLatin1Char(','));
    return s;
}

// The statements' own rows kept aside for the period view and amount limit.
struct RowCopy {
    QVector<GridCell> cells;
    qint32 data = 0;
};

// Copies whole cells and the row data by value, so the line survives when the grid is cut down.
RowCopy copyRow(const ReportGrid& g, int r)
{
    RowCopy c;
    for (int col = 0; col < g.cols(); ++col) c.cells << g.cell(r, col);
    c.data = g.rowData(r);
    return c;
}

// Stops at the narrower of copy and grid, so the two may differ in width.
void pasteRow(ReportGrid& g, int r, const RowCopy& c)
{
    for (int col = 0; col < c.cells.size() && col < g.cols(); ++col)
        if (GridCell* p = g.cellRef(r, col)) *p = c.cells[col];
    g.setRowData(r, c.data);
}

} // namespace

// The lower bound is excluded and the upper one included: "30-60" takes days 31 to 60 and leaves
// day 30 to "0-30", so adjoining periods do not share a day. Text without a dash matches nothing.
bool inDelayPeriod(const QString& period, int days)
{
    const int dash = period.indexOf(QLatin1Char('-'));
    if (dash < 0) return false;
    const double from = Numbers::Val(period.left(dash));
    double to = Numbers::Val(period.mid(dash + 1));
    // From 180 days up the upper bound is ignored in effect: "180-365" also takes a bill 400 days
    // old.
    if (from >= 180) to = 1000000;
    return days > from && days <= to;
}

// The key is made on the first call and stays the same until the program ends. A new start gets a
// new key, so rows of an earlier run do not match it; FillOutstanding removes those by their
// MadeOn date.
QString outstandingStation()
{
    static const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}

// The steps depend on their order. Parties and balances are read, then bills and payments;
// payments are set against the oldest bills and what stays open is drawn; the report table is
// filled from that full grid; only then does the amount limit or the period view cut the grid
// down. If both are given, the amount limit wins. An ID of 0 or a blank area means no restriction.
void FillOutstanding(ReportState& s, qint64 ledgerId, const QDate& toDate, const QString& areaName,
                     qint64 salesManId, const QString& criteria, bool supplier,
                     const std::vector<ListEntry>* periods, double amountLimit, const QString&, int)
{
    s.displayType = QStringLiteral("OUTSTANDINGBILL");
    s.to = toDate;
    s.caption = QStringLiteral("Customer OutStanding :") + criteria + QStringLiteral("  as on   ") + captionDate(toDate);
    const db::Database& db = s.db;
    const QString d = db.dialect().dateParam();
    ReportGrid& g = s.grid;
    try {
        // The parties: the group's ledgers with postings, narrowed by ledger
        // and area; those whose postings up to the date do not come to 0 in
        // whole units (a bill paid after the date is still open on it).
        // Their balances come from the ledgers' day totals, which the
        // triggers on the postings keep (a few rows per ledger and day
        // instead of every posting).
        QString partyFilter = QStringLiteral("l.AccountGroupID = ?");
        // The filter text and these values are shared by the queries below, so a condition and its
        // value must be appended together. The date stands before the filter in those queries and
        // is therefore bound first.
        db::Params partyParams{supplier ? 11 : 10};
        if (ledgerId != 0) {
            partyFilter += QStringLiteral(" AND l.LID = ?");
            partyParams << ledgerId;
        }
        if (!areaName.trimmed().isEmpty()) {
            partyFilter += QStringLiteral(" AND l.Area = ?");
            partyParams << areaName.trimmed();
        }
        // Cheques pending as on the date: received by then (a number, the
        // voucher dated on or before it), not cleared by then (a status other
        // than collected or paid, or collected by postings dated after it),
        // and never one marked bounced or cancelled.
        QHash<qint64, double> chequesPending;
        // A cheque counts under both of its ledgers: 500 with DrLid 7 and CrLid 12 adds 500 to
        // each, so the lookup by party works whichever side it is on. The date binds twice, for
        // the receipt and for the later collection.
        for (const db::Row& r : db.rows(QStringLiteral(
                 "WITH p AS (SELECT n.DrLid, n.CrLid, n.amount FROM tblNotes n "
                 "WHERE COALESCE(TRIM(n.ChequeNo), '') <> '' AND n.Vchdate <= %1 "
                 "AND UPPER(TRIM(COALESCE(n.ChequeStatus, ''))) NOT IN ('BOUNCED', 'CANCELLED') "
                 "AND (UPPER(TRIM(COALESCE(n.ChequeStatus, ''))) NOT IN ('COLLECTED', 'PAID') OR EXISTS (SELECT 1 "
                 "FROM tblVoucher v WHERE v.TrType = n.VchType AND v.RefNo = n.VchId AND v.Optional = 0 "
                 "AND v.TrDate > %1))) "
                 "SELECT lid, SUM(amount) FROM (SELECT DrLid AS lid, amount FROM p UNION ALL "
                 "SELECT CrLid, amount FROM p) c GROUP BY lid").arg(d),
                 db::Params{toDate, toDate}))
            chequesPending.insert(db::toInt(r[0]), db::toDouble(r[1]));

        std::vector<Party> parties;
        QHash<qint64, double> balance;
        {
            // Date and Optional are tested inside the SUM, not in WHERE. A party whose day totals
            // are all pending or later still yields a row, with 0, and can be listed for its
            // cheque.
            const auto rows = db.rows(
                QStringLiteral("SELECT l.LID, l.LAliasName, l.CreditDays, l.Address, l.TargetAmt, l.Area, "
                               "SUM(CASE WHEN t.TrDate <= %1 AND t.Optional = 0 THEN t.AmountD - t.AmountC ELSE 0 "
                               "END) FROM tblLedger l JOIN tblLedgerDayTotal t ON t.LID = l.LID "
                               "WHERE %2 "
                               "GROUP BY l.LID, l.LAliasName, l.CreditDays, l.Address, l.TargetAmt, l.Area "
                               "ORDER BY l.LAliasName")
                    .arg(d, partyFilter),
                db::Params{toDate} + partyParams);
            for (const db::Row& r : rows) {
                // A party with a cheque pending is listed with it, also one
                // whose only entry is that cheque (one carried from the year
                // before).
                if (std::round(db::toDouble(r[6])) == 0 && !chequesPending.contains(db::toInt(r[0]))) continue;
                parties.push_back({db::toInt(r[0]), db::toText(r[1]), db::toText(r[2]), db::toText(r[3]),
                                   db::toText(r[5]), db::toDouble(r[4])});
            }
            // The balance as on the date, pending postings included.
            const auto bal = db.rows(
                QStringLiteral("SELECT l.LID, SUM(t.AmountD - t.AmountC) FROM tblLedger l JOIN tblLedgerDayTotal t ON "
                               "t.LID = l.LID WHERE t.TrDate <= %1 AND %2 GROUP BY l.LID")
                    .arg(d, partyFilter),
                db::Params{toDate} + partyParams);
            // A party without day totals up to the date gets no entry; the lookup then gives 0 and
            // its block is skipped.
            for (const db::Row& r : bal) balance.insert(db::toInt(r[0]), db::toDouble(r[1]));
        }

        // Bills and payments of every listed party at once: the rows whose
        // contra ledger is the party.
        const QString billSide = supplier ? QStringLiteral("v.AmountD > 0") : QStringLiteral("v.AmountC > 0");
        const QString paySide = supplier ? QStringLiteral("v.AmountC > 0") : QStringLiteral("v.AmountD > 0");
        QString common = QStringLiteral("v.Optional = 0 AND v.TrDate <= %1 AND %2").arg(d, partyFilter);
        db::Params commonParams = db::Params{toDate} + partyParams;
        // The salesman narrows bills and payments, but not the parties and balances read above.
        if (salesManId != 0) {
            common += QStringLiteral(" AND v.SalesManID = ?");
            commonParams << salesManId;
        }
        QHash<qint64, std::vector<Bill>> bills;
        // The date order matters: payments are set against a party's bills in this sequence,
        // oldest first. Lines that agree in date, type, Particulars and number are summed into one
        // bill.
        for (const db::Row& r : db.rows(
                 QStringLiteral("SELECT v.CrLID, v.TrDate, v.TrType, v.Particulars, v.VchNo, SUM(v.AmountC), "
                                "SUM(v.AmountD), MIN(v.SortOrder) FROM tblVoucher v JOIN tblLedger l ON l.LID = v.CrLID "
                                "WHERE %1 AND %2 GROUP BY v.CrLID, v.TrDate, v.TrType, v.Particulars, v.VchNo "
                                "ORDER BY v.CrLID, v.TrDate, v.TrType, MIN(v.SortOrder), v.Particulars")
                     .arg(billSide, common),
                 commonParams))
            bills[db::toInt(r[0])].push_back({db::toDate(r[1]), db::toText(r[2]), db::toText(r[3]), db::toText(r[4]),
                                              db::toDouble(r[5]), db::toDouble(r[6])});
        QHash<qint64, double> paid;
        QHash<qint64, Payment> lastPayment;
        for (const db::Row& r : db.rows(
                 QStringLiteral("SELECT v.CrLID, v.TrDate, v.TrType, v.Particulars, SUM(v.AmountC + v.AmountD) "
                                "FROM tblVoucher v JOIN tblLedger l ON l.LID = v.CrLID WHERE %1 AND %2 "
                                "GROUP BY v.CrLID, v.TrDate, v.TrType, v.Particulars")
                     .arg(paySide, common),
                 commonParams)) {
            const qint64 lid = db::toInt(r[0]);
            const Payment p{db::toDate(r[1]), db::toText(r[2]), db::toText(r[3]), db::toDouble(r[4])};
            paid[lid] += p.amount;
            auto it = lastPayment.find(lid);
            // The query has no ORDER BY, so on equal dates the smaller Particulars decides rather
            // than the order of arrival.
            if (it == lastPayment.end() || p.date > it->date || (p.date == it->date && p.particulars < it->particulars))
                lastPayment.insert(lid, p);
        }
        // The grid.
        g.setRows(0);
        g.setCols(11);
        g.setFormatString(QString());
        g.setCols(11);
        // Shares of the grid that leave room for its scroll bar.
        const double shares[11] = {0.2, 0, 0.1, 0.1, 0, 0.09, 0.1, 0.1, 0.1, 0, 0.18};
        for (int c = 0; c < 11; ++c) g.setColShare(c, shares[c]);
        g.setFormatString(QStringLiteral("<|<|<|>|<|^|>|>|>|<|<"));
        g.reset(1);
        // Row 0 is left without text, as each party's block brings its own captions.
        for (int c = 0; c < 11; ++c) g.setText(0, c, QString());
        double totalBills = 0, totalPaid = 0, totalOut = 0;
        // start and end are grid rows, both included. They stay valid because later parties change
        // only the rows below them.
        struct Block { int start = 0, end = 0; double outstanding = 0; };
        std::vector<Block> blocks;

        for (const Party& p : parties) {
            QApplication::processEvents();
            const double bal = balance.value(p.lid);
            // bal includes pending postings, unlike the sum that chose the parties, so a party can
            // be chosen there and still be passed over here.
            if (std::fabs(bal) < 0.005) continue;
            const int partyRow = g.lastRow();
            g.setText(partyRow, 0, p.alias + QStringLiteral("(") + p.area + QStringLiteral(")"));
            g.setText(partyRow, 2, oneLine(p.address));
            g.setText(partyRow, 3, supplier ? QStringLiteral("Cr Days: ") + p.creditDays
                                            : QStringLiteral("Cr Limit: ") + plainNumber(p.target));
            // Row data tells the rows apart later: party and bill lines hold the party's LID,
            // total and rule lines -200.
            g.setRowData(partyRow, qint32(p.lid));
            for (int c : {0, 2, 3}) g.setBold(partyRow, c);
            if (chequesPending.contains(p.lid))
                g.setText(partyRow, 7, QStringLiteral("Cheque Pending:") + fixed2(chequesPending.value(p.lid)));
            const int headRow = g.addRow();
            const QStringList heads{"VchDate", "Particulars", "VchType", "VchNo", "", "DelayDays", "Amount",
                                    "Paid", "Balance", "", "Last Transaction Details"};
            for (int c = 0; c < 11; ++c) {
                g.setText(headRow, c, heads[c]);
                g.setBack(headRow, c, kSilver);
                if (GridCell* cell = g.cellRef(headRow, c)) cell->fore = Qt::black;
            }
            g.setRowData(headRow, printing::kCaptionRowData);
            // f is the row of the first bill that stays open. The amount paid and the last payment
            // are written there, whichever bill ends up in it.
            const int f = g.addRow();
            double P = paid.value(p.lid), cum = 0;
            std::vector<Bill> own = bills.value(p.lid);
            // One empty bill makes the loop run for a party that has payments but no bills.
            if (own.empty()) own.push_back(Bill{});
            for (const Bill& b : own) {
                const int r = g.lastRow();
                if (b.date.isValid()) g.setText(r, 0, dateText(b.date));
                g.setText(r, 1, (b.debit <= 0 ? QStringLiteral("To ") : QStringLiteral("By ")) + p.alias);
                g.setText(r, 2, b.type);
                g.setText(r, 3, b.vchNo);
                g.setText(r, 4, b.particulars);
                // Age of the bill at the statement date: a bill of 1 March is 30 days old on 31
                // March.
                g.setText(r, 5, b.date.isValid() ? QString::number(b.date.daysTo(toDate)) : QStringLiteral("0"));
                g.setText(r, 6, amt(b.debit + b.credit));
                g.setRowData(r, qint32(p.lid));
                g.setText(f, 7, amt(P));
                cum += val(g.text(r, 6));
                g.setText(r, 8, amt(cum - P));
                // Payments of 450 against bills of 300, 200 and 400: the 300 is covered, its line
                // goes and P falls to 150. The 200 is not covered and stays, with Paid 150 and
                // Balance 50. The 400 raises cum to 600, so its Balance is 450. After a removal
                // the next addRow lands on row f again, which is why Paid is rewritten in f on
                // each turn.
                if (cum <= P) {
                    P -= cum;
                    cum = 0;
                    while (g.rows() > f) g.removeRow(g.lastRow());
                }
                g.addRow();
            }
            // When no bill stayed open, f is the row that takes the total next, so the payment
            // details share that line.
            if (lastPayment.contains(p.lid)) {
                const Payment& lp = lastPayment[p.lid];
                if (f < g.rows())
                    g.setText(f, 10, lp.type + QStringLiteral("  ") + lp.particulars + QStringLiteral(" Dated :  ") +
                                         dateText(lp.date) + QStringLiteral(" Amt :: ") + amt(lp.amount));
            }
            const int totalRow = g.lastRow();
            g.setText(totalRow, 0, QStringLiteral("Total"));
            g.setText(totalRow, 6, amt(cum));
            g.setText(totalRow, 7, amt(P));
            g.setText(totalRow, 8, amt(cum - P));
            for (int c : {0, 1, 3, 6, 7}) g.setBold(totalRow, c);
            g.setUnderline(totalRow, 8);
            g.setRowData(totalRow, -200);
            // An advance is kept too: with the bills settled and 100 left over, cum is 0 and P is
            // 100, which gives a balance of -100.
            if (cum + P != 0 || chequesPending.contains(p.lid)) {
                totalBills += cum;
                totalPaid += P;
                totalOut += cum - P;
                const int rule = g.addRow();
                DrawLineOnGrid(g, rule, 0);
                g.setRowData(rule, -200);
                blocks.push_back({partyRow, rule, cum - P});
                g.addRow();
            } else {
                // Bills and payments cancel and no cheque is pending: the
                // party is not shown.
                while (g.rows() > partyRow + 1) g.removeRow(g.lastRow());
                // This row stays as the blank last row for the next party or the grand total.
                // Text, formatting and row data must all go, or the dropped party's name or LID
                // would turn up in that line.
                for (int c = 0; c < g.cols(); ++c) g.setText(partyRow, c, QString());
                for (int c = 0; c < g.cols(); ++c)
                    if (GridCell* cell = g.cellRef(partyRow, c)) *cell = GridCell{};
                g.setRowData(partyRow, 0);
            }
        }
        const int last = g.lastRow();
        g.setText(last, 6, amt(totalBills));
        g.setText(last, 7, amt(totalPaid));
        g.setText(last, 8, amt(totalOut));

        // The report table: every bill line with at least a day of delay,
        // under this session's key (another station's statement stays its
        // own). Rows that sessions left behind before yesterday go too.
        {
            // The table is built from the grid's text, so this must run while the grid still holds
            // every open bill, before the limit or the period view removes lines.
            const QString station = outstandingStation();
            db::Transaction t(db);
            // Run on the 10th, this removes rows made on the 8th or earlier and leaves other
            // stations' rows of the 9th and 10th.
            db.exec(QStringLiteral("DELETE FROM tblOutStandingForReport WHERE Station = ? OR Station IS NULL OR "
                                   "MadeOn IS NULL OR MadeOn < %1").arg(d),
                    {station, QDate::currentDate().addDays(-1)});
            std::vector<db::Params> rows;
            for (int r = 1; r < g.rows(); ++r) {
                const double days = val(g.text(r, 5));
                // A bill dated on the statement date has 0 days and stays out of the table,
                // although the grid shows it.
                if (days <= 0) continue;
                const double amount = val(g.text(r, 6));
                const double paidAmt = val(g.text(r, 7));
                // Paid stands only in a party's first open line, so the balance there is net: 200
                // less 150 gives 50. Unlike the grid's Balance it is not a running figure. The ten
                // values follow the column order of the INSERT below.
                rows.push_back({g.rowData(r), g.text(r, 3), g.text(r, 2), Dates::parse(g.text(r, 0)), amount,
                                paidAmt, amount - paidAmt, days, station, QDate::currentDate()});
            }
            // The lower bound of 1 keeps the loop moving forward, the upper one limits the
            // statement's size: a dialect value of 500 gives 100.
            const int per = std::max(1, std::min(db.dialect().rowsPerStatement(), 100));
            for (size_t at = 0; at < rows.size(); at += size_t(per)) {
                const int n = int(std::min(rows.size() - at, size_t(per)));
                QStringList values;
                db::Params params;
                for (int k = 0; k < n; ++k) {
                    values << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                    params << rows[at + size_t(k)];
                }
                db.exec(QStringLiteral("INSERT INTO tblOutStandingForReport (LedgerID, BillNo, Vchtype, Vchdate, "
                                       "Amount, paidamount, Balance, DelayDays, Station, MadeOn) VALUES ") +
                            values.join(QStringLiteral(", ")),
                        params);
            }
            t.commit();
        }

        // Parties below the amount limit go, with the grand total line.
        if (amountLimit > 0) {
            // Goes from the last block to the first, and within a block from the bottom up, so
            // that a removal does not shift rows still to be removed. The total line goes because
            // it still counts the parties taken out.
            for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
                if (it->outstanding < amountLimit)
                    for (int r = it->end; r >= it->start; --r) g.removeRow(r);
            g.removeRow(g.lastRow());
        } else if (periods && !periods->empty()) {
            // The period view: the first party's two heading lines, then per
            // ticked period its bill lines.
            std::vector<RowCopy> all;
            // Copied before the grid is cut to three rows, as the period view takes its bill lines
            // from these copies.
            for (int r = 0; r < g.rows(); ++r) all.push_back(copyRow(g, r));
            g.setRows(std::min(3, g.rows()));
            g.addRow();
            // Each ticked period goes through all the copies again, so a line that fits two
            // overlapping periods appears under both.
            for (const ListEntry& e : *periods) {
                if (!e.selected || e.text.trimmed().isEmpty()) continue;
                const int pr = g.lastRow();
                g.setText(pr, 0, QStringLiteral("Period ") + e.text);
                for (int c = 0; c < g.cols(); ++c) {
                    g.setBack(pr, c, kPeriodBack);
                    if (GridCell* cell = g.cellRef(pr, c)) cell->fore = Qt::black;
                }
                g.addRow();
                for (size_t r = 1; r < all.size(); ++r) {
                    const RowCopy& c = all[r];
                    // Total and rule lines drop out here through their -200, and the size test
                    // guards the access to cells[5]. Party lines pass, having a LID as well, but
                    // their column 5 is empty and the next test drops them.
                    if (c.cells.size() < 6 || c.data <= 0) continue;
                    const QString dtext = c.cells[5].text;
                    if (dtext.trimmed().isEmpty()) continue;
                    const int days = int(val(dtext));
                    if (!inDelayPeriod(e.text, days)) continue;
                    pasteRow(g, g.lastRow(), c);
                    g.addRow();
                }
            }
        }
        FillStyletoFlexGrid(g);
        g.refreshViews();
        s.lastError.clear();
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::warn(e.text());
    }
}

// One line per party, chosen by GroupName rather than by group number as in FillOutstanding. A
// purchase statement ignores areaName and gives the Area column no width. Parties whose postings
// cancel to 0 are still listed, as nothing filters the sum.
void Outstanding(ReportState& s, const QDate& asOnDate, bool sales, const QString& areaName, const QString&)
{
    s.displayType = QStringLiteral("OUTSTANDING");
    s.showPickers = false;
    const QString area = sales ? areaName : QStringLiteral("<ALL>");
    s.caption = (sales ? QStringLiteral("Sales ") : QStringLiteral(" Purchase ")) +
                QStringLiteral("Outstanding Statement as on : ") + dateText(asOnDate) + QStringLiteral("  ") + area;
    const db::Database& db = s.db;
    const QString d = db.dialect().dateParam();
    ReportGrid& g = s.grid;
    g.setRows(0);
    g.reset(1);   // before the headings: reset clears the rows
    g.setFormatString(QStringLiteral("SlNo|<PartyName |<Address  |<Area |SkipX|>Amount |<Last Debit Entry Det |< Last Credit Entry"));
    g.setCols(10);
    const double shares[10] = {0.05, 0.2, 0.17, sales ? 0.1 : 0, 0, 0.1, 0.18, 0.18, 0, 0};
    for (int c = 0; c < 10; ++c) g.setColShare(c, shares[c]);
    try {
        QString filter = QStringLiteral("l.GroupName = ?");
        // The date is bound first because the JOIN condition that holds it comes before the filter
        // in the SQL text.
        db::Params p{asOnDate, sales ? QStringLiteral("CUSTOMER") : QStringLiteral("SUPPLIER")};
        if (area != QLatin1String("<ALL>")) {
            filter += QStringLiteral(" AND l.Area = ?");
            p << area;
        }
        const auto rows = db.rows(
            QStringLiteral("SELECT l.LID, l.LAliasName, l.Address, l.Area, SUM(v.AmountD - v.AmountC) "
                           "FROM tblLedger l JOIN tblVoucher v ON v.DrLID = l.LID AND v.Optional = 0 AND v.TrDate <= %1 "
                           "WHERE %2 GROUP BY l.LID, l.LAliasName, l.Address, l.Area ORDER BY l.LAliasName")
                .arg(d, filter),
            p);
        // The latest posting on each side, per party, read at once.
        auto latest = [&](const QString& partyColumn) {
            // partyColumn becomes part of the SQL text, so it must be a column of tblVoucher.
            // ROW_NUMBER counts a party's postings from the latest date back, the higher MainID
            // first within a day, and rn = 1 keeps one posting per party.
            QHash<qint64, QString> out;
            for (const db::Row& r : db.rows(
                     QStringLiteral("SELECT lid, TrType, TrDate, Narration, amount FROM (SELECT v.%1 AS lid, v.TrType, "
                                    "v.TrDate, v.Narration, v.AmountC + v.AmountD AS amount, ROW_NUMBER() OVER "
                                    "(PARTITION BY v.%1 ORDER BY v.TrDate DESC, v.MainID DESC) AS rn FROM tblVoucher v "
                                    "JOIN tblLedger l ON l.LID = v.%1 WHERE l.GroupName = ? AND v.AmountC > 0 AND "
                                    "v.TrDate <= %2) x WHERE rn = 1")
                         .arg(partyColumn, d),
                     {sales ? QStringLiteral("CUSTOMER") : QStringLiteral("SUPPLIER"), asOnDate}))
                out.insert(db::toInt(r[0]), db::toText(r[1]) + QStringLiteral(" - ") + dateText(db::toDate(r[2])) +
                                                QStringLiteral(" - ") + db::toText(r[3]) + QStringLiteral(" - Amt :") +
                                                amt(db::toDouble(r[4])));
            return out;
        };
        const QHash<qint64, QString> lastDebit = latest(QStringLiteral("DrLID"));
        const QHash<qint64, QString> lastCredit = latest(QStringLiteral("CrLID"));
        double total = 0;
        for (const db::Row& r : rows) {
            const qint64 lid = db::toInt(r[0]);
            double b = db::toDouble(r[4]);
            // Debit less credit is negative for a supplier who is owed money, so the sign is
            // turned: -750 is shown as 750.
            if (!sales) b = -b;
            // Rounded before it is added, so the total is the sum of the rounded balances and not
            // of the raw ones.
            b = Numbers::RoundHalfUp(b, 2);
            const int row = g.lastRow();
            // The row index doubles as the serial number, so inserting a row above or between the
            // parties would shift the numbering.
            g.setText(row, 0, QString::number(row));
            g.setText(row, 1, db::toText(r[1]));
            QString addr = db::toText(r[2]);
            addr.replace(QLatin1Char('\r'), QLatin1Char(','));
            // The carriage return is already a comma by now, so dropping the line feed turns
            // "A\r\nB" into "A,B".
            addr.remove(QLatin1Char('\n'));
            g.setText(row, 2, addr);
            g.setText(row, 3, db::toText(r[3]));
            g.setText(row, 4, QString::number(lid));
            g.setText(row, 5, amt(b));
            // A party without an entry in the hash gets an empty cell, as value() then returns an
            // empty string.
            g.setText(row, 6, lastDebit.value(lid));
            g.setText(row, 7, lastCredit.value(lid));
            total += b;
            g.addRow();
        }
        // The last party's turn left this row blank; it takes the upper rule, written as text in
        // the Amount column alone.
        int r = g.lastRow();
        g.setText(r, 5, QStringLiteral("-------------------"));
        r = g.addRow();
        g.setText(r, 5, amt(total));
        r = g.addRow();
        g.setText(r, 5, QStringLiteral("==================="));
        FillStyletoFlexGrid(g);
        g.refreshViews();
        s.lastError.clear();
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::warn(e.text());
    }
}

} // namespace reportwindow
