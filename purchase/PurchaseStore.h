#pragma once
// Saving, deleting and loading purchase bills: the checks before a save and
// its single transaction (header, lines, the items' last rates, stock in, the
// purchase order's balances, the ledger postings), the removal of a stored
// bill with everything it wrote, and the reading of a stored bill.

#include "core/db/Database.h"
#include "core/document/Outcome.h"
#include "core/ui/Prompt.h"
#include "purchase/PurchaseCalc.h"

#include <QSet>
#include <functional>
#include <optional>

namespace purchase {

// A save answers with the documents' one outcome: saved, refused (the
// message and where the window puts the focus, one of these), or a question
// the user must answer first.
using SaveOutcome = document::Outcome;
namespace PurchaseFocus {
enum Where : int { NoFocus = 0, InvoiceNumber, ModeOfPayment, GridCell };
}

// How a save made for another window (the supplier-invoice import) differs
// from the purchase window's own.
struct SaveOptions {
    bool askQuestions = true;      // the zero-value and billed-on-loss questions
    bool mfgDateRequired = true;   // lines need a manufacturing date when the setting is on
    // Runs inside the save's transaction once the bill's rows are written.
    std::function<void(const db::Database&, qint64 invId)> alsoWrite;
};

// A stored purchase bill holding a supplier's invoice number.
struct StoredInvoice {
    qint64 invId = 0, autoNumber = 0;
    QDate invDate;
    QString name() const;   // "purchase bill no. 7 of 15-Mar-2025"
};
// The stored bill (other than `exceptInvId`) with invoice number `invNo` from
// the supplier `ledgerId`; for the general suppliers (ledger 101 and below) the
// supplier's name must match too. Throws db::DbError.
std::optional<StoredInvoice> storedSupplierInvoice(const db::Database& db, qint64 ledgerId, const QString& party,
                                                   const QString& invNo, qint64 exceptInvId = 0);

class PurchaseStore {
public:
    PurchaseStore(const db::Database& db, CalcSettings settings);
    void setOptions(SaveOptions options) { m_options = std::move(options); }

    // Checks and saves the bill (a stored bill is replaced under its own ids),
    // showing nothing: a refusal or a question comes back. `answers` holds
    // the questions already answered (No: refused, nothing to tell, the
    // focus where the question points). On success the bill holds its InvId
    // and AutoNumber. Blank lines and lines without an item are dropped from
    // the bill first.
    SaveOutcome trySave(PurchaseBill& b, const document::Answers& answers = {});
    // trySave for a caller with a person at hand (the import, the repairs)
    // through the documents' asking loop, as the purchase window saves.
    SaveOutcome save(PurchaseBill& b);
    // What trySave would answer for the bill as it stands, for its paper:
    // every check and question of the save (answered in `answers`, as
    // trySave takes them) and the save itself inside a transaction that is
    // then rolled back, nothing kept. out.saved: the save would take it.
    SaveOutcome checkForPrint(PurchaseBill& b, const document::Answers& answers = {}) const;

    // Deletes the stored bill after the delete right is checked; nullopt when
    // deleted, else the refusal (shown by nobody). The bill is locked and read
    // again first; when it is gone or, with a stamp, no longer the bill that
    // was opened, nothing changes.
    std::optional<document::Refusal> tryDelete(qint64 invId, const QString& invNo,
                                               const QString& vchType = "Purchase", const QString& stamp = QString());
    // The window's delete: tryDelete, its refusal shown; false when refused.
    bool deleteEntry(qint64 invId, const QString& invNo, const QString& vchType = "Purchase",
                     const QString& stamp = QString());

    // A stored bill with its lines and recomputed totals; nullopt when there
    // is no bill of that id and kind.
    std::optional<PurchaseBill> load(qint64 invId, const QString& vchType = "Purchase") const;

    // The stamp of a stored bill's header and lines (empty when there is none).
    static QString storedBillStamp(const db::Database& db, qint64 invId);
    // Takes the bill's lock inside the caller's transaction, reads it again and
    // checks that it is still the bill of that kind (and, with a stamp, the one
    // that was opened); throws posting::ChangedElsewhere otherwise. Returns the
    // order the stored bill was made from (0: none).
    static qint64 lockStoredBill(const db::Database& db, qint64 invId, const QString& vchType,
                                 const QString& stamp);

    // Removes a stored bill inside the caller's transaction: gives its order's
    // balances back from the stored lines and order, deletes its header and
    // lines, stock-ledger rows and (with vouchers) its ledger postings.
    static void removeStoredBill(const db::Database& db, qint64 invId, const QString& vchType,
                                 bool vouchers);

    // Lowers (sign -1) or gives back (sign +1) an order's balances by the
    // quantities of (item, qty) pairs: a quantity is spread over the order's
    // lines of its item in line order (given back in the reverse order), never
    // below 0 nor above the line's ordered quantity.
    static void moveOrderBalances(const db::Database& db, qint64 orderId,
                                  const std::vector<std::pair<qint64, double>>& quantities, int sign);

private:
    bool checkBill(PurchaseBill& b, SaveOutcome& out, const document::Answers& answers) const;
    void writeBill(PurchaseBill& b) const;

    db::Database m_db;
    PurchaseCalc m_calc;
    SaveOptions m_options;
};

// The date a grid cell's text reads as (invalid when it does not).
QDate readDate(const QString& text);

} // namespace purchase
