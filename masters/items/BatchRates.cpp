/*
 * Reads the rates of an item's batches and writes edited ones back to all rows sharing the item
 * and batch text. An edit starts with details by stock id, which returns the values together with
 * a stamp. The caller changes the values and hands the same object to update, which compares the
 * stamp before writing.
 */
#include "masters/items/BatchRates.h"

namespace masters::batchrates {

std::vector<BatchRef> batches(const db::Database& db, qint64 itemId)
{
    std::vector<BatchRef> out;
    // The CASE puts batches without expiry last whatever way the database sorts NULL.
    for (const db::Row& r : db.rows("SELECT StockId, Batch FROM VwStockQty WHERE ItemID = ? "
                                    "ORDER BY CASE WHEN Expiry IS NULL THEN 1 ELSE 0 END, Expiry, Batch",
                                    {itemId}))
        if (!r[1].isNull())
            out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

// The join goes from the one row named by the stock id to its siblings: if rows 4 and 9 share item
// and batch, asking for 4 reads both. A change to either therefore alters the stamp. The fixed
// order keeps the stamp from depending on how rows happen to arrive.
document::MasterRecord record()
{
    // The rates only: sales and purchases change the quantities meanwhile.
    return {QStringLiteral("batch"), QStringLiteral("tblStock"),
            QStringLiteral("SELECT s.StockId, s.Prate, s.RateInclusive, s.PTR, s.SRate, s.Mrp, s.Expiry "
                           "FROM tblStock s JOIN tblStock o ON o.ItemID = s.ItemID AND o.Batch = s.Batch "
                           "WHERE o.StockId = ? ORDER BY s.StockId"),
            true};
}

namespace {

// One batch row of VwStockQty, found by the given condition.
std::optional<BatchRates> detailsWhere(const db::Database& db, const QString& where, const db::Params& params)
{
    // The values below are read by position, so this column list and the r[n] indexes must change
    // together.
    const auto rows = db.rows("SELECT QOH, Expiry, MfgDate, SRate, Prate, Mrp, PTR, RateInclusive FROM VwStockQty "
                              "WHERE " + where,
                              params);
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.front();
    BatchRates b;
    b.qoh = db::toDouble(r[0]);
    b.expiry = db::toDate(r[1]);
    b.mfgDate = db::toDate(r[2]);
    b.srate = db::toDouble(r[3]);
    b.prate = db::toDouble(r[4]);
    b.mrp = db::toDouble(r[5]);
    b.ptr = db::toDouble(r[6]);
    b.rateInclusive = db::toDouble(r[7]) == 1;
    return b;
}

} // namespace

std::optional<BatchRates> details(const db::Database& db, qint64 stockId)
{
    // The stamp first: a change between the two reads refuses the update.
    const QString stamp = document::masterStamp(db, record(), stockId);
    auto b = detailsWhere(db, QStringLiteral("StockId = ?"), {stockId});
    if (b) {
        b->stockId = stockId;
        b->stamp = stamp;
    }
    return b;
}

// Leaves stockId at 0 and stamp empty; the values update checks come only from the overload above.
std::optional<BatchRates> details(const db::Database& db, qint64 itemId, const QString& batch)
{
    return detailsWhere(db, QStringLiteral("Batch = ? AND ItemID = ?"), {batch, itemId});
}

int update(const db::Database& db, qint64 itemId, const QString& batch, const BatchRates& r)
{
    db::Transaction t(db);
    // The check covers the batch of r.stockId while the write goes by itemId and batch, so all
    // three must name the same batch.
    document::checkMaster(db, record(), r.stockId, r.stamp);
    // Quantity and manufacturing date are left alone. With two rows sharing the batch, both change
    // and the result is 2.
    const int n = db.execAffected(
        "UPDATE tblStock SET Prate = ?, RateInclusive = ?, PTR = ?, SRate = ?, Mrp = ?, Expiry = ? "
        "WHERE ItemID = ? AND Batch = ?",
        {r.prate, r.rateInclusive ? 1 : 0, r.ptr, r.srate, r.mrp,
         r.expiry.isValid() ? QVariant(r.expiry) : QVariant(QMetaType(QMetaType::QDate)), itemId, batch});
    t.commit();
    return n;
}

} // namespace masters::batchrates
