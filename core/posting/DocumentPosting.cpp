/*
 * Collects a document's stock and ledger entries in two in-memory queues, then passes both to the
 * statement writers in one step. Lines and postings are checked as they are queued, removals are
 * queued unchecked. write() takes the id locks, writes stock before vouchers and empties the
 * queues only when both succeed. A failure leaves its text, and a database error is also kept
 * whole, so that refuse() can throw it later.
 */
#include "core/posting/DocumentPosting.h"

#include "core/Numbers.h"
#include "core/posting/YearSeam.h"
#include "core/db/Dialect.h"

namespace posting {

QString outsideTransactionText() {
    return QStringLiteral("Stock and ledger postings must be made inside the document's transaction.");
}

namespace detail {

// Returns the first problem found, and an empty text means the line is accepted. A batch of blanks
// only is refused like an empty one. The two batch-only modes need no date.
QString stockLineProblem(int mode, const mdlStock::StockLine& line, const QDate& vchDate) {
    if (line.ItemID == 0) return QStringLiteral("Item id missing");
    if (line.Batch.trimmed().isEmpty()) return QStringLiteral("Batch");
    // A stock-ledger row without a date would drop out of every dated statement.
    if ((mode == mdlStock::StockIn || mode == mdlStock::StockOut) && !vchDate.isValid())
        return QStringLiteral("The stock date is missing or cannot be read.");
    return {};
}

// Works on two records: the month-end expiry (10 Feb 2024 becomes 29 Feb 2024) is written back
// into the caller's line, while the trimmed batch goes into the queued copy only.
mdlStock::StockLine queuedLine(mdlStock::StockLine& line) {
    if (line.Expiry.isValid())
        line.Expiry = QDate(line.Expiry.year(), line.Expiry.month(), mdlStock::DaysInMonth(line.Expiry));
    mdlStock::StockLine copy = line;
    // "AB12 " and "AB12" are one batch.
    copy.Batch = line.Batch.trimmed();
    return copy;
}

// Expiry is not among the fields put back, so a reused record still carries the last line's expiry
// until the caller sets another.
void resetLine(mdlStock::StockLine& line) {
    line.ItemID = 0;
    line.Qty = 0;
    line.PRate = 0;
    line.SRate = 0;
    line.SRateWOTax = 0;
    line.MRP = 0;
    line.Free = 0;
    line.blnNonSaleable = 0;
    line.SupplierID = 0;
    line.Batch.clear();
    line.PurchInvNo.clear();
    line.PurchDate.clear();
    line.Spare = QStringLiteral("0");
}

} // namespace detail

DocumentPosting::DocumentPosting(const db::Database& db) : m_db(db) {}

// Shares one queue with the lines, so its place among them counts: when a stored document is saved
// again, it must be queued ahead of the new lines.
void DocumentPosting::removeStock(const QString& vchType, qint64 refID, const QString& adnlRefID) {
    StockOp op;
    op.remove = true;
    op.vchType = vchType;
    op.refID = refID;
    op.adnlRefID = adnlRefID;
    m_stock.push_back(op);
}

bool DocumentPosting::addStock(const QString& vchType, int mode, qint64 refID,
                               const QString& adnlRefID, mdlStock::StockLine& line,
                               const QDate& vchDate) {
    // Leaves problem() as it was, unlike the refusal below.
    if (mode < mdlStock::StockIn || mode > mdlStock::BatchOut) return false;
    const QString problem = detail::stockLineProblem(mode, line, vchDate);
    if (!problem.isEmpty()) {
        m_problem = problem;
        // An older database error must go, or refuse() would throw that one instead of this
        // problem.
        m_error.reset();
        return false;
    }
    StockOp op;
    op.vchType = vchType;
    op.mode = mode;
    op.refID = refID;
    op.adnlRefID = adnlRefID;
    op.line = detail::queuedLine(line);
    op.vchDate = vchDate;
    m_stock.push_back(op);
    // Comes after the copy is queued, since it wipes the values. A refused line has returned
    // earlier and keeps them.
    detail::resetLine(line);
    return true;
}

void DocumentPosting::removeVouchers(const QString& trType, qint64 refNo) {
    VoucherOp op;
    op.remove = true;
    op.trType = trType;
    op.refID = refNo;
    m_vouchers.push_back(op);
}

int DocumentPosting::addVoucher(const QString& trType, const QDate& trDate, qint64 drLID,
                                qint64 crLID, const QString& narrationText, double amount,
                                qint64 refID, qint64 salesManID, const QString& vchNo,
                                const QString& userNarration, int optional) {
    if (!trDate.isValid()) {
        m_problem = QStringLiteral("The posting date is missing or cannot be read.");
        m_error.reset();
        return -1;
    }
    VoucherOp op;
    op.trType = trType;
    op.trDate = trDate;
    op.drLID = drLID;
    op.crLID = crLID;
    op.narrationText = narrationText;
    // Amounts are kept to four decimals, as the currency type of the books.
    op.amount = Numbers::Round(amount, 4);
    op.refID = refID;
    op.salesManID = salesManID;
    op.vchNo = vchNo;
    op.userNarration = userNarration;
    op.optional = optional;
    m_vouchers.push_back(op);
    // Counts additions only: after one removal and two postings the second gets 1, not 2.
    return voucherCount() - 1;
}

int DocumentPosting::stockLineCount() const {
    int n = 0;
    for (const StockOp& op : m_stock) n += op.remove ? 0 : 1;
    return n;
}

int DocumentPosting::voucherCount() const {
    int n = 0;
    for (const VoucherOp& op : m_vouchers) n += op.remove ? 0 : 1;
    return n;
}

bool DocumentPosting::write() {
    if (!m_db.inTransaction()) {
        m_problem = outsideTransactionText();
        m_error.reset();
        return false;
    }
    // Zero or a negative setting means the dialect decides.
    const int rows = m_rowsPerStatement > 0 ? m_rowsPerStatement : m_db.dialect().rowsPerStatement();
    try {
        // Balances or stock change: a year rolled over already is told so.
        if (!isEmpty()) noteChangedBalances(m_db);
        // Every id lock the document needs in one round trip, in the order the
        // writers take them one by one (stock ledger, batches, postings).
        QStringList locks;
        // Removals alone create no stock rows and so need no new ids here. The voucher lock below
        // is taken even when only removals are queued.
        if (stockLineCount() > 0) locks << QStringLiteral("tblStockHistory") << QStringLiteral("tblStock");
        if (!m_vouchers.empty()) locks << QStringLiteral("tblVoucher");
        m_db.lockForNewIds(locks);
        // The postings' highest ids ride along with the stock look-up, if there is one.
        detail::IdReads voucherIds = detail::voucherIdReads(m_vouchers);
        detail::writeStock(m_db, m_stock, rows, &voucherIds);
        // Assigned only when the writer returns, so after a failure mainId() still answers for the
        // previous write.
        m_mainIds = detail::writeVouchers(m_db, m_vouchers, rows, &voucherIds);
    } catch (const db::DbError& e) {
        m_problem = e.text();
        m_error = e;
        return false;
    }
    // Reached only when both writers succeeded; after an error the queues stay filled.
    m_stock.clear();
    m_vouchers.clear();
    return true;
}

void DocumentPosting::refuse() const {
    // Throwing the kept error preserves its native code, which isLockConflict() reads to decide on
    // another try.
    if (m_error) throw *m_error;
    throw db::DbError(m_problem.isEmpty() ? QStringLiteral("The postings could not be written.") : m_problem);
}

} // namespace posting
