/*
 * Compares posted stock-ledger rows with their bill lines and writes back the figures that
 * disagree. The three checks share one path: pairUp runs one query for the lines and one for the
 * rows, matches them by bill, item and batch, and returns copies; the check then loops over the
 * pairs and updates by StockHisId. The matching counts positions within a key, so it rests on the
 * ORDER BY of both queries.
 */
#include "company/StockVerification.h"

#include <QHash>
#include <cmath>
#include <vector>

namespace company {
namespace {

// The stock-ledger kinds the sales bills post under.
const char* const kSalesKinds = "'Sales', 'PettySales', 'SalesCash', 'SalesCredit'";

struct Line {
    double qty = 0, free = 0;
    // Kept as a QVariant so that verifySalesValues can tell a NULL amount from 0.
    QVariant amount;
};

struct History {
    qint64 id = 0;
    double qtyOut = 0, freeOut = 0, freeIn = 0, sValueOut = 0, mrpValueOut = 0;
};

// Bill 12, item 7 and batch " ab1 " give 12|7|AB1. The batch goes in last, so a %1 within its text
// is not taken for a placeholder.
QString keyOf(const QVariant& bill, const QVariant& item, const QVariant& batch)
{
    // Batches compare as the database compares them: blanks around and letter case aside.
    return QStringLiteral("%1|%2|%3").arg(db::toInt(bill)).arg(db::toInt(item))
        .arg(db::toText(batch).trimmed().toUpper());
}

// The tolerance absorbs the rounding of binary fractions: 0.1 + 0.2 and 0.3 count as equal.
bool differs(double a, double b) { return std::fabs(a - b) > 1e-9; }

// Bill lines paired with their stock-ledger rows.
using Pairs = std::vector<std::pair<Line, History>>;

Pairs pairUp(const db::Database& db, const QString& linesSql, const QString& historySql)
{
    QHash<QString, std::vector<History>> rowsOf;
    for (const db::Row& r : db.rows(historySql)) {
        History h;
        h.id = db::toInt(r["StockHisId"]);
        h.qtyOut = db::toDouble(r["QtyOut"]);
        h.freeOut = db::toDouble(r["FreeQtyOut"]);
        h.freeIn = db::toDouble(r["FreeQtyIn"]);
        h.sValueOut = db::toDouble(r["SValueOut"]);
        h.mrpValueOut = db::toDouble(r["MrpValueOut"]);
        rowsOf[keyOf(r["RefId"], r["ItemID"], r["Batch"])].push_back(h);
    }
    Pairs p;
    QHash<QString, int> taken;
    for (const db::Row& r : db.rows(linesSql)) {
        const QString key = keyOf(r["InvID"], r["ItemID"], r["Batch"]);
        const auto it = rowsOf.constFind(key);
        // Counts the lines seen so far for this key: with rows 31 and 35 stored under it, the
        // first line gets 31, the second 35, and a third is skipped.
        const int nth = taken[key]++;
        if (it == rowsOf.constEnd() || nth >= int(it->size()))
            continue;   // a line without its stock-ledger row: nothing to correct
        Line l;
        l.qty = db::toDouble(r["Qty"]);
        l.free = db::toDouble(r["Free"]);
        l.amount = r["Amount"];
        p.emplace_back(l, (*it)[size_t(nth)]);
    }
    return p;
}

QString salesLinesSql()
{
    return QStringLiteral("SELECT InvID, ItemId AS ItemID, Batch, Qty, FREE AS Free, Amount "
                          "FROM tblSalesItem ORDER BY InvID, ItemId, slno");
}

QString salesHistorySql()
{
    // Must name each column pairUp reads, and sort by StockHisId last to run parallel to slno in
    // salesLinesSql.
    return QStringLiteral("SELECT StockHisId, RefId, ItemID, Batch, QtyOut, FreeQtyOut, FreeQtyIn, "
                          "SValueOut, MrpValueOut FROM tblStockHistory WHERE VchType IN (") +
           kSalesKinds + QStringLiteral(") ORDER BY RefId, ItemID, StockHisId");
}

} // namespace

int verifySalesQty(const db::Database& db)
{
    db::Transaction t(db);
    int changed = 0;
    for (const auto& [line, row] : pairUp(db, salesLinesSql(), salesHistorySql())) {
        // QtyOut includes the free goods: 10 sold plus 2 free make 12.
        const double want = line.qty + line.free;
        if (!differs(row.qtyOut, want))
            continue;
        db.exec("UPDATE tblStockHistory SET QtyOut = ? WHERE StockHisId = ?", {want, row.id});
        ++changed;
    }
    t.commit();
    return changed;
}

int verifyFreeQty(const db::Database& db)
{
    db::Transaction t(db);
    int changed = 0;
    for (const auto& [line, row] : pairUp(db, salesLinesSql(), salesHistorySql())) {
        if (!differs(row.freeOut, line.free))
            continue;
        db.exec("UPDATE tblStockHistory SET FreeQtyOut = ? WHERE StockHisId = ?", {line.free, row.id});
        ++changed;
    }
    // Purchases go through the same matching with their columns renamed to fit; their corrections
    // add to the same count and commit together with the sales ones.
    const auto purchases = pairUp(
        db,
        "SELECT InvID, ItemId AS ItemID, Batch, Qty, Free, Amount FROM tblPurchaseItem "
        "ORDER BY InvID, ItemId, SlNo",
        "SELECT StockHisId, RefId, ItemID, Batch, QtyOut, FreeQtyOut, FreeQtyIn, SValueOut, MrpValueOut "
        "FROM tblStockHistory WHERE VchType = 'Purchase' ORDER BY RefId, ItemID, StockHisId");
    for (const auto& [line, row] : purchases) {
        if (!differs(row.freeIn, line.free))
            continue;
        db.exec("UPDATE tblStockHistory SET FreeQtyIn = ? WHERE StockHisId = ?", {line.free, row.id});
        ++changed;
    }
    t.commit();
    return changed;
}

int verifySalesValues(const db::Database& db)
{
    db::Transaction t(db);
    int changed = 0;
    for (const auto& [line, row] : pairUp(db, salesLinesSql(), salesHistorySql())) {
        // Only a row whose sales value equals its non-zero MRP value is a candidate: 120 against
        // 120 with an amount of 100 becomes 100, while 95 against 120 stays.
        if (differs(row.sValueOut, row.mrpValueOut) || row.mrpValueOut == 0 || line.amount.isNull())
            continue;
        const double amount = db::toDouble(line.amount);
        if (!differs(row.sValueOut, amount))
            continue;
        db.exec("UPDATE tblStockHistory SET SValueOut = ? WHERE StockHisId = ?", {amount, row.id});
        ++changed;
    }
    t.commit();
    return changed;
}

} // namespace company
