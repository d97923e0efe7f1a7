#pragma once
// One stored document at a time.
//
// Every save, re-save, cancel and delete of a document takes the document's
// lock first, inside its transaction and before any id lock or row lock, then
// reads the stored document again under it. Two stations acting on the same
// bill, order or voucher therefore run one after the other: the second sees
// what the first left (or that it is gone) and can refuse with a message
// instead of half-applying its change.
//
// On PostgreSQL the lock is a transaction-scoped advisory lock keyed by the
// document's kind and id; SQLite's write transaction (BEGIN IMMEDIATE) already
// serialises writers, so there it costs nothing.
//
// The same call refuses (throws db::DbError with yearEndBusyText) while
// another station rolls the company over into its next year: the new year is
// made from the books as they stand, so nothing may be saved into them until
// it is listed. PostgreSQL: a shared advisory lock taken in the same statement
// as the document's, which the roll-over's exclusive one excludes. SQLite: the
// system's lock on a file beside the database, which the roll-over holds and
// the system lets go with its process however that ends (one failed open when
// there is no file; a file nobody holds, empty or left by a stopped roll-over,
// stops nothing).

#include "core/db/Database.h"

#include <QString>
#include <memory>

namespace posting {

// kind names the document family ("Sales", "Purchase", "Order", "StockJournal",
// "Notes", ...), not the bill's sub-kind, so that every path that can touch the
// same header row takes the same lock. Call inside a transaction.
void lockDocument(const db::Database& db, const QString& kind, qint64 id);

// "The books are being closed for the year on another workstation..."
QString yearEndBusyText();

// Whether a roll-over of the company database `company` holds its year-end
// lock now, asked through `via`: any open connection to the same server (the
// startup database at the start of the program).
bool yearEndHeld(const db::Database& via, const QString& company);

// Removes the year-end lock file `file` when nobody holds it (left by a
// roll-over that was stopped); true when it was removed.
bool removeUnheldYearEndLock(const QString& file);
// The suffix of the year-end lock files beside SQLite databases.
QString yearEndLockSuffix();

// The roll-over's side: held while the company is rolled over. Taking it
// waits for the saves already under way to finish; a second roll-over of the
// same company is refused (throws db::DbError). Released by the destructor
// (and by the end of the process or connection, whatever ends it).
class YearEndLock {
public:
    explicit YearEndLock(const db::Database& company);
    ~YearEndLock();
    YearEndLock(const YearEndLock&) = delete;
    YearEndLock& operator=(const YearEndLock&) = delete;
    struct Impl;
private:
    std::unique_ptr<Impl> d;
};

} // namespace posting
