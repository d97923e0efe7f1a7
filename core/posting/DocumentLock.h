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

#include "core/db/Database.h"

#include <QString>

namespace posting {

// kind names the document family ("Sales", "Purchase", "Order", "StockJournal",
// "Notes", ...), not the bill's sub-kind, so that every path that can touch the
// same header row takes the same lock. Call inside a transaction.
void lockDocument(const db::Database& db, const QString& kind, qint64 id);

} // namespace posting
