#pragma once
// The batch rate editor's data: the batches of an item (tblStock through
// VwStockQty), one batch's rates and expiry, and the update of every batch row
// of an item and batch.

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace masters::batchrates {

struct BatchRef {
    qint64 stockId = 0;
    QString batch;
};
// The item's batches, soonest expiry first (batches without expiry last).
std::vector<BatchRef> batches(const db::Database& db, qint64 itemId);

struct BatchRates {
    double qoh = 0, srate = 0, prate = 0, mrp = 0, ptr = 0;
    QDate expiry, mfgDate;     // invalid when the batch has none
    bool rateInclusive = false;
    qint64 stockId = 0;        // the batch row shown (details by stock id), 0: none
    QString stamp;             // of the batch's rates as shown then
};

// The rates of every row of the batch that a stock id names.
document::MasterRecord record();
std::optional<BatchRates> details(const db::Database& db, qint64 stockId);
// The first batch row of the item with that batch text.
std::optional<BatchRates> details(const db::Database& db, qint64 itemId, const QString& batch);

// Writes the rates, the tax flag and the expiry (NULL for an invalid date) into
// every tblStock row of the item with that batch text, while the batch shown
// (r.stockId) still has the rates it had (r.stamp; else throws
// posting::ChangedElsewhere). Returns the rows changed.
int update(const db::Database& db, qint64 itemId, const QString& batch, const BatchRates& r);

} // namespace masters::batchrates
