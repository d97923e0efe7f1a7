#pragma once
// The console's re-save of every sales bill or every purchase bill: each bill
// is opened and saved again by the bills' own save classes, as its window
// would, so that its stock and ledger postings are written afresh. Nothing is
// printed. The whole run is one transaction (each bill a savepoint of it): a
// bill whose save refuses keeps what it has and is listed; a database failure
// rolls back every bill of the run and throws db::DbError.

#include "core/db/Database.h"

#include <QStringList>
#include <functional>

namespace company::docrepairs {

struct ResaveResult {
    int resaved = 0;
    QStringList refused;      // the numbers of the bills left as they were
};

// Called after each bill (tests only).
using AfterBill = std::function<void(qint64 invId)>;

// The live sales bills of the kind "Sales" (not cancelled), in id order.
ResaveResult resaveSales(const db::Database& db, const AfterBill& afterBill = {});
// The purchase bills of the kind "Purchase", in id order.
ResaveResult resavePurchases(const db::Database& db, const AfterBill& afterBill = {});

// "Done: 12 bills saved again." and the refused bills' numbers, if any.
QString resaveText(const ResaveResult& r);

} // namespace company::docrepairs
