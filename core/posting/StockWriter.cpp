// Writes queued stock postings: batch rows (tblStock), stock-ledger rows
// (tblStockHistory) and the item master's purchase rate and MRP.
//
// Line by line, each line runs the same few statements (prepared once by the
// connection and run again). Set-wise, a run of lines is written with:
//   one look-up of every line's batch row and of the highest ids (on
//     PostgreSQL, when the run fits one statement, the same statement updates
//     the batch row of each batch's first line);
//   one multi-row INSERT of the batches met for the first time;
//   one multi-row UPDATE per "round" of the other lines (round k updates the
//     k-th later line of each batch, so a batch posted twice in a document gets
//     its changes in line order, exactly as line by line);
//   one multi-row INSERT of the stock-ledger rows and one UPDATE of the items.
// Statements carry at most rowsPerStatement rows each.

#include "core/posting/PostingWriters.h"

#include "core/db/Dialect.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <map>

namespace posting::detail {

namespace {

using mdlStock::StockLine;

QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}
QVariant nullDouble() { return QVariant(QMetaType(QMetaType::Double)); }
QVariant nullInt() { return QVariant(QMetaType(QMetaType::LongLong)); }
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

bool isRateSettingKind(const QString& vchType) {
    return vchType == QLatin1String("Purchase") || vchType == QLatin1String("Physical Stock") ||
           vchType == QLatin1String("Opening Stock");
}

int signOf(int mode) {
    return (mode == mdlStock::StockIn || mode == mdlStock::BatchIn) ? 1 : -1;
}

// A bound parameter typed as a column of the type token ("ID", "FLOAT", "TEXT"
// …) with the type's collation: a VALUES list gives its plain parameters
// neither (PostgreSQL would read them as text).
QString typed(const db::Dialect& d, const QString& token) {
    const QString t = d.type(token);
    const qsizetype c = t.indexOf(QLatin1String(" COLLATE "), 0, Qt::CaseInsensitive);
    if (c < 0) return "CAST(? AS " + t + ")";
    return "CAST(? AS " + t.left(c) + ")" + t.mid(c);
}

bool writesHistory(int mode) { return mode == mdlStock::StockIn || mode == mdlStock::StockOut; }

// What a line sets on an existing batch row, in the order of kBatchSets; NULL
// where the line leaves the stored value alone. The batch's quantity moves by
// the line's quantity with its free goods, as its stock-ledger row does, so
// that the batch row and the stock ledger give one figure.
const char* const kBatchSets[] = {"Qty", "Prate", "RateInclusive", "Srate", "PTR", "MRP",
                                  "Expiry", "MfgDate", "SupplierID", "SupplierName",
                                  "PurchInvNo", "PurchDate", "LastPurchaseQty"};
const char* const kBatchSetTypes[] = {"FLOAT", "FLOAT", "INT", "FLOAT", "FLOAT", "FLOAT", "DATE",
                                      "DATE", "ID", "TEXT", "TEXT", "TEXT", "FLOAT"};
constexpr int kBatchSetCount = int(sizeof(kBatchSets) / sizeof(kBatchSets[0]));

db::Params batchSetValues(const StockOp& op) {
    const StockLine& l = op.line;
    const bool rates = isRateSettingKind(op.vchType);
    return {signOf(op.mode) * (l.Qty + l.Free),
            l.PRate,
            rates ? QVariant(l.RateInclusive) : nullInt(),
            rates ? QVariant(l.SRate) : nullDouble(),
            rates ? QVariant(l.PTR) : nullDouble(),
            rates ? QVariant(l.MRP) : nullDouble(),
            rates ? dateValue(l.Expiry) : dateValue(QDate()),
            rates ? dateValue(l.MfgDate) : dateValue(QDate()),
            l.SupplierID > 0 ? QVariant(qint64(l.SupplierID)) : nullInt(),
            l.SupplierName.isEmpty() ? nullText() : QVariant(l.SupplierName),
            l.PurchInvNo.isEmpty() ? nullText() : QVariant(l.PurchInvNo),
            l.PurchDate.isEmpty() ? nullText() : QVariant(l.PurchDate),
            l.Qty + l.Free};
}

// The columns a line of a kind that sets no rates leaves alone (their values
// in batchSetValues are NULL): RateInclusive … MfgDate.
bool isRateColumn(int i) { return i >= 2 && i <= 7; }

// Whether the column is written as COALESCE(<v>, <row>column): a NULL value
// leaves the stored one.
bool keepsStoredWhenNull(int i) { return i != 0 && i != 1 && i != kBatchSetCount - 1; }

// "Qty = COALESCE(<row>Qty, 0) + <v>, Prate = <v>, RateInclusive = COALESCE(<v>, RateInclusive) …"
// for the columns given (indexes into kBatchSets); values[i] is column i's value.
QString batchSetClause(const QString& row, const QStringList& values, const std::vector<int>& columns) {
    QStringList sets;
    for (int i : columns) {
        const QString col = QLatin1String(kBatchSets[i]);
        if (i == 0)
            sets << col + " = COALESCE(" + row + col + ", 0) + " + values[i];
        else if (!keepsStoredWhenNull(i))
            sets << col + " = " + values[i];
        else
            sets << col + " = COALESCE(" + values[i] + ", " + row + col + ")";
    }
    return sets.join(QStringLiteral(", "));
}

// Every column, or (rates false) all but the rate columns.
std::vector<int> batchSetColumns(bool rates) {
    std::vector<int> cols;
    for (int i = 0; i < kBatchSetCount; ++i)
        if (rates || !isRateColumn(i)) cols.push_back(i);
    return cols;
}

const QString kBatchInsertColumns = QStringLiteral(
    "StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, blnBanned, MfgDate, "
    "RateInclusive, SupplierID, SupplierName, PurchInvNo, PurchDate, LastPurchaseQty");
const QString kBatchInsertRow = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)");

