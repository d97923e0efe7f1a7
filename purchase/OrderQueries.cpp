/*
 * Reads what the order window needs from the database: pick lists, stock and sales figures of an
 * item, its purchase history, and a proposed reorder for a supplier. Values go into the SQL as
 * bound parameters; only column expressions and placeholder marks are joined into the text. Result
 * columns are read by position, so a changed SELECT list needs the indexes below it changed too.
 * The functions keep no state between calls.
 */
#include "purchase/OrderQueries.h"

#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"

namespace purchase {

QVector<OrderIdText> orderSalesmen(const db::Database& db)
{
    QVector<OrderIdText> out;
    // Employees whose code is null are left out, as they would have no text to show.
    for (const db::Row& r : db.rows("SELECT DISTINCT Empid, EmpCode FROM tblEmployeeMaster ORDER BY EmpCode"))
        if (!r[1].isNull()) out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

QVector<OrderIdText> storedOrders(const db::Database& db, const QString& kind, const QDate& from)
{
    QVector<OrderIdText> out;
    // The kind passes through storedOrderKind so that either spelling matches VchType. Orders
    // dated on the from day are included, and InvId settles the order within one date.
    for (const db::Row& r : db.rows("SELECT InvId, InvNo FROM tblOrder WHERE VchType = ? AND InvDate >= ? "
                                    "ORDER BY InvDate DESC, InvId DESC",
                                    {storedOrderKind(kind), from}))
        out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

double itemQoh(const db::Database& db, qint64 itemId)
{
    return db::toDouble(db.scalar("SELECT SUM(QOH) FROM VwStockQty WHERE ItemID = ?", {itemId}));
}

ReorderFigures itemReorderFigures(const db::Database& db, qint64 itemId)
{
    const auto rows = db.rows("SELECT EOQ, ROL FROM tblItemMaster WHERE ItemID = ?", {itemId});
    if (rows.empty()) return {};
    // Filled by position, so the SELECT must keep EOQ before ROL, matching the struct's fields.
    return ReorderFigures{db::toDouble(rows[0][0]), db::toDouble(rows[0][1])};
}

QVector<MonthSales> monthlySales(const db::Database& db, qint64 itemId, const QDate& today)
{
    const db::Dialect& d = db.dialect();
    // Going to the first of the month before stepping back gives twelve calendar months including
    // the current one: 15 March 2024 starts at 1 April 2023.
    const QDate from = QDate(today.year(), today.month(), 1).addMonths(-11);
    const QString y = d.year("VchDate"), m = d.month("VchDate");
    QVector<MonthSales> out;
    // A month without sales yields no row, so the result can hold fewer than twelve entries and
    // have gaps.
    for (const db::Row& r : db.rows(
             "SELECT " + y + " AS Yr, " + m + " AS Mon, SUM(QtyOut) AS Qty FROM tblStockHistory "
             "WHERE VchType IN ('Sales', 'PettySales', 'SalesCash', 'SalesCredit') AND ItemID = ? "
             "AND VchDate >= ? AND VchDate <= ? GROUP BY " + y + ", " + m + " ORDER BY 1, 2",
             {itemId, from, today})) {
        MonthSales s;
        s.year = int(db::toInt(r[0]));
        s.month = int(db::toInt(r[1]));
        s.qty = db::toDouble(r[2]);
        s.label = Dates::format(QDate(s.year, s.month, 1), "MMM yyyy");
        out.push_back(s);
    }
    return out;
}

QVector<OrderHistoryRow> orderPurchaseHistory(const db::Database& db, qint64 itemId)
{
    QVector<OrderHistoryRow> out;
    for (const db::Row& r : db.rows(
             "SELECT P.InvId, L.LAliasName, P.InvNo, PI.Prate, PI.Batch, PI.MRP FROM tblPurchase P "
             "INNER JOIN tblPurchaseItem PI ON P.InvId = PI.InvID "
             "INNER JOIN tblLedger L ON P.LedgerId = L.LID WHERE PI.ItemId = ? "
             "ORDER BY L.LAliasName, P.InvDate DESC",
             {itemId})) {
        OrderHistoryRow h;
        h.invId = db::toInt(r[0]);
        h.supplier = db::toText(r[1]);
        h.invNo = db::toText(r[2]);
        h.prate = db::toDouble(r[3]);
        h.batch = db::toText(r[4]);
        h.mrp = db::toDouble(r[5]);
        h.margin = h.mrp - h.prate;
        // The percentage is on the purchase rate: rate 80 and MRP 100 give margin 20 and 25
        // percent. A zero rate gives 0 instead of a division by zero.
        h.marginPer = h.prate == 0 ? 0 : h.margin / h.prate * 100;
        out.push_back(h);
    }
    return out;
}

// Turns "3, 5,,3,-1" into 3 and 5: empty parts, repeats and -1 are skipped. One part that is no
// number voids the whole list, so a damaged text never yields a partial filter.
QVector<qint64> parseManufacturerIds(const QString& mnfIds, bool* valid)
{
    QVector<qint64> out;
    if (valid) *valid = true;
    for (const QString& part : mnfIds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty()) continue;
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok) {
            if (valid) *valid = false;
            return {};
        }
        if (id != -1 && !out.contains(id)) out.push_back(id);
    }
    return out;
}

ReorderProposal reorderProposal(const db::Database& db, qint64 ledgerId)
{
    ReorderProposal p;
    const auto ledger = db.rows("SELECT MnfIds FROM tblLedger WHERE LID = ?", {ledgerId});
    if (ledger.empty()) return p;
    const QVariant mnf = ledger.front()[0];
    QString filter;
    db::Params params;
    // A null list means no filter, so items of every manufacturer are considered. A list that is
    // present but leaves no ids stops with NoManufacturers instead.
    if (!mnf.isNull()) {
        bool valid = true;
        const QVector<qint64> ids = parseManufacturerIds(db::toText(mnf), &valid);
        if (!valid) {
            p.status = ReorderProposal::InvalidManufacturers;
            return p;
        }
        if (ids.isEmpty()) {
            p.status = ReorderProposal::NoManufacturers;
            return p;
        }
        QStringList marks;
        // One mark and one parameter are added per id, which keeps their counts equal.
        for (qint64 id : ids) {
            marks << QStringLiteral("?");
            params << id;
        }
        filter = " AND i.MnfID IN (" + marks.join(", ") + ")";
    }
    // The rate of the item's last purchase with a quantity (a row without
    // one has no rate per unit): per billed unit, as it was bought.
    const QString sql =
        "SELECT i.ItemID, i.ItemCode, SUM(h.QOH) AS QOH, i.Conversion, i.EOQ, i.ROL, "
        "(SELECT sh.PvalueIN / sh.QtyIN FROM tblStockHistory sh WHERE sh.ItemID = i.ItemID "
        "AND sh.VchType = 'Purchase' AND sh.QtyIN <> 0 ORDER BY sh.VchDate DESC, sh.StockHisId DESC "
        "LIMIT 1) AS UnitRate "
        "FROM tblItemMaster i INNER JOIN VwStockQty h ON h.ItemID = i.ItemID WHERE 1 = 1" + filter +
        " GROUP BY i.ItemID, i.ItemCode, i.Conversion, i.EOQ, i.ROL "
        "HAVING i.ROL >= SUM(h.QOH) ORDER BY i.EOQ DESC, i.ItemCode";
    for (const db::Row& r : db.rows(sql, params)) {
        OrderLine l;
        l.itemId = db::toInt(r[0]);
        l.code = db::toText(r[1]);
        l.qoh = db::toDouble(r[2]);
        const double conversion = db::toDouble(r[3]);
        l.conversion = conversion;
        // The proposed quantity is the item's EOQ, not its shortfall: stock 4, ROL 10 and EOQ 25
        // propose 25. Stock exactly at ROL also qualifies.
        l.qty = db::toDouble(r[4]);
        l.rol = db::toDouble(r[5]);
        l.rate = Numbers::RoundHalfUp(db::toDouble(r[6]), 2);
        // Uses the rounded rate, so the amount matches what the line shows: 1000 for 12 units
        // gives 83.33, and 25 units come to 2083.25.
        l.amount = lineAmount(l.qty, l.rate);
        l.balQty = 0;
        p.lines.push_back(l);
    }
    // Also set when no item is due, so an empty list with this status means nothing to reorder.
    p.status = ReorderProposal::Proposed;
    return p;
}

} // namespace purchase
