#pragma once
// The masters a document names (its party, its items) and the delete of such
// a master meet on one lock, so that a bill is never saved for a customer or
// an item that another workstation deletes at the same moment.
//
// A save calls useLedger / useItems inside its transaction, after its document
// lock: the rows are locked shared (PostgreSQL: SELECT ... FOR SHARE; SQLite's
// write transaction already excludes every other writer) and a row that is
// gone refuses the save. A delete calls lockForDelete inside its transaction
// before it checks whether the record is used: it waits for the saves that
// hold the row, then sees what they stored.
//
//   save.run([&] {
//       ...
//       document::useMasters(db, partyId, QStringLiteral("The customer"), itemIds);
//       ... write ...
//   });

#include "core/db/Database.h"

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>

namespace document {

enum class Master { Ledger, Item };

// Inside a save's transaction. Refuses (document::refuse) with
// "<what> of this document is no longer stored: another workstation deleted it."
// when the ledger row is gone. An id below 1 is not checked.
void useLedger(const db::Database& db, qint64 ledgerId, const QString& what);

// Inside a save's transaction: every item named (ids below 1 and repeats are
// skipped), locked in ascending order. Refuses naming the first missing item
// by the name itemName gives for its id (the id when none is given). A save
// that changes the item rows as well (a stock voucher sets the items' last
// rates) passes `forUpdate`: see lockItems.
void useItems(const db::Database& db, const QList<qint64>& itemIds,
              const std::function<QString(qint64)>& itemName = {}, bool forUpdate = false);

// The rows of useItems, for a save that refuses a missing item itself (naming
// its line) or that changes the item rows as well (a purchase sets the items'
// last rates: `forUpdate` takes them exclusively, so that two such saves never
// both hold an item shared and then wait on each other to change it). Locked in
// ascending order, after the stock ledger's id locks (the order every stock
// posting takes its locks in); returns the ids that are no longer stored.
QList<qint64> lockItems(const db::Database& db, const QList<qint64>& itemIds, bool forUpdate = false);

// useLedger and lockItems in one statement (one round trip to a server for up
// to a few hundred items), taking the rows in the same order: the ledger row,
// then the items in ascending order. Refuses as useLedger does when the
// ledger row is gone; returns the items that are no longer stored.
QList<qint64> useLedgerAndItems(const db::Database& db, qint64 ledgerId, const QString& what,
                                const QList<qint64>& itemIds, bool forUpdate = false);
// useLedger and useItems in one statement, refusing as they do.
void useMasters(const db::Database& db, qint64 ledgerId, const QString& what, const QList<qint64>& itemIds,
                const std::function<QString(qint64)>& itemName = {});

// Inside a delete's transaction, before its in-use checks: takes the row for
// the delete. False when the row is no longer stored.
bool lockForDelete(const db::Database& db, Master master, qint64 id);
// The same for a delete of many rows (a repair): takes every row of the
// master's table that `condition` selects (SQL from code, over that table's
// own columns) and returns their ids in ascending order. The delete then
// checks each again in a statement of its own and deletes only these.
QList<qint64> lockAllForDelete(const db::Database& db, Master master, const QString& condition);

// A credit a sales bill draws on (a credit note, a credit sales return; its
// uses in tblSalesCreditNote, see CreditUses.h): inside the note's save or
// delete, after its own lock. Takes the credit lock of the note's stored party
// (and of `newParty` when it differs), then refuses (document::refuse) a
// delete, or a change that leaves the note crediting `newParty` less than its
// uses took or crediting another party, while a bill draws on it or a payment
// back, journal or debit note was set against it. `kinds`: the note's
// kind as posted (and its other spellings); `storedParty`: the party the
// stored note credits.
void checkCreditDrawnOn(const db::Database& db, const QStringList& kinds, qint64 noteId, qint64 storedParty,
                        qint64 newParty, double newAmount, bool deleting);

} // namespace document
