/*
 * Finds batches with stock left whose expiry falls in a period and turns chosen ones into
 * purchase-return lines. A supplier is first resolved to manufacturer ids, which narrow the batch
 * search; the rows found then go to expiredReturnLines, which reads the flags it still needs by
 * StockId. The balance and the purchase history are separate reads for one item. Nothing here
 * writes to the database, and no state is kept between calls.
 */
#include "stock/ExpiredStock.h"

#include "core/Numbers.h"
#include "purchase/OrderQueries.h"
#include "stock/StockJournalFills.h"

#include <QHash>

namespace stock {

namespace {
// Gives the placeholders of an IN list, so 3 becomes "?, ?, ?", and the caller must bind exactly n
// values for them. For 0 the text is empty, and an empty IN list is not valid in every engine, so
// both callers rule out an empty list first.
QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}
QString yn(bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); }
} // namespace

// The status matters as much as the ids: expiredBatches takes an empty id list as no restriction
// at all. A caller that passed on the ids of a supplier with status Empty or NotFound would get
// the batches of all manufacturers. An id of 0 or below runs no query and keeps the default
// NoSupplier.
SupplierMakers supplierMakers(const db::Database& db, qint64 ledgerId)
{
    SupplierMakers m;
    if (ledgerId <= 0) return m;
    const auto rows = db.rows(QStringLiteral("SELECT MnfIds FROM tblLedger WHERE LID = ?"), {ledgerId});
    if (rows.empty()) {
        m.status = SupplierMakers::NotFound;
        return m;
    }
    const QString text = db::toText(rows.front()[0]).trimmed();
    if (text.isEmpty()) {
        m.status = SupplierMakers::Empty;
        return m;
    }
    // Text that is valid but yields no id counts as Empty too, the same as a blank column.
    bool valid = true;
    m.ids = purchase::parseManufacturerIds(text, &valid);
    if (!valid) m.status = SupplierMakers::Invalid;
    else if (m.ids.isEmpty()) m.status = SupplierMakers::Empty;
    else m.status = SupplierMakers::Listed;
    return m;
}

std::vector<ExpiredRow> expiredBatches(const db::Database& db, const QDate& from, const QDate& to,
                                       const QVector<qint64>& manufacturerIds)
{
    // The active items' batches of the period with their quantity on hand,
    // worked out once per batch (kept apart, so that neither engine repeats
    // it for the condition). The item's columns are taken with the batch:
    // PostgreSQL then finds each batch's item by its index instead of
    // reading and hashing every item of the master.
    QString sql = QStringLiteral(
        "WITH sh AS MATERIALIZED (SELECT v.StockId, v.ItemID, v.Prate, v.PTR, v.SRate, v.Mrp, v.Batch, v.Expiry, "
        "v.QOH, i.ItemCode, i.ItemName, i.CategoryID, i.Unit, i.Rack, i.MnfID, i.RateInclusive, i.Conversion "
        "FROM VwStockQty v INNER JOIN tblItemMaster i ON i.ItemID = v.ItemID "
        "WHERE v.Expiry BETWEEN ? AND ? AND i.ActiveStatus = 1");
    // Values are bound by position, so the two dates must come first and the ids after them, in
    // the order the marks appear in the text. Two manufacturers make four marks and four values.
    db::Params p{from, to};
    if (!manufacturerIds.isEmpty()) {
        sql += QStringLiteral(" AND i.MnfID IN (") + marks(int(manufacturerIds.size())) + QStringLiteral(")");
        for (qint64 id : manufacturerIds) p << id;
    }
    // Left joins keep a batch whose category or manufacturer row is missing. StockId at the end of
    // the sort fixes the order of batches that are otherwise equal. The loop below reads the
    // columns by index, so a column added in the middle shifts all later reads.
    sql += QStringLiteral(
        ") SELECT sh.StockId, sh.ItemID, sh.ItemCode, sh.ItemName, c.Category, sh.Unit, sh.Prate, sh.PTR, sh.SRate, "
        "sh.Mrp, sh.QOH, sh.Batch, sh.Expiry, sh.Rack, m.MnfCode, sh.RateInclusive, sh.Conversion "
        "FROM sh LEFT JOIN tblCategories c ON c.CategoryID = sh.CategoryID "
        "LEFT JOIN tblManufacturers m ON m.MnfID = sh.MnfID "
        "WHERE sh.QOH > 0 ORDER BY sh.ItemCode, sh.Expiry, sh.Batch, sh.StockId");
    std::vector<ExpiredRow> out;
    for (const db::Row& r : db.rows(sql, p)) {
        ExpiredRow e;
        e.stockId = db::toInt(r[0]);
        e.itemId = db::toInt(r[1]);
        e.itemCode = db::toText(r[2]);
        e.itemName = db::toText(r[3]);
        e.category = db::toText(r[4]);
        e.unit = db::toText(r[5]);
        e.prate = db::toDouble(r[6]);
        e.ptr = db::toDouble(r[7]);
        e.srate = db::toDouble(r[8]);
        e.mrp = db::toDouble(r[9]);
        e.qoh = db::toDouble(r[10]);
        e.batch = db::toText(r[11]);
        e.expiry = db::toDate(r[12]);
        e.rack = db::toText(r[13]);
        e.mnfCode = db::toText(r[14]);
        e.rateInclusive = db::toInt(r[15]) == 1;
        e.conversion = db::toDouble(r[16]);
        out.push_back(std::move(e));
    }
    return out;
}

