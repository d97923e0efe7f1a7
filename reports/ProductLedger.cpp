// The product ledger: the opening balance and the period's movements in two
// statements; the party and number of each document come from joins chosen
// by the movement's kind.

#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/StockKinds.h"
#include "reports/StockLedgers.h"
#include "reportwindow/GridHelpers.h"

#include <cmath>

namespace reports {

using reportwindow::amt;
using reportwindow::dateText;
using reportwindow::DrawLineOnGrid;
using reportwindow::plainNumber;
using reportwindow::ReportGrid;
using reportwindow::val;

namespace {

// Zero takes the second branch, so 12 gets (+) while both 0 and -3 get (-), the latter shown as 3.
QString balanceText(double b)
{
    return b > 0 ? plainNumber(b) + " (+)" : plainNumber(std::fabs(b)) + " (-)";
}

} // namespace

// Both statements are read before a row is written, so a failure never leaves half a ledger. The
// running balance is kept as two sums, plus and minus, whose difference is printed on each row.
void ProductLedger(ReportState& s, const ProductLedgerArgs& a)
{
    s.from = a.from;
    s.to = a.to;
    s.displayType = a.displayType;
    s.caption = "Product Ledger " + a.productName + " From : " + dateText(a.from) + " To " + dateText(a.to);
    ReportGrid& g = s.grid;
    g.setCols(10);
    g.reset(1);
    g.setFormatString("<VchDate|<Particulars  |>VchType  |>VchNo  |SkipX||>Plus  |>Minus|>Balance||");
    // Columns 4, 5 and 9 have a share of 0 and so take no part of the width.
    const double shares[10] = {0.10, 0.30, 0.10, 0.10, 0, 0, 0.13, 0.13, 0.13, 0};
    for (int c = 0; c < 10; ++c) g.setColShare(c, shares[c]);

    // A batch of spaces only means no batch filter; any other batch is compared exactly as given,
    // untrimmed.
    const QString batch = a.batch.trimmed().isEmpty() ? QString() : a.batch;
    const QString d = s.db.dialect().dateParam();
    QVariant opening;
    std::vector<db::Row> moves;
    try {
        // Only movements strictly before the first day count, since that day belongs to the
        // period. With nulls taken as 0, the sum is null only when the item has no earlier
        // movement at all.
        Query o{"SELECT SUM(COALESCE(QtyIN, 0)) - SUM(COALESCE(QtyOut, 0)) FROM tblStockHistory WHERE VchDate < " + d +
                    " AND ItemID = ?",
                {a.from, a.item}};
        if (!batch.isEmpty()) o.add(" AND Batch = ?", {batch});
        opening = s.db.scalar(o.sql, o.params);

        const db::Params sk = kinds::sales();
        const db::Params bills = kinds::purchase() + kinds::sales();
        // The kind test sits in each ON clause because RefId may equal an id in more than one
        // document table. Left joins keep a movement whose document is gone. COALESCE sends a null
        // kind to the journal join, where a bare NOT IN would reject it. The row reads 5-7
        // purchase, 8-10 sales, 11-14 journal, and the values are bound in the order of the marks:
        // joins first, then WHERE.
        Query m{"SELECT h.VchDate, h.VchType, h.RefId, h.QtyIN, h.QtyOut, p.InvNo, lp.LID, lp.LAliasName, "
                "sb.InvNo, ls.LID, ls.LAliasName, j.VchNo, j.VchID, lj.LID, lj.LAliasName FROM tblStockHistory h "
                "LEFT JOIN tblPurchase p ON h.VchType IN " + kinds::marks(kinds::purchase()) + " AND p.InvId = h.RefId "
                "LEFT JOIN tblLedger lp ON lp.LID = p.LedgerId "
                "LEFT JOIN tblSales sb ON h.VchType IN " + kinds::marks(sk) + " AND sb.InvId = h.RefId "
                "LEFT JOIN tblLedger ls ON ls.LID = sb.LedgerId "
                "LEFT JOIN tblStockJournal j ON COALESCE(h.VchType, '') NOT IN " + kinds::marks(bills) +
                " AND j.VchID = h.RefId LEFT JOIN tblLedger lj ON lj.LID = j.LedgerID "
                "WHERE h.ItemID = ? AND h.VchDate >= " + d + " AND h.VchDate <= " + d,
                kinds::purchase() + sk + bills + db::Params{a.item, a.from, a.to}};
        // The batch test must come before ORDER BY is added, and its value lands last, matching
        // its mark.
        if (!batch.isEmpty()) m.add(" AND h.Batch = ?", {batch});
        // Movements of one day in the order they were posted.
        m.add(" ORDER BY h.VchDate, h.StockHisId");
        moves = s.db.rows(m.sql, m.params);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();

    double plus = 0, minus = 0;
    // A null opening gives no Opening row, while an opening that nets to 0 still gets one.
    if (!opening.isNull()) {
        const double b = db::toDouble(opening);
        const int r = g.lastRow();
        g.setText(r, 0, dateText(a.from));
        g.setText(r, 1, QStringLiteral("Opening"));
        // The opening goes to one side by its sign: -4 shows 0 under Plus and 4 under Minus.
        g.setText(r, 6, plainNumber(b > 0 ? b : 0));
        g.setText(r, 7, plainNumber(b < 0 ? -b : 0));
        // The sums read the cells back, so the balance agrees with the figures as printed, not
        // with the raw quantities.
        plus += val(g.text(r, 6));
        minus += val(g.text(r, 7));
        g.setText(r, 8, balanceText(plus - minus));
        g.addRow();
    }
    const db::Params& sk = kinds::sales();
    for (const db::Row& m : moves) {
        const int r = g.lastRow();
        const QString kind = db::toText(m[1]);
        const auto isKind = [&](const db::Params& list) {
            for (const QVariant& k : list)
                if (k.toString().compare(kind, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        // Party and number: the bill's for bills, the voucher's otherwise
        // ("-" as the party of vouchers that are not returns).
        QString party, number;
        // For bills and returns the test is the joined ledger's id, so a missing document or a
        // missing party leaves both cells blank. Other vouchers test the journal's own id, as they
        // show no party.
        bool found = false;
        if (isKind(kinds::purchase())) {
            found = !m[6].isNull();
            party = db::toText(m[7]), number = db::toText(m[5]);
        } else if (isKind(sk)) {
            found = !m[9].isNull();
            party = db::toText(m[10]), number = db::toText(m[8]);
        } else if (kind.compare("Sales Return", Qt::CaseInsensitive) == 0
                   || kind.compare("Purchase Return", Qt::CaseInsensitive) == 0) {
            found = !m[13].isNull();
            party = db::toText(m[14]), number = db::toText(m[11]);
        } else {
            found = !m[12].isNull();
            party = QStringLiteral("-"), number = db::toText(m[11]);
        }
        g.setText(r, 0, dateText(db::toDate(m[0])));
        g.setText(r, 1, found ? party : QString());
        g.setText(r, 2, kind);
        g.setText(r, 3, found ? number : QString());
        g.setText(r, 4, QStringLiteral("Purchase"));
        g.setText(r, 5, QStringLiteral("Opening"));
        g.setText(r, 6, amt(db::toDouble(m[3])));
        g.setText(r, 7, amt(db::toDouble(m[4])));
        plus += val(g.text(r, 6));
        minus += val(g.text(r, 7));
        g.setText(r, 8, balanceText(plus - minus));
        g.setRowData(r, qint32(db::toInt(m[2])));
        // Each pass fills the last row and opens an empty one; after the loop that spare row takes
        // the rule above the closing balance.
        g.addRow();
    }
    DrawLineOnGrid(g, g.lastRow(), 6, "_");
    const int c = g.addRow();
    g.setText(c, 1, QStringLiteral("Closing Balance"));
    // Without movements this repeats the opening balance.
    g.setText(c, 8, balanceText(plus - minus));
    DrawLineOnGrid(g, g.addRow(), 6, "_");
    reportwindow::FillStyletoFlexGrid(g);
    g.refreshViews();
}

} // namespace reports
