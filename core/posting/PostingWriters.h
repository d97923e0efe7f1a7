#pragma once
// Writers behind DocumentPosting, mdlStock::UpdateStock and
// mdlAccounts::PostVoucher: the queued form of a posting and the code that
// writes a list of them. Callers outside core/posting use DocumentPosting.

#include "core/db/Database.h"
#include "core/posting/mdlStock.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace posting {

// One queued stock line or removal, and one queued ledger posting.
struct StockOp {
    bool remove = false;          // true: delete the document's stock-ledger rows
    QString vchType;
    int mode = 0;                 // mdlStock::Mode 1..4 for a line
    qint64 refID = 0;
    QString adnlRefID;
    mdlStock::StockLine line;     // batch trimmed, expiry at month end
    QDate vchDate;
};

struct VoucherOp {
    bool remove = false;          // true: delete the document's postings (trType, refID)
    QString trType;
    QDate trDate;
    qint64 drLID = 0, crLID = 0;
    QString narrationText;
    double amount = 0;            // rounded to four decimals
    qint64 refID = 0, salesManID = 0;
    QString vchNo, userNarration;
    int optional = 0;
};

// The text shown when a posting is asked for outside a transaction.
QString outsideTransactionText();

namespace detail {
// Highest-id look-ups one writer needs, run for it by a statement another
// writer sends anyway (a round trip less): scalar sub-selects with their
// values; `values` holds their results once they ran.
struct IdReads {
    QStringList selects;
    db::Params params;
    QStringList kinds;            // the posting kinds whose TrID is read (after MainID)
    QVariantList values;
};

// Writers behind DocumentPosting, UpdateStock and PostVoucher. They throw
// db::DbError and show nothing. rowsPerStatement 1 writes line by line.
// writeStock runs `extra` in its batch look-up when it makes one; the id locks
// must be held before either is called with them.
void writeStock(const db::Database& db, const std::vector<StockOp>& ops, int rowsPerStatement,
                IdReads* extra = nullptr);
// The highest ids the postings' first run needs (none when it starts with a removal).
IdReads voucherIdReads(const std::vector<VoucherOp>& ops);
std::vector<qint64> writeVouchers(const db::Database& db, const std::vector<VoucherOp>& ops,
                                  int rowsPerStatement, const IdReads* read = nullptr);
// The check of one stock line before it is queued: the message to show, or "".
QString stockLineProblem(int mode, const mdlStock::StockLine& line, const QDate& vchDate);
// Makes a queued copy of the line (batch trimmed, expiry at month end) and
// moves the caller's expiry to its month end.
mdlStock::StockLine queuedLine(mdlStock::StockLine& line);
void resetLine(mdlStock::StockLine& line);
} // namespace detail

} // namespace posting
