/*
 * Fills in missing purchase rates in tblStock and missing purchase values in tblStockHistory with
 * SQL updates; the values are computed from the stored rates, so a rate repair helps them only
 * when it runs first.
 */
#include "company/StockRepairs.h"

namespace company::stockrepairs {

int fillZeroPurchaseRates(const db::Database& db)
{
    const QString first = "(SELECT s2.Prate FROM tblStock s2 WHERE s2.ItemID = tblStock.ItemID AND s2.Prate > 0 "
                          "ORDER BY s2.StockId LIMIT 1)";
    db::Transaction t(db);
    // EXISTS repeats the subquery so that a batch whose item has no rated batch is skipped instead
    // of being set to NULL.
    const int n = db.execAffected("UPDATE tblStock SET Prate = " + first + " WHERE COALESCE(Prate, 0) = 0 AND EXISTS " +
                                  first);
    t.commit();
    return n;
}

int purchaseRatesFromPurchases(const db::Database& db)
{
    // Latest means the highest InvID, then the highest SlNo, not a date.
    const QString latest = "(SELECT p.Prate FROM tblPurchaseItem p WHERE p.ItemId = tblStock.ItemID "
                           "AND p.Prate IS NOT NULL ORDER BY p.InvID DESC, p.SlNo DESC LIMIT 1)";
    db::Transaction t(db);
    const int n = db.execAffected("UPDATE tblStock SET Prate = " + latest + " WHERE COALESCE(Prate, 0) = 0 AND EXISTS " +
                                  latest);
    t.commit();
    return n;
}

void fillPurchaseValues(const db::Database& db)
{
    const QString rate = "(SELECT s.Prate FROM tblStock s WHERE s.Batch = tblStockHistory.Batch "
                         "AND s.ItemID = tblStockHistory.ItemID ORDER BY s.StockId LIMIT 1)";
    db::Transaction t(db);
    // A rate of 12.5 and a QtyIN of 4 store 50; rows already valued are passed over.
    db.exec("UPDATE tblStockHistory SET PvalueIN = " + rate + " * QtyIN WHERE QtyIN > 0 AND COALESCE(PvalueIN, 0) = 0");
    db.exec("UPDATE tblStockHistory SET PvalueOut = " + rate +
            " * QtyOut WHERE QtyOut > 0 AND COALESCE(PvalueOut, 0) = 0");
    t.commit();
}

} // namespace company::stockrepairs
