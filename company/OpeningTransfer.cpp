#include "company/OpeningTransfer.h"

#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/document/Rows.h"
#include "core/posting/mdlStock.h"
#include "core/schema/Schema.h"
#include "core/ui/Prompt.h"

#include <QHash>

#include <algorithm>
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

namespace {

// The opening-stock vouchers: the saleable one always, even when no batch had
// stock, as the opening-stock voucher of the new period; the non-saleable one
// (the next id) when it has lines.
int writeStockVouchers(const db::Database& db, const StockTransfer& how, bool nonSaleable)
{
    int written = 0;
    for (int v : {0, 1}) {
        if (v == 1 && !nonSaleable)
            continue;
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, OtherExp, OtherDisc, Amount, "
                "MOP, TaxType, blnNonSaleable) VALUES (?, ?, 'Opening Stock', ?, 100, 0, 0, 0, 'Cash', '<None>', ?)",
                {how.vchId + v, QString::number(1 + v), how.voucherDate, v});
        ++written;
    }
    return written;
}

} // namespace

int transferStock(const db::Database& db, posting::DocumentPosting& post, const std::vector<BatchBalance>& rows,
                  const StockTransfer& how)
{
    const QString lineColumns = QStringLiteral(
        "VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, Prate, SRate, MRP, TaxAmount, Amount, PTR");
    std::vector<db::Params> pending;
    const auto flush = [&] {
        document::insertRows(db, QStringLiteral("tblStockJournalDetail"), lineColumns, pending);
        pending.clear();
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
            throw db::DbError(QStringLiteral("The opening stock could not be posted.\n") + post.problem());
        pending.push_back({vchId, line[v], b.itemId, b.batch, document::dateOrNull(b.expiry), b.qoh > 0 ? qty : 0.0,
                           b.qoh > 0 ? 0.0 : qty, b.prate, b.srate, b.mrp, 0.0, 0.0, b.ptr});
        if (pending.size() >= size_t(kStockLinesPerWrite))
            flush();
        ++line[v];
        voucher[v] = true;
    }
    flush();

    return writeStockVouchers(db, how, voucher[1]);
}

namespace {

// Each batch's stock from the stock ledger (as batchBalances reads it, every date).
const QString kBatchSums = QStringLiteral(
    "(SELECT ItemID, Batch, COALESCE(blnNonSaleable, 0) AS NS, SUM(QtyIN - QtyOut) AS Q "
    "FROM tblStockHistory GROUP BY ItemID, Batch, COALESCE(blnNonSaleable, 0)) h "
    "JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch WHERE h.Q <> 0");

// The kept batches, one line each in the order of batchBalances (n): the
// voucher (V: 0 saleable, 1 not), the quantity, the batch row's values as
// stored, the batch text as the posting takes it (PBatch: trimmed, compared
// as the batch column compares) and the line's place among the posted lines
// of its batch (K: 1 for the first; NULL for a line the posting refuses).
const QString kKeptTable = QStringLiteral("vk_carried_stock");
const QString kKeptColumns = QStringLiteral(
    "V, Q, ItemID, Batch, PBatch, Expiry, SRate, Mrp, Prate, PTR, MfgDate, RateInclusive, SupplierID, "
    "SupplierName, PurchDate, PurchInvNo, RowGuid");

QString keptSelect(const db::Dialect& d)
{
    return "CASE WHEN h.NS <> 0 THEN 1 ELSE 0 END, h.Q, s.ItemID, s.Batch, " + d.trimmed("s.Batch") +
           ", s.Expiry, s.SRate, s.Mrp, s.Prate, s.PTR, s.MfgDate, s.RateInclusive, s.SupplierID, s.SupplierName, "
           "s.PurchDate, s.PurchInvNo, s.RowGuid";
}

void makeKeptTable(const db::Database& db)
{
    db.exec("DROP TABLE IF EXISTS " + kKeptTable);
    db.exec(db.dialect().ddl(
        "CREATE TEMP TABLE " + kKeptTable + " (n {ID} PRIMARY KEY, V {INT}, Q {FLOAT}, ItemID {ID}, Batch {TEXT}, "
        "PBatch {TEXT}, Expiry {DATE}, SRate {FLOAT}, Mrp {FLOAT}, Prate {FLOAT}, PTR {FLOAT}, MfgDate {DATE}, "
        "RateInclusive {INT}, SupplierID {ID}, SupplierName {TEXT}, PurchDate {TEXT}, PurchInvNo {TEXT}, K {INT}, "
        "ICode {TEXT}, OldStock {ID}, Held {INT}, RowGuid {UUID}, HereStock {ID})"));
}

// K of each line the posting takes: one with an item and a batch text.
// The table's figures for the planner (PostgreSQL has none for a new table).
void numberKeptLines(const db::Database& db)
{
    db.exec("UPDATE " + kKeptTable + " SET K = r.k FROM (SELECT n, ROW_NUMBER() OVER (PARTITION BY ItemID, PBatch "
            "ORDER BY n) AS k FROM " + kKeptTable + " WHERE COALESCE(ItemID, 0) <> 0 AND PBatch <> '') r WHERE " +
            kKeptTable + ".n = r.n");
    db.exec("ANALYZE " + kKeptTable);
}

} // namespace