double itemBalance(const db::Database& db, qint64 itemId)
{
    return db::toDouble(db.scalar(
        QStringLiteral("SELECT SUM(QtyIN) - SUM(QtyOut) FROM tblStockHistory WHERE ItemID = ?"), {itemId}));
}

// The joins are inner, so a purchase line whose supplier ledger or item row is missing does not
// appear.
std::vector<PurchaseHistoryRow> itemPurchaseHistory(const db::Database& db, qint64 itemId)
{
    std::vector<PurchaseHistoryRow> out;
    for (const db::Row& r : db.rows(
             QStringLiteral("SELECT l.LAliasName, p.InvNo, p.InvDate, pi.Batch, pi.Expiry, pi.Prate, pi.MRP "
                            "FROM tblPurchase p INNER JOIN tblPurchaseItem pi ON pi.InvId = p.InvId "
                            "INNER JOIN tblItemMaster i ON i.ItemID = pi.ItemID "
                            "INNER JOIN tblLedger l ON l.LID = p.LedgerId "
                            "WHERE i.ItemID = ? ORDER BY l.LAliasName, p.InvDate DESC, p.InvId DESC"),
             {itemId})) {
        PurchaseHistoryRow h;
        h.supplier = db::toText(r[0]);
        h.invNo = db::toText(r[1]);
        h.invDate = db::toDate(r[2]);
        h.batch = db::toText(r[3]);
        h.expiry = db::toDate(r[4]);
        h.prate = db::toDouble(r[5]);
        h.mrp = db::toDouble(r[6]);
        // Derived from the MRP and not rounded: an MRP of 50 gives 52.
        h.srate = h.mrp + h.mrp * 4 / 100;
        out.push_back(std::move(h));
    }
    return out;
}

// Returns one line per given row, in the same order. Quantity and rates come from the rows as they
// were searched, not from a new read, so stock moved since then is not noticed here.
std::vector<JournalLine> expiredReturnLines(const db::Database& db, const std::vector<ExpiredRow>& rows,
                                            const QString& amtFormat)
{
    std::vector<JournalLine> out;
    if (rows.empty()) return out;
    // The batch's own rate-inclusive flag and the item's purchase flags, in one read.
    db::Params p;
    for (const ExpiredRow& r : rows) p << r.stockId;
    // Keyed by StockId because the read has no ORDER BY; the order of the lines comes from rows
    // alone.
    QHash<qint64, db::Row> flags;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT s.StockId, s.RateInclusive, i.RateInclusivePurchase, "
                                                   "i.BlnMedicine, i.AddTaxTovalue, i.SRatePercentage, s.MfgDate "
                                                   "FROM tblStock s INNER JOIN tblItemMaster i ON i.ItemID = s.ItemID "
                                                   "WHERE s.StockId IN (") +
                                        marks(int(rows.size())) + QStringLiteral(")"),
                                    p))
        flags.insert(db::toInt(r[0]), r);
    for (const ExpiredRow& e : rows) {
        JournalLine l;
        l.itemId = e.itemId;
        l.set(ColItem, e.itemName);
        l.set(ColBatch, e.batch);
        l.expiry = e.expiry;
        l.set(ColExpiry, cellDate(e.expiry));
        l.set(ColQtyIn, QStringLiteral("0"));
        l.set(ColQtyOut, plainNumber(e.qoh));
        l.set(ColFree, QStringLiteral("0"));
        l.set(ColPRate, Numbers::Format(e.prate, amtFormat));
        l.set(ColPtr, Numbers::Format(e.ptr, amtFormat));
        l.set(ColSRate, Numbers::Format(e.srate, amtFormat));
        l.set(ColMrp, Numbers::Format(e.mrp, amtFormat));
        const auto f = flags.constFind(e.stockId);
        // A batch row gone since the search still gives a line, only with its flag, percentage and
        // manufacturing date cells left unset.
        if (f != flags.constEnd()) {
            const db::Row& r = *f;
            l.set(ColSalesRateIncl, yn(db::toInt(r[1]) == 1));
            l.set(ColPurchRateIncl, yn(db::toInt(r[2]) == 1));
            l.set(ColMedicine, yn(db::toInt(r[3]) == 1));
            // NULL leaves the cell unset, so an item without this setting is not shown as a plain
            // NO.
            if (!r[4].isNull()) l.set(ColAddTax, yn(db::toInt(r[4]) == 1));
            l.set(ColSratePercent, Numbers::Format(db::toDouble(r[5]), amtFormat));
            l.mfgDate = db::toDate(r[6]);
            l.set(ColMfgDate, cellDate(l.mfgDate));
        }
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace stock
