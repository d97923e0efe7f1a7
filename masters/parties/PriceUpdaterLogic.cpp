#include "masters/parties/PriceUpdaterLogic.h"

#include "core/db/Dialect.h"
#include "core/posting/DocumentStamp.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "masters/parties/PartyForms.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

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
    // order of each item's own record: its stamp is taken from them as they
    // are read (as the save's check takes it).
    posting::RowsStamper stamper;
    qint64 itemOfRows = -1;
    auto stampItem = [&] {
        const QString stamp = stamper.take();
        if (const auto ri = rowOf.constFind(itemOfRows); ri != rowOf.constEnd()) out[*ri].stamp = stamp;
    };
    int itemAt = -1, listAt = -1, percentAt = -1, pctAt = -1, fixedAt = -1;
    db.eachRowView(QStringLiteral("SELECT * FROM tblPriceList WHERE ItemID > 0 AND PLID > 0 ORDER BY ItemID, SlNo"), {},
                   [&](const db::RowView& r) {
                       if (itemAt < 0) {
                           const db::RowColumns& c = r.columns();
                           itemAt = c.indexOf(QStringLiteral("ItemID"));
                           listAt = c.indexOf(QStringLiteral("PLID"));
                           percentAt = c.indexOf(QStringLiteral("blnPercentage"));
                           pctAt = c.indexOf(QStringLiteral("SrPercent"));
                           fixedAt = c.indexOf(QStringLiteral("PLSrate"));
                       }
                       const qint64 item = r.toInt(itemAt);
                       if (item != itemOfRows) {
                           if (itemOfRows >= 0) stampItem();
                           itemOfRows = item;
                           stamper.startSet();
                       }
                       stamper.row(r);
                       const auto ri = rowOf.constFind(item);
                       const auto ci = colOf.constFind(r.toInt(listAt));
                       if (ri == rowOf.constEnd() || ci == colOf.constEnd()) return;
                       const double v = r.toInt(percentAt) != 0 ? r.toDouble(pctAt) : r.toDouble(fixedAt);
                       out[*ri].cells[*ci] = QString::number(v);
                   });
    if (itemOfRows >= 0) stampItem();
    return out;
}

document::MasterRecord priceRowsRecord()
{
    return {QStringLiteral("price list"), QStringLiteral("tblPriceList.ItemID"),
            QStringLiteral("SELECT * FROM tblPriceList WHERE ItemID = ? AND PLID > 0 ORDER BY SlNo"), true};
}

