#pragma once
// Ledger posting: the books are double-entry rows in tblVoucher, and only
// PostVoucher inserts them. A posting of an amount from the debited ledger D to
// the credited ledger C is a pair of rows sharing MainID and TrID:
//   (DrLID D, CrLID C, AmountD A, AmountC 0) and (DrLID C, CrLID D, 0, A).
//
// The routines run on the caller's connection inside the caller's transaction
// and never commit or roll back it themselves. PostVoucher reads its ids under
// the id lock of tblVoucher, held to the end of the caller's transaction; a
// document posts its stock lines (mdlStock::UpdateStock) before its postings.
// Document saves post all their stock lines and postings at once through
// posting::DocumentPosting (core/posting/DocumentPosting.h).

#include "core/db/Database.h"
#include <QDate>
#include <QString>

namespace mdlAccounts {

// Thrown by PostVoucher after the error has been shown to the user: the caller
// rolls its transaction back and need not show the text again.
class PostingError : public db::DbError {
public:
    explicit PostingError(const db::DbError& cause)
        : db::DbError(cause.text(), cause.sql(), cause.nativeCode()) {}
};

// Writes one posting (the mirrored pair) and returns its MainID. TrID is the
// highest of the kind plus one (1 for the first posting of a kind), MainID the
// table's highest plus one. On a database error the text is shown once and
// PostingError is thrown; nothing is retried. A call outside a transaction or
// with a date that cannot be read is refused the same way, writing nothing.
qint64 PostVoucher(const QString& trType, const QDate& trDate, qint64 drLID, qint64 crLID,
                   const QString& narrationText, double amount, qint64 refID, qint64 salesManID,
                   const QString& vchNo, const QString& userNarration, int optional);
qint64 PostVoucher(const db::Database& db, const QString& trType, const QDate& trDate,
                   qint64 drLID, qint64 crLID, const QString& narrationText, double amount,
                   qint64 refID, qint64 salesManID, const QString& vchNo,
                   const QString& userNarration, int optional);

// Deletes every posting of a document (its kind and internal id). A database
// error is shown (warning) and false is returned; the caller rolls back.
bool DeleteVoucherPostings(const QString& trType, qint64 refNo);
bool DeleteVoucherPostings(const db::Database& db, const QString& trType, qint64 refNo);

// The ledger's balance up to and including asOfDate as "1250.00  Dr" (or "Cr";
// a zero balance is "0.00  Cr"), pending postings included; "" when the ledger
// has no posting. With a kind, every posting of that document (kind and
// internal id) is left out. A database error is shown (warning) and "" returned;
// inside a transaction it is thrown for the caller to roll back.
QString GetLedgerBalanceText(qint64 ledgerID, const QDate& asOfDate, const QString& trType,
                             qint64 refID);
QString GetLedgerBalanceText(const db::Database& db, qint64 ledgerID, const QDate& asOfDate,
                             const QString& trType, qint64 refID);

// The number of a document number typed with a prefix: the prefix is removed
// from the start of vchNo (the caller's text keeps the shortened form), then
// every character but the digits; "INV0012" with prefix "INV" gives 12 and
// leaves "0012". No digits, or a number beyond 32 bits: the error is shown and
// 0 returned.
int GetNumericVoucherNo(QString& vchNo, const QString& prefix);

} // namespace mdlAccounts
