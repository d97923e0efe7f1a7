#pragma once
// Undoing a stored sales bill: for a re-save (its rows go and are written
// again under the same internal id), a cancel (the rows stay, marked
// Cancelled 1) or a delete (the rows go). Everything is undone from what the
// database holds for the bill: its own kind, its lines, its sales order and
// its delivery notes, never from what the window shows now.

#include "core/db/Database.h"
#include "core/document/Refusal.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>
#include <vector>

namespace posting { class DocumentPosting; }

namespace sales {

struct StoredBill {
    bool found = false;
    qint64 invId = 0;
    QString vchType, invNo;
    QDate invDate;
    qint64 orderId = 0;             // OrderInvNo, 0 for none
    qint64 partyId = 0;             // LedgerId: the customer the bill was issued to
    QString partyGstin;             // PARTYGSTIN: the GSTIN it was issued with
    QVector<qint64> noteIds;        // the delivery notes the bill was made from
    bool cancelled = false;
    QString stamp;                  // posting::storedStamp of the header and lines
    // the stored lines: item id and quantity
    struct Line { qint64 itemId = 0; double qty = 0; };
    QVector<Line> lines;
};

// Reads a stored bill by its internal id (any kind). Throws db::DbError.
StoredBill readStoredBill(const db::Database& db, qint64 invId);
// The stamp of a stored bill's rows (empty when there is no such bill).
QString storedBillStamp(const db::Database& db, qint64 invId);
// A stored bill's line rows as its stamp reads them, and the same stamp of
// its header row and those rows already read (a window opening the bill
// stamps the very rows it shows).
std::vector<db::Row> storedBillLineRows(const db::Database& db, qint64 invId);
QString storedBillStamp(const db::Row& header, const std::vector<db::Row>& lineRows);

// Takes the bill's lock, reads it again under the lock and checks that it is
// still the bill that was opened: there, of the kind `kind` (when not empty),
// not cancelled (unless allowCancelled) and, when `stamp` is not empty, with
// the same stamp. Throws posting::ChangedElsewhere otherwise.
StoredBill lockStoredBill(const db::Database& db, qint64 invId, const QString& kind, const QString& stamp,
                          bool allowCancelled);

enum class Reversal { Resave, Cancel, Delete };

// Undoes the bill inside the caller's transaction: order balances raised by
// the stored quantities (never above the ordered quantity; not again for a
// bill already cancelled), the bill's rows deleted or marked cancelled, its
// delivery notes released, and its stock-ledger rows and ledger postings
// removed (queued on `post`, which the caller writes). Throws db::DbError on
// the first failing statement; the caller rolls back.
void ReverseBill(const db::Database& db, const StoredBill& bill, Reversal how,
                 posting::DocumentPosting& post);

// Cancels (cancelOnly) or deletes a stored bill in its own transaction and
// logs it. The bill is locked and read again first: when it is gone, already
// cancelled (for a cancel) or, with a stamp, no longer what was opened, the
// user is told so and nothing changes. On any other failure everything is
// rolled back and "Entry deletion terminated abnormally" is shown. Returns
// false when nothing was done.
bool DeleteEntry(const db::Database& db, qint64 refID, bool cancelOnly, const QString& stamp = QString());
// The same without a word to anyone: nullopt when done (*logText then holds
// the activity line), else what refused it.
std::optional<document::Refusal> deleteBill(const db::Database& db, qint64 refID, bool cancelOnly,
                                            const QString& stamp, QString* logText);

} // namespace sales
