#pragma once
// Merging one ledger (customer, supplier) or item into another from the
// record browser. Only the administrator group merges; the user confirms; the
// whole merge is one transaction, so a failure changes nothing.
//
// Ledgers: every posting side, bill, purchase bill, order, stock voucher,
// accounts voucher and note line (party and tax ledgers too) and every batch's
// supplier naming the source name the target; the source ledger stays.
// Items: batches, stock ledger, serial numbers and the lines of bills,
// purchases, orders and stock vouchers move to the target; a source batch the
// target already has (same text, blanks and letter case aside) is folded into
// the target's row, which keeps its rates, expiry, supplier and last purchase
// quantity and takes the sum of both stocks, the moved stock-ledger rows
// (and lines) valued at its purchase rate, whatever letter case or blanks they
// name the batch with; the source item is deactivated.
// Each merge is kept (tblMergedRecord) by the lasting identities of the
// records: the ledger, the item and each folded batch with the one it went
// into, so that the carry of closing balances between two years follows it.

#include "core/db/Database.h"

#include <functional>

namespace vouchers {

// Runs the merge for the kind ("Ledger", "Customer", "Supplier", "Items") after
// its question; other kinds are told "Merge feature is not available for this
// data". Returns true when the records were merged.
bool MergeRecords(const db::Database& db, const QString& kind, qint64 sourceID, qint64 targetID);

// The merges themselves, inside the caller's transaction. Throw db::DbError.
void mergeLedgers(const db::Database& db, qint64 sourceID, qint64 targetID);
void mergeItems(const db::Database& db, qint64 sourceID, qint64 targetID);

// Tests: called before each update of a merge with its number (1, 2, ...);
// a hook that throws makes that update fail.
void setMergeStepHook(std::function<void(int step)> hook);

} // namespace vouchers