std::vector<BatchQty> batchQuantities(const db::Database& db)
{
    std::vector<BatchQty> out;
    db.eachRow("SELECT s.StockId, h.NS, h.Q FROM " + kBatchSums + " ORDER BY h.NS, s.ItemID, s.StockId", {},
               [&](const db::Row& r) {
                   out.push_back({db::toInt(r[0]), db::toInt(r[1]), db::toDouble(r[2])});
               });
    return out;
}

void keepCarriedStock(const db::Database& db)
{
    makeKeptTable(db);
    db.exec("INSERT INTO " + kKeptTable + " (n, " + kKeptColumns + ") SELECT ROW_NUMBER() OVER (ORDER BY h.NS, "
            "s.ItemID, s.StockId), " + keptSelect(db.dialect()) + " FROM " + kBatchSums);
    numberKeptLines(db);
}

void keepCarriedStock(const db::Database& db, const std::vector<BatchQty>& quantities)
{
    makeKeptTable(db);
    const QString read = QStringLiteral("vk_carried_qty");
    db.exec("DROP TABLE IF EXISTS " + read);
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + read + " (n {ID}, StockId {ID}, NS {INT}, Q {FLOAT})"));
    constexpr size_t kPerStatement = 1000;
    for (size_t from = 0; from < quantities.size(); from += kPerStatement) {
        const size_t to = std::min(quantities.size(), from + kPerStatement);
        QStringList rows;
        db::Params p;
        for (size_t i = from; i < to; ++i) {
            rows << QStringLiteral("(?, ?, ?, ?)");
            p << qint64(i + 1) << quantities[i].stockId << quantities[i].nonSaleable << quantities[i].qoh;
        }
        db.exec("INSERT INTO " + read + " (n, StockId, NS, Q) VALUES " + rows.join(", "), p);
    }
    db.exec("INSERT INTO " + kKeptTable + " (n, " + kKeptColumns + ") SELECT h.n, " + keptSelect(db.dialect()) +
            " FROM " + read + " h JOIN tblStock s ON s.StockId = h.StockId");
    db.exec("DROP TABLE " + read);
    numberKeptLines(db);
}

std::vector<CarriedBatch> carriedBatches(const db::Database& db, const QDate& asOf)
{
    db::Params p;
    QString dateCond;
    if (asOf.isValid()) {
        dateCond = " WHERE VchDate <= " + db.dialect().dateParam();
        p << asOf;
    }
    // A company an older program kept has no lasting identities.
    const auto guid = [&](const char* table, const char* alias) {
        return db.dialect().columnExists(db, QLatin1String(table), QLatin1String(schema::kRowGuidColumn))
                   ? QLatin1String(alias) + QStringLiteral(".RowGuid")
                   : QStringLiteral("NULL");
    };
    std::vector<CarriedBatch> out;
    db.eachRow("SELECT s.StockId, i.ItemCode, s.Batch, h.NS, h.Q, " + guid("tblItemMaster", "i") + ", " +
                   guid("tblStock", "s") + " FROM (SELECT ItemID, Batch, COALESCE(blnNonSaleable, 0) AS NS, "
                   "SUM(QtyIN - QtyOut) AS Q FROM tblStockHistory" + dateCond + " GROUP BY ItemID, Batch, "
                   "COALESCE(blnNonSaleable, 0)) h JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch LEFT "
                   "JOIN tblItemMaster i ON i.ItemID = s.ItemID WHERE h.Q <> 0 ORDER BY h.NS, s.ItemID, s.StockId",
               p, [&](const db::Row& r) {
                   out.push_back({db::toInt(r[0]), db::toText(r[1]), db::toText(r[2]), db::toInt(r[3]) != 0,
                                  db::toDouble(r[4]), db::toText(r[5]), db::toText(r[6])});
               });
    return out;
}

