/*
 * Selects the opening-stock voucher lines with both quantities non-zero, then sets QtyOut to 0 in
 * the voucher detail and in the stock history, matching by voucher, item and batch, in one
 * transaction.
 */
#include "core/schema/PatchOpeningStock.h"

namespace schema {

int PatchOpeningStock(const db::Database& db)
{
    db::Transaction t(db);
    // COALESCE counts a missing quantity as zero, so a line with 10 in and NULL out is not
    // selected.
    const auto lines = db.rows(
        "SELECT d.VchID, d.ItemID, d.Batch, d.QtyIN FROM tblStockJournalDetail d "
        "JOIN tblStockJournal j ON j.VchID = d.VchID "
        "WHERE COALESCE(d.QtyIN, 0) <> 0 AND COALESCE(d.QtyOut, 0) <> 0 AND j.VchType = 'Opening Stock' "
        "ORDER BY d.VchID, d.SlNo");
    for (const db::Row& r : lines) {
        const QVariant vchId = r[0], itemId = r[1], batch = r[2], qtyIn = r[3];
        db.exec("UPDATE tblStockJournalDetail SET QtyOut = 0 WHERE VchID = ? AND ItemID = ? AND Batch = ?",
                {vchId, itemId, batch});
        // The stock ledger holds the batch as posted, without surrounding blanks.
        db.exec("UPDATE tblStockHistory SET QtyOut = 0, QtyIN = ? "
                "WHERE RefId = ? AND ItemID = ? AND Batch = ? AND VchType = 'Opening Stock'",
                {qtyIn, vchId, itemId, db::toText(batch).trimmed()});
    }
    t.commit();
    // Counts the lines the query found, not the rows the updates touched.
    return int(lines.size());
}

} // namespace schema
