#include "purchase/PurchasePosting.h"

#include "core/GstRules.h"
#include "core/Numbers.h"
#include "core/posting/DocumentPosting.h"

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
        "SELECT p.VchType, p.InvNo, p.InvDate, p.StockDate, p.MOP, p.LedgerId, p.BillAmount, p.Tax, p.TaxType, "
        "p.VchNarration, p.PARTYGSTIN, p.Billtype FROM tblPurchase p WHERE p.InvId = ?",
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
    double tax = Numbers::RoundHalfUp(db::toDouble(r[7]), 4);
    const double billAmount = Numbers::RoundHalfUp(db::toDouble(r[6]), 4);
    const QString narration = db::toText(r[9]).left(500);
    // The compensation cess the supplier charged on the lines is in the bill
    // amount: input tax of its own, not part of the goods' cost. Lines saved by
    // older versions showed their cess outside their amount and the bill's;
    // theirs stays out of the postings too.
    double cess = Numbers::RoundHalfUp(
        db::toDouble(db.scalar(
            "SELECT SUM(CASE WHEN ABS(COALESCE(Amount, 0) - (COALESCE(itaxableamt, 0) + COALESCE(CGSTTaxAmt, 0) + "
            "COALESCE(SGSTTaxAmt, 0) + COALESCE(IGSTTaxAmt, 0) + COALESCE(icessAmt, 0))) < 0.005 "
            "THEN COALESCE(icessAmt, 0) ELSE 0 END) FROM tblPurchaseItem WHERE InvID = ?",
            {invId})),
        4);

    // An unregistered supplier charges no GST: what his bill shows as GST is
    // no input tax to claim but part of the goods' cost.
    const bool noClaim = !gst::claimsInputTax(db::toText(r[8]), db::toText(r[10]), db::toText(r[11]));
    if (noClaim) {
        tax = 0;
        cess = 0;
    }

    const qint64 credited = mop.trimmed().toUpper() == "CREDIT" ? ledgerId : kCashPurchaseLedger;
    posting::DocumentPosting post(db);
    post.removeVouchers(kind, invId);
    if (post.addVoucher(kind, date, kPurchaseLedger, credited, QString(), billAmount - tax - cess, invId,
                        0, invNo, narration, 0) < 0)
        post.refuse();
    const qint64 taxLedger = taxLedgerFor(db::toText(r[8]));
    if (tax != 0 &&
        post.addVoucher(kind, date, taxLedger, credited, QStringLiteral("0"), tax, invId, 0, invNo, narration, 0) < 0)
        post.refuse();
    if (cess != 0 &&
        post.addVoucher(kind, date, taxLedger, credited, QStringLiteral("0"), cess, invId, 0, invNo, narration, 0) < 0)
        post.refuse();
    if (!post.write())
        post.refuse();
}

} // namespace purchase
