#include "company/OpeningTransfer.h"

#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/posting/mdlStock.h"

#include <cmath>

namespace company::opening {

namespace {

std::vector<LedgerBalance> readSide(const db::Database& db, const LedgerRead& how, bool liability)
{
    const QString side = liability ? "CrLID" : "DrLID";
    const QString natures = liability
        ? (how.withCapital ? "'Current Liability', 'LongTerm Liability', 'Capital'"
                           : "'Current Liability', 'LongTerm Liability'")
        : "'Current Asset', 'Fixed Asset'";
    db::Params p;
    QString dateCond;
    if (how.asOf.isValid()) {
        dateCond = " AND v.TrDate <= " + db.dialect().dateParam();
        p << how.asOf;
    }
    std::vector<LedgerBalance> out;
    for (const db::Row& r : db.rows(
             "SELECT v." + side + ", l.LName, a.Nature, SUM(v.AmountD - v.AmountC) FROM tblVoucher v "
             "JOIN tblLedger l ON l.LID = v." + side + " JOIN tblAccountGroup a ON a.AccountGroupID = l.AccountGroupID "
             "WHERE v.Optional = 0" + dateCond + " AND a.Nature IN (" + natures + ") "
             "GROUP BY v." + side + ", l.LName, a.Nature ORDER BY l.LName, v." + side, p)) {
        LedgerBalance b;
        b.lid = db::toInt(r[0]);
        b.name = db::toText(r[1]);
        b.nature = db::toText(r[2]);
        b.balance = db::toDouble(r[3]);
        if (how.round2)
            b.balance = Numbers::RoundHalfUp(b.balance, 2);
        b.liability = liability;
        out.push_back(b);
    }
    return out;
}

QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

} // namespace

std::vector<LedgerBalance> ledgerBalances(const db::Database& db, const LedgerRead& how)
{
    std::vector<LedgerBalance> out = readSide(db, how, false);
    for (LedgerBalance& b : readSide(db, how, true))
        out.push_back(std::move(b));
    return out;
}

std::vector<BatchBalance> batchBalances(const db::Database& db, const QDate& asOf)
{
    db::Params p;
    QString dateCond;
    if (asOf.isValid()) {
        dateCond = " WHERE VchDate <= " + db.dialect().dateParam();
        p << asOf;
    }
    std::vector<BatchBalance> out;
    for (const db::Row& r : db.rows(
             "SELECT s.ItemID, s.Batch, h.Q, s.SRate, s.Mrp, s.Prate, s.PTR, s.Expiry, s.MfgDate, s.RateInclusive, "
             "s.SupplierID, s.SupplierName, s.PurchDate, s.PurchInvNo, h.NS FROM "
             "(SELECT ItemID, Batch, COALESCE(blnNonSaleable, 0) AS NS, SUM(QtyIN - QtyOut) AS Q "
             "FROM tblStockHistory" + dateCond + " GROUP BY ItemID, Batch, COALESCE(blnNonSaleable, 0)) h "
             "JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch "
             "WHERE h.Q <> 0 ORDER BY h.NS, s.ItemID, s.StockId", p)) {
        BatchBalance b;
        b.itemId = db::toInt(r[0]);
        b.batch = db::toText(r[1]);
        b.qoh = db::toDouble(r[2]);
        b.srate = db::toDouble(r[3]);
        b.mrp = db::toDouble(r[4]);
        b.prate = db::toDouble(r[5]);
        b.ptr = db::toDouble(r[6]);
        b.expiry = db::toDate(r[7]);
        b.mfgDate = db::toDate(r[8]);
        b.rateInclusive = int(db::toInt(r[9]));
        b.supplierId = db::toInt(r[10]);
        b.supplierName = db::toText(r[11]);
        b.purchDate = db::toText(r[12]);
        b.purchInvNo = db::toText(r[13]);
        b.nonSaleable = db::toInt(r[14]) != 0;
        out.push_back(b);
    }
    return out;
}

constexpr int kStockLinesPerWrite = 2000;

int transferStock(const db::Database& db, posting::DocumentPosting& post, const std::vector<BatchBalance>& rows,
                  const StockTransfer& how)
{
    const QString lineColumns =
        "INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, Prate, SRate, MRP, "
        "TaxAmount, Amount, PTR) VALUES ";
    const QString oneLine = "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)";
    const int perStatement = qMax(1, db.dialect().rowsPerStatement());
    QStringList pending;
    db::Params params;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        db.exec(lineColumns + pending.join(", "), params);
        pending.clear();
        params.clear();
    };

