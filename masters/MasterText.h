#pragma once
// Names and codes typed into a master window. Every one has a length both
// database engines keep (and index); an empty name, or one of nothing but
// blanks or control characters, is never stored. The window shows the
// refusal and keeps what was typed; each store checks again before it writes.

#include "core/db/Database.h"

#include <QString>
#include <functional>

namespace masters {

// The length of a master's name or code unless its box says otherwise.
inline constexpr int kNameLength = 100;
// A longer text kept beside a name (an item's composition, its schemes).
inline constexpr int kTextLength = 250;
// A ledger's name and code (customers, suppliers, ledgers, employees' ledgers).
inline constexpr int kLedgerNameLength = 60;

// A name as the user sees it, as it is stored and compared: zero-width and
// other format characters removed, no-break and other spaces made plain,
// blanks at both ends trimmed and every run of blanks inside made one.
QString cleanName(const QString& text);

// Why the text cannot be stored as the `field` ("item name", "customer's
// code", ...); "" when it can. A required text must hold more than blanks and
// control characters; no text may be longer than maxLength or hold a control
// character (a NUL, a line break...).
QString nameRefusal(const QString& field, const QString& text, int maxLength = kNameLength, bool required = true);

// The same refusal thrown by a store (the window shows its text).
struct BadName : db::DbError {
    explicit BadName(const QString& text) : db::DbError(text) {}
};
void checkName(const QString& field, const QString& text, int maxLength = kNameLength, bool required = true);

// A name or code another record of the master holds already; its text is the
// whole message to show. A store checks for it inside its saving transaction,
// under the table's id lock, and a unique index of the table backs the check.
struct NameTaken : BadName {
    explicit NameTaken(const QString& text) : BadName(text) {}
};
// Throws NameTaken(message) when `taken` (asked inside the saving transaction,
// after lockForNewId(table)).
void refuseTakenName(const db::Database& db, const QString& table, const std::function<bool()>& taken,
                     const QString& message);
// Runs a store's writes; a unique index that refuses them (another station
// stored the name first) throws NameTaken(message) instead of the driver's text.
void writeUnique(const std::function<void()>& write, const QString& message);

// A store's refusal whose text is the whole message to show: a BadName, or
// a record changed at another computer (posting::ChangedElsewhere).
bool isRefusal(const db::DbError& e);

} // namespace masters