namespace {

const QString kCarriedIn = QStringLiteral("vk_carried_in");
// The text each batch row here that a batch there was carried onto has there.
const QString kCarriedTexts = QStringLiteral("vk_carried_texts");
const QString kReplaced = QStringLiteral("vk_carried_replaced");

QVariant textOrNull(const QString& t)
{
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

// The lines of vk_carried_in still without a match (`column` NULL) take the
// record here that `candidates` names for their key, where no record there
// holds that record's identity: candidates' rows are the key's parts, the
// record's id and its identity, ordered so that the first fit wins.
void matchUnheld(const db::Database& db, const std::vector<db::Row>& candidates, int keyParts, const QString& table,
                 const HeldThere& heldThere, const QString& column, const QStringList& keyColumns)
{
    if (candidates.empty())
        return;
    QStringList guids;
    for (const db::Row& r : candidates)
        if (!db::toText(r[keyParts + 1]).isEmpty())
            guids << db::toText(r[keyParts + 1]);
    const QSet<QString> held = guids.isEmpty() ? QSet<QString>() : heldThere(table, guids);
    QSet<QString> taken;
    std::vector<db::Params> picks;
    for (const db::Row& r : candidates) {
        if (held.contains(db::toText(r[keyParts + 1])))
            continue;
        QString key;
        db::Params p;
        for (int k = 0; k < keyParts; ++k) {
            key += db::toText(r[k]).toCaseFolded() + QLatin1Char('\n');
            p << r[k];
        }
        if (taken.contains(key))
            continue;
        taken.insert(key);
        p << r[keyParts];
        picks.push_back(p);
    }
    const QString pick = QStringLiteral("vk_carried_pick");
    db.exec("DROP TABLE IF EXISTS " + pick);
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + pick + " (K1 {TEXT}, K2 {ID}, Id {ID})"));
    document::insertRows(db, pick, keyParts == 1 ? QStringLiteral("K1, Id") : QStringLiteral("K1, K2, Id"), picks);
    // Each line's look-up finds its key by an index, not by reading the table.
    db.exec("CREATE INDEX " + pick + "_k ON " + pick + " (K1, K2)");
    db.exec("ANALYZE " + pick);
    QString match = "p.K1 = " + kCarriedIn + "." + keyColumns.value(0);
    if (keyParts == 2)
        match += " AND p.K2 = " + kCarriedIn + "." + keyColumns.value(1);
    db.exec("UPDATE " + kCarriedIn + " SET " + column + " = (SELECT MIN(p.Id) FROM " + pick + " p WHERE " + match +
            ") WHERE " + column + " IS NULL");
    db.exec("DROP TABLE " + pick);
}

// The tables that name a batch by its item and text.
const char* const kBatchNamers[] = {"tblStockHistory", "tblStockHistorySerialNo", "tblStockJournalDetail",
                                    "tblSalesItem", "tblPurchaseItem", "tblDamageSettlement"};

} // namespace

