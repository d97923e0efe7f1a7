#include "core/posting/mdlStock.h"

#include "core/posting/DocumentPosting.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace mdlStock {

int DaysInMonth(const QDate& date) {
    return date.isValid() ? date.daysInMonth() : 0;
}

bool UpdateStock(const QString& vchType, int mode, qint64 refID, const QString& adnlRefID,
                 StockLine& line, const QDate& vchDate, bool blnHistoryCleared) {
    return UpdateStock(companyDb(), vchType, mode, refID, adnlRefID, line, vchDate,
                       blnHistoryCleared);
}

bool UpdateStock(const db::Database& db, const QString& vchType, int mode, qint64 refID,
                 const QString& adnlRefID, StockLine& line, const QDate& vchDate,
                 bool blnHistoryCleared) {
    if (mode < StockIn || mode > RemoveDocument) return false;
    // The id locks last until the end of the caller's transaction; without one a
    // document's lines would not be written as a whole.
    if (!db.inTransaction()) {
        ui::warn(posting::outsideTransactionText());
        return false;
    }
    const bool movesBatch = mode != RemoveDocument;
    if (movesBatch) {
        const QString problem = posting::detail::stockLineProblem(mode, line, vchDate);
        if (!problem.isEmpty()) {
            ui::warn(problem);
            return false;
        }
    }

    // One line written as a document of one line: the earlier rows of the
    // document go first when the caller has not removed them.
    std::vector<posting::StockOp> ops;
    posting::StockOp op;
    op.vchType = vchType;
    op.refID = refID;
    op.adnlRefID = adnlRefID;
    op.line = posting::detail::queuedLine(line);
    op.vchDate = vchDate;
    if (!blnHistoryCleared || !movesBatch) {
        posting::StockOp removal = op;
        removal.remove = true;
        ops.push_back(removal);
    }
    if (movesBatch) {
        op.mode = mode;
        ops.push_back(op);
    }
    try {
        posting::detail::writeStock(db, ops, 1);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return false;
    }
    posting::detail::resetLine(line);
    return true;
}

// ---------------------------------------------------------------- repairs

namespace {

void reportTouched(int touched) {
    if (touched > 1) ui::msgBox(QString::number(touched));
}

const char* const kSalesKinds = "'Sales', 'PettySales', 'SalesCash', 'SalesCredit'";

} // namespace

