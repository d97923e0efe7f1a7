#include "purchase/PurchasePosting.h"

#include "core/Numbers.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/mdlAccounts.h"

namespace purchase {

qint64 taxLedgerFor(const QString& taxType)
{
    const QString t = taxType.trimmed();
    if (t.compare("GST", Qt::CaseInsensitive) == 0) return kGstPaidLedger;
    if (t.compare("KGST (Intra)", Qt::CaseInsensitive) == 0) return kKgstPaidLedger;
    return kCstPaidLedger;
}

void postPurchaseVouchers(db::Database& db, qint64 invId)
{
    if (!db.inTransaction())
        throw db::DbError(QStringLiteral("The purchase postings must be written inside a transaction."));
    const auto rows = db.rows(
        "SELECT VchType, InvNo, InvDate, StockDate, MOP, LedgerId, BillAmount, Tax, TaxType, "
        "VchNarration FROM tblPurchase WHERE InvId = ?",
        {invId});
    if (rows.empty())
        throw db::DbError(QStringLiteral("Purchase bill %1 was not found.").arg(invId));
    const db::Row& r = rows.front();
    const QString kind = db::toText(r[0]);
    const QString invNo = db::toText(r[1]);
    QDate date = db::toDate(r[3]);
    if (!date.isValid()) date = db::toDate(r[2]);
    const QString mop = db::toText(r[4]);
    qint64 ledgerId = db::toInt(r[5]);
    if (ledgerId == 0) ledgerId = 101;
    const double tax = Numbers::RoundHalfUp(db::toDouble(r[7]), 4);
    const double billAmount = Numbers::RoundHalfUp(db::toDouble(r[6]), 4);
    const QString narration = db::toText(r[9]).left(500);

    const qint64 credited = mop.trimmed().toUpper() == "CREDIT" ? ledgerId : kCashPurchaseLedger;
    posting::DocumentPosting post(db);
    post.removeVouchers(kind, invId);
    if (post.addVoucher(kind, date, kPurchaseLedger, credited, QString(), billAmount - tax, invId,
                        0, invNo, narration, 0) < 0)
        throw mdlAccounts::PostingError(db::DbError(QStringLiteral("Invalid posting date")));
    if (tax != 0 &&
        post.addVoucher(kind, date, taxLedgerFor(db::toText(r[8])), credited, QStringLiteral("0"),
                        tax, invId, 0, invNo, narration, 0) < 0)
        throw mdlAccounts::PostingError(db::DbError(QStringLiteral("Invalid posting date")));
    if (!post.write())
        throw mdlAccounts::PostingError(db::DbError(QStringLiteral("The purchase postings failed.")));
}

} // namespace purchase