QStringList keepBatchesOf(const db::Database& db, const std::vector<CarriedBatch>& rows, int decimals,
                          const BatchRowsOf& rowsThere, const HeldThere& heldThere, QStringList* told)
{
    makeKeptTable(db);
    std::vector<db::Params> kept;
    qint64 n = 0;
    QStringList uncoded;
    for (const CarriedBatch& b : rows) {
        const double q = decimals >= 0 ? Numbers::RoundHalfUp(b.qoh, decimals) : b.qoh;
        if (q == 0)
            continue;
        // Stock of an item the other company has no record (or no code) of
        // cannot be matched here.
        if (b.itemCode.trimmed().isEmpty() && b.itemGuid.isEmpty()) {
            const QString named = QStringLiteral("an item without a code (its batch %1)").arg(b.batch.trimmed());
            if (!uncoded.contains(named))
                uncoded << named;
            continue;
        }
        // The batch text as the posting takes it (the dialect's trimmed()).
        kept.push_back({++n, b.nonSaleable ? 1 : 0, q, b.batch, b.batch.trimmed(), b.itemCode, b.stockId,
                        textOrNull(b.itemGuid), textOrNull(b.batchGuid)});
    }
    const QString in = kCarriedIn;
    db.exec("DROP TABLE IF EXISTS " + in);
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + in + " (n {ID}, V {INT}, Q {FLOAT}, Batch {TEXT}, PBatch {TEXT}, "
                             "ICode {TEXT}, OldStock {ID}, IGuid {UUID}, BGuid {UUID}, HereItem {ID}, HereStock {ID})"));
    document::insertRows(db, in, QStringLiteral("n, V, Q, Batch, PBatch, ICode, OldStock, IGuid, BGuid"), kept);
    // An item or batch merged here is found as the one it went into.
    for (const auto& [column, table] : {std::pair{"IGuid", "tblItemMaster"}, std::pair{"BGuid", "tblStock"}})
        for (int round = 0; round < 8; ++round) {
            const QString into = QStringLiteral("FROM tblMergedRecord m WHERE m.TableName = '%1' AND m.FromGuid = %2.%3")
                                     .arg(QLatin1String(table), in, QLatin1String(column));
            if (db.execAffected("UPDATE " + in + " SET " + column + " = (SELECT MIN(m.IntoGuid) " + into + ") WHERE " +
                                column + " IS NOT NULL AND EXISTS (SELECT 1 " + into + ")") == 0)
                break;
        }
    // The item by its identity, else by its code among the items here no item
    // there holds.
    db.exec("UPDATE " + in + " SET HereItem = (SELECT MIN(i.ItemID) FROM tblItemMaster i WHERE i.RowGuid = " + in +
            ".IGuid) WHERE IGuid IS NOT NULL");
    matchUnheld(db, db.rows("SELECT DISTINCT c.ICode, i.ItemID, i.RowGuid FROM " + in + " c JOIN tblItemMaster i ON "
                            "i.ItemCode = c.ICode WHERE c.HereItem IS NULL AND COALESCE(c.ICode, '') <> '' ORDER BY "
                            "i.ItemID"),
                1, QStringLiteral("tblItemMaster"), heldThere, QStringLiteral("HereItem"), {QStringLiteral("ICode")});
    // An item matched by its code that was merged here is the one it went into.
    const QString mergedAway = QStringLiteral("vk_carried_merged");
    keepMergedAway(db, QStringLiteral("tblItemMaster"), mergedAway);
    const QString intoItem = "FROM tblItemMaster f JOIN " + mergedAway + " m ON m.FromGuid = f.RowGuid JOIN tblItemMaster "
                             "t ON t.RowGuid = m.IntoGuid WHERE f.ItemID = " + in + ".HereItem";
    db.exec("UPDATE " + in + " SET HereItem = (SELECT MIN(t.ItemID) " + intoItem + ") WHERE EXISTS (SELECT 1 " +
            intoItem + ")");
    db.exec("DROP TABLE " + mergedAway);
    // The batch row under that item by its identity, else by its text among
    // the rows here no batch there holds.
    db.exec("UPDATE " + in + " SET HereStock = (SELECT MIN(s.StockId) FROM tblStock s WHERE s.RowGuid = " + in +
            ".BGuid AND s.ItemID = " + in + ".HereItem) WHERE BGuid IS NOT NULL AND HereItem IS NOT NULL");
    matchUnheld(db, db.rows("SELECT DISTINCT c.PBatch, c.HereItem, s.StockId, s.RowGuid FROM " + in + " c JOIN "
                            "tblStock s ON s.ItemID = c.HereItem AND s.Batch = c.PBatch WHERE c.HereStock IS NULL AND "
                            "c.HereItem IS NOT NULL AND c.PBatch <> '' ORDER BY s.StockId"),
                2, QStringLiteral("tblStock"), heldThere, QStringLiteral("HereStock"),
                {QStringLiteral("PBatch"), QStringLiteral("HereItem")});
    // A batch renamed there takes its text here; one whose text there is still
    // the one last carried keeps the text this company gave it since.
    for (const db::Row& r : db.rows("SELECT DISTINCT c.HereStock, c.HereItem, c.PBatch, s.Batch, c.ICode FROM " + in +
                                    " c JOIN tblStock s ON s.StockId = c.HereStock LEFT JOIN tblCarriedOpening o ON "
                                    "o.TableName = 'tblStock' AND o.RowGuid = s.RowGuid WHERE c.PBatch <> '' AND "
                                    "s.Batch <> c.PBatch AND (o.Facts IS NULL OR o.Facts <> c.PBatch) ORDER BY "
                                    "c.HereStock")) {
        const QString to = db::toText(r[2]), from = db::toText(r[3]);
        if (db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE ItemID = ? AND Batch = ? AND StockId <> ?",
                                {r[1], to, r[0]})) > 0) {
            if (told)
                *told << QStringLiteral("the batch %1 of the item %2 keeps its text here: it is %3 there, and another "
                                        "batch of the item here is named so")
                             .arg(from, db::toText(r[4]), to);
            continue;
        }
        db.exec("UPDATE tblStock SET Batch = ? WHERE StockId = ?", {to, r[0]});
        for (const char* t : kBatchNamers)
            db.exec(QStringLiteral("UPDATE %1 SET Batch = ? WHERE ItemID = ? AND Batch = ?").arg(QLatin1String(t)),
                    {to, r[1], from});
    }
    db.exec("DROP TABLE IF EXISTS " + kCarriedTexts);
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + kCarriedTexts + " (RowGuid {UUID}, Batch {TEXT})"));
    db.exec("INSERT INTO " + kCarriedTexts + " (RowGuid, Batch) SELECT DISTINCT s.RowGuid, c.PBatch FROM " + in + " c JOIN "
            "tblStock s ON s.StockId = c.HereStock WHERE s.RowGuid IS NOT NULL AND c.PBatch <> ''");
    // A batch this company holds a row of is valued and dated as that row says.
    db.exec("INSERT INTO " + kKeptTable + " (n, V, Q, ItemID, Batch, PBatch, ICode, OldStock, Expiry, SRate, Mrp, Prate, "
            "PTR, MfgDate, RateInclusive, SupplierID, SupplierName, PurchDate, PurchInvNo, Held, RowGuid, HereStock) "
            "SELECT c.n, c.V, c.Q, c.HereItem, COALESCE(s.Batch, c.Batch), COALESCE(s.Batch, c.PBatch), c.ICode, "
            "c.OldStock, s.Expiry, s.SRate, s.Mrp, s.Prate, s.PTR, s.MfgDate, s.RateInclusive, s.SupplierID, "
            "s.SupplierName, s.PurchDate, s.PurchInvNo, CASE WHEN s.StockId IS NULL THEN 0 ELSE 1 END, c.BGuid, "
            "c.HereStock FROM " + in + " c LEFT JOIN tblStock s ON s.StockId = c.HereStock");
    db.exec("DROP TABLE " + in);
    numberKeptLines(db);
    QStringList missing;
    for (const db::Row& r : db.rows("SELECT DISTINCT ICode FROM " + kKeptTable + " WHERE ItemID IS NULL ORDER BY ICode"))
        missing << db::toText(r[0]);
    missing << uncoded;
    if (!missing.isEmpty())
        return missing;
    // The others as their rows there say.
    QHash<qint64, QList<qint64>> lines;   // old batch row: lines
    QList<qint64> ids;
    for (const db::Row& r : db.rows("SELECT n, OldStock FROM " + kKeptTable + " WHERE Held = 0 ORDER BY n")) {
        const qint64 id = db::toInt(r[1]);
        if (!lines.contains(id))
            ids << id;
        lines[id] << db::toInt(r[0]);
    }
    if (!ids.isEmpty()) {
        const QString there = QStringLiteral("vk_carried_rows");
        db.exec("DROP TABLE IF EXISTS " + there);
        db.exec(db.dialect().ddl("CREATE TEMP TABLE " + there + " (n {ID} PRIMARY KEY, Expiry {DATE}, SRate {FLOAT}, Mrp {FLOAT}, "
                                 "Prate {FLOAT}, PTR {FLOAT}, MfgDate {DATE}, RateInclusive {INT}, SupplierName {TEXT}, "
                                 "PurchDate {TEXT}, PurchInvNo {TEXT}, SAlias {TEXT})"));
        std::vector<db::Params> values;
        for (const db::Row& r : rowsThere(ids))
            for (const qint64 line : lines.value(db::toInt(r[0]))) {
                db::Params p{line};
                for (int c = 1; c < r.count(); ++c)
                    p << r[c];
                values.push_back(p);
            }
        document::insertRows(db, there, QStringLiteral("n, Expiry, SRate, Mrp, Prate, PTR, MfgDate, RateInclusive, "
                                                       "SupplierName, PurchDate, PurchInvNo, SAlias"),
                             values);
        db.exec("UPDATE " + kKeptTable + " SET Expiry = t.Expiry, SRate = t.SRate, Mrp = t.Mrp, Prate = t.Prate, PTR = "
                "t.PTR, MfgDate = t.MfgDate, RateInclusive = t.RateInclusive, SupplierName = t.SupplierName, "
                "PurchDate = t.PurchDate, PurchInvNo = t.PurchInvNo, SupplierID = COALESCE((SELECT MIN(l.LID) FROM "
                "tblLedger l WHERE l.LAliasName = t.SAlias), 0) FROM " + there + " t WHERE t.n = " + kKeptTable + ".n");
        db.exec("DROP TABLE " + there);
    }
    db.exec("ANALYZE " + kKeptTable);
    return missing;
}