// A batch first met here takes every rate of the line, whatever the kind.
db::Params batchInsertValues(qint64 stockId, const StockOp& op) {
    const StockLine& l = op.line;
    return {stockId, l.ItemID, l.Batch, dateValue(l.Expiry), signOf(op.mode) * (l.Qty + l.Free), l.PRate,
            l.SRate, l.MRP, l.PTR, dateValue(l.MfgDate), l.RateInclusive, l.SupplierID,
            l.SupplierName, l.PurchInvNo, l.PurchDate, l.Qty + l.Free};
}

const QString kHistoryColumns = QStringLiteral(
    "StockHisId, VchDate, VchType, RefId, AdnlRefID, ItemID, Batch, Expiry, QtyIN, QtyOut, "
    "PvalueIN, PvalueOut, SValueIN, SValueOut, MrpValueIN, MrpValueOut, FreeQtyIn, FreeQtyOut, "
    "blnNonSaleable, SrateWOTax");
const QString kHistoryValues =
    QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");   // all but the id

// The stock-ledger row of a line, without its id.
db::Params historyValues(const StockOp& op) {
    const StockLine& l = op.line;
    const double total = l.Qty + l.Free;
    const double pValue = total * l.PRate;
    const double sValue = l.Qty * l.SRate;
    const double mrpValue = total * l.MRP;
    const bool in = signOf(op.mode) > 0;
    const double srateWOTax = l.SRateWOTax != 0 ? l.SRateWOTax : l.SRate;
    return {dateValue(op.vchDate), op.vchType, op.refID, op.adnlRefID, l.ItemID, l.Batch,
            dateValue(l.Expiry), in ? total : 0.0, in ? 0.0 : total, in ? pValue : 0.0,
            in ? 0.0 : pValue, in ? sValue : 0.0, in ? 0.0 : sValue, in ? mrpValue : 0.0,
            in ? 0.0 : mrpValue, in ? l.Free : 0.0, in ? 0.0 : l.Free, l.blnNonSaleable,
            srateWOTax};
}

void removeHistory(const db::Database& db, const StockOp& op) {
    QString sql = QStringLiteral("DELETE FROM tblStockHistory WHERE VchType = ? AND RefId = ?");
    db::Params p{op.vchType, op.refID};
    if (!op.adnlRefID.isEmpty()) {
        sql += QStringLiteral(" AND AdnlRefID = ?");
        p << op.adnlRefID;
    }
    db.exec(sql, p);
}

QString repeated(const QString& row, int n) {
    QStringList rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) rows << row;
    return rows.join(QStringLiteral(", "));
}

// Runs `sqlFor(rows)` over the items in chunks of at most `per` rows.
template <typename Item, typename SqlFor, typename ValuesOf>
void inChunks(const db::Database& db, const std::vector<Item>& items, int per, SqlFor sqlFor,
              ValuesOf valuesOf) {
    for (size_t from = 0; from < items.size(); from += size_t(per)) {
        const size_t to = std::min(items.size(), from + size_t(per));
        db::Params p;
        for (size_t i = from; i < to; ++i) p << valuesOf(items[i]);
        db.exec(sqlFor(int(to - from)), p);
    }
}

