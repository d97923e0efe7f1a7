#include "sales/SalesBillReverse.h"

#include "core/db/IdMarks.h"
#include "core/document/CreditUses.h"
#include "core/document/LockOrder.h"
#include "core/document/DocumentSave.h"
#include "core/document/ReturnLinks.h"
#include "core/mdlMain.h"
#include "core/posting/BatchGiveBack.h"
#include "core/posting/DocumentLock.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/DocumentStamp.h"
#include "core/posting/OrderBalances.h"
#include "core/ui/Prompt.h"
#include "sales/SalesBill.h"

#include <QDateTime>
#include <QMap>
#include <utility>
#include <vector>

namespace sales {

StoredBill readStoredBill(const db::Database& db, qint64 invId)
{
    StoredBill b;
    const auto h = db.rows(QStringLiteral("SELECT InvId, InvNo, VchType, InvDate, OrderInvNo, NoteIDS, "
                                          "Cancelled, LedgerId, PARTYGSTIN FROM tblSales WHERE InvId = ?"),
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
    b.partyId = db::toInt(h.front()["LedgerId"]);
    b.partyGstin = db::toText(h.front()["PARTYGSTIN"]).trimmed();
    for (const db::Row& r : db.rows(QStringLiteral("SELECT ItemId, Qty FROM tblSalesItem WHERE InvID = ? "
                                                   "ORDER BY slno"),
                                    {invId}))
        b.lines.push_back({db::toInt(r["ItemId"]), db::toDouble(r["Qty"])});
    b.stamp = storedBillStamp(db, invId);
    return b;
}

namespace {
const char* const kSalesBillStampLinesSql = "SELECT * FROM tblSalesItem WHERE InvID = ? ORDER BY slno";
}

QString storedBillStamp(const db::Database& db, qint64 invId)
{
    return posting::storedStamp(db, {QStringLiteral("SELECT * FROM tblSales WHERE InvId = ?"), QLatin1String(kSalesBillStampLinesSql)},
                                invId);
}

std::vector<db::Row> storedBillLineRows(const db::Database& db, qint64 invId)
{
    return db.rows(QLatin1String(kSalesBillStampLinesSql), {invId});
}

QString storedBillStamp(const db::Row& header, const std::vector<db::Row>& lineRows)
{
    return posting::rowsStamp({{header}, lineRows});
}

StoredBill lockStoredBill(const db::Database& db, qint64 invId, const QString& kind, const QString& stamp,
                          bool allowCancelled)
{
    const document::DocumentSave save(db, QStringLiteral("Sales"), QStringLiteral("bill"));
    save.lock(invId);
    StoredBill b = readStoredBill(db, invId);
    if (!b.found || (!kind.isEmpty() && b.vchType.compare(kind, Qt::CaseInsensitive) != 0) ||
        (b.cancelled && !allowCancelled) || (!stamp.isEmpty() && b.stamp != stamp))
        save.changed();
    return b;
}

namespace {

// The order's balances raised by what the bill took from each order line
// (by its quantities, spread back, for a bill stored before takes were
// recorded), never above the ordered quantity; every line of the order
// becomes unprocessed.
void restoreOrder(const db::Database& db, const StoredBill& bill)
{
    std::vector<std::pair<qint64, double>> taken;
    for (const StoredBill::Line& l : bill.lines) taken.emplace_back(l.itemId, l.qty);
    posting::giveBackToOrder(db, QStringLiteral("Sales"), bill.invId, bill.orderId, taken);
    db.exec(QStringLiteral("UPDATE tblOrderItem SET BlnProcessed = 0 WHERE InvID = ?"), {bill.orderId});
}

} // namespace

void ReverseBill(const db::Database& db, const StoredBill& bill, Reversal how,
                 posting::DocumentPosting& post)
{
    // A cancelled bill gave its quantities back to the order when it was
    // cancelled; an estimate never took any, nor marked its notes.
    const bool estimate = bill.vchType.compare(QLatin1String("Estimate"), Qt::CaseInsensitive) == 0;
    if (bill.orderId > 0 && !bill.cancelled && !estimate) restoreOrder(db, bill);
    if (how == Reversal::Cancel) {
        posting::execOneRow(db, QStringLiteral("UPDATE tblSales SET Cancelled = 1 WHERE InvId = ?"), {bill.invId});
    } else {
        // A deleted bill's number was given out all the same: it is kept, so
        // that the GST return counts it among the cancelled documents.
        // Its id is not given to another bill either.
        if (how == Reversal::Delete) {
            db.exec(QStringLiteral("INSERT INTO tblSalesDeleted (InvId, InvNo, AutoNum, InvDate, VchType, TaxType, "
                                   "DeletedOn) SELECT InvId, InvNo, AutoNum, InvDate, VchType, TaxType, ? FROM "
                                   "tblSales WHERE InvId = ?"),
                    {QDateTime(QDate::currentDate(), QTime::currentTime()), bill.invId});
            db::keepDeletedId(db, QStringLiteral("tblSales"), bill.invId);
        }
        posting::execOneRow(db, QStringLiteral("DELETE FROM tblSales WHERE InvId = ?"), {bill.invId});
        db.exec(QStringLiteral("DELETE FROM tblSalesItem WHERE InvID = ?"), {bill.invId});
    }
    // The credit the bill drew on stands again (a re-save sets it anew).
    db.exec(QStringLiteral("DELETE FROM tblSalesCreditNote WHERE InvId = ? AND UseKind = ?"),
            {bill.invId, document::kBillUse});
    if (!estimate)
        for (qint64 note : bill.noteIds)
            db.exec(QStringLiteral("UPDATE tblStockJournal SET ProcessedToSales = 0 WHERE VchID = ?"), {note});
    posting::giveBackBatchQuantities(db, bill.vchType, bill.invId);
    // A bill from delivery notes has no stock-ledger rows; removing none is harmless.
    post.removeStock(bill.vchType, bill.invId);
    post.removeVouchers(bill.vchType, bill.invId);
}

std::optional<document::Refusal> deleteBill(const db::Database& db, qint64 refID, bool cancelOnly,
                                            const QString& stamp, QString* logText)
{
    const document::DocumentSave save(db, QStringLiteral("Sales"), QStringLiteral("bill"));
    QString text;
    const std::optional<document::Refusal> r = save.runDelete([&] {
        // A cancelled bill may still be deleted, not cancelled again.
        const StoredBill bill = lockStoredBill(db, refID, QString(), stamp, !cancelOnly);
        // Goods a return takes back stay sold while it stands.
        document::refuseWhileReturned(db, document::BillSide::sales(), refID,
                                      cancelOnly ? QStringLiteral("cancelled") : QStringLiteral("deleted"));
        if (!bill.cancelled) document::lockDrawnOn(db, QStringLiteral("Order"), {bill.orderId});
        posting::DocumentPosting post(db);
        ReverseBill(db, bill, cancelOnly ? Reversal::Cancel : Reversal::Delete, post);
        if (!post.write()) post.refuse();
        text = cancelOnly ? QStringLiteral("Cancelled") + bill.vchType + QStringLiteral(" with VoucherNo : ") + bill.invNo
                          : QStringLiteral("Deleted ") + bill.vchType + QStringLiteral(" with VoucherNo : ") + bill.invNo;
    });
    if (!r && logText) *logText = text;
    return r;
}

bool DeleteEntry(const db::Database& db, qint64 refID, bool cancelOnly, const QString& stamp)
{
    QString logText;
    const std::optional<document::Refusal> r = deleteBill(db, refID, cancelOnly, stamp, &logText);
    if (r) {
        r->show();
        return false;
    }
    mdlMain::WriteUserLog(logText);
    return true;
}

} // namespace sales