namespace {

// A stored row of a list: its item and its own id.
struct ListRow {
    qint64 item, slno;
};

// One column's cells (`values`, one per row): a non-zero value updates the
// item's row in the list, or inserts it where there is none; zero deletes it.
// The items go many a statement: on a server up to a thousand, on SQLite as
// many as its bound values allow. On SQLite `stored` holds the list's rows of
// the items (read by the save's check, in item order) and the rows are written
// by their own ids. Returns how many rows were added and removed.
qint64 writeColumn(const db::Database& db, qint64 plid, const PriceListColumn& col, const QVector<PriceUpdaterRow>& rows,
                   const std::vector<double>& values, const std::vector<ListRow>* stored)
{
    const db::Dialect& d = db.dialect();
    const int percentage = col.percentage ? 1 : 0, discount = col.showAsDiscount ? 1 : 0;
    struct Cell {
        const PriceUpdaterRow* row;
        double pct, fixed;
    };
    std::vector<Cell> set;
    std::vector<qint64> cleared;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const PriceUpdaterRow& r = rows[k];
        if (r.itemId <= 0) continue;
        const double value = values[std::size_t(k)];
        const double pct = col.percentage ? value : 0;
        const double fixed = col.percentage ? 0 : value;
        if (pct + fixed == 0)
            cleared.push_back(r.itemId);
        else
            set.push_back({&r, pct, fixed});
    }
    const std::size_t per = std::size_t(std::max(1, std::min(1000, d.parametersPerStatement() / 6)));
    const auto marks = [](std::size_t n, const QString& one) {
        QString l;
        l.reserve(qsizetype(n * std::size_t(one.size() + 1)));
        for (std::size_t i = 0; i < n; ++i) {
            if (i) l += QLatin1Char(',');
            l += one;
        }
        return l;
    };
    qint64 moved = 0;
    std::sort(cleared.begin(), cleared.end());
    std::sort(set.begin(), set.end(), [](const Cell& a, const Cell& b) { return a.row->itemId < b.row->itemId; });
    if (stored) {
        // The write transaction holds the whole database: the rows the check
        // read are the list's rows now. Each item's are found among them (both
        // in item order); they are deleted or updated by their ids, many a
        // statement, and the other items' rows inserted.
        std::vector<qint64> gone;
        const auto rowsOf = [&](qint64 item, auto&& each) {
            auto at = std::lower_bound(stored->begin(), stored->end(), item,
                                       [](const ListRow& r, qint64 i) { return r.item < i; });
            for (; at != stored->end() && at->item == item; ++at) each(at->slno);
        };
        for (const qint64 item : cleared) rowsOf(item, [&](qint64 slno) { gone.push_back(slno); });
        for (std::size_t at = 0; at < gone.size(); at += per) {
            const std::size_t n = std::min(gone.size() - at, per);
            db::Params p;
            p.reserve(qsizetype(n));
            for (std::size_t i = 0; i < n; ++i) p << gone[at + i];
            moved += db.execAffected("DELETE FROM tblPriceList WHERE SlNo IN (" + marks(n, QStringLiteral("?")) + ")", p);
        }
        struct Change {
            qint64 slno;
            const Cell* cell;
        };
        std::vector<Change> changed;
        std::vector<const Cell*> added;
        for (const Cell& x : set) {
            bool found = false;
            rowsOf(x.row->itemId, [&](qint64 slno) {
                changed.push_back({slno, &x});
                found = true;
            });
            if (!found) added.push_back(&x);
        }
        for (std::size_t at = 0; at < changed.size(); at += per) {
            const std::size_t n = std::min(changed.size() - at, per);
            db::Params p;
            p.reserve(qsizetype(n) * 4 + 3);
            for (std::size_t i = 0; i < n; ++i) {
                const Change& x = changed[at + i];
                p << x.slno << x.cell->row->srate << x.cell->pct << x.cell->fixed;
            }
            p << percentage << col.calculationType << discount;
            db.exec("WITH v(slno, srate, pct, fixed) AS (VALUES " + marks(n, QStringLiteral("(?, ?, ?, ?)")) +
                        ") UPDATE tblPriceList SET blnPercentage = ?, SRate = v.srate, SrPercent = v.pct, "
                        "PLSrate = v.fixed, CalculationType = ?, BlnShowAsDiscount = ? FROM v "
                        "WHERE tblPriceList.SlNo = v.slno",
                    p);
        }
        for (std::size_t at = 0; at < added.size(); at += per) {
            const std::size_t n = std::min(added.size() - at, per);
            db::Params p;
            p.reserve(qsizetype(n) * 5 + 5);
            for (std::size_t i = 0; i < n; ++i) {
                const Cell& x = *added[at + i];
                p << x.row->itemId << x.row->mrp << x.row->srate << x.pct << x.fixed;
            }
            p << plid << col.name << percentage << col.calculationType << discount;
            db.exec("WITH v(item, mrp, srate, pct, fixed) AS (VALUES " +
                        marks(n, QStringLiteral("(?, ?, ?, ?, ?)")) +
                        ") INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID, MRP, SRate, SrPercent, "
                        "PLSrate, CalculationType, BlnShowAsDiscount) SELECT ?, ?, ?, v.item, v.mrp, v.srate, v.pct, "
                        "v.fixed, ?, ? FROM v",
                    p);
        }
        return moved + qint64(added.size());
    }
    for (std::size_t at = 0; at < cleared.size(); at += per) {
        const std::size_t n = std::min(cleared.size() - at, per);
        db::Params p{plid};
        p.reserve(qsizetype(n) + 1);
        for (std::size_t i = 0; i < n; ++i) p << cleared[at + i];
        moved += db.execAffected(
            "DELETE FROM tblPriceList WHERE PLID = ? AND ItemID IN (" + marks(n, QStringLiteral("?")) + ")", p);
    }
    // The values as a typed list met with the list's rows of the same items
    // (their range of ids, so that only those rows are read): the rows there
    // are updated, the others inserted, in one statement.
    const auto typed = [&](const char* token) {
        QString t = d.type(QLatin1String(token));
        if (const qsizetype k = t.indexOf(QLatin1String(" COLLATE "), 0, Qt::CaseInsensitive); k >= 0) t = t.left(k);
        return "CAST(? AS " + t + ")";
    };
    const QString real = typed("FLOAT");
    const QString row = "(" + typed("ID") + ", " + real + ", " + real + ", " + real + ", " + real + ")";
    for (std::size_t at = 0; at < set.size(); at += per) {
        const std::size_t n = std::min(set.size() - at, per);
        db::Params p;
        for (std::size_t i = 0; i < n; ++i) {
            const Cell& x = set[at + i];
            p << x.row->itemId << x.row->mrp << x.row->srate << x.pct << x.fixed;
        }
        p << percentage << col.calculationType << discount << plid << set[at].row->itemId
          << set[at + n - 1].row->itemId << plid << col.name << percentage << col.calculationType << discount;
        moved += db.execAffected("WITH v(item, mrp, srate, pct, fixed) AS (VALUES " + marks(n, row) + "), "
                "u AS (UPDATE tblPriceList SET blnPercentage = ?, SRate = v.srate, SrPercent = v.pct, "
                "PLSrate = v.fixed, CalculationType = ?, BlnShowAsDiscount = ? FROM v WHERE tblPriceList.PLID = ? "
                "AND tblPriceList.ItemID BETWEEN ? AND ? AND tblPriceList.ItemID = v.item "
                "RETURNING tblPriceList.ItemID AS item) "
                "INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID, MRP, SRate, SrPercent, PLSrate, "
                "CalculationType, BlnShowAsDiscount) SELECT " + typed("ID") + ", " + typed("TEXT") + ", " +
                    typed("BIT") + ", v.item, v.mrp, v.srate, v.pct, v.fixed, " + typed("TEXT") + ", " +
                    typed("ID") + " FROM v WHERE NOT EXISTS (SELECT 1 FROM u WHERE u.item = v.item) ORDER BY v.item",
                p);
    }
    return moved;
}

} // namespace

