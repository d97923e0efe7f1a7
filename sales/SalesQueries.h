#pragma once
// The look-ups of the sales bill window on the company database.

#include "masters/items/BatchRates.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace sales {

// Batches of an item offered for sale: expiring after the working date,
// soonest expiry first; with allBatches false only those with stock on hand.
// A batch as the batch list shows it: name, expiry and stock on hand.
struct BatchEntry { qint64 stockId = 0; QString batch; QDate expiry; double qoh = 0; };
QVector<BatchEntry> batchList(qint64 itemId, const QDate& workingDate, bool allBatches);

using BatchRow = masters::batchrates::BatchRates;
std::optional<BatchRow> batchRow(qint64 stockId);

// The item columns a line takes when its item is chosen.
struct ItemRow {
    qint64 itemId = 0;
    QString itemCode, itemName;
    double mrp = 0, prate = 0, sratePerOnPtr = 0;
    QString manufacturer;       // manufacturer code, "GEN" when none
    QString medicine = "0";     // BlnMedicine
    QString addTaxToValueSales = "0", firstPoint = "0", mrpTaxInclusive = "0", schemes = "0";
    bool rateInclusive = false;
};
std::optional<ItemRow> itemRow(qint64 itemId);
// Quantity on hand of an item over all its batches.
double itemQoh(qint64 itemId);

// A party's earlier sales of an item, newest first (every kind, cancelled ones too).
struct PreviousRate {
    QString invNo; QDate invDate; QString batch; QDate expiry;
    double rate = 0, ptr = 0, mrp = 0, qty = 0, free = 0;
};
QVector<PreviousRate> previousRates(qint64 itemId, qint64 ledgerId);

// The kind's bills dated on or after a date, in number order.
struct BillListEntry { qint64 invId = 0; QString invNo; };
QVector<BillListEntry> billList(const QDate& from, const QString& vchType);

// A party's ledger row: GSTIN (Fax), place of supply, address, phone.
struct LedgerTaxRow { QString fax; int stateId = 0; QString address, phone, dlNos; };
std::optional<LedgerTaxRow> ledgerTaxRow(qint64 ledgerId);

// The first incomplete bill of a party (blnPetty 0), or 0.
qint64 firstIncompleteBill(qint64 ledgerId);

// The balance of a ledger up to a date (debit less credit of its postings that
// are not pending), leaving out the postings of one document (id 0: none).
std::optional<double> GetLedgerBalance(qint64 ledgerId, const QDate& date, qint64 excludeId = 0,
                                       const QString& excludeKind = {});

} // namespace sales
