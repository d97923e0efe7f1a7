// Delivery-note and receipt-note item summary: one grouped statement, the
// rows and the total row laid out here.

#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/NoteItemSummary.h"
#include "reportwindow/GridHelpers.h"

#include <array>

namespace reports {

using reportwindow::amt;
using reportwindow::captionDate;
using reportwindow::ReportGrid;
using reportwindow::val;

namespace {

constexpr int kCols = 15, kFirstSum = 8, kLastSum = 13;

// The stock voucher writes a line's free goods into Free; they move the way
// the line's quantity does, or the note's way on a line of free goods alone.
// Free goods stored in FreeIn/FreeOut (older data) are taken as they stand.
QString freeSum(bool in, bool receiptNotes)
{
    const QString goesIn = receiptNotes ? "(COALESCE(d.QtyIN, 0) > 0 OR COALESCE(d.QtyOut, 0) <= 0)"
                                        : "(COALESCE(d.QtyIN, 0) > 0)";
    return QString("SUM(CASE WHEN d.FreeIn IS NOT NULL OR d.FreeOut IS NOT NULL THEN COALESCE(d.%1, 0) "
                   "WHEN %2 %3 THEN COALESCE(d.Free, 0) ELSE 0 END)")
        .arg(in ? "FreeIn" : "FreeOut", in ? "" : "NOT", goesIn);
}

} // namespace

void DeliveryNoteItemSummary(ReportState& s, const NoteSummaryArgs& a)
{
    s.displayType = QStringLiteral("DeliveryNoteItemSummary");
    s.caption = a.criteria + " " + captionDate(a.from) + " To " + captionDate(a.to);
    s.from = a.from;
    s.to = a.to;
    ReportGrid& g = s.grid;
    g.setCols(kCols);
    g.reset(0);

    const QString d = s.db.dialect().dateParam();
    Query q{"SELECT i.ItemID, i.ItemName, i.ItemCode, d.Batch, d.Expiry, AVG(d.PRate), SUM(d.QtyIN), "
            "SUM(d.QtyOut), " + freeSum(true, a.receiptNotes) + ", " + freeSum(false, a.receiptNotes) + ", SUM(d.Amount) "
            "FROM tblStockJournal j JOIN tblStockJournalDetail d ON d.VchID = j.VchID "
            "JOIN tblLedger l ON l.LID = j.LedgerID JOIN tblItemMaster i ON i.ItemID = d.ItemID "
            "WHERE j.VchType = ? AND j.VchDate >= " + d + " AND j.VchDate <= " + d,
            {a.receiptNotes ? QStringLiteral("Receipt Note") : QStringLiteral("Delivery Note"), a.from, a.to}};
    if (a.item != -1) q.add(" AND i.ItemID = ?", {a.item});
    // Items of one name stay apart by their id; a batch without expiry first.
    q.add(" GROUP BY i.ItemID, i.ItemName, i.ItemCode, d.Batch, d.Expiry ORDER BY i.ItemName, i.ItemID, d.Batch, "
          "CASE WHEN d.Expiry IS NULL THEN 0 ELSE 1 END, d.Expiry");
    std::vector<db::Row> rows;
    try {
        rows = s.db.rows(q.sql, q.params);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return;
    }
    s.lastError.clear();

    std::array<double, kCols> sums{};
    for (const db::Row& r : rows) {
        const int k = g.addRow();
        g.setText(k, 0, QStringLiteral("OpenHistory"));
        g.setText(k, 1, QString::number(db::toInt(r[0])));
        g.setText(k, 2, QStringLiteral("0"));
        g.setText(k, 3, QString::number(k));
        g.setText(k, 4, db::toText(r[1]));
        g.setText(k, 5, db::toText(r[2]));
        g.setText(k, 6, db::toText(r[3]));
        const QDate expiry = db::toDate(r[4]);
        g.setText(k, 7, expiry.isValid() ? captionDate(expiry) : QString());
        g.setText(k, 8, amt(db::toDouble(r[6])));
        g.setText(k, 9, amt(db::toDouble(r[7])));
        g.setText(k, 10, amt(db::toDouble(r[8])));
        g.setText(k, 11, amt(db::toDouble(r[9])));
        g.setText(k, 12, amt(db::toDouble(r[5])));
        g.setText(k, 13, amt(db::toDouble(r[10])));
        for (int c = kFirstSum; c <= kLastSum; ++c) sums[c] += val(g.text(k, c));
    }
    if (g.rows() < 2) {
        g.refreshViews();
        return;
    }

    g.setFormatString("|||<Sl No|<Item Name|<Item Code|<Batch|<Expiry|>Qty In|>Qty Out|>Free In|>Free Out|>Rate|>Value");
    for (int c = 0; c < kCols; ++c) g.setColShare(c, c <= 2 || c == 14 ? 0 : c == 4 ? 0.2 : 0.1);
    // A delivery note only takes goods out, a receipt note only brings them in.
    for (int c : a.receiptNotes ? std::array{9, 11} : std::array{8, 10}) g.setColWidth(c, 0);

    const QString rule(62, QChar('='));
    const int top = g.addRow();
    for (int c = kFirstSum; c <= kLastSum; ++c) g.setText(top, c, rule);
    const int t = g.addRow();
    g.setText(t, 3, QStringLiteral("Total:"));
    for (int c : {3, 7}) g.setBold(t, c);
    for (int c = kFirstSum; c <= kLastSum; ++c) {
        g.setText(t, c, amt(sums[c]));
        g.setBold(t, c);
    }
    const int bottom = g.addRow();
    for (int c = kFirstSum; c <= kLastSum; ++c) g.setText(bottom, c, rule);
    g.refreshViews();
}

} // namespace reports
