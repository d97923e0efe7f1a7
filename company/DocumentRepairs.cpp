/*
 * Loads stored sales or purchase bills one by one and saves them again, counting the saved ones
 * and collecting the numbers of the refused ones. Both runs read the whole list of ids first and
 * then work through it in one transaction. A refused bill does not end the run, but an exception
 * leaves it before the commit.
 */
#include "company/DocumentRepairs.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/document/DocumentSave.h"
#include "core/posting/YearSeam.h"
#include "core/mdlMain.h"
#include "purchase/PurchaseCalc.h"
#include "purchase/PurchaseStore.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillSave.h"

namespace company::docrepairs {
namespace {

// The figures a sales bill is worked out with, as the sales window takes them.
sales::CalcSettings salesCalcSettings()
{
    sales::CalcSettings c;
    c.taxOnFree = mdlMain::AppSetting("BLNTAXONFREE", false, "1") == "1";
    c.roundOffBlock = Numbers::Val(mdlMain::AppSetting("DBLRoundOffBlock", false, "0.5"));
    c.roundOffMode = int(Numbers::Val(mdlMain::AppSetting("DBLRoundOffMode", false, "1")));
    c.amtFormat = gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat;
    c.qtyFormat = gSettings().gQtyFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gQtyFormat;
    c.companyStateCode = gSettings().gStateCode;
    return c;
}

std::vector<qint64> billIds(const db::Database& db, const QString& sql)
{
    // The ids are copied out before the first bill is saved, so no save writes to a table while
    // this query is still being read.
    std::vector<qint64> ids;
    for (const db::Row& r : db.rows(sql))
        ids.push_back(db::toInt(r[0]));
    return ids;
}

} // namespace

ResaveResult resaveSales(const db::Database& db, const AfterBill& afterBill)
{
    ResaveResult out;
    const sales::CalcSettings calc = salesCalcSettings();
    posting::dropRolledOverNotice();
    db::Transaction t(db);
    const auto ids = billIds(db, "SELECT InvId FROM tblSales WHERE VchType = 'Sales' AND COALESCE(Cancelled, 0) = 0 "
                                 "ORDER BY InvId");
    for (qint64 id : ids) {
        // A fresh line table for each bill keeps the lines of the one before out of it.
        sales::MemoryLineTable lines(1);
        sales::LoadedBill bill = sales::loadBill(db, QStringLiteral("Sales"), id, lines, calc);
        // A bill that cannot be found is neither counted nor listed, and afterBill is not called
        // for it.
        if (!bill.found)
            continue;
        sales::SalesBillSave s(db, bill.h, lines, calc);
        if (s.check() && s.save())
            ++out.resaved;
        else
            out.refused << bill.h.vchNo;
        if (afterBill)
            afterBill(id);
    }
    t.commit();
    // Reached only once the commit has gone through; an exception above skips it.
    document::tellStoredNotices();
    return out;
}

ResaveResult resavePurchases(const db::Database& db, const AfterBill& afterBill)
{
    ResaveResult out;
    purchase::PurchaseStore store(db, purchase::currentCalcSettings());
    posting::dropRolledOverNotice();
    db::Transaction t(db);
    const auto ids = billIds(db, "SELECT InvId FROM tblPurchase WHERE VchType = 'Purchase' ORDER BY InvId");
    for (qint64 id : ids) {
        std::optional<purchase::PurchaseBill> bill = store.load(id, QStringLiteral("Purchase"));
        if (!bill)
            continue;
        if (store.save(*bill).saved)
            ++out.resaved;
        else
            out.refused << bill->invNo;
        if (afterBill)
            afterBill(id);
    }
    t.commit();
    document::tellStoredNotices();
    return out;
}

QString resaveText(const ResaveResult& r)
{
    // With 12 saved and bills 7 and 9 refused, the second line ends in "7, 9"; with none refused
    // there is no second line.
    QString text = QStringLiteral("Done: %1 bills saved again.").arg(r.resaved);
    if (!r.refused.isEmpty())
        text += QStringLiteral("\nThese bills were left as they were: ") + r.refused.join(QStringLiteral(", "));
    return text;
}

} // namespace company::docrepairs
