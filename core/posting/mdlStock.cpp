#include "core/posting/mdlStock.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"

#include <QStringList>

namespace mdlStock {

namespace {

// A date parameter: NULL when the date cannot be read (never today's date).
QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

bool isRateSettingKind(const QString& vchType) {
    return vchType == QLatin1String("Purchase") || vchType == QLatin1String("Physical Stock") ||
           vchType == QLatin1String("Opening Stock");
}

void deleteDocumentHistory(const db::Database& db, const QString& vchType, qint64 refID,
                           const QString& adnlRefID) {
    QString sql = QStringLiteral("DELETE FROM tblStockHistory WHERE VchType = ? AND RefId = ?");
    db::Params p{vchType, refID};
    if (!adnlRefID.isEmpty()) {
        sql += QStringLiteral(" AND AdnlRefID = ?");
        p << adnlRefID;
    }
    db.exec(sql, p);
}

// Updates the batch row of the line; creates it when the item has no row of that batch.
void postBatchRow(const db::Database& db, const QString& vchType, int sign, const StockLine& line) {
    QStringList sets{QStringLiteral("Qty = COALESCE(Qty, 0) + ?"), QStringLiteral("Prate = ?")};
    db::Params p{sign * line.Qty, line.PRate};
    if (isRateSettingKind(vchType)) {
        // A line without a readable date keeps the batch's stored one.
        sets << QStringLiteral("RateInclusive = ?") << QStringLiteral("Srate = ?")
             << QStringLiteral("PTR = ?") << QStringLiteral("MRP = ?")
             << QStringLiteral("Expiry = COALESCE(?, Expiry)")
             << QStringLiteral("MfgDate = COALESCE(?, MfgDate)");
        p << line.RateInclusive << line.SRate << line.PTR << line.MRP << dateValue(line.Expiry)
          << dateValue(line.MfgDate);
    }
    if (line.SupplierID > 0) {
        sets << QStringLiteral("SupplierID = ?");
        p << line.SupplierID;
    }
    if (!line.SupplierName.isEmpty()) {
        sets << QStringLiteral("SupplierName = ?");
        p << line.SupplierName;
    }
    if (!line.PurchInvNo.isEmpty()) {
        sets << QStringLiteral("PurchInvNo = ?");
        p << line.PurchInvNo;
    }
    if (!line.PurchDate.isEmpty()) {
        sets << QStringLiteral("PurchDate = ?");
        p << line.PurchDate;
    }
    sets << QStringLiteral("LastPurchaseQty = ?");
    p << line.Qty + line.Free << line.ItemID << line.Batch;

    const int touched = db.execAffected(
        QStringLiteral("UPDATE tblStock SET ") + sets.join(QStringLiteral(", ")) +
            QStringLiteral(" WHERE ItemID = ? AND Batch = ?"),
        p);
    if (touched > 0) return;

    // A batch first met here takes every rate of the line, whatever the kind.
    const qint64 stockId = db.nextId(QStringLiteral("tblStock"), QStringLiteral("StockId"));
    db.exec(QStringLiteral(
                "INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, "
                "blnBanned, MfgDate, RateInclusive, SupplierID, SupplierName, PurchInvNo, PurchDate, "
                "LastPurchaseQty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"),
            {stockId, line.ItemID, line.Batch, dateValue(line.Expiry), sign * line.Qty, line.PRate,
             line.SRate, line.MRP, line.PTR, dateValue(line.MfgDate), line.RateInclusive,
             line.SupplierID, line.SupplierName, line.PurchInvNo, line.PurchDate,
             line.Qty + line.Free});
}

// One stock-ledger row on the in side (sign +1) or the out side (sign -1).
void insertHistoryRow(const db::Database& db, const QString& vchType, int sign, qint64 refID,
                      const QString& adnlRefID, const StockLine& line, const QDate& vchDate) {
    const double total = line.Qty + line.Free;
    const double pValue = total * line.PRate;
    const double sValue = line.Qty * line.SRate;
    const double mrpValue = total * line.MRP;
    const bool in = sign > 0;
    const double srateWOTax = line.SRateWOTax != 0 ? line.SRateWOTax : line.SRate;
    // The id is the table's highest plus one, read by the insert itself inside the
    // caller's transaction (the caller holds the id lock of tblStockHistory).
    db.exec(QStringLiteral(
                "INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, AdnlRefID, ItemID, "
                "Batch, Expiry, QtyIN, QtyOut, PvalueIN, PvalueOut, SValueIN, SValueOut, MrpValueIN, "
                "MrpValueOut, FreeQtyIn, FreeQtyOut, blnNonSaleable, SrateWOTax) VALUES ("
                "(SELECT COALESCE(MAX(StockHisId), 0) + 1 FROM tblStockHistory), "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {dateValue(vchDate), vchType, refID, adnlRefID, line.ItemID, line.Batch,
             dateValue(line.Expiry), in ? total : 0.0, in ? 0.0 : total, in ? pValue : 0.0,
             in ? 0.0 : pValue, in ? sValue : 0.0, in ? 0.0 : sValue, in ? mrpValue : 0.0,
             in ? 0.0 : mrpValue, in ? line.Free : 0.0, in ? 0.0 : line.Free, line.blnNonSaleable,
             srateWOTax});
}

void resetLine(StockLine& line) {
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

} // namespace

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
    const bool movesBatch = mode != RemoveDocument;
    if (movesBatch) {
        if (line.ItemID == 0) {
            ui::warn(QStringLiteral("Item id missing"));
            return false;
        }
        if (line.Batch.trimmed().isEmpty()) {
            ui::warn(QStringLiteral("Batch"));
            return false;
        }
    }

    if (line.Expiry.isValid())
        line.Expiry = QDate(line.Expiry.year(), line.Expiry.month(), DaysInMonth(line.Expiry));
    const int sign = (mode == StockIn || mode == BatchIn) ? 1 : -1;

    try {
        if (movesBatch) {
            // Every stock posting takes the stock ledger's id lock before the batch
            // table's, so that two workstations never wait on each other in turn.
            db.lockForNewId(QStringLiteral("tblStockHistory"));
            postBatchRow(db, vchType, sign, line);
        }
        if (!blnHistoryCleared) deleteDocumentHistory(db, vchType, refID, adnlRefID);
        if (mode == StockIn || mode == StockOut)
            insertHistoryRow(db, vchType, sign, refID, adnlRefID, line, vchDate);
        if (mode == RemoveDocument && blnHistoryCleared)
            deleteDocumentHistory(db, vchType, refID, adnlRefID);
        if (mode == StockIn)
            db.exec(QStringLiteral("UPDATE tblItemMaster SET PRate = ?, Mrp = ? WHERE ItemID = ?"),
                    {line.PRate, line.MRP, line.ItemID});
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return false;
    }

    resetLine(line);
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

        // Purchases raise the batches; their stock-ledger rows count the free goods too.
        const auto purchases = db.rows(QStringLiteral(
            "SELECT InvID, ItemID, Batch, Qty, Free FROM tblPurchaseItem ORDER BY InvID, ItemID"));
        for (const db::Row& r : purchases) {
            const double qty = db::toDouble(r[3]);
            reportTouched(db.execAffected(
                QStringLiteral("UPDATE tblStock SET Qty = COALESCE(Qty, 0) + ? "
                               "WHERE Batch = ? AND ItemID = ?"),
                {qty, db::toText(r[2]), db::toInt(r[1])}));
            reportTouched(db.execAffected(
                QStringLiteral("UPDATE tblStockHistory SET QtyIN = ? WHERE Batch = ? AND ItemID = ? "
                               "AND RefId = ? AND VchType = 'Purchase'"),
                {qty + db::toDouble(r[4]), db::toText(r[2]), db::toInt(r[1]), db::toInt(r[0])}));
        }

        db.exec(QStringLiteral("UPDATE tblStockHistory SET QtyOut = 0 WHERE VchType IN (") +
                kSalesKinds + QStringLiteral(", 'Estimate')"));

        // Sales lower the batch they took from (first entry of StockDet: "StockId|qty/...").
        const auto sales = db.rows(QStringLiteral(
            "SELECT InvID, ItemID, Qty, Free, StockDet FROM tblSalesItem ORDER BY InvID, ItemID"));
        for (const db::Row& r : sales) {
            const qint64 invId = db::toInt(r[0]), itemId = db::toInt(r[1]);
            const double qty = db::toDouble(r[2]);
            const QStringList taken =
                db::toText(r[4]).split(QLatin1Char('/')).value(0).split(QLatin1Char('|'));
            if (taken.size() < 2)
                throw db::DbError(QStringLiteral("The sales line of item %1 in bill %2 does not name "
                                                 "the batch it took from.")
                                      .arg(itemId)
                                      .arg(invId));
            if (qty != Numbers::Val(taken[1])) ui::msgBox(QStringLiteral("Incorrectqty"));
            reportTouched(db.execAffected(
                QStringLiteral("UPDATE tblStock SET Qty = COALESCE(Qty, 0) - ? "
                               "WHERE StockId = ? AND ItemID = ?"),
                {qty, qint64(Numbers::Val(taken[0])), itemId}));
            reportTouched(db.execAffected(
                QStringLiteral("UPDATE tblStockHistory SET QtyOut = ? WHERE ItemID = ? AND RefId = ? "
                               "AND VchType IN (") + kSalesKinds + QStringLiteral(")"),
                {qty + db::toDouble(r[3]), itemId, invId}));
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
