#include "masters/items/Categories.h"

namespace masters::categories {
namespace {

std::optional<Category> read(const db::Database& db, const QString& where, const db::Params& p)
{
    const auto rows = db.rows("SELECT CategoryID, Category, Remarks, HSNCODE, CGSTTaxPer, SGSTTaxPer, "
                              "IGSTTaxPer, CessPer FROM tblCategories WHERE " + where,
                              p);
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.front();
    Category c;
    c.id = db::toInt(r[0]);
    c.name = db::toText(r[1]);
    c.hsn = r[3].isNull() ? db::toText(r[2]) : db::toText(r[3]);
    c.cgst = db::toDouble(r[4]);
    c.sgst = db::toDouble(r[5]);
    c.igst = db::toDouble(r[6]);
    c.cess = db::toDouble(r[7]);
    return c;
}

} // namespace

std::optional<Category> byId(const db::Database& db, qint64 id) { return read(db, "CategoryID = ?", {id}); }

std::optional<Category> byName(const db::Database& db, const QString& name)
{
    return read(db, "Category = ? ORDER BY CategoryID", {name.trimmed()});
}

QStringList names(const db::Database& db)
{
    QStringList l;
    for (const db::Row& r : db.rows("SELECT Category FROM tblCategories ORDER BY Category"))
        if (!r[0].isNull())
            l << db::toText(r[0]);
    return l;
}

qint64 proposedId(const db::Database& db)
{
    return db::toInt(db.scalar("SELECT MAX(CategoryID) FROM tblCategories")) + 1;
}

bool nameTaken(const db::Database& db, const QString& name, qint64 exceptId)
{
    return db.scalar("SELECT CategoryID FROM tblCategories WHERE Category = ? AND CategoryID <> ?",
                     {name.trimmed(), exceptId})
        .isValid();
}

void insert(const db::Database& db, Category& c)
{
    db::Transaction t(db);
    c.id = db.nextId("tblCategories", "CategoryID");
    db.exec("INSERT INTO tblCategories (CategoryID, Category, Remarks, HSNCODE, CGSTTaxPer, SGSTTaxPer, "
            "IGSTTaxPer, CessPer) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {c.id, c.name.trimmed(), c.hsn, c.hsn, c.cgst, c.sgst, c.igst, c.cess});
    t.commit();
}

int update(const db::Database& db, const Category& c, bool pushToItems)
{
    db::Transaction t(db);
    db.exec("UPDATE tblCategories SET Category = ?, HSNCODE = ?, CGSTTaxPer = ?, SGSTTaxPer = ?, "
            "IGSTTaxPer = ?, CessPer = ? WHERE CategoryID = ?",
            {c.name.trimmed(), c.hsn.trimmed(), c.cgst, c.sgst, c.igst, c.cess, c.id});
    int n = 0;
    if (pushToItems)
        n = db.execAffected("UPDATE tblItemMaster SET HSNCODE = ?, CGSTTaxPer = ?, SGSTTaxPer = ?, "
                            "IGSTTaxPer = ?, CessPer = ? WHERE CategoryID = ?",
                            {c.hsn, c.cgst, c.sgst, c.igst, c.cess, c.id});
    t.commit();
    return n;
}

int itemCount(const db::Database& db, qint64 id)
{
    return int(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster WHERE CategoryID = ?", {id})));
}

int remove(const db::Database& db, qint64 id)
{
    db::Transaction t(db);
    db.lockForNewId("tblItemMaster");   // no item takes the category meanwhile
    const int n = itemCount(db, id);
    if (n != 0)
        return n;
    db.exec("DELETE FROM tblCategories WHERE CategoryID = ?", {id});
    t.commit();
    return 0;
}

bool isDefaultName(const QString& name)
{
    return name.trimmed().compare("<NONE>", Qt::CaseInsensitive) == 0;
}

} // namespace masters::categories
