/*
 * Fills the lists and prefilled boxes of a purchase bill from the company database, keeping no
 * state between calls. Rows become plain structs through the db converters, and a look-up of a
 * single record answers std::nullopt when there is no row, so that a caller can tell a missing
 * record from one holding zeros. An order turns into a bill through orderHeader and orderLines,
 * called with the same order id. For a picked item completeItemPick adds the master's flags, and
 * itemTaxLookup wraps itemTax as a callable.
 */
#include "purchase/PurchaseQueries.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "masters/items/BatchRates.h"

namespace purchase {

QVector<IdText> pendingOrders()
{
    QVector<IdText> out;
    // The join gives one row for each open line, so DISTINCT is what keeps an order with three
    // open lines from being listed three times.
    for (const auto& r : companyDb().rows(
             "SELECT DISTINCT O.InvId, O.InvNo FROM tblOrder O INNER JOIN tblOrderItem OI "
             "ON O.InvId = OI.InvID WHERE OI.BalQty > 0 AND O.VchType = 'PurchaseOrder' "
             "ORDER BY O.InvNo"))
        out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

QString orderNumber(qint64 orderId)
{
    // The kind of order is not checked here, unlike in orderHeader, so an order of another VchType
    // gives its number too.
    return db::toText(companyDb().scalar("SELECT InvNo FROM tblOrder WHERE InvId = ?", {orderId}));
}

std::optional<OrderHeader> orderHeader(qint64 orderId)
{
    const auto rows = companyDb().rows(
        "SELECT MOP, Party, LedgerId FROM tblOrder WHERE VchType = 'PurchaseOrder' AND InvId = ?",
        {orderId});
    if (rows.empty()) return std::nullopt;
    return OrderHeader{db::toText(rows[0][0]), db::toText(rows[0][1]), db::toInt(rows[0][2])};
}

std::vector<PurchaseLine> orderLines(qint64 orderId, int amtDecimals)
{
    std::vector<PurchaseLine> out;
    // The quantity is the balance still open, not the quantity ordered; a line received in full
    // comes along with quantity 0. The inner join leaves out lines whose item is no longer in the
    // master.
    for (const auto& r : companyDb().rows(
             "SELECT SI.ItemId, SI.BalQty, SI.Rate, SI.Amount, I.ItemCode, I.RateInclusive "
             "FROM tblOrderItem SI INNER JOIN tblItemMaster I ON I.ItemID = SI.ItemId "
             "WHERE SI.InvID = ? ORDER BY SI.SlNo",
             {orderId})) {
        PurchaseLine l;
        l.itemId = db::toInt(r[0]);
        l.qty = db::toDouble(r[1]);
        l.prate = Numbers::RoundHalfUp(db::toDouble(r[2]), amtDecimals);
        l.net = Numbers::RoundHalfUp(db::toDouble(r[3]), amtDecimals);
        l.nameText = db::toText(r[4]);
        l.rateInclusive = db::toInt(r[5]) == 1;
        out.push_back(l);
    }
    return out;
}

std::optional<SupplierTax> supplierTax(qint64 ledgerId)
{
    const auto rows = companyDb().rows("SELECT Fax, StateID FROM tblLedger WHERE LID = ?", {ledgerId});
    if (rows.empty()) return std::nullopt;
    // A NULL becomes "0" here, while an empty text is passed on as it is.
    const QVariant fax = rows[0][0];
    return SupplierTax{fax.isNull() ? QStringLiteral("0") : db::toText(fax), int(db::toInt(rows[0][1]))};
}

QVector<IdText> billList(const QDate& from)
{
    QVector<IdText> out;
    for (const auto& r : companyDb().rows(
             "SELECT InvId, InvNo FROM tblPurchase WHERE InvDate >= ? AND VchType = 'Purchase' "
             "ORDER BY InvDate, InvId DESC",
             {from}))
        out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

QVector<HistoryRow> purchaseHistory(qint64 itemId)
{
    QVector<HistoryRow> out;
    // The LEFT JOIN keeps purchases whose supplier ledger is gone; an inner join would drop them
    // from the history.
    for (const auto& r : companyDb().rows(
             "SELECT L.LAliasName, P.InvNo, PI.Batch, PI.Prate, PI.MRP, PI.PTR FROM tblPurchase P "
             "INNER JOIN tblPurchaseItem PI ON PI.InvID = P.InvId "
             "LEFT JOIN tblLedger L ON L.LID = P.LedgerId WHERE PI.ItemId = ? "
             "ORDER BY L.LAliasName, P.InvDate DESC",
             {itemId})) {
        HistoryRow h;
        h.supplier = db::toText(r[0]);
        h.invNo = db::toText(r[1]);
        h.batch = db::toText(r[2]);
        h.prate = db::toDouble(r[3]);
        h.mrp = db::toDouble(r[4]);
        h.ptr = db::toDouble(r[5]);
        h.margin = h.ptr - h.prate;
        // The margin is taken on the purchase rate: rate 80 and PTR 100 give 20 / 80 * 100 = 25 %.
        // A rate of 0 is divided as 1 to avoid a division by zero, so PTR 50 then shows 5000 %.
        h.marginPer = h.margin / (h.prate == 0 ? 1 : h.prate) * 100;
        out.push_back(h);
    }
    return out;
}

QStringList batchList(qint64 itemId)
{
    QStringList out;
    for (const auto& r : companyDb().rows(
             "SELECT Batch FROM VwStockQty WHERE ItemID = ? ORDER BY Expiry, Batch", {itemId}))
        out << db::toText(r[0]);
    return out;
}

std::optional<BatchPick> batchRow(qint64 itemId, const QString& batch)
{
    const auto r = masters::batchrates::details(companyDb(), itemId, batch);
    if (!r) return std::nullopt;
    BatchPick b;
    b.mfgDate = r->mfgDate;
    b.expiry = r->expiry;
    b.mrp = r->mrp;
    b.prate = r->prate;
    b.ptr = r->ptr;
    b.srate = r->srate;
    b.rateInclusive = r->rateInclusive;
    return b;
}

std::optional<ItemTax> itemTax(qint64 itemId)
{
    const auto rows = companyDb().rows(
        "SELECT CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer FROM tblItemMaster WHERE ItemID = ?",
        {itemId});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    return ItemTax{db::toDouble(r[0]), db::toDouble(r[1]), db::toDouble(r[2]), db::toDouble(r[3])};
}

ItemTaxLookup itemTaxLookup()
{
    return [](qint64 id) { return itemTax(id); };
}

ItemPick completeItemPick(ItemPick pick)
{
    const auto rows = companyDb().rows(
        "SELECT RateInclusivePurchase, RateInclusive, ItemCode FROM tblItemMaster WHERE ItemID = ?",
        {pick.itemId});
    // When the item is not in the master, found is false and the flags and code keep the values
    // the caller passed in.
    pick.found = !rows.empty();
    if (pick.found) {
        pick.rateInclusivePurchase = db::toInt(rows[0][0]) == 1;
        pick.rateInclusiveSales = db::toInt(rows[0][1]) == 1;
        pick.itemCode = db::toText(rows[0][2]);
    }
    return pick;
}

QVector<IdText> states()
{
    QVector<IdText> out;
    for (const auto& r : companyDb().rows("SELECT DISTINCT StateId, State FROM tblStates WHERE StateId > 0 ORDER BY StateId"))
        out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

qint64 proposedNumber(const QString& vchType)
{
    // A proposal for display: the save of a new bill draws its number again inside its own
    // transaction.
    return mdlControlManager::GetMaxID("tblPurchase", "AutoNumber", "VchType = ?", {vchType});
}

} // namespace purchase
