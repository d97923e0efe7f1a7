#pragma once
// Lines the stock journal proposes instead of lines typed one by one: the
// non-saleable sales-return lines that wait to go back to their suppliers
// ("Fill Returns"), and pairs of lines that move stock into the item's
// negative batches from its batches with stock ("Negative"). Also the
// look-ups of line entry.

#include "core/db/Database.h"
#include "stock/StockJournalCalc.h"
#include "stock/StockJournalStore.h"

#include <QList>
#include <QVector>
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

// The batches offered in a voucher's batch list, each with its expiry and
// stock, as the sales window lists them. A delivery note offers the batches
// in stock that have not expired, a purchase return those in stock, a sales
// return every batch of the item: soonest expiry first. A receipt note,
// which may bring a new batch, offers every batch, most in stock first.
struct BatchChoice {
    QString batch;
    QDate expiry;
    double qoh = 0;
};
QVector<BatchChoice> batchChoices(const db::Database& db, qint64 itemId, int mode, const QDate& workingDate);

// True when the kind takes only a batch the item has (goods that leave, or
// come back from a customer); a receipt note may bring a new one.
bool takesKnownBatchOnly(int mode);

// What a customer was charged for a batch: the line of the latest bill of
// that batch to that party (or of the bill named by its number, or of the
// bill `invId`).
struct BilledLine {
    qint64 invId = 0;
    QString invNo;
    QDate invDate;
    double billAmount = 0;
    double qty = 0, taxable = 0;
    double cgstPer = 0, sgstPer = 0, igstPer = 0, cessPer = 0;
    double floodCessPer = 0;   // -1 where the bills keep none (purchases)
    QString billType;          // the bill's type ("Regular Sales", "Special Economic Zone" ...)
    qint64 stateId = 0;        // the bill's place of supply
    // The value charged for one unit before tax (the bill's discounts taken off).
    double unitTaxable() const { return qty > 0 ? taxable / qty : 0; }
};
std::optional<BilledLine> billedLine(const db::Database& db, qint64 ledgerId, qint64 itemId, const QString& batch,
                                     const QString& billNo = {}, qint64 invId = 0);

// A return line priced as billed: the rate of its kind (the sales rate of a
// sales return, the purchase rate of a purchase return) becomes the value
// charged for a unit before tax (not inclusive, tax not added on), the tax,
// cess and flood cess percentages the bill's; then the line is computed again.
void priceAsBilled(JournalLine& l, const BilledLine& b, const StockJournalCalc& calc, int mode = SalesReturn);

// The checks of a voucher's lines against the stock and the bills, inside
// its save (after its lock; vchId is the stored voucher's, 0 for a new one):
// a batch the item does not have (kinds that take known batches only), and a
// sales return against the party's bills (checkReturnAgainstBills). The
// refusal names the line and the box; false then.
bool checkLinesAgainstBills(const db::Database& db, StockDocument& v, qint64 vchId, const StockJournalCalc& calc,
                            SaveOutcome& out);

struct IdText {
    qint64 id = 0;
    QString text;
};
// The kind's vouchers dated on or after `from`, highest number first.
QList<IdText> voucherList(const db::Database& db, const QString& kind, const QDate& from);

} // namespace stock