namespace {

// The list's settings as stored (every row of a list carries them; its own
// row, item 0, comes first). Its plid is 0 when the list is no longer stored.
PriceListColumn storedListSettings(const db::Database& db, qint64 plid)
{
    PriceListColumn c;
    const std::vector<db::Row> rs = db.rows(
        "SELECT PriceList, blnPercentage, CalculationType, BlnShowAsDiscount FROM tblPriceList WHERE PLID = ? "
        "ORDER BY ItemID LIMIT 1",
        {plid});
    if (rs.empty()) return c;
    const db::Row& r = rs.front();
    c.plid = plid;
    c.name = db::toText(r[0]);
    c.percentage = db::toInt(r[1]) != 0;
    c.calculationType = db::toText(r[2]);
    c.showAsDiscount = db::toInt(r[3]) != 0;
    return c;
}

QString baseText(const QString& calculationType)
{
    return calculationType == QLatin1String("BasedonPRate")   ? QStringLiteral("based on the purchase rate")
           : calculationType == QLatin1String("BasedonSRate") ? QStringLiteral("based on the sales rate")
                                                              : QStringLiteral("\"%1\"").arg(calculationType);
}

// What of the list's settings is no longer what the window's column shows
// ("" when nothing).
QString changedSettings(const PriceListColumn& shown, const PriceListColumn& now)
{
    QStringList what;
    if (shown.calculationType != now.calculationType)
        what << QStringLiteral("it is now %1, not %2").arg(baseText(now.calculationType), baseText(shown.calculationType));
    if (shown.percentage != now.percentage)
        what << (now.percentage ? QStringLiteral("it now takes percentages, not amounts")
                                : QStringLiteral("it now takes amounts, not percentages"));
    if (shown.showAsDiscount != now.showAsDiscount)
        what << (now.showAsDiscount ? QStringLiteral("it is now shown as a discount")
                                    : QStringLiteral("it is no longer shown as a discount"));
    return what.join(QStringLiteral("; "));
}

// The items among `ids` still stored, taken on a server against their
// delete until the save ends (the weakest row lock: a delete waits, other
// changes of the items do not). A few thousand ids a statement; on SQLite,
// whose write transaction holds the whole database, the ids of their range
// at once where they lie close together (the set may hold others of it).
QSet<qint64> storedItems(const db::Database& db, std::vector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    QSet<qint64> out;
    out.reserve(qsizetype(ids.size()));
    if (ids.empty()) return out;
    const auto take = [&](const db::RowView& r) { out.insert(r.toInt(0)); };
    const bool server = db.engine() == db::Engine::PostgreSQL;
    if (!server && ids.back() - ids.front() + 1 <= 2 * qint64(ids.size())) {
        db.eachRowView(QStringLiteral("SELECT ItemID FROM tblItemMaster WHERE ItemID BETWEEN ? AND ?"),
                       {ids.front(), ids.back()}, take);
        return out;
    }
    const std::size_t per = std::size_t(std::max(1, db.dialect().parametersPerStatement()));
    for (std::size_t at = 0; at < ids.size(); at += per) {
        const std::size_t n = std::min(ids.size() - at, per);
        db::Params p;
        p.reserve(qsizetype(n));
        QString marks;
        marks.reserve(qsizetype(n) * 2);
        for (std::size_t i = 0; i < n; ++i) {
            p << ids[at + i];
            marks += i ? QStringLiteral(",?") : QStringLiteral("?");
        }
        db.eachRowView("SELECT ItemID FROM tblItemMaster WHERE ItemID IN (" + marks + ")" +
                           (server ? QStringLiteral(" FOR KEY SHARE") : QString()),
                       p, take);
    }
    return out;
}

} // namespace