void RebuildStockFromBills() {
    const db::Database& db = companyDb();
    try {
        db::Transaction t(db);
        db.exec(QStringLiteral("UPDATE tblStock SET Qty = 0"));

        // Purchases raise the batches, free goods included, as their stock-ledger rows count them.
        // A bill holding several lines of one item and batch gives its k-th line's
        // quantity to its k-th stock-ledger row of that batch; a single line takes
        // every row of its batch (a doubled row shows in the count).
        const auto purchases = db.rows(QStringLiteral(
            "SELECT InvID, ItemID, Batch, Qty, Free, "
            "ROW_NUMBER() OVER (PARTITION BY InvID, ItemID, Batch ORDER BY SlNo) - 1, "
            "COUNT(*) OVER (PARTITION BY InvID, ItemID, Batch) "
            "FROM tblPurchaseItem ORDER BY InvID, ItemID, SlNo"));
        for (const db::Row& r : purchases) {
            const double qty = db::toDouble(r[3]);
            const QString batch = db::toText(r[2]).trimmed();
            const qint64 item = db::toInt(r[1]), inv = db::toInt(r[0]);
            reportTouched(db.execAffected(
                QStringLiteral("UPDATE tblStock SET Qty = COALESCE(Qty, 0) + ? "
                               "WHERE Batch = ? AND ItemID = ?"),
                {qty + db::toDouble(r[4]), batch, item}));
            const QString rowsOfLine = QStringLiteral(
                "Batch = ? AND ItemID = ? AND RefId = ? AND VchType = 'Purchase'");
            db::Params p{qty + db::toDouble(r[4]), batch, item, inv};
            QString where = rowsOfLine;
            if (db::toInt(r[6]) > 1) {
                where = QStringLiteral("StockHisId = (SELECT StockHisId FROM tblStockHistory WHERE ") +
                        rowsOfLine + QStringLiteral(" ORDER BY StockHisId LIMIT 1 OFFSET ?)");
                p << db::toInt(r[5]);
            }
            reportTouched(db.execAffected(
                QStringLiteral("UPDATE tblStockHistory SET QtyIN = ? WHERE ") + where, p));
        }

        db.exec(QStringLiteral("UPDATE tblStockHistory SET QtyOut = 0 WHERE VchType IN (") +
                kSalesKinds + QStringLiteral(", 'Estimate')"));

        // Sales lower the batch they took from (first entry of StockDet: "StockId|qty/...").
        // Estimates and cancelled bills moved no stock. Each line gives its quantity
        // to the stock-ledger rows of its own batch, the k-th line of a batch to the
        // k-th row, as for purchases.
        // Lines saved by this program keep StockDet empty: their batch row is the
        // item's row of the line's batch.
        const auto sales = db.rows(QStringLiteral(
            "SELECT i.InvID, i.ItemID, i.Qty, i.Free, i.StockDet, "
            "(SELECT MIN(b.StockId) FROM tblStock b WHERE b.ItemID = i.ItemID AND b.Batch = TRIM(i.Batch)) "
            "FROM tblSalesItem i "
            "LEFT JOIN tblSales s ON s.InvId = i.InvID "
            "WHERE s.InvId IS NULL OR (COALESCE(s.Cancelled, 0) = 0 "
            "AND COALESCE(s.VchType, '') <> 'Estimate') "
            "ORDER BY i.InvID, i.ItemID, i.slno"));
        struct SalesLine {
            qint64 invId, itemId, stockId;
            double qty, free, takenQty;
        };
        std::vector<SalesLine> lines;
        QHash<QString, int> perBatch;   // lines of one bill, item and batch row
        auto key = [](const SalesLine& l) {
            return QStringLiteral("%1/%2/%3").arg(l.invId).arg(l.itemId).arg(l.stockId);
        };
        for (const db::Row& r : sales) {
            const qint64 invId = db::toInt(r[0]), itemId = db::toInt(r[1]);
            QStringList taken =
                db::toText(r[4]).split(QLatin1Char('/')).value(0).split(QLatin1Char('|'));
            if (taken.size() < 2 && !r[5].isNull())
                taken = QStringList{db::toText(r[5]), db::toText(r[2])};
            if (taken.size() < 2)
                throw db::DbError(QStringLiteral("The sales line of item %1 in bill %2 does not name "
                                                 "the batch it took from.")
                                      .arg(itemId)
                                      .arg(invId));
            lines.push_back({invId, itemId, qint64(Numbers::Val(taken[0])), db::toDouble(r[2]),
                             db::toDouble(r[3]), Numbers::Val(taken[1])});
            ++perBatch[key(lines.back())];
        }
        QHash<QString, int> seen;
        for (const SalesLine& l : lines) {
            if (Numbers::Round(l.qty, 4) != Numbers::Round(l.takenQty, 4))
                ui::msgBox(QStringLiteral("Incorrectqty"));
            reportTouched(db.execAffected(
                QStringLiteral("UPDATE tblStock SET Qty = COALESCE(Qty, 0) - ? "
                               "WHERE StockId = ? AND ItemID = ?"),
                {l.qty + l.free, l.stockId, l.itemId}));
            const QString rowsOfLine =
                QStringLiteral("ItemID = ? AND RefId = ? AND VchType IN (") + kSalesKinds +
                QStringLiteral(") AND Batch = (SELECT b.Batch FROM tblStock b WHERE b.StockId = ?)");
            db::Params p{l.qty + l.free, l.itemId, l.invId, l.stockId};
            QString where = rowsOfLine;
            const QString k = key(l);
            const int nth = seen[k]++;
            if (perBatch.value(k) > 1) {
                where = QStringLiteral("StockHisId = (SELECT StockHisId FROM tblStockHistory WHERE ") +
                        rowsOfLine + QStringLiteral(" ORDER BY StockHisId LIMIT 1 OFFSET ?)");
                p << nth;
            }
            reportTouched(db.execAffected(
                QStringLiteral("UPDATE tblStockHistory SET QtyOut = ? WHERE ") + where, p));
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
    }
}

void UpdateStockSalesRates() {
    if (!ui::askYesNo(QStringLiteral("You chosed to update related tables of Purchase stock "
                                     "history, stock with Changed Rates")))
        return;
    const db::Database& db = companyDb();
    try {
        db::Transaction t(db);
        db.exec(QStringLiteral(
            "UPDATE tblStock SET Srate = (SELECT i.Srate FROM tblItemMaster i WHERE i.ItemID = tblStock.ItemID) "
            "WHERE Prate = Srate AND EXISTS (SELECT 1 FROM tblItemMaster i WHERE i.ItemID = tblStock.ItemID)"));
        db.exec(QStringLiteral(
            "UPDATE tblStockHistory SET SValueIN = (SELECT i.Srate FROM tblItemMaster i "
            "WHERE i.ItemID = tblStockHistory.ItemID) * QtyIN "
            "WHERE PvalueIN = SValueIN AND EXISTS (SELECT 1 FROM tblItemMaster i "
            "WHERE i.ItemID = tblStockHistory.ItemID)"));
        db.exec(QStringLiteral(
            "UPDATE tblPurchaseItem SET SRate = (SELECT i.Srate FROM tblItemMaster i "
            "WHERE i.ItemID = tblPurchaseItem.ItemID) "
            "WHERE ItemID IN (SELECT p.ItemID FROM tblPurchaseItem p WHERE p.Prate = p.SRate) "
            "AND EXISTS (SELECT 1 FROM tblItemMaster i WHERE i.ItemID = tblPurchaseItem.ItemID)"));
        t.commit();
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return;
    }
    ui::info(QStringLiteral("Updated"));
}

} // namespace mdlStock
