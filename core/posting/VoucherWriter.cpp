// Writes queued ledger postings into tblVoucher: each posting is the mirrored
// pair of rows sharing MainID and TrID. The id lock is taken once, the highest
// MainID and the highest TrID of each kind are read once, and the pairs go in
// with INSERTs of at most rowsPerStatement rows (at least one pair each).

#include "core/posting/PostingWriters.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace posting::detail {

namespace {

const QString kColumns = QStringLiteral(
    "MainID, TrID, TrType, TrDate, DrLID, CrLID, Particulars, Narration, AmountD, AmountC, "
    "UserNarration, SortOrder, SalesManID, Optional, RefNo, VchNo");
const QString kRow = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");

db::Params pairValues(qint64 mainId, qint64 trId, const VoucherOp& v) {
    const QString particulars = QString::number(v.refID);
    return {mainId, trId, v.trType, v.trDate, v.drLID, v.crLID, particulars, v.narrationText,
            v.amount, 0.0, v.userNarration, v.salesManID, v.optional, v.refID, v.vchNo,
            mainId, trId, v.trType, v.trDate, v.crLID, v.drLID, particulars, v.narrationText,
            0.0, v.amount, v.userNarration, v.salesManID, v.optional, v.refID, v.vchNo};
}

// Kinds compare without regard to letter case, as the TrType column does.
QString kindKey(const QString& trType) { return trType.toCaseFolded(); }

struct Numbering {
    bool locked = false;
    bool haveMain = false;
    qint64 lastMainId = 0;
    QHash<QString, qint64> lastTrId;   // by kindKey
};

// The highest ids a run needs that the numbering does not know yet: MainID,
// and the TrID of each kind met.
IdReads idReadsFor(const std::vector<const VoucherOp*>& run, const Numbering& num) {
    IdReads r;
    if (!num.haveMain) r.selects << QStringLiteral("(SELECT MAX(MainID) FROM tblVoucher)");
    for (const VoucherOp* v : run) {
        const QString k = kindKey(v->trType);
        if (num.lastTrId.contains(k) || r.kinds.contains(k)) continue;
        r.kinds << k;
        r.selects << QStringLiteral("(SELECT MAX(TrID) FROM tblVoucher WHERE TrType = ?)");
        r.params << v->trType;
    }
    return r;
}

void takeIdReads(const IdReads& r, const QVariantList& values, Numbering& num) {
    size_t col = 0;
    if (!num.haveMain) num.lastMainId = db::toInt(values.at(col++));
    num.haveMain = true;
    for (const QString& k : r.kinds) num.lastTrId.insert(k, db::toInt(values.at(col++)));
}

// The postings up to the next removal.
std::vector<const VoucherOp*> firstRun(const std::vector<VoucherOp>& ops) {
    std::vector<const VoucherOp*> run;
    for (const VoucherOp& op : ops) {
        if (op.remove) break;
        run.push_back(&op);
    }
    return run;
}

void writeRun(const db::Database& db, const std::vector<const VoucherOp*>& run, int rowsPerStatement,
              Numbering& num, std::vector<qint64>& mainIds) {
    if (!num.locked) db.lockForNewId(QStringLiteral("tblVoucher"));
    num.locked = true;

    // The highest ids not known yet, in one look-up.
    const IdReads reads = idReadsFor(run, num);
    if (!reads.selects.isEmpty()) {
        const auto rs = db.rows(QStringLiteral("SELECT ") + reads.selects.join(QStringLiteral(", ")),
                                reads.params);
        takeIdReads(reads, rs.at(0).values, num);
    }

    const int pairsPer = std::max(1, rowsPerStatement / 2);
    for (size_t from = 0; from < run.size(); from += size_t(pairsPer)) {
        const size_t to = std::min(run.size(), from + size_t(pairsPer));
        QStringList rows;
        db::Params values;
        for (size_t i = from; i < to; ++i) {
            const qint64 mainId = ++num.lastMainId;
            const qint64 trId = ++num.lastTrId[kindKey(run[i]->trType)];
            values << pairValues(mainId, trId, *run[i]);
            rows << kRow << kRow;
            mainIds.push_back(mainId);
        }
        db.exec(QStringLiteral("INSERT INTO tblVoucher (") + kColumns + QStringLiteral(") VALUES ") +
                    rows.join(QStringLiteral(", ")),
                values);
    }
}

} // namespace

IdReads voucherIdReads(const std::vector<VoucherOp>& ops) {
    const auto run = firstRun(ops);
    return run.empty() ? IdReads() : idReadsFor(run, Numbering());
}

std::vector<qint64> writeVouchers(const db::Database& db, const std::vector<VoucherOp>& ops,
                                  int rowsPerStatement, const IdReads* read) {
    std::vector<qint64> mainIds;
    Numbering num;
    if (read && !read->values.isEmpty()) {
        // Read under the id lock by an earlier statement of this document.
        takeIdReads(*read, read->values, num);
    }
    std::vector<const VoucherOp*> run;
    auto flush = [&] {
        if (!run.empty()) writeRun(db, run, rowsPerStatement, num, mainIds);
        run.clear();
    };
    for (const VoucherOp& op : ops) {
        if (op.remove) {
            flush();
            // Under the id lock like the inserts: the deleted rows' day totals
            // are then changed in the same order as every writer's.
            if (!num.locked) db.lockForNewId(QStringLiteral("tblVoucher"));
            num.locked = true;
            db.exec(QStringLiteral("DELETE FROM tblVoucher WHERE TrType = ? AND RefNo = ?"),
                    {op.trType, op.refID});
            // A removal may lower the highest ids: read them again.
            num.haveMain = false;
            num.lastTrId.clear();
        } else {
            run.push_back(&op);
        }
    }
    flush();
    return mainIds;
}

} // namespace posting::detail
