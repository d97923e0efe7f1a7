#pragma once
// The ledger postings of a stored purchase bill, written from its header row:
// the purchase (Dr PURCHASE, Cr the supplier for a credit bill or the cash
// ledger otherwise, as a cash purchase return refunds into it) for the bill amount less tax and cess, the tax (Dr the tax
// ledger of the bill's tax mode) when the tax is not 0, and the lines' cess, a posting of its own to the same ledger. The save calls it after the
// bill's rows are written; a repair of the books calls it for any stored bill.

#include "core/db/Database.h"

namespace purchase {

// Reads the stored purchase header of invId, removes the bill's existing
// vouchers and writes them anew exactly as a fresh save does. Must be called
// inside the caller's db::Transaction. Throws db::DbError when the bill is not
// found, its date cannot be read or a statement fails; the caller rolls back.
void postPurchaseVouchers(db::Database& db, qint64 invId);

// Ledgers of the postings.
inline constexpr qint64 kPurchaseLedger = 2;
inline constexpr qint64 kCashPurchaseLedger = 3;   // CASH
inline constexpr qint64 kGstPaidLedger = 38;
inline constexpr qint64 kKgstPaidLedger = 39;
inline constexpr qint64 kCstPaidLedger = 37;
// The tax ledger of a stored TaxType text ("GST", "KGST (Intra)", other).
qint64 taxLedgerFor(const QString& taxType);

} // namespace purchase
