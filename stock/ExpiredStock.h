#pragma once
// Expired stock: the batches with stock whose expiry falls in a period
// (optionally only a supplier's manufacturers), an item's balance and purchase
// history, and the ticked batches as the lines of a new purchase return.

#include "core/db/Database.h"
#include "stock/StockJournalCalc.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>
#include <vector>

namespace stock {

// One batch row (one entry per batch row of tblStock).
struct ExpiredRow {
    qint64 stockId = 0, itemId = 0;
    QString itemCode, itemName, category, unit, batch, rack, mnfCode;
    double prate = 0, ptr = 0, srate = 0, mrp = 0, qoh = 0, conversion = 0;
    QDate expiry;
    bool rateInclusive = false;
};

// The supplier's manufacturers as the search narrows to them.
struct SupplierMakers {
    enum Status { NoSupplier, NotFound, Empty, Invalid, Listed };
    Status status = NoSupplier;
    QVector<qint64> ids;
};
SupplierMakers supplierMakers(const db::Database& db, qint64 ledgerId);

// Active items' batches with stock on hand whose expiry lies in [from, to],
// of the given manufacturers when any, by item code.
std::vector<ExpiredRow> expiredBatches(const db::Database& db, const QDate& from, const QDate& to,
                                       const QVector<qint64>& manufacturerIds = {});

// The item's stock balance over its whole stock ledger.
double itemBalance(const db::Database& db, qint64 itemId);

struct PurchaseHistoryRow {
    QString supplier, invNo, batch;
    QDate invDate, expiry;
    double prate = 0, srate = 0, mrp = 0;
};
// Every purchase line of the item, by supplier and newest invoice first; the
// sales rate is MRP plus 4 %.
std::vector<PurchaseHistoryRow> itemPurchaseHistory(const db::Database& db, qint64 itemId);

// The batches as purchase-return lines: all the batch's stock goes back (Qty-),
// at its listed rates, with the item's tax rates and flags.
std::vector<JournalLine> expiredReturnLines(const db::Database& db, const std::vector<ExpiredRow>& rows,
                                            const QString& amtFormat);

} // namespace stock