bool savePriceUpdater(const db::Database& db, const QVector<qint64>& plids, const QVector<QString>& headings,
                      const QVector<PriceUpdaterRow>& rows, bool editMode)
{
    if (!mdlControlManager::CheckPermission(editMode ? 2 : 1, "PriceList"))
        return false;
    qint64 moved = 0;   // rows added and removed
    try {
        db::Transaction t(db);
        // The lists as they stand under their lock (a list's save and delete
        // take it too): a list deleted at another workstation since the
        // updater opened takes no rows, and one whose settings changed is not
        // written with the settings the window shows.
        db.lockForNewId(QStringLiteral("tblPriceList"));
        QVector<PriceListColumn> lists;
        lists.reserve(plids.size());
        for (int c = 0; c < plids.size(); ++c) {
            const PriceListColumn shown = parsePriceColumnHeading(headings.value(c));
            const PriceListColumn now = storedListSettings(db, plids[c]);
            QString problem;
            if (now.plid == 0)
                problem = "The price list " + shown.name +
                          " was deleted at another workstation. Nothing is saved; close this window and open it again.";
            else if (const QString changed = changedSettings(shown, now); !changed.isEmpty())
                problem = "The price list " + now.name.trimmed() + " was changed at another workstation: " + changed +
                          ". Nothing is saved; close this window and open it again to price its items as it now "
                          "stands.";
            if (!problem.isEmpty()) {
                t.rollback();
                ui::msgBox(problem, ui::Ok, ui::Icon::Warning);
                return false;
            }
            lists.push_back(now);
        }
        // Every item's rows at once, under one lock however many items. On
        // SQLite the rows read are kept for the writing (each list's rows of
        // the items, in item order), which then need not look them up again.
        std::vector<document::OpenedMaster> opened;
        opened.reserve(std::size_t(rows.size()));
        for (const PriceUpdaterRow& r : rows) opened.push_back({r.itemId, r.stamp});
        const bool byRowIds = !db.dialect().hasWritingWith();
        QHash<qint64, std::vector<ListRow>> listRows;
        for (const qint64 plid : plids) listRows[plid];
        int itemAt = -1, listAt = -1, slnoAt = -1;
        const auto keep = [&](const db::RowView& r) {
            if (itemAt < 0) {
                itemAt = r.columns().indexOf(QStringLiteral("ItemID"));
                listAt = r.columns().indexOf(QStringLiteral("PLID"));
                slnoAt = r.columns().indexOf(QStringLiteral("SlNo"));
            }
            if (const auto l = listRows.find(r.toInt(listAt)); l != listRows.end())
                l->push_back({r.toInt(itemAt), r.toInt(slnoAt)});
        };
        document::checkMasters(db, priceRowsRecord(),
                               QStringLiteral("SELECT * FROM tblPriceList WHERE %1 AND PLID > 0 ORDER BY ItemID, SlNo"),
                               QStringLiteral("ItemID"), opened,
                               byRowIds ? std::function<void(const db::RowView&)>(keep) : nullptr);
        // Each cell's value, read once.
        std::vector<std::vector<double>> values(std::size_t(plids.size()));
        for (int c = 0; c < plids.size(); ++c) {
            values[std::size_t(c)].reserve(std::size_t(rows.size()));
            for (const PriceUpdaterRow& r : rows) values[std::size_t(c)].push_back(numberOf(r.cells.value(c)));
        }
        // An item deleted since the window read it gets no price: only the
        // items still stored are written (their rows in every list).
        std::vector<qint64> priced;
        priced.reserve(std::size_t(rows.size()));
        for (qsizetype k = 0; k < rows.size(); ++k)
            for (int c = 0; c < plids.size(); ++c)
                if (rows[k].itemId > 0 && values[std::size_t(c)][std::size_t(k)] != 0) {
                    priced.push_back(rows[k].itemId);
                    break;
                }
        const QSet<qint64> stored = storedItems(db, priced);
        QSet<qint64> gone;
        for (const qint64 id : priced)
            if (!stored.contains(id)) gone.insert(id);
        QVector<PriceUpdaterRow> kept;
        std::vector<std::vector<double>> keptValues(values.size());
        if (!gone.isEmpty())
            for (qsizetype k = 0; k < rows.size(); ++k) {
                if (gone.contains(rows[k].itemId)) continue;
                kept.push_back(rows[k]);
                for (std::size_t c = 0; c < values.size(); ++c) keptValues[c].push_back(values[c][std::size_t(k)]);
            }
        const QVector<PriceUpdaterRow>& written = gone.isEmpty() ? rows : kept;
        for (int c = 0; c < plids.size(); ++c) {
            if (byRowIds && plids.indexOf(plids[c]) < c) {
                // A list shown twice: its rows as the columns before left them.
                std::vector<ListRow>& again = listRows[plids[c]];
                again.clear();
                db.eachRowView(QStringLiteral("SELECT ItemID, SlNo FROM tblPriceList WHERE PLID = ? AND ItemID > 0 "
                                              "ORDER BY ItemID, SlNo"),
                               {plids[c]}, [&](const db::RowView& r) { again.push_back({r.toInt(0), r.toInt(1)}); });
            }
            moved += writeColumn(db, plids[c], lists[c], written,
                                 (gone.isEmpty() ? values : keptValues)[std::size_t(c)],
                                 byRowIds ? &listRows[plids[c]] : nullptr);
        }
        t.commit();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return false;
    }
    // The lists' rows as they are now, for the planner, when many came or
    // went: a list it has not seen filled would be planned as empty (its rows
    // read one by one). Changed prices alone leave its picture as it was.
    if (moved >= 500) db.tryExec(QStringLiteral("ANALYZE tblPriceList"));
    mdlMain::WriteUserLog("usernew  PriceUpdator");
    return true;
}

} // namespace masters
