#include "core/posting/BatchGiveBack.h"

namespace posting {

void giveBackBatchQuantities(const db::Database& db, const QString& vchType, qint64 refID)
{
    // The id locks of the stock tables come first, in the order every stock
    // posting takes them, so two stations never wait on each other in a ring.
    db.lockForNewId(QStringLiteral("tblStockHistory"));
    db.lockForNewId(QStringLiteral("tblStock"));
    db.exec(QStringLiteral(
                "UPDATE tblStock SET Qty = COALESCE(tblStock.Qty, 0) + x.q FROM ("
                "SELECT h.ItemID, h.Batch, SUM(COALESCE(h.QtyOut, 0) - COALESCE(h.QtyIN, 0)) AS q "
                "FROM tblStockHistory h WHERE h.VchType = ? AND h.RefId = ? "
                "GROUP BY h.ItemID, h.Batch) x "
                "WHERE tblStock.ItemID = x.ItemID AND tblStock.Batch = x.Batch"),
            {vchType, refID});
}

void renameCorrectedBatch(const db::Database& db, qint64 itemId, const QString& from, const QString& to)
{
    db.exec(QStringLiteral("UPDATE tblStock SET Batch = ? WHERE ItemID = ? AND Batch = ? AND NOT EXISTS "
                           "(SELECT 1 FROM tblStockHistory h WHERE h.ItemID = ? AND h.Batch = ?) AND NOT "
                           "EXISTS (SELECT 1 FROM tblStock o WHERE o.ItemID = ? AND o.Batch = ?)"),
            {to, itemId, from, itemId, from, itemId, to});
}

} // namespace posting
