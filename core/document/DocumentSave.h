#pragma once
// The save steps every stored document shares: sales and purchase bills,
// orders, accounts vouchers and notes, stock vouchers, opening and physical
// stock.
//
//   document::DocumentSave save(db, "StockJournal", "voucher");
//   const std::optional<document::Refusal> r = save.run([&] {
//       if (editing) {
//           save.reopen(id, openedStamp, [&] { return readStamp(db, id); });
//           save.giveBack(kind, id);           // what the stored document took out of stock
//           ... remove its rows and postings ...
//       } else {
//           id = save.newDocument("tblStockJournal", [&] { return nextId(); });
//           no = save.number(proposed, [&] { return isTaken(no); }, [&] { return nextNo(); });
//       }
//       ... write ...
//   });
//   if (r) the window shows r->message and puts the focus where it says
//
// run() opens the transaction, commits it when the body returns and rolls it
// back when the body throws; what went wrong comes back as a Refusal (nothing
// is shown here). A stored document is changed only under its document lock
// and only when it is still what the window opened; otherwise the one message
// "This voucher was changed or deleted at another computer. ..." refuses it.
// A new document takes its id and number inside the save's lock, so two
// stations never store two documents with one number.

#include "core/db/Database.h"
#include "core/document/Refusal.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace document {

class DocumentSave {
public:
    // lockKind: the document family the lock is keyed by ("Sales", "Notes",
    // "StockJournal" ...); noun: how the message names the document.
    DocumentSave(const db::Database& db, QString lockKind, QString noun);

    // Runs body in one transaction; nullopt when it committed. A refusal
    // with an empty message was already told (a posting error). The body
    // may run twice (a deadlock is tried once more): it must start from the
    // document as the window gave it each time. Inside a transaction of the
    // caller's the save is a part of it: what is told once the save is stored
    // (tellStoredNotices) waits for the caller's commit.
    std::optional<Refusal> run(const std::function<void()>& body) const;
    // run() for a save that writes into the document it is given (its id,
    // number, stamp): write runs on a fresh copy each time the body runs, and
    // the document takes the written copy only when the save committed; on a
    // refusal it stays as given.
    // run() for a delete: a statement that fails for a reason of its own
    // refuses it as "Entry deletion terminated abnormally"; a lock held
    // elsewhere (tried again, then "busy"), the year being closed, a document
    // changed elsewhere and the body's own refusals answer as in run().
    std::optional<Refusal> runDelete(const std::function<void()>& body) const;
    template <typename Document, typename Write>
    std::optional<Refusal> runOn(Document& doc, const Write& write) const
    {
        Document written;
        const std::optional<Refusal> refusal = run([&] {
            written = doc;
            write(written);
        });
        if (!refusal) doc = std::move(written);
        return refusal;
    }

    // A stored document, inside run(): takes its lock, reads what is stored
    // now and refuses when it is gone or differs from what was opened. An
    // empty opened stamp refuses too (the window never read the document)
    // unless `strict` is off, for a save made without a window.
    void reopen(qint64 id, const QByteArray& opened, const std::function<QByteArray()>& storedNow,
                bool strict = true) const;
    // The two halves of reopen() for a store that reads the stored document
    // itself: the document's lock, and the refusal (posting::ChangedElsewhere
    // with this save's noun, which run() turns into the one message).
    void lock(qint64 id) const;
    [[noreturn]] void changed() const;
    // Gives back to the batch rows what the stored document took out of stock
    // (and takes back what it brought in); before its stock rows go.
    void giveBack(const QString& vchType, qint64 id) const;

    // A new document, inside run(): the table's id lock, the next id, and the
    // new document's own lock.
    qint64 newDocument(const QString& idTable, const std::function<qint64()>& nextId) const;
    // The document's number, inside run() after newDocument(): the proposed
    // (typed) one when no stored document of the kind holds it, else the
    // series' next one; a number of the series that a document typed ahead
    // already holds is passed over for the first free one after it. Never a
    // number the kind already has.
    QString number(const QString& proposed, const std::function<bool(const QString&)>& taken,
                   const std::function<QString()>& next) const;

    // "This voucher was changed or deleted at another computer. Reopen it to see its present state."
    QString changedText() const;
    const QString& noun() const { return m_noun; }

private:
    db::Database m_db;
    QString m_lockKind, m_noun;
};

// The number after `number` in its series: its last run of digits counted on
// by one, leading zeros kept ("7" -> "8", "S/0099" -> "S/0100"); empty when
// it ends in no digit.
QString followingNumber(const QString& number);

// What a save has to tell once it is stored (a save into a year rolled over
// already): called by run() after its commit, and by a caller that runs
// several saves inside one transaction of its own, after that commit.
void tellStoredNotices();

// The activity log's line for a saved document: "New Sales with VoucherNo :
// 7  created", "Existing Sales with VoucherNo : 7 Updated".
QString savedLogLine(bool stored, const QString& kind, const QString& number);

// True when the activity log is written on the save's own connection: the
// line then goes in with the save's commit; otherwise right after it.
bool logsWithSave(const db::Database& db);

} // namespace document