// Per document: each id lock once, the highest ids read once.
struct Ids {
    bool historyLocked = false, stockLocked = false;
    qint64 nextStockId = -1;

    void lockHistory(const db::Database& db) {
        if (!historyLocked) db.lockForNewId(QStringLiteral("tblStockHistory"));
        historyLocked = true;
    }
    void lockStock(const db::Database& db) {
        lockHistory(db);   // always in this order
        if (!stockLocked) db.lockForNewId(QStringLiteral("tblStock"));
        stockLocked = true;
    }
    qint64 newStockId(const db::Database& db) {
        if (nextStockId < 0) {
            lockStock(db);
            nextStockId = db::toInt(db.scalar(QStringLiteral("SELECT MAX(StockId) FROM tblStock"))) + 1;
        }
        return nextStockId++;
    }
};

const QString kItemRates =
    QStringLiteral("UPDATE tblItemMaster SET PRate = ?, Mrp = ? WHERE ItemID = ?");

void writeLineByLine(const db::Database& db, const std::vector<const StockOp*>& run, Ids& ids) {
    QStringList params;
    for (int i = 0; i < kBatchSetCount; ++i) params << QStringLiteral("?");
    // A kind that sets no rates updates only the columns it changes (the rate
    // columns would be set to themselves, and SQLite would rewrite the expiry
    // index entry of every line).
    const QString update = QStringLiteral("UPDATE tblStock SET ") + batchSetClause({}, params, batchSetColumns(true)) +
                           QStringLiteral(" WHERE ItemID = ? AND Batch = ?");
    const QString updateNoRates = QStringLiteral("UPDATE tblStock SET ") +
                                  batchSetClause({}, params, batchSetColumns(false)) +
                                  QStringLiteral(" WHERE ItemID = ? AND Batch = ?");
    const QString insertBatch = QStringLiteral("INSERT INTO tblStock (") + kBatchInsertColumns +
                                QStringLiteral(") VALUES ") + kBatchInsertRow;
    // The id is the table's highest plus one, read by the insert itself under the lock.
    const QString insertHistory = QStringLiteral("INSERT INTO tblStockHistory (") + kHistoryColumns +
                                  QStringLiteral(") VALUES ((SELECT COALESCE(MAX(StockHisId), 0) + 1 "
                                                 "FROM tblStockHistory), ") +
                                  kHistoryValues + QStringLiteral(")");
    for (const StockOp* op : run) {
        ids.lockHistory(db);
        const bool rates = isRateSettingKind(op->vchType);
        db::Params p;
        const db::Params all = batchSetValues(*op);
        for (int i = 0; i < kBatchSetCount; ++i)
            if (rates || !isRateColumn(i)) p << all[i];
        p << op->line.ItemID << op->line.Batch;
        if (db.execAffected(rates ? update : updateNoRates, p) == 0)
            db.exec(insertBatch, batchInsertValues(ids.newStockId(db), *op));
        if (writesHistory(op->mode)) db.exec(insertHistory, historyValues(*op));
        if (op->mode == mdlStock::StockIn)
            db.exec(kItemRates, {op->line.PRate, op->line.MRP, op->line.ItemID});
    }
}