    bool voucher[2] = {false, false};
    int line[2] = {how.firstLine, how.firstLine};
    mdlStock::StockLine l;
    for (const BatchBalance& b : rows) {
        const int v = b.nonSaleable ? 1 : 0;
        if (how.skipDecimals >= 0 && Numbers::RoundHalfUp(b.qoh, how.skipDecimals) == 0)
            continue;
        const double qty = std::abs(how.decimals >= 0 ? Numbers::RoundHalfUp(b.qoh, how.decimals) : b.qoh);
        const qint64 vchId = how.vchId + v;
        l.ItemID = qint32(b.itemId);
        l.SRate = b.srate;
        l.Qty = qty;
        l.Free = 0;
        l.MRP = b.mrp;
        l.Spare = QStringLiteral("0");
        l.PRate = b.prate;
        l.PTR = b.ptr;
        l.Batch = b.batch;
        l.Expiry = b.expiry;
        l.MfgDate = b.mfgDate;
        l.RateInclusive = b.rateInclusive;
        l.blnNonSaleable = v;
        l.SupplierID = qint32(b.supplierId);
        l.SupplierName = b.supplierName;
        l.PurchDate = b.purchDate;
        l.PurchInvNo = b.purchInvNo;
        post.addStock("Opening Stock", b.qoh > 0 ? mdlStock::StockIn : mdlStock::StockOut, vchId, {}, l,
                      how.voucherDate.addDays(-1));
        // A large opening stock goes out in parts: the posting's look-up of
        // the batches is one statement per part, and one of a whole year's
        // batches takes far longer to prepare and run than its parts do.
        if (post.stockLineCount() >= kStockLinesPerWrite && !post.write())
            throw db::DbError(QStringLiteral("The opening stock could not be posted."));
        pending << oneLine;
        params << vchId << line[v] << b.itemId << b.batch << dateOrNull(b.expiry) << (b.qoh > 0 ? qty : 0.0)
               << (b.qoh > 0 ? 0.0 : qty) << b.prate << b.srate << b.mrp << b.ptr;
        if (pending.size() >= perStatement)
            flush();
        ++line[v];
        voucher[v] = true;
    }
    flush();

    int written = 0;
    for (int v : {0, 1}) {
        // The saleable voucher is written even when no batch had stock, as the
        // opening-stock voucher of the new period.
        if (v == 1 && !voucher[v])
            continue;
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, OtherExp, OtherDisc, Amount, "
                "MOP, TaxType, blnNonSaleable) VALUES (?, ?, 'Opening Stock', ?, 100, 0, 0, 0, 'Cash', '<None>', ?)",
                {how.vchId + v, QString::number(1 + v), how.voucherDate, v});
        ++written;
    }
    return written;
}

void transferLedgers(const db::Database& db, posting::DocumentPosting& post, const std::vector<LedgerBalance>& rows,
                     const QDate& date, const QString& vchNo)
{
    for (const LedgerBalance& b : rows) {
        const double amount = std::abs(b.balance);
        // A debit balance of an asset, a credit balance of a liability: the
        // ledger stands on its usual side.
        const bool debit = b.liability ? b.balance < 0 : b.balance > 0;
        if (b.balance != 0)
            post.addVoucher("Opening", date, debit ? b.lid : 0, debit ? 0 : b.lid, "Opening Balnce", amount, b.lid, 0,
                            vchNo, "", 0);
        else if (!b.liability)
            continue;
        const QString type = b.liability ? (b.balance > 0 ? "Cr" : "Dr") : (b.balance > 0 ? "Dr" : "Cr");
        db.exec("UPDATE tblLedger SET Type = ?, OpBalance = ? WHERE LID = ?", {type, amount, b.lid});
    }
}

void batchQuantitiesFromHistory(const db::Database& db)
{
    db.exec("UPDATE tblStock SET Qty = COALESCE((SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h "
            "WHERE h.ItemID = tblStock.ItemID AND h.Batch = tblStock.Batch), 0)");
}

} // namespace company::opening
