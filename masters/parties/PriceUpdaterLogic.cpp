#include "masters/parties/PriceUpdaterLogic.h"

#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "masters/parties/PartyForms.h"

#include <QHash>

namespace masters {

QString priceColumnHeading(const PriceListColumn& c)
{
    return c.name + "-[" + (c.percentage ? "%" : "Amt") + "]-" +
           (c.calculationType == "BasedonSRate" ? "S" : "P") + "-" + (c.showAsDiscount ? "D" : "P");
}

PriceListColumn parsePriceColumnHeading(const QString& heading)
{
    QString h = heading;
    h.replace("MRP-AUTO", "MRPAUTO");
    const QStringList parts = h.split('-');
    PriceListColumn c;
    c.name = parts.value(0);
    c.percentage = parts.value(1).contains('%');
    c.calculationType = parts.value(2).trimmed() == "P" ? "BasedonPRate" : "BasedonSRate";
    c.showAsDiscount = parts.value(3).trimmed() != "P";
    return c;
}

int priceColumnColour(bool percentage) { return percentage ? 12508114 : 16761024; }

QVector<PriceListColumn> updaterColumns(const db::Database& db)
{
    QVector<PriceListColumn> out;
    const auto rs = db.rows("SELECT DISTINCT PLID, PriceList, blnPercentage, BlnShowAsDiscount, CalculationType "
                            "FROM tblPriceList WHERE ActiveStatus = 1 AND PLID > 0 AND PriceList <> 'MRP=AUTO' "
                            "ORDER BY PLID");
    for (const db::Row& r : rs) {
        PriceListColumn c;
        c.plid = db::toInt(r["PLID"]);
        c.name = db::toText(r["PriceList"]);
        c.percentage = db::toInt(r["blnPercentage"]) != 0;
        c.showAsDiscount = db::toInt(r["BlnShowAsDiscount"]) != 0;
        c.calculationType = db::toText(r["CalculationType"]);
        if (c.calculationType == QLatin1String("As Service charge"))
            continue;
        out.push_back(c);
    }
    return out;
}

QVector<PriceUpdaterRow> updaterRows(const db::Database& db, const QVector<PriceListColumn>& columns,
                                     int criterion, const QVariant& selector)
{
    QString sql = "SELECT ItemID, %1 AS TempRate, PRate, SRate, MRP, ItemCode, ItemName FROM tblItemMaster";
    db::Params params;
    sql = sql.arg(criterion == 0 ? "0" : "TempRate");
    if (criterion == 1) {
        sql += " WHERE CategoryID = ?";
        params << selector.toLongLong();
    } else if (criterion == 2) {
        sql += " WHERE Manufacturer = ?";
        params << selector.toString();
    } else if (criterion == 3) {
        sql += " WHERE IntLocal = ?";
        params << selector.toInt();
    }
    sql += " ORDER BY ItemCode";
    QVector<PriceUpdaterRow> out;
    QHash<qint64, int> rowOf;
    for (const db::Row& r : db.rows(sql, params)) {
        PriceUpdaterRow x;
        x.itemId = db::toInt(r["ItemID"]);
        x.itemCode = db::toText(r["ItemCode"]);
        x.itemName = db::toText(r["ItemName"]);
        x.mrp = db::toDouble(r["MRP"]);
        x.srate = db::toDouble(r["SRate"]);
        x.crate = db::toDouble(r["TempRate"]);
        x.prate = db::toDouble(r["PRate"]);
        x.cells.resize(columns.size());
        rowOf.insert(x.itemId, out.size());
        out.push_back(x);
    }
    QHash<qint64, int> colOf;
    for (int i = 0; i < columns.size(); ++i)
        colOf.insert(columns[i].plid, i);
    // Every stored item row at once, instead of one query per item, in the
    // order of each item's own record (its stamp is made from them).
    std::vector<db::Row> itemRows;
    qint64 itemOfRows = -1;
    auto stampItem = [&] {
        if (const auto ri = rowOf.constFind(itemOfRows); ri != rowOf.constEnd())
            out[*ri].stamp = document::masterStamp(itemRows);
        itemRows.clear();
    };
    for (const db::Row& r : db.rows("SELECT * FROM tblPriceList WHERE ItemID > 0 AND PLID > 0 "
                                    "ORDER BY ItemID, PLID, SlNo")) {
        const qint64 item = db::toInt(r["ItemID"]);
        if (item != itemOfRows) stampItem();
        itemOfRows = item;
        itemRows.push_back(r);
        const auto ri = rowOf.constFind(item);
        const auto ci = colOf.constFind(db::toInt(r["PLID"]));
        if (ri == rowOf.constEnd() || ci == colOf.constEnd())
            continue;
        const double v = db::toInt(r["blnPercentage"]) != 0 ? db::toDouble(r["SrPercent"]) : db::toDouble(r["PLSrate"]);
        out[*ri].cells[*ci] = QString::number(v);
    }
    stampItem();
    return out;
}

document::MasterRecord priceRowsRecord()
{
    return {QStringLiteral("price list"), QStringLiteral("tblPriceList.ItemID"),
            QStringLiteral("SELECT * FROM tblPriceList WHERE ItemID = ? AND PLID > 0 ORDER BY ItemID, PLID, SlNo"), true};
}

bool savePriceUpdater(const db::Database& db, const QVector<qint64>& plids, const QVector<QString>& headings,
                      const QVector<PriceUpdaterRow>& rows, bool editMode)
{
    if (!mdlControlManager::CheckPermission(editMode ? 2 : 1, "PriceList"))
        return false;
    try {
        db::Transaction t(db);
        // A list deleted at another workstation since the updater opened takes
        // no rows: the delete takes the same lock.
        db.lockForNewId(QStringLiteral("tblPriceList"));
        for (int c = 0; c < plids.size(); ++c) {
            if (db.scalar("SELECT 1 FROM tblPriceList WHERE PLID = ? LIMIT 1", {plids[c]}).isValid()) continue;
            t.rollback();
            ui::msgBox("The price list " + parsePriceColumnHeading(headings.value(c)).name +
                           " was deleted at another workstation. Nothing is saved; close this window and open it "
                           "again.",
                       ui::Ok, ui::Icon::Warning);
            return false;
        }
        for (const PriceUpdaterRow& r : rows)
            document::checkMaster(db, priceRowsRecord(), r.itemId, r.stamp);
        for (int c = 0; c < plids.size(); ++c) {
            const PriceListColumn col = parsePriceColumnHeading(headings.value(c));
            for (const PriceUpdaterRow& r : rows) {
                if (r.itemId <= 0)
                    continue;
                const double value = numberOf(r.cells.value(c));
                const double pct = col.percentage ? value : 0;
                const double fixed = col.percentage ? 0 : value;
                if (pct + fixed == 0) {
                    db.exec("DELETE FROM tblPriceList WHERE PLID = ? AND ItemID = ?", {plids[c], r.itemId});
                    continue;
                }
                const int n = db.execAffected(
                    "UPDATE tblPriceList SET blnPercentage = ?, SRate = ?, SrPercent = ?, PLSrate = ?, "
                    "CalculationType = ?, BlnShowAsDiscount = ? WHERE PLID = ? AND ItemID = ?",
                    {col.percentage ? 1 : 0, r.srate, pct, fixed, col.calculationType,
                     col.showAsDiscount ? 1 : 0, plids[c], r.itemId});
                if (n == 0)
                    db.exec("INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID, MRP, SRate, SrPercent, "
                            "PLSrate, CalculationType, BlnShowAsDiscount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            {plids[c], col.name, col.percentage ? 1 : 0, r.itemId, r.mrp, r.srate, pct, fixed,
                             col.calculationType, col.showAsDiscount ? 1 : 0});
            }
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return false;
    }
    mdlMain::WriteUserLog("usernew  PriceUpdator");
    return true;
}

} // namespace masters