namespace {

QString quantityText(double q)
{
    return QString::number(Numbers::RoundHalfUp(q, 4), 'g', 15);
}

} // namespace

void removeOpeningsHeldThere(const db::Database& db, const HeldThere& heldThere, ReplacedStock* told)
{
    // The batch rows to clear, each once, by their id; then by their item and
    // text, as the stock ledger and the voucher lines name a batch. Both
    // tables are keyed, so that every statement below looks a row up rather
    // than reading the table again for each opening row.
    const QString byText = kReplaced + QStringLiteral("_text");
    db.exec("DROP TABLE IF EXISTS " + kReplaced);
    db.exec("DROP TABLE IF EXISTS " + byText);
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + kReplaced + " (StockId {ID} PRIMARY KEY)"));
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + byText + " (ItemID {ID} NOT NULL, Batch {TEXT} NOT NULL, "
                             "PRIMARY KEY (ItemID, Batch))"));
    // Each batch row with opening stock here: its opening stock, and what the
    // roll-over or the last carry wrote for it (none: not brought across).
    // Summed into a keyed table of its own first: the planner then knows how
    // many there are (the stock ledger's figures are those from before the
    // roll-over emptied it).
    const QString sums = kReplaced + QStringLiteral("_sums");
    db.exec("DROP TABLE IF EXISTS " + sums);
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + sums + " (ItemID {ID} NOT NULL, Batch {TEXT} NOT NULL, Q {FLOAT}, "
                             "PRIMARY KEY (ItemID, Batch))"));
    db.exec("INSERT INTO " + sums + " (ItemID, Batch, Q) SELECT ItemID, Batch, SUM(QtyIN - QtyOut) FROM "
            "tblStockHistory WHERE VchType = 'Opening Stock' AND ItemID IS NOT NULL AND Batch IS NOT NULL GROUP BY "
            "ItemID, Batch");
    db.exec("ANALYZE " + sums);
    const auto opened = db.rows(
        "SELECT s.StockId, s.RowGuid, o.Q, i.ItemCode, s.Batch FROM " + sums + " o JOIN tblStock s ON s.ItemID = "
        "o.ItemID AND s.Batch = o.Batch LEFT JOIN tblItemMaster i ON i.ItemID = s.ItemID ORDER BY i.ItemCode, s.Batch, "
        "s.StockId");
    db.exec("DROP TABLE " + sums);
    // What was carried onto each batch row here: its own carried opening and
    // those of the batches folded into it here since, whose stock it holds.
    const QHash<QString, QString> folded = mergesOf(db, QStringLiteral("tblStock"));
    QHash<QString, double> wrote;
    for (const db::Row& r : db.rows("SELECT RowGuid, Figure FROM tblCarriedOpening WHERE TableName = 'tblStock'"))
        wrote[mergedInto(folded, db::toText(r[0]))] += db::toDouble(r[1]);
    const bool recorded = !wrote.isEmpty();
    QStringList guids;
    for (const db::Row& r : opened)
        if (!db::toText(r[1]).isEmpty())
            guids << db::toText(r[1]);
    const QSet<QString> held = guids.isEmpty() ? QSet<QString>() : heldThere(QStringLiteral("tblStock"), guids);
    QHash<qint64, double> carriedNow;   // the kept stock of each batch row here
    for (const db::Row& r : db.rows("SELECT HereStock, SUM(Q) FROM " + kKeptTable + " WHERE HereStock IS NOT NULL "
                                    "GROUP BY HereStock"))
        carriedNow.insert(db::toInt(r[0]), db::toDouble(r[1]));
    const auto differ = [](double a, double b) { return std::abs(a - b) >= 0.00005; };
    std::vector<db::Params> ids;
    for (const db::Row& r : opened) {
        const qint64 id = db::toInt(r[0]);
        const QString guid = db::toText(r[1]);
        const bool brought = !guid.isEmpty() && wrote.contains(guid);
        const double here = db::toDouble(r[2]);
        const QString batch = QStringLiteral("%1 %2").arg(db::toText(r[3]).trimmed(), db::toText(r[4]).trimmed());
        if (held.contains(guid) || carriedNow.contains(id)) {
            ids.push_back({id});
            const double now = carriedNow.value(id);
            if (told && recorded && differ(here, brought ? wrote.value(guid) : 0) && differ(here, now))
                told->changed << QStringLiteral("%1: %2 here, %3 carried").arg(batch, quantityText(here),
                                                                               quantityText(now));
        } else if (brought) {
            // Brought across, and the other company no longer holds it.
            ids.push_back({id});
            if (told && differ(here, 0))
                told->cleared << QStringLiteral("%1: %2").arg(batch, quantityText(here));
        }
    }
    document::insertRows(db, kReplaced, QStringLiteral("StockId"), ids);
    db.exec("INSERT INTO " + byText + " (ItemID, Batch) SELECT DISTINCT s.ItemID, s.Batch FROM tblStock s JOIN " +
            kReplaced + " r ON r.StockId = s.StockId WHERE s.ItemID IS NOT NULL AND s.Batch IS NOT NULL");
    db.exec("ANALYZE " + byText);
    const QString replaced = "EXISTS (SELECT 1 FROM " + byText + " r WHERE r.ItemID = %1.ItemID AND r.Batch = %1.Batch)";
    db.exec("DELETE FROM tblStockHistory WHERE VchType = 'Opening Stock' AND " + replaced.arg("tblStockHistory"));
    db.exec("DELETE FROM tblStockJournalDetail WHERE VchID IN (SELECT VchID FROM tblStockJournal WHERE VchType = "
            "'Opening Stock') AND " + replaced.arg("tblStockJournalDetail"));
    db.exec("DELETE FROM tblStockJournal WHERE VchType = 'Opening Stock' AND NOT EXISTS (SELECT 1 FROM "
            "tblStockJournalDetail d WHERE d.VchID = tblStockJournal.VchID)");
    db.exec("DELETE FROM tblStockJournalDetail WHERE NOT EXISTS (SELECT 1 FROM tblStockJournal h WHERE h.VchID = "
            "tblStockJournalDetail.VchID)");
    db.exec("DROP TABLE " + byText);
    db.exec("DROP TABLE " + kReplaced);
}

