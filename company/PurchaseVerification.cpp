#include "company/PurchaseVerification.h"

#if __has_include("purchase/PurchasePosting.h")
#include "purchase/PurchasePosting.h"
#define VARNOK_HAVE_PURCHASE_POSTING 1
#endif

namespace company {

#ifndef VARNOK_HAVE_PURCHASE_POSTING

bool purchaseVerificationAvailable() { return false; }

int rebuildPurchasePostings(const db::Database&)
{
    throw db::DbError(QStringLiteral("The purchase accounts cannot be checked in this version."));
}

#else

bool purchaseVerificationAvailable() { return true; }

int rebuildPurchasePostings(const db::Database& db)
{
    db::Transaction t(db);
    int changed = 0;
    for (const db::Row& r : db.rows("SELECT InvID FROM tblPurchase ORDER BY InvID")) {
        purchase::postPurchaseVouchers(const_cast<db::Database&>(db), db::toInt(r[0]));
        ++changed;
    }
    t.commit();
    return changed;
}

#endif

} // namespace company
