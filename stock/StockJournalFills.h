#pragma once
// Lines the stock journal proposes instead of lines typed one by one: the
// non-saleable sales-return lines that wait to go back to their suppliers
// ("Fill Returns"), and pairs of lines that move stock into the item's
// negative batches from its batches with stock ("Negative"). Also the
// look-ups of line entry.

#include "core/db/Database.h"
#include "stock/StockJournalCalc.h"

#include <QList>
#include <optional>

namespace stock {

// The waiting lines as purchase-return lines, each computed at its purchase
// rate and keeping its source line; only the items of the given
// manufacturers, or all when none is given.
std::vector<JournalLine> waitingReturnLines(const db::Database& db, const QList<qint64>& manufacturerIds,
                                            const StockJournalCalc& calc);

struct NegativeFill {
    std::vector<JournalLine> lines;
    QString skipped;   // "name, name, " of items with more than one negative batch
};
// Per item, its first negative batch raised from its batches with stock
// (largest first), as pairs of a Qty+ line and a Qty- line.
NegativeFill negativeBatchLines(const db::Database& db, const QString& amtFormat);

// Look-ups of line entry.
ItemTaxTable itemTaxRates(const db::Database& db, const QList<qint64>& itemIds);
struct ItemFlags {
    bool addTaxToValue = false, addTaxToValueSales = false, addTaxNull = true, addTaxSalesNull = true;
    bool rateInclusivePurchase = false, rateInclusive = false, medicine = false;
    double cessPer = 0;
};
std::optional<ItemFlags> itemFlags(const db::Database& db, qint64 itemId);
QStringList batchList(const db::Database& db, qint64 itemId);
struct BatchRow {
    QDate mfgDate, expiry;
    double prate = 0, ptr = 0, srate = 0, mrp = 0, qoh = 0;
    bool rateInclusive = false;
};
std::optional<BatchRow> batchRow(const db::Database& db, qint64 itemId, const QString& batch);

struct IdText {
    qint64 id = 0;
    QString text;
};
// The kind's vouchers dated on or after `from`, highest number first.
QList<IdText> voucherList(const db::Database& db, const QString& kind, const QDate& from);

} // namespace stock
