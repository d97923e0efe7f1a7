#pragma once
// Closing balances carried as opening entries: the ledger balances of asset and
// liability ledgers and the stock of every batch, read from one database and
// posted into another (or the same) as "Opening" postings and one opening-stock
// voucher. Used by the year-end roll-over, the period split and the
// carry-forward from an older company. Everything runs inside the caller's
// transaction and throws db::DbError.

#include "core/db/Database.h"
#include "core/posting/DocumentPosting.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

namespace company::opening {

struct LedgerBalance {
    qint64 lid = 0;
    QString name, nature;
    double balance = 0;       // assets: debit balance; liabilities and capital: credit balance
    bool liability = false;
};

struct LedgerRead {
    QDate asOf;               // invalid: every posting
    bool withCapital = false; // capital ledgers read with the liabilities
    bool round2 = false;      // balances rounded to two decimals
};

// Asset ledgers by their debit side, then liability (and capital) ledgers by
// their credit side; pending postings left out; ordered by ledger name.
std::vector<LedgerBalance> ledgerBalances(const db::Database& db, const LedgerRead& how);

struct BatchBalance {
    qint64 itemId = 0;
    QString batch;
    double qoh = 0;
    double srate = 0, mrp = 0, prate = 0, ptr = 0;
    QDate expiry, mfgDate;
    int rateInclusive = 0;
    qint64 supplierId = 0;
    QString supplierName, purchDate, purchInvNo;
    bool nonSaleable = false;
};

// Every batch with a stock other than zero, saleable and non-saleable stock
// apart, from its stock-ledger rows up to `asOf` (invalid: all of them).
std::vector<BatchBalance> batchBalances(const db::Database& db, const QDate& asOf);

struct StockTransfer {
    qint64 vchId = 1;         // the opening-stock voucher's internal id
    QDate voucherDate;        // the voucher's date; its stock-ledger rows the day before
    int decimals = -1;        // quantities rounded to these decimals (-1: as read)
    int skipDecimals = -1;    // batches whose stock rounds to 0 at these decimals are left out (-1: none)
    int firstLine = 1;        // the first line's SlNo
    bool intoBooks = false;   // carried into books that keep their batch rows and item rates (the carry-forward)
};

// Queues each batch's stock (in for stock above zero, out below) as
// "Opening Stock" of voucher `vchId` and writes the voucher and its lines; a
// negative stock shows on its line as QtyOut. Non-saleable stock goes out the
// same way on a second voucher (the next id) marked non-saleable. A batch with
// a blank batch text gets its line but no posting (the posting's "Batch"
// message). Returns the number of vouchers written.
int transferStock(const db::Database& db, posting::DocumentPosting& post, const std::vector<BatchBalance>& rows,
                  const StockTransfer& how);

// The year-end roll-over carries the stock on the server, in a few statements
// whatever the number of batches, with the rows transferStock would write (for
// a transfer without rounding). First the batches to carry are kept in a
// temporary table of the new company, while its batch rows are still there;
// then, once emptied, it gets the opening stock from them.
//
// A batch's stock as read for the carrying: its batch row (StockId), the
// saleable or non-saleable part (the stock ledger's flag) and the quantity.
struct BatchQty {
    qint64 stockId = 0;
    qint64 nonSaleable = 0;
    double qoh = 0;
};
// The batches of batchBalances (every date), in its order, by their batch row.
std::vector<BatchQty> batchQuantities(const db::Database& db);
// Keeps the batches to carry, read from db's own stock ledger and batches.
void keepCarriedStock(const db::Database& db);
// Keeps the batches to carry, given as read from another copy of the same
// books (db holds the same batch rows, not the stock ledger).
void keepCarriedStock(const db::Database& db, const std::vector<BatchQty>& quantities);
// A batch's stock as another company carries it here: what the batch is
// (its item's code, its batch text, and the lasting identities of the item
// and of the batch), the saleable or non-saleable part, the quantity, and its
// batch row there.
struct CarriedBatch {
    qint64 stockId = 0;
    QString itemCode, batch;
    bool nonSaleable = false;
    double qoh = 0;
    QString itemGuid, batchGuid;   // empty where that company keeps none
};
// The batches of batchBalances (up to `asOf`, in its order), read lean.
std::vector<CarriedBatch> carriedBatches(const db::Database& db, const QDate& asOf);
// The values of the other company's batch rows `stockIds`, for batches this
// company has no row of: StockId, Expiry, SRate, Mrp, Prate, PTR, MfgDate,
// RateInclusive, SupplierName, PurchDate, PurchInvNo and the supplier's
// ledger name, in that order.
using BatchRowsOf = std::function<std::vector<db::Row>(const QList<qint64>& stockIds)>;
// Of the lasting identities `guids`, those a record of the other company's
// table (tblItemMaster, tblStock) holds.
using HeldThere = std::function<QSet<QString>(const QString& table, const QStringList& guids)>;
// Keeps the batches read from another company. Each is matched here by its
// lasting identity: its item, and its batch row under that item. An item or
// batch row here that no record there holds (made here, or before identities
// were kept) is matched by the item's code and the batch text instead. A batch
// row matched by identity whose text there is another, renamed there since it
// was last carried (its text among the carried openings), takes that text
// here, with its stock-ledger rows and document lines (unless another batch
// of the item here has that text: then it keeps its own, named in `told`); one
// renamed only here keeps its text here.
// Quantities rounded to `decimals` and those that round to 0 left out. A batch
// this company holds a row of is valued and dated as that row says; the others
// as their row there says (read through `rowsThere`, their supplier matched by
// name). Returns the items this company lacks (then nothing can be carried).
QStringList keepBatchesOf(const db::Database& db, const std::vector<CarriedBatch>& rows, int decimals,
                          const BatchRowsOf& rowsThere, const HeldThere& heldThere, QStringList* told = nullptr);
// What the carry tells of the opening stock it took away: the batches the
// roll-over (or an earlier carry) brought across that the other company no
// longer holds, their opening stock cleared; and the batches whose opening
// stock this company had changed since it was carried (or typed for a batch
// the other company holds), replaced by the stock carried now.
struct ReplacedStock {
    QStringList cleared, changed;
};
// Removes the opening stock of the batches here that the other company holds
// (its batch rows by identity, and those the kept batches were matched to):
// their opening-stock ledger rows and voucher lines, and the opening-stock
// vouchers left without lines. Opening stock of other batches stays.
// A batch the roll-over or the last carry brought across (its identity
// among the carried openings) that the other company no longer holds has its
// opening stock removed too; each such batch, and each batch whose opening
// stock here differs from what was carried and from what is carried now, is
// named in `told`.
void removeOpeningsHeldThere(const db::Database& db, const HeldThere& heldThere, ReplacedStock* told = nullptr);
// The merges this company made of the records of `table` (tblLedger,
// tblItemMaster, tblStock): the lasting identity of each record merged away
// with the one it went into.
QHash<QString, QString> mergesOf(const db::Database& db, const QString& table);
// A record's lasting identity as this company holds it now: the record the
// merges `merged` took it into, last (itself when none did).
QString mergedInto(const QHash<QString, QString>& merged, QString guid);
// Keeps in the temporary table `name` (FromGuid, IntoGuid) each record of
// `table` this company merged away, with the record it went into last.
void keepMergedAway(const db::Database& db, const QString& table, const QString& name);
// The carried openings (tblCarriedOpening) of the batches: the opening stock
// of each batch on the `vouchers` opening-stock vouchers from `vchId` on, and
// its batch text: as the other company has it (`textsThere`: as keepBatchesOf
// kept it, where it keeps another), else as here.
void recordCarriedStock(const db::Database& db, qint64 vchId, int vouchers, bool textsThere = false);
// And of the ledgers: each ledger's opening balance (debit less credit), of
// the ledgers `onlyLedgers` names (an SQL list of ids; empty: every ledger).
void recordCarriedLedgers(const db::Database& db, const QString& onlyLedgers = {});
// Writes the kept batches as transferStock does (how.decimals and
// how.skipDecimals are not used), and forgets them. Returns the number of
// vouchers written. Into books that keep their batch rows (how.intoBooks), a
// batch row is made only where the item has none of that batch yet, and the
// batch rows and item rates already there stay as they are.
int carryKeptStock(const db::Database& db, const StockTransfer& how);

// Queues the opening posting of each ledger with a balance against ledger 0
// ("OPENING BALANCE") and sets the ledger's Type and OpBalance; a liability
// with a zero balance gets "Dr" and 0 without a posting.
void transferLedgers(const db::Database& db, posting::DocumentPosting& post, const std::vector<LedgerBalance>& rows,
                     const QDate& date, const QString& vchNo);

// Each batch's quantity set from its stock-ledger rows.
void batchQuantitiesFromHistory(const db::Database& db);

} // namespace company::opening