QHash<QString, QString> mergesOf(const db::Database& db, const QString& table)
{
    QHash<QString, QString> merged;
    for (const db::Row& r : db.rows("SELECT FromGuid, IntoGuid FROM tblMergedRecord WHERE TableName = ?", {table}))
        merged.insert(db::toText(r[0]), db::toText(r[1]));
    return merged;
}

QString mergedInto(const QHash<QString, QString>& merged, QString guid)
{
    QSet<QString> seen{guid};
    for (QString at = merged.value(guid); !at.isEmpty() && !seen.contains(at); at = merged.value(at)) {
        guid = at;
        seen.insert(at);
    }
    return guid;
}

void keepMergedAway(const db::Database& db, const QString& table, const QString& name)
{
    db.exec("DROP TABLE IF EXISTS " + name);
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + name + " (FromGuid {UUID} PRIMARY KEY, IntoGuid {UUID})"));
    const QHash<QString, QString> merged = mergesOf(db, table);
    std::vector<db::Params> rows;
    for (auto it = merged.constBegin(); it != merged.constEnd(); ++it) {
        const QString into = mergedInto(merged, it.key());
        if (into != it.key())
            rows.push_back({it.key(), into});
    }
    document::insertRows(db, name, QStringLiteral("FromGuid, IntoGuid"), rows);
}

