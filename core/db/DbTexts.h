#pragma once
// What the database layer says of its own accord: a connection the server
// ended, and a value refused before it reaches the database.

#include <QString>

namespace db {

// "The connection to the database server was lost...": what a statement
// throws when the server ended the connection (PostgreSQL). The connection is
// opened again by the next statement outside a transaction; a read outside a
// transaction is run once more on it, a write never.
QString connectionLostText();

// What to show of a failure in plain words: a connection the server ended or
// refused (its restart, the network) is told as such, never in the driver's
// own words; any other failure by its text.
QString plainFailureText(const QString& text, const QString& nativeCode = {});

// "The company database was changed outside the program...": what a
// statement throws when a table, view or column it names is missing (dropped
// by hand, or an older copy of the database put back under its name). What
// the process remembered of that database's layout is forgotten, so that the
// upkeep at the next login checks it in full and puts it right.
QString layoutChangedText();

// The longest batch number stored. A longer one bound to a column named
// Batch is refused before the statement runs, with batchTooLongText.
inline constexpr int kMaxBatchLength = 100;
QString batchTooLongText();   // "A batch number may be at most 100 characters long."

} // namespace db
