#include "core/posting/mdlAccounts.h"

#include "core/posting/PostingWriters.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"

#include <cmath>
#include <limits>

namespace mdlAccounts {

qint64 PostVoucher(const QString& trType, const QDate& trDate, qint64 drLID, qint64 crLID,
                   const QString& narrationText, double amount, qint64 refID, qint64 salesManID,
                   const QString& vchNo, const QString& userNarration, int optional) {
    return PostVoucher(companyDb(), trType, trDate, drLID, crLID, narrationText, amount, refID,
                       salesManID, vchNo, userNarration, optional);
}

qint64 PostVoucher(const db::Database& db, const QString& trType, const QDate& trDate,
                   qint64 drLID, qint64 crLID, const QString& narrationText, double amount,
                   qint64 refID, qint64 salesManID, const QString& vchNo,
                   const QString& userNarration, int optional) {
    try {
        // The ids are read under a lock that only a transaction holds; a posting
        // without a date would drop out of every dated balance.
        if (!db.inTransaction()) throw db::DbError(posting::outsideTransactionText());
        if (!trDate.isValid())
            throw db::DbError(QStringLiteral("The posting date is missing or cannot be read."));
        posting::VoucherOp op;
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
        return posting::detail::writeVouchers(db, {op}, 2).front();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
        throw PostingError(e);
    }
}

bool DeleteVoucherPostings(const QString& trType, qint64 refNo) {
    return DeleteVoucherPostings(companyDb(), trType, refNo);
}

bool DeleteVoucherPostings(const db::Database& db, const QString& trType, qint64 refNo) {
    try {
        // under the writers' id lock (the day totals the delete changes)
        if (db.inTransaction()) db.lockForNewId(QStringLiteral("tblVoucher"));
        db.exec(QStringLiteral("DELETE FROM tblVoucher WHERE TrType = ? AND RefNo = ?"),
                {trType, refNo});
        return true;
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return false;
    }
}

QString GetLedgerBalanceText(qint64 ledgerID, const QDate& asOfDate, const QString& trType,
                             qint64 refID) {
    return GetLedgerBalanceText(companyDb(), ledgerID, asOfDate, trType, refID);
}

QString GetLedgerBalanceText(const db::Database& db, qint64 ledgerID, const QDate& asOfDate,
                             const QString& trType, qint64 refID) {
    // The ledger's rows are those where it is the other side (CrLID): their
    // AmountD is its credit, their AmountC its debit.
    QString sql = QStringLiteral(
                      "SELECT SUM(v.AmountD) - SUM(v.AmountC) FROM tblVoucher v "
                      "WHERE v.CrLID = ? AND v.TrDate <= ") +
                  db.dialect().dateParam() +
                  QStringLiteral(" AND EXISTS (SELECT 1 FROM tblLedger l WHERE l.LID = v.DrLID)");
    db::Params p{ledgerID, asOfDate};
    if (!trType.isEmpty()) {
        // Every posting of the document is left out, not just one of them.
        sql += QStringLiteral(" AND v.MainID NOT IN (SELECT x.MainID FROM tblVoucher x "
                              "WHERE x.TrType = ? AND x.RefNo = ? AND x.Particulars = ?)");
        p << trType << refID << QString::number(refID);
    }
    try {
        const QVariant sum = db.scalar(sql, p);
        if (!sum.isValid() || sum.isNull()) return {};
        // Sums of amounts carry float noise (0.10 + 0.20 - 0.30); the books keep
        // four decimals, so the sign is read from the rounded sum.
        const double v = Numbers::Round(sum.toDouble(), 4);
        return Numbers::Format(std::fabs(v), QStringLiteral("#0.00")) + QStringLiteral("  ") +
               (v < 0 ? QStringLiteral("Dr") : QStringLiteral("Cr"));
    } catch (const db::DbError& e) {
        if (db.inTransaction()) throw;   // the caller's save rolls back
        ui::warn(e.text());
        return {};
    }
}

int GetNumericVoucherNo(QString& vchNo, const QString& prefix) {
    if (!prefix.isEmpty() && vchNo.startsWith(prefix)) vchNo.remove(0, prefix.size());
    QString digits;
    for (const QChar c : vchNo)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    if (digits.isEmpty()) {
        ui::msgBox(QStringLiteral("Type mismatch"));
        return 0;
    }
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<qint32>::max()) {
        ui::msgBox(QStringLiteral("Overflow"));
        return 0;
    }
    return int(n);
}

} // namespace mdlAccounts