void recordCarriedStock(const db::Database& db, qint64 vchId, int vouchers, bool textsThere)
{
    db.exec("DELETE FROM tblCarriedOpening WHERE TableName = 'tblStock'");
    db.exec("INSERT INTO tblCarriedOpening (TableName, RowGuid, Figure, Facts) SELECT 'tblStock', s.RowGuid, "
            "SUM(h.QtyIN - h.QtyOut), MIN(s.Batch) FROM tblStockHistory h JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = "
            "h.Batch WHERE h.VchType = 'Opening Stock' AND h.RefId IN (?, ?) AND s.RowGuid IS NOT NULL GROUP BY "
            "s.RowGuid",
            {vchId, vouchers > 1 ? vchId + 1 : vchId});
    // Each batch's text as the other company has it, where it keeps another.
    if (textsThere) {
        db.exec("UPDATE tblCarriedOpening SET Facts = (SELECT MIN(t.Batch) FROM " + kCarriedTexts + " t WHERE t.RowGuid "
                "= tblCarriedOpening.RowGuid) WHERE TableName = 'tblStock' AND EXISTS (SELECT 1 FROM " + kCarriedTexts +
                " t WHERE t.RowGuid = tblCarriedOpening.RowGuid)");
        db.exec("DROP TABLE " + kCarriedTexts);
    }
    db.exec("ANALYZE tblCarriedOpening");
}

void recordCarriedLedgers(const db::Database& db, const QString& onlyLedgers)
{
    db.exec("DELETE FROM tblCarriedOpening WHERE TableName = 'tblLedger'");
    // Each ledger's opening, summed into a keyed table of its own first.
    const QString sums = QStringLiteral("vk_carried_ledger_sums");
    db.exec("DROP TABLE IF EXISTS " + sums);
    db.exec(db.dialect().ddl("CREATE TEMP TABLE " + sums + " (LID {ID} PRIMARY KEY, Op {FLOAT})"));
    db.exec("INSERT INTO " + sums + " (LID, Op) SELECT DrLID, SUM(AmountD - AmountC) FROM tblVoucher WHERE TrType = "
            "'Opening' AND Optional = 0 AND DrLID IS NOT NULL AND DrLID <> 0 GROUP BY DrLID");
    db.exec("ANALYZE " + sums);
    db.exec("INSERT INTO tblCarriedOpening (TableName, RowGuid, Figure) SELECT 'tblLedger', l.RowGuid, SUM(o.Op) FROM " +
            sums + " o JOIN tblLedger l ON l.LID = o.LID WHERE l.RowGuid IS NOT NULL" +
            (onlyLedgers.isEmpty() ? QString() : " AND l.LID IN (" + onlyLedgers + ")") + " GROUP BY l.RowGuid");
    db.exec("DROP TABLE " + sums);
    db.exec("ANALYZE tblCarriedOpening");
}

