/*
 * Changes the item master in bulk, and the taxable amounts of the sales lines. Each function opens
 * its own transaction and commits at its end. Deleting unused items takes the items first and then
 * deletes them in parts; the others work with plain UPDATE statements over the whole table.
 */
#include "company/ItemRepairs.h"

#include "core/db/IdMarks.h"
#include "core/document/RecordLock.h"
#include "core/mdlMain.h"

#include <QStringList>
#include <algorithm>

namespace company::itemrepairs {

int deleteUnusedItems(const db::Database& db)
{
    // The same text serves the lock and the delete, so both judge an item by the same tables. It
    // names tblItemMaster outright and fits only a statement that gives that table no alias. A new
    // table that refers to items needs a line here, or its items could be deleted as unused.
    static const char* const kUnused =
        "NOT EXISTS (SELECT 1 FROM tblStockHistory x WHERE x.ItemID = tblItemMaster.ItemID) AND "
        "NOT EXISTS (SELECT 1 FROM tblStock x WHERE x.ItemID = tblItemMaster.ItemID) AND "
        "NOT EXISTS (SELECT 1 FROM tblSalesItem x WHERE x.ItemId = tblItemMaster.ItemID) AND "
        "NOT EXISTS (SELECT 1 FROM tblPurchaseItem x WHERE x.ItemId = tblItemMaster.ItemID) AND "
        "NOT EXISTS (SELECT 1 FROM tblOrderItem x WHERE x.ItemId = tblItemMaster.ItemID) AND "
        "NOT EXISTS (SELECT 1 FROM tblStockJournalDetail x WHERE x.ItemID = tblItemMaster.ItemID) AND "
        "NOT EXISTS (SELECT 1 FROM tblDamageSettlement x WHERE x.ItemID = tblItemMaster.ItemID) AND "
        "NOT EXISTS (SELECT 1 FROM tblPriceList x WHERE x.ItemID = tblItemMaster.ItemID)";
    db::Transaction t(db);
    // The unused items are taken for the delete first (a document being saved
    // with one holds it until it is stored), then checked again and deleted.
    const QList<qint64> ids = document::lockAllForDelete(db, document::Master::Item, QLatin1String(kUnused));
    int n = 0;
    // Each id takes one placeholder, so the list is cut into parts: 1200 ids run as 500, 500 and
    // 200.
    constexpr qsizetype kChunk = 500;
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const QList<qint64> part = ids.mid(from, kChunk);
        db::Params p;
        QStringList marks;
        for (const qint64 id : part) {
            p.append(id);
            marks.append(QStringLiteral("?"));
        }
        n += db.execAffected(QStringLiteral("DELETE FROM tblItemMaster WHERE ItemID IN (%1) AND ")
                                     .arg(marks.join(QLatin1Char(','))) +
                                 QLatin1String(kUnused),
                             p);
    }
    // No new item takes the id of one deleted here.
    if (n > 0) db::keepDeletedId(db, QStringLiteral("tblItemMaster"), *std::max_element(ids.begin(), ids.end()));
    t.commit();
    return n;
}

int setMrpInclusive(const db::Database& db)
{
    db::Transaction t(db);
    const int n = db.execAffected("UPDATE tblItemMaster SET MRPTaxInclusive = 1");
    t.commit();
    return n;
}

void setItemForms(const db::Database& db)
{
    static const struct {
        const char* word;
        const char* form;
    } forms[] = {{"SUS", "SUSP"}, {"SYP", "SYP"},       {"TAB", "TAB"},       {"INJ", "INJ"}, {"CAP", "CAP"},
                 {"OINT", "OINT"}, {"CREAM", "CREAM"}, {"LOTION", "LOTION"}, {"GEL", "GEL"}, {"SOAP", "SOAP"}};
    db::Transaction t(db);
    // Cleared first, so an item whose name has none of the words ends up blank. "Aloe Gel Soap" is
    // set to GEL and then to SOAP.
    db.exec("UPDATE tblItemMaster SET Marketing = ''");
    for (const auto& f : forms)
        db.exec("UPDATE tblItemMaster SET Marketing = ? WHERE UPPER(ItemName) LIKE ?",
                {QString::fromLatin1(f.form), "%" + QString::fromLatin1(f.word) + "%"});
    t.commit();
}

void setTaxPercentForPtr(const db::Database& db)
{
    db::Transaction t(db);
    db.exec("UPDATE tblItemMaster SET sratePercentage = GstPer");
    t.commit();
}

// An Amount of 118 with CGST and SGST of 9 each and nothing else gives 100. COALESCE counts a
// missing tax as 0, as one NULL would make the whole result NULL.
void recomputeSalesTaxable(const db::Database& db)
{
    db::Transaction t(db);
    // The line's amount less its GST and cess.
    db.exec("UPDATE tblSalesItem SET itaxableamt = Amount - (COALESCE(cgsttaxamt, 0) + COALESCE(sgsttaxamt, 0) + "
            "COALESCE(igsttaxamt, 0)) - COALESCE(Icessamt, 0) - COALESCE(IFloodCessAmt, 0)");
    t.commit();
}

int fixReorderLevels(const db::Database& db, int divisor)
{
    if (divisor <= 0)
        return 0;
    db::Transaction t(db);
    // Purchase lines of 10 + 2 and 20 + 0 with divisor 4 give 3 + 5 = 8. Without the EXISTS test
    // an item never purchased would get NULL, the sum over no rows.
    const int n = db.execAffected(
        "UPDATE tblItemMaster SET ROL = (SELECT SUM(COALESCE(p.Qty, 0) + COALESCE(p.Free, 0)) / ? "
        "FROM tblPurchaseItem p WHERE p.ItemId = tblItemMaster.ItemID) "
        "WHERE EXISTS (SELECT 1 FROM tblPurchaseItem p WHERE p.ItemId = tblItemMaster.ItemID)",
        {double(divisor)});
    t.commit();
    return n;
}

FloodCess setFloodCess(const db::Database& db)
{
    FloodCess r;
    db::Transaction t(db);
    const QString igst = "COALESCE(IgstTaxper, 0)", split = "COALESCE(cgstTaxper, 0) + COALESCE(sgsttAXPER, 0)";
    // An item meets at most one of the two conditions, so the counts can be added. With IGST 0, 9
    // + 9 gets 1 while 2.5 + 2.5 is not above 5 and gets 0; IGST 3 gets 0 whatever the split is.
    r.byIgst = db.execAffected("UPDATE tblItemMaster SET floodcessPer = 1 WHERE " + igst + " > 5");
    r.byCgstSgst =
        db.execAffected("UPDATE tblItemMaster SET floodcessPer = 1 WHERE " + igst + " = 0 AND " + split + " > 5");
    db.exec("UPDATE tblItemMaster SET floodcessPer = 0 WHERE NOT (" + igst + " > 5 OR (" + igst + " = 0 AND " +
            split + " > 5))");
    t.commit();
    return r;
}

int removeFloodCess(const db::Database& db)
{
    db::Transaction t(db);
    const int n = db.execAffected("UPDATE tblItemMaster SET floodcessPer = 0");
    mdlMain::WriteUserLog("Removed  Flood Cess Per from tbltaxclass ");
    t.commit();
    return n;
}

} // namespace company::itemrepairs