void writeSetWise(const db::Database& db, const std::vector<const StockOp*>& run, Ids& ids,
                  int per, IdReads* extra) {
    const db::Dialect& d = db.dialect();
    ids.lockStock(db);

    // The batch columns the run's updates set: all of them when a line of the
    // run sets rates, else the ones every kind changes; without a column that
    // keeps its stored value on NULL when every line's value is NULL.
    const bool rates = std::any_of(run.begin(), run.end(),
                                   [](const StockOp* op) { return isRateSettingKind(op->vchType); });
    std::vector<db::Params> values;
    values.reserve(run.size());
    for (const StockOp* op : run) values.push_back(batchSetValues(*op));
    std::vector<int> setIndexes;
    for (int i : batchSetColumns(rates)) {
        const bool allNull = keepsStoredWhenNull(i) &&
                             std::all_of(values.begin(), values.end(), [i](const db::Params& v) { return v[i].isNull(); });
        if (!allNull) setIndexes.push_back(i);
    }
    QStringList setCols, setTyped, setRefs;
    for (int i = 0; i < kBatchSetCount; ++i) setRefs << QStringLiteral("v.c%1").arg(i);
    for (int i : setIndexes) {
        setCols << QStringLiteral("c%1").arg(i);
        setTyped << typed(d, QLatin1String(kBatchSetTypes[i]));
    }
    const QString setClause = batchSetClause(QStringLiteral("tblStock."), setRefs, setIndexes);
    auto setValues = [&](size_t line) {
        db::Params p;
        for (int i : setIndexes) p << values[line][i];
        return p;
    };

    // Every line's batch row, the first line of the document naming the same
    // batch (the database's own comparison of batch texts decides), and the
    // highest ids. Where one statement may change rows and read, the look-up
    // also updates the batch row of each batch's first line (the first round).
    const bool updateAsFound = d.hasWritingWith() && int(run.size()) <= per;
    QString vRow = "(" + typed(d, "INT") + ", " + typed(d, "ID") + ", " + typed(d, "TEXT");
    QString vCols = QStringLiteral("n, item, batch");
    if (updateAsFound) {
        vRow += ", " + setTyped.join(QStringLiteral(", "));
        vCols += ", " + setCols.join(QStringLiteral(", "));
    }
    vRow += ")";
    db::Params p;
    for (size_t i = 0; i < run.size(); ++i) {
        p << int(i) << run[i]->line.ItemID << run[i]->line.Batch;
        if (updateAsFound) p << setValues(i);
    }
    QString highest = QStringLiteral("(SELECT MAX(StockId) FROM tblStock), "
                                     "(SELECT COALESCE(MAX(StockHisId), 0) FROM tblStockHistory)");
    const bool withExtra = extra && extra->values.isEmpty() && !extra->selects.isEmpty();
    if (withExtra) {
        highest += ", " + extra->selects.join(QStringLiteral(", "));
        p << extra->params;
    }
    QString lookUp = "WITH v(" + vCols + ") AS (VALUES " + repeated(vRow, int(run.size())) + ")";
    if (updateAsFound)
        lookUp += QStringLiteral(", w AS (SELECT v.*, MIN(v.n) OVER (PARTITION BY v.item, v.batch) AS f FROM v), "
                                 "u AS (UPDATE tblStock SET ") + setClause +
                  QStringLiteral(" FROM w v WHERE tblStock.ItemID = v.item AND tblStock.Batch = v.batch "
                                 "AND v.n = v.f RETURNING v.n, tblStock.StockId) "
                                 "SELECT w.n, w.f, u.StockId, ") + highest +
                  QStringLiteral(" FROM w LEFT JOIN u ON u.n = w.f");
    else
        lookUp += QStringLiteral(" SELECT v.n, MIN(v.n) OVER (PARTITION BY v.item, v.batch), s.StockId, ") +
                  highest + QStringLiteral(" FROM v LEFT JOIN tblStock s ON s.ItemID = v.item AND s.Batch = v.batch");
    const auto found = db.rows(lookUp, p);
    std::vector<qint64> stockIdOf(run.size(), -1);
    std::vector<int> firstOf(run.size(), -1);
    std::vector<bool> updated(run.size(), false);
    qint64 lastHistoryId = 0;
    for (const db::Row& r : found) {
        const int n = int(db::toInt(r[0]));
        firstOf[size_t(n)] = int(db::toInt(r[1]));
        if (!r[2].isNull()) stockIdOf[size_t(n)] = db::toInt(r[2]);
        updated[size_t(n)] = updateAsFound && firstOf[size_t(n)] == n && !r[2].isNull();
        if (ids.nextStockId < 0) ids.nextStockId = db::toInt(r[3]) + 1;
        lastHistoryId = db::toInt(r[4]);
    }
    if (withExtra && !found.empty()) extra->values = found.front().values.mid(5);

    // Batches met for the first time: their first line inserts the row.
    std::vector<std::pair<qint64, const StockOp*>> inserts;
    std::vector<bool> inserted(run.size(), false);
    for (size_t i = 0; i < run.size(); ++i) {
        if (stockIdOf[i] >= 0) continue;
        const size_t first = size_t(firstOf[i]);
        if (first == i) {
            stockIdOf[i] = ids.newStockId(db);
            inserts.push_back({stockIdOf[i], run[i]});
            inserted[i] = true;
        } else {
            stockIdOf[i] = stockIdOf[first];
        }
    }
    inChunks(db, inserts, per,
             [&](int n) {
                 return QStringLiteral("INSERT INTO tblStock (") + kBatchInsertColumns +
                        QStringLiteral(") VALUES ") + repeated(kBatchInsertRow, n);
             },
             [](const auto& ins) { return batchInsertValues(ins.first, *ins.second); });

    // The other lines update their batch row, round by round in line order.
    std::vector<std::vector<std::pair<qint64, size_t>>> rounds;
    QHash<qint64, int> updatesOf;
    for (size_t i = 0; i < run.size(); ++i) {
        if (inserted[i] || updated[i]) continue;
        const int round = updatesOf[stockIdOf[i]]++;
        if (int(rounds.size()) <= round) rounds.resize(size_t(round) + 1);
        rounds[size_t(round)].push_back({stockIdOf[i], i});
    }
    const QString setRow = "(" + typed(d, "ID") + ", " + setTyped.join(QStringLiteral(", ")) + ")";
    for (const auto& round : rounds)
        inChunks(db, round, per,
                 [&](int n) {
                     return QStringLiteral("WITH v(id, ") + setCols.join(QStringLiteral(", ")) +
                            QStringLiteral(") AS (VALUES ") + repeated(setRow, n) +
                            QStringLiteral(") UPDATE tblStock SET ") + setClause +
                            QStringLiteral(" FROM v WHERE tblStock.StockId = v.id");
                 },
                 [&](const auto& u) { return db::Params{u.first} << setValues(u.second); });

    // Stock-ledger rows, numbered on from the highest id in line order.
    std::vector<std::pair<qint64, const StockOp*>> history;
    for (const StockOp* op : run)
        if (writesHistory(op->mode)) history.push_back({++lastHistoryId, op});
    inChunks(db, history, per,
             [](int n) {
                 return QStringLiteral("INSERT INTO tblStockHistory (") + kHistoryColumns +
                        QStringLiteral(") VALUES ") +
                        repeated(QStringLiteral("(?, ") + kHistoryValues + QStringLiteral(")"), n);
             },
             [](const auto& h) { return db::Params{h.first} << historyValues(*h.second); });

    // Purchase rate and MRP of the items brought in: the last line of each item.
    std::vector<const StockOp*> items;
    QHash<qint32, size_t> itemAt;
    for (const StockOp* op : run) {
        if (op->mode != mdlStock::StockIn) continue;
        const auto it = itemAt.constFind(op->line.ItemID);
        if (it == itemAt.constEnd()) {
            itemAt.insert(op->line.ItemID, items.size());
            items.push_back(op);
        } else {
            items[*it] = op;
        }
    }
    const QString itemRow = "(" + typed(d, "ID") + ", " + typed(d, "FLOAT") + ", " +
                            typed(d, "FLOAT") + ")";
    inChunks(db, items, per,
             [&](int n) {
                 return QStringLiteral("WITH v(item, prate, mrp) AS (VALUES ") + repeated(itemRow, n) +
                        QStringLiteral(") UPDATE tblItemMaster SET PRate = v.prate, Mrp = v.mrp "
                                       "FROM v WHERE tblItemMaster.ItemID = v.item");
             },
             [](const StockOp* op) {
                 return db::Params{op->line.ItemID, op->line.PRate, op->line.MRP};
             });
}

} // namespace

void writeStock(const db::Database& db, const std::vector<StockOp>& ops, int rowsPerStatement,
                IdReads* extra) {
    Ids ids;
    std::vector<const StockOp*> run;
    auto flush = [&] {
        if (run.size() > 1 && rowsPerStatement > 1) {
            // A very long run goes in parts of a few thousand lines, each
            // written before the next is looked up (a batch a part brings in is
            // found by the next), so that no look-up passes the number of
            // parameters a server takes.
            constexpr size_t kPart = 4000;
            for (size_t from = 0; from < run.size(); from += kPart) {
                const std::vector<const StockOp*> part(run.begin() + qsizetype(from),
                                                       run.begin() + qsizetype(std::min(run.size(), from + kPart)));
                if (part.size() > 1)
                    writeSetWise(db, part, ids, rowsPerStatement, extra);
                else
                    writeLineByLine(db, part, ids);
            }
        } else if (!run.empty())
            writeLineByLine(db, run, ids);
        run.clear();
    };
    for (const StockOp& op : ops) {
        if (op.remove) {
            flush();
            removeHistory(db, op);
        } else {
            run.push_back(&op);
        }
    }
    flush();
}

} // namespace posting::detail
