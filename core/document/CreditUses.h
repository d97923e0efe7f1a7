#pragma once
// What a party's credit notes (a credit note, a credit sales return) still
// hold: each note's amount less every recorded use of it. The uses are kept
// in one table (tblSalesCreditNote), one row per note a document used and
// how much of it: a sales bill that set the note against itself (UseKind
// "Sales", InvId the bill), and an accounts voucher or debit note that
// debits the party (UseKind its kind, InvId its VchId) — a payment back, a
// journal or a debit note is set against his notes, oldest first, up to
// what it debits him. A receipt or anything else crediting the party adds
// nothing to what his notes hold.
//
// Every reader and writer of the uses of one party holds his credit lock
// (lockPartyCredit), inside the using document's save.
//
//   document::lockPartyCredit(db, creditParties(db, id, named));
//   ... postings written ...
//   document::setVoucherAgainstCredit(db, kind, id);

#include "core/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace document {

// The use kind of a sales bill's draw (the column's default).
inline const QString kBillUse = QStringLiteral("Sales");

// The kinds whose postings credit the party with a note a bill may draw on.
const QStringList& creditNoteKinds();

struct CreditNoteLeft {
    QString kind;   // as posted ("CreditNote", "Sales Return")
    qint64 id = 0;
    QString vchNo;
    QDate date;
    double amount = 0;   // what the note credited the party
    double left = 0;     // less its recorded uses
};

// The party's notes with something left, oldest first (date, then id). The
// uses of `ownKind`/`ownId` are left out: they stand for that document while
// it is saved again (a bill: kBillUse and its InvId; none: "" and 0).
std::vector<CreditNoteLeft> creditNotesLeft(const db::Database& db, qint64 partyId, const QString& ownKind,
                                            qint64 ownId);

// The ledgers whose credit a save or delete of the accounts voucher or note
// `vchId` (tblNotes) may touch: the ledgers its stored rows name and `named`
// (what the new version names). Lock them with lockPartyCredit before the
// masters.
std::vector<qint64> creditParties(const db::Database& db, qint64 vchId, std::vector<qint64> named = {});

// Inside the voucher's save, after its postings are written: its earlier
// uses are dropped and, for every ledger its postings debit (net, pending
// cheques included), the notes left to that ledger are used oldest first, up
// to what it debits. What is beyond the notes is a plain debit. A voucher
// dated before the company's year (carried in with its pending cheque) uses
// none: the notes it paid back stayed in the year before.
void setVoucherAgainstCredit(const db::Database& db, const QString& kind, qint64 vchId);

// Inside the voucher's delete: its uses are dropped.
void dropVoucherUses(const db::Database& db, const QString& kind, qint64 vchId);

} // namespace document
