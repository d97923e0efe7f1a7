#pragma once
// The stock and ledger postings of one document, written in a few statements.
//
// A document save (sales, purchase, returns, stock vouchers, orders that move
// stock) collects its postings here and writes them at once, instead of calling
// mdlStock::UpdateStock and mdlAccounts::PostVoucher once per line. The rows
// written are exactly those of the line-by-line routines called in the same
// order (UpdateStock with blnHistoryCleared true, then PostVoucher); only the
// number of statements differs: on PostgreSQL each table gets multi-row
// statements of bounded size, on SQLite one prepared statement per table is
// run again for each line. Each id lock is taken once per document and table.
//
// Use inside the document's own transaction, after its own rows:
//
//   db::Transaction t(db);
//   ... header and lines of the document ...
//   posting::DocumentPosting post(db);
//   if (editing) {                                    // a stored document is saved again
//       post.removeStock(kind, invId);                // its stock-ledger rows
//       post.removeVouchers(kind, invId);             // its ledger postings
//   }
//   mdlStock::StockLine l;                            // one record serves every line
//   for (const auto& line : lines) {
//       l.ItemID = …; l.Batch = …; l.Qty = …; …
//       if (!post.addStock(kind, mdlStock::StockOut, invId, {}, l, billDate))
//           post.refuse();                            // throws; the save rolls back
//   }
//   post.addVoucher(kind, billDate, partyLID, salesLID, QString::number(invId), amount,
//                   invId, salesManID, billNo, userNarration, 0);
//   if (!post.write()) post.refuse();                 // database error; roll back
//   t.commit();
//
// Nothing reaches the database before write(). The add… calls check their input
// as the line-by-line routines do, with the same messages; a refused entry is
// not queued and the caller's record is left as it was. Nothing is shown here:
// problem() says what went wrong, and the save that collects the postings
// answers with it (refuse()), so that a save made without a person (an
// import, a repair) is never stopped by a message box.

#include "core/db/Database.h"
#include "core/posting/PostingWriters.h"
#include "core/posting/mdlStock.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace posting {

class DocumentPosting {
public:
    explicit DocumentPosting(const db::Database& db);

    // Deletes every stock-ledger row of the document (kind, internal id and, when
    // not empty, the additional reference), as UpdateStock's removal mode does.
    void removeStock(const QString& vchType, qint64 refID, const QString& adnlRefID = {});
    // One stock line: mode 1 in, 2 out, 3 batch row in only, 4 batch row out only
    // (removal is removeStock; another mode returns false without a message),
    // with the same meaning and checks as UpdateStock ("Item id missing", "Batch",
    // an unreadable date for modes 1 and 2). Returns false when refused
    // (problem() says why). On success the record's expiry moves to its month end and the
    // record is reset for the next line exactly as UpdateStock resets it.
    bool addStock(const QString& vchType, int mode, qint64 refID, const QString& adnlRefID,
                  mdlStock::StockLine& line, const QDate& vchDate);

    // Deletes every posting of the document, as DeleteVoucherPostings does.
    void removeVouchers(const QString& trType, qint64 refNo);
    // One posting (the mirrored pair of rows), as PostVoucher writes it. Returns
    // its position among the document's postings (see mainId), or -1 when the
    // date cannot be read (problem() says so).
    int addVoucher(const QString& trType, const QDate& trDate, qint64 drLID, qint64 crLID,
                   const QString& narrationText, double amount, qint64 refID, qint64 salesManID,
                   const QString& vchNo, const QString& userNarration, int optional);

    // Writes everything queued: first the stock side (removals and lines in the
    // order they were queued), then the ledger side (likewise), since every
    // workstation takes the id locks of the stock tables before the books'.
    // Must run inside a transaction. Returns false on the database's error
    // (problem() holds its text); the caller rolls back.
    // On success the queue is emptied and the object can collect the next
    // document; mainId() keeps the ids of the postings just written.
    bool write();

    // The MainID given to the i-th posting added since the last write(), once
    // write() has succeeded.
    qint64 mainId(int i) const { return m_mainIds.at(size_t(i)); }

    bool isEmpty() const { return m_stock.empty() && m_vouchers.empty(); }
    int stockLineCount() const;
    int voucherCount() const;

    // Rows per multi-row statement; by default the engine's own choice (the
    // dialect's rowsPerStatement). Tests set 1 or several rows to compare both
    // ways of writing on either engine.
    void setRowsPerStatement(int rows) { m_rowsPerStatement = rows; }

    // Why the last refused add… or failed write() did not go through.
    const QString& problem() const { return m_problem; }
    // Stops the document's save with that problem: the database's own error
    // when write() failed on one (so that a deadlock is told, and tried again,
    // as the save's other statements are), else the problem's text.
    [[noreturn]] void refuse() const;

private:
    db::Database m_db;
    std::vector<StockOp> m_stock;
    std::vector<VoucherOp> m_vouchers;
    std::vector<qint64> m_mainIds;
    int m_rowsPerStatement = 0;
    QString m_problem;
    std::optional<db::DbError> m_error;
};

} // namespace posting