int carryKeptStock(const db::Database& db, const StockTransfer& how)
{
    const db::Dialect& d = db.dialect();
    const QString from = " FROM " + kKeptTable;
    // Lines the posting refuses keep their voucher line only, with its message.
    for (const db::Row& r : db.rows("SELECT ItemID" + from + " WHERE K IS NULL ORDER BY n"))
        ui::warn(db::toInt(r[0]) == 0 ? QStringLiteral("Item id missing") : QStringLiteral("Batch"));

    db.lockForNewIds({QStringLiteral("tblStockHistory"), QStringLiteral("tblStock")});
    const qint64 lastBatch = db::toInt(db.scalar("SELECT MAX(StockId) FROM tblStock"));
    const qint64 lastRow = db::toInt(db.scalar("SELECT COALESCE(MAX(StockHisId), 0) FROM tblStockHistory"));
    const QString expiry = d.monthEnd("Expiry");
    const QString qty = QStringLiteral("abs(Q)");
    const QString in = QStringLiteral("CASE WHEN Q > 0 THEN %1 ELSE 0 END");
    const QString out = QStringLiteral("CASE WHEN Q > 0 THEN 0 ELSE %1 END");

    // A batch's first line makes its batch row, numbered on in line order.
    // A batch keeps its lasting identity.
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, blnBanned, MfgDate, "
            "RateInclusive, SupplierID, SupplierName, PurchInvNo, PurchDate, LastPurchaseQty, RowGuid) SELECT "
            "CAST(? AS BIGINT) + ROW_NUMBER() OVER (ORDER BY n), ItemID, PBatch, " + expiry + ", Q, COALESCE(Prate, 0), "
            "COALESCE(SRate, 0), COALESCE(Mrp, 0), COALESCE(PTR, 0), 0, MfgDate, COALESCE(RateInclusive, 0), "
            "COALESCE(SupplierID, 0), SupplierName, PurchInvNo, PurchDate, " + qty + ", COALESCE(RowGuid, " +
            schema::newRowGuidExpr(db) + ")" + from + " WHERE K = 1" +
                (how.intoBooks ? " AND NOT EXISTS (SELECT 1 FROM tblStock b WHERE b.ItemID = " + kKeptTable +
                                     ".ItemID AND b.Batch = " + kKeptTable + ".PBatch)"
                               : QString()),
            {lastBatch});
    // The new batch rows' figures for the planner of the updates below.
    db.exec("ANALYZE tblStock");
    // Each later line of the batch (the non-saleable part after the saleable)
    // changes it as the posting does, in line order: the quantity added, the
    // rates its own, the other values where the line has one.
    const int rounds = how.intoBooks ? 0 : int(db::toInt(db.scalar("SELECT MAX(K)" + from)));
    for (int k = 2; k <= rounds; ++k)
        db.exec("UPDATE tblStock SET Qty = COALESCE(tblStock.Qty, 0) + v.Q, Prate = v.Prate, RateInclusive = v.RI, "
                "SRate = v.SRate, PTR = v.PTR, Mrp = v.Mrp, Expiry = COALESCE(v.Expiry, tblStock.Expiry), "
                "MfgDate = COALESCE(v.MfgDate, tblStock.MfgDate), SupplierID = COALESCE(v.SupplierID, "
                "tblStock.SupplierID), SupplierName = COALESCE(v.SupplierName, tblStock.SupplierName), PurchInvNo = "
                "COALESCE(v.PurchInvNo, tblStock.PurchInvNo), PurchDate = COALESCE(v.PurchDate, tblStock.PurchDate), "
                "LastPurchaseQty = v.LQ FROM (SELECT ItemID, PBatch, Q, COALESCE(Prate, 0) AS Prate, "
                "COALESCE(RateInclusive, 0) AS RI, COALESCE(SRate, 0) AS SRate, COALESCE(PTR, 0) AS PTR, "
                "COALESCE(Mrp, 0) AS Mrp, " + expiry + " AS Expiry, MfgDate, CASE WHEN SupplierID > 0 THEN SupplierID "
                "END AS SupplierID, NULLIF(SupplierName, '') AS SupplierName, NULLIF(PurchInvNo, '') AS PurchInvNo, "
                "NULLIF(PurchDate, '') AS PurchDate, " + qty + " AS LQ" + from + " WHERE K = ?) v "
                "WHERE tblStock.ItemID = v.ItemID AND tblStock.Batch = v.PBatch",
                {k});
    // The stock ledger: a row for every posted line, dated the day before.
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, AdnlRefID, ItemID, Batch, Expiry, QtyIN, "
            "QtyOut, PvalueIN, PvalueOut, SValueIN, SValueOut, MrpValueIN, MrpValueOut, FreeQtyIn, FreeQtyOut, "
            "blnNonSaleable, SrateWOTax) SELECT CAST(? AS BIGINT) + ROW_NUMBER() OVER (ORDER BY n), " +
            d.dateParam() + ", 'Opening Stock', CAST(? AS BIGINT) + V, ?, ItemID, PBatch, " + expiry + ", " +
            in.arg(qty) + ", " + out.arg(qty) + ", " + in.arg(qty + " * COALESCE(Prate, 0)") + ", " +
            out.arg(qty + " * COALESCE(Prate, 0)") + ", " + in.arg(qty + " * COALESCE(SRate, 0)") + ", " +
            out.arg(qty + " * COALESCE(SRate, 0)") + ", " + in.arg(qty + " * COALESCE(Mrp, 0)") + ", " +
            out.arg(qty + " * COALESCE(Mrp, 0)") + ", 0, 0, V, COALESCE(SRate, 0)" + from + " WHERE K IS NOT NULL",
            {lastRow, how.voucherDate.addDays(-1), how.vchId, QString()});
    // The items brought in take the purchase rate and MRP of their last line in.
    if (!how.intoBooks)
        db.exec("UPDATE tblItemMaster SET PRate = v.Prate, Mrp = v.Mrp FROM (SELECT ItemID, COALESCE(Prate, 0) AS Prate, "
            "COALESCE(Mrp, 0) AS Mrp, ROW_NUMBER() OVER (PARTITION BY ItemID ORDER BY n DESC) AS r" + from +
            " WHERE K IS NOT NULL AND Q > 0) v WHERE v.r = 1 AND tblItemMaster.ItemID = v.ItemID");
    // The voucher lines, numbered per voucher.
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, Prate, SRate, MRP, "
            "TaxAmount, Amount, PTR) SELECT CAST(? AS BIGINT) + V, CAST(? AS INTEGER) + ROW_NUMBER() OVER "
            "(PARTITION BY V ORDER BY n) - 1, COALESCE(ItemID, 0), Batch, Expiry, " + in.arg(qty) + ", " +
            out.arg(qty) + ", COALESCE(Prate, 0), COALESCE(SRate, 0), COALESCE(Mrp, 0), 0, 0, COALESCE(PTR, 0)" + from,
            {how.vchId, how.firstLine});
    const bool nonSaleable = db::toInt(db.scalar("SELECT COUNT(*)" + from + " WHERE V = 1")) > 0;
    db.exec("DROP TABLE " + kKeptTable);

    return writeStockVouchers(db, how, nonSaleable);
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
    // Summed once for every batch, written where it differs.
    db.exec("UPDATE tblStock SET Qty = h.Q FROM (SELECT ItemID, Batch, SUM(QtyIN - QtyOut) AS Q FROM tblStockHistory "
            "GROUP BY ItemID, Batch) h WHERE tblStock.ItemID = h.ItemID AND tblStock.Batch = h.Batch AND "
            "(tblStock.Qty IS NULL OR tblStock.Qty <> h.Q)");
    db.exec("UPDATE tblStock SET Qty = 0 WHERE (Qty IS NULL OR Qty <> 0) AND NOT EXISTS (SELECT 1 FROM "
            "tblStockHistory h WHERE h.ItemID = tblStock.ItemID AND h.Batch = tblStock.Batch)");
}

} // namespace company::opening
