#pragma once
// Saving, deleting and reading sales and purchase orders (tblOrder and
// tblOrderItem): the checks before a save, the one transaction that writes
// the header and the lines with every balance equal to its quantity, the
// numbers proposed for a new order, and the removal of an order.

#include "core/db/Database.h"
#include "core/document/Outcome.h"
#include "purchase/OrderDocument.h"

#include <optional>

namespace purchase {

// A save answers with the documents' one outcome; its refusal's focus is one
// of these (its line an index into the order's lines).
using OrderSaveOutcome = document::Outcome;
namespace OrderFocus {
enum Where : int { NoFocus = 0, Number, Party, GridLine, NoLines };
}

class OrderStore {
public:
    explicit OrderStore(const db::Database& db) : m_db(db) {}

    // The number and internal id a new order of the kind is proposed:
    // the kind's highest AutoNumber plus one, the highest InvId of all orders plus one.
    struct Numbers { qint64 autoNumber = 1; qint64 invId = 1; };
    Numbers proposedNumbers(const QString& kind) const;

    // A stored order of the kind with its lines; nullopt when there is none.
    std::optional<Order> load(qint64 invId, const QString& kind) const;

    // Checks and saves the order (a stored order keeps its ids). Lines without
    // any entry, and lines without code, quantity, rate or amount, are dropped
    // from the order. Any failure rolls the whole save back. On success the
    // order holds its InvId and AutoNumber and the activity log has its line.
    // Nothing is shown: a refusal comes back in the outcome.
    OrderSaveOutcome trySave(Order& o);

    // Deletes the stored order invId after the delete right is checked; false
    // when refused or failed ("Entry deletion terminated abnormally"). The order
    // is locked and read again first: when it is gone or, with a stamp, no
    // longer the order that was opened, the user is told so.
    bool deleteEntry(qint64 invId, const QString& kind, const QString& invNo, const QString& stamp = QString());
    // The same, showing nothing: nullopt when deleted, else the refusal.
    std::optional<document::Refusal> tryDelete(qint64 invId, const QString& kind, const QString& invNo,
                                               const QString& stamp = QString());

    // Takes the order's lock inside the caller's transaction and checks that it
    // is still there, of its kind and (with a stamp) as it was opened; throws
    // posting::ChangedElsewhere otherwise.
    static void lockStoredOrder(const db::Database& db, qint64 invId, const QString& kind, const QString& stamp);

private:
    bool check(Order& o, OrderSaveOutcome& out) const;
    void write(Order& o) const;

    db::Database m_db;
};

} // namespace purchase
