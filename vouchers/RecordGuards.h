#pragma once
// Deleting masters, users and user groups from the record browser: the guards
// of each kind (defaults and records in use are never deleted), the question,
// and the delete itself in one transaction that checks the guards again, so
// that a bill saved meanwhile on another workstation still keeps its party.
//
// An item that the stock ledger or any document line names is never deleted:
// the user is offered to deactivate it instead.

#include "core/db/Database.h"

#include <QString>

namespace vouchers {

enum class DeleteOutcome {
    Deleted,      // the record's row is gone
    Deactivated,  // an item in use was deactivated instead
    Refused,      // a guard, a failure or the user's No kept it
};

// True when the stock ledger, a batch or a line of a bill, estimate, purchase,
// order or stock voucher names the item.
bool itemInUse(const db::Database& db, qint64 itemId);
// True when a bill, order, stock voucher, accounts voucher or posting names the
// salesman.
bool salesmanInUse(const db::Database& db, qint64 empId);

// "You can't Delete the default ledger"
QString defaultLedgerText();
// "This user group still has N users. ..." (a group with users is never deleted).
QString groupWithUsersText(qint64 users);
// Ledger ids below this are the program's own (cash, the general customer...).
inline constexpr qint64 kFirstUserLedger = 102;

class MasterDelete {
public:
    explicit MasterDelete(const db::Database& db);

    // The kinds deleted here (masters, users, user groups).
    static bool handles(const QString& kind);

    // Guards, question, delete. `entryText` is the entry's first shown column.
    DeleteOutcome run(const QString& kind, qint64 id, const QString& entryText);

    // The refusal of a guard for the record ("" when it may be deleted); the
    // icon is set with it. Items in use answer "" here: run() offers the
    // deactivation for them. Throws db::DbError.
    QString refusal(const QString& kind, qint64 id, const QString& entryText, int* icon = nullptr) const;

private:
    DeleteOutcome offerDeactivation(qint64 id, const QString& entryText);
    DeleteOutcome removeRow(const QString& kind, qint64 id, const QString& entryText, const QString& asked);

    db::Database m_db;
};

} // namespace vouchers
