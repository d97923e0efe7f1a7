#pragma once
// The party's credit that a sales bill may set against what it charges: the
// credit notes and sales returns posted to the party's ledger, each less its
// recorded uses — what other bills drew on it, and what a payment back,
// journal or debit note to the party was set against it
// (document/CreditUses.h). A receipt never adds to it. A bill records each
// note it draws on and how much (tblSalesCreditNote), inside its save and
// under the party's credit lock, so that no credit is set against two bills,
// from one workstation or two. What the party bought on credit does not use
// his credit: a bill uses only what it recorded, and a bill's own record
// stands for it when it is saved again. A bill never draws more than it
// charges.
//
//   const CreditStanding c = partyCredit(db, partyId, "Sales", invId);
//   c.standing()   // the most a credit note box may hold

#include "core/db/Database.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>
#include <vector>

namespace sales {

// A note of the party: its kind as posted ("CreditNote", "Sales Return") and
// its internal id.
using CreditNoteRef = QPair<QString, qint64>;

struct PartyCreditNote {
    QString kind;
    qint64 id = 0;
    QString vchNo;
    QDate date;
    double amount = 0;   // what the note credited the party
    double left = 0;     // less what other bills drew on it
};

struct CreditStanding {
    // A guard for what was posted before the uses of notes were recorded:
    // the party's credit by the books apart from his sales bills and his
    // opening balance (credit less debit), less what older bills set against
    // themselves without recording the notes they drew on.
    double balance = 0;
    std::vector<PartyCreditNote> notes;  // the notes with something left, oldest first
    // What the stored bill drew on its notes when it was saved: the guard
    // never takes that from it, so that it is saved again as it is.
    double held = 0;
    // What a bill may set against its amount: the notes' left, at most the
    // balance or what the bill held, whichever is more.
    double standing() const;
};

// What stands for the party, the bill `billKind`/`invId` left out (its own
// postings and what it drew: invId 0 for a new bill).
CreditStanding partyCredit(const db::Database& db, qint64 partyId, const QString& billKind, qint64 invId);

// The notes a stored bill drew on, in its order.
QVector<CreditNoteRef> creditNotesOfBill(const db::Database& db, qint64 invId);

// What the stored bill `invId` of the party `partyId` drew on his notes (0
// for none, or when the bill is stored for another party).
double creditHeldByBill(const db::Database& db, qint64 invId, qint64 partyId);

// Inside the bill's save, after the stored bill was undone: takes the
// party's credit lock, reads what stands and refuses (document::refuse) an
// amount above it; otherwise records the notes the bill draws on (`picked`
// first, in their order, then the party's other notes, oldest first).
// `held`: what the bill drew before it was undone (creditHeldByBill).
void setCreditAgainstBill(const db::Database& db, qint64 invId, const QString& billKind, qint64 partyId,
                          const QString& partyName, double amount, const QVector<CreditNoteRef>& picked,
                          double held = 0);

// "The credit note of 5000.00 is more than ..." (standing: what stands).
QString creditAboveStandingText(double amount, const QString& partyName, double standing);

// A bill draws at most what it charges (its bill amount): the refusal of a
// larger credit note ("" when `amount` is within `bill`).
QString creditAboveBillRefusal(double amount, double bill);
// What the credit-note box is lowered to for a bill of `bill`: `amount`, at
// most the bill and never below 0.
double creditWithinBill(double amount, double bill);
// The window's word when it lowers the box from `typed` to the bill.
QString creditLoweredToBillText(double typed, double bill);

} // namespace sales
