/*
 * Copies batch rates into the item master with one correlated UPDATE per rate, all three inside a
 * single transaction.
 */
#include "reports/stocksel/ItemRates.h"

namespace reports::stocksel {

bool refreshItemRatesFromBatches(const db::Database& db, QString* error)
{
    try {
        db::Transaction t(db);
        // Batches without an expiry come after the dated ones on both engines.
        for (const auto& [item, batch] : {std::pair{"SRate", "SRate"}, {"MRP", "Mrp"}, {"PTR", "PTR"}}) {
            const QString rated = QString("FROM tblStock s WHERE s.ItemID = tblItemMaster.ItemID AND s.%1 <> 0").arg(batch);
            // EXISTS repeats the subquery's filter, so an item with no rated batch is left out,
            // not set to NULL. With 10 expiring in March and 12 in June, 12 wins.
            db.exec(QString("UPDATE tblItemMaster SET %1 = (SELECT s.%2 %3 ORDER BY CASE WHEN s.Expiry IS NULL THEN 1 "
                            "ELSE 0 END, s.Expiry DESC, s.StockId DESC LIMIT 1) WHERE EXISTS (SELECT 1 %3)")
                        .arg(item, batch, rated));
        }
        t.commit();
        return true;
    } catch (const db::DbError& e) {
        if (error) *error = e.text();
        return false;
    }
}

} // namespace reports::stocksel
