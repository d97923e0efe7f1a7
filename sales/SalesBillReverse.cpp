#include "sales/SalesBillReverse.h"

#include "core/mdlMain.h"
#include "core/posting/BatchGiveBack.h"
#include "core/posting/DocumentPosting.h"
#include "core/ui/Prompt.h"
#include "sales/SalesBill.h"

#include <QMap>

namespace sales {

StoredBill readStoredBill(const db::Database& db, qint64 invId)
{
    StoredBill b;
    const auto h = db.rows(QStringLiteral("SELECT InvId, InvNo, VchType, InvDate, OrderInvNo, NoteIDS, "
                                          "Cancelled FROM tblSales WHERE InvId = ?"),
                           {invId});
    if (h.empty()) return b;
    b.found = true;
    b.invId = invId;
    b.invNo = db::toText(h.front()["InvNo"]);
    b.vchType = db::toText(h.front()["VchType"]);
    b.invDate = db::toDate(h.front()["InvDate"]);
    b.orderId = db::toInt(h.front()["OrderInvNo"]);
    b.noteIds = noteIdsOf(db::toText(h.front()["NoteIDS"]));
    b.cancelled = db::toInt(h.front()["Cancelled"]) == 1;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT ItemId, Qty FROM tblSalesItem WHERE InvID = ? "
                                                   "ORDER BY slno"),
                                    {invId}))
        b.lines.push_back({db::toInt(r["ItemId"]), db::toDouble(r["Qty"])});
    return b;
}

namespace {

// The order's balances raised by the bill's quantities, item by item, never
// above the ordered quantity; every line of the order becomes unprocessed.
void restoreOrder(const db::Database& db, const StoredBill& bill)
{
    QMap<qint64, double> perItem;
    for (const StoredBill::Line& l : bill.lines) perItem[l.itemId] += l.qty;
    for (auto it = perItem.cbegin(); it != perItem.cend(); ++it) {
        db.exec(QStringLiteral("UPDATE tblOrderItem SET BalQty = COALESCE(BalQty, 0) + ? "
                               "WHERE InvID = ? AND ItemId = ?"),
                {it.value(), bill.orderId, it.key()});
        db.exec(QStringLiteral("UPDATE tblOrderItem SET BalQty = Qty WHERE BalQty > Qty "
                               "AND InvID = ? AND ItemId = ?"),
                {bill.orderId, it.key()});
    }
    db.exec(QStringLiteral("UPDATE tblOrderItem SET BlnProcessed = 0 WHERE InvID = ?"), {bill.orderId});
}

} // namespace

void ReverseBill(const db::Database& db, const StoredBill& bill, Reversal how,
                 posting::DocumentPosting& post)
{
    // A cancelled bill gave its quantities back to the order when it was cancelled.
    if (bill.orderId > 0 && !bill.cancelled) restoreOrder(db, bill);
    if (how == Reversal::Cancel) {
        db.exec(QStringLiteral("UPDATE tblSales SET Cancelled = 1 WHERE InvId = ?"), {bill.invId});
    } else {
        db.exec(QStringLiteral("DELETE FROM tblSales WHERE InvId = ?"), {bill.invId});
        db.exec(QStringLiteral("DELETE FROM tblSalesItem WHERE InvID = ?"), {bill.invId});
    }
    for (qint64 note : bill.noteIds)
        db.exec(QStringLiteral("UPDATE tblStockJournal SET ProcessedToSales = 0 WHERE VchID = ?"), {note});
    posting::giveBackBatchQuantities(db, bill.vchType, bill.invId);
    // A bill from delivery notes has no stock-ledger rows; removing none is harmless.
    post.removeStock(bill.vchType, bill.invId);
    post.removeVouchers(bill.vchType, bill.invId);
}

bool DeleteEntry(const db::Database& db, qint64 refID, bool cancelOnly)
{
    QString logText;
    try {
        db::Transaction t(db);
        const StoredBill bill = readStoredBill(db, refID);
        if (!bill.found) throw db::DbError(QStringLiteral("The bill no longer exists."));
        posting::DocumentPosting post(db);
        ReverseBill(db, bill, cancelOnly ? Reversal::Cancel : Reversal::Delete, post);
        if (!post.write()) throw db::DbError(QString());
        t.commit();
        logText = cancelOnly ? QStringLiteral("Cancelled") + bill.vchType + QStringLiteral(" with VoucherNo : ") + bill.invNo
                             : QStringLiteral("Deleted ") + bill.vchType + QStringLiteral(" with VoucherNo : ") + bill.invNo;
    } catch (const db::DbError& e) {
        if (!e.text().isEmpty()) ui::warn(e.text());
        ui::msgBox(QStringLiteral("Entry deletion terminated abnormally"), ui::Ok, ui::Icon::Critical);
        return false;
    }
    mdlMain::WriteUserLog(logText);
    return true;
}

} // namespace sales
