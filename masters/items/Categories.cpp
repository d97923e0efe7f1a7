/*
 * Loads, saves and deletes item categories, giving each loaded one a stamp of its stored row.
 * Saves check the texts before opening a transaction, then test that the name is free, write, and
 * take a new stamp before committing. Update and remove first compare the caller's stamp with the
 * stored row, so they need a category read earlier. The caller's object gets its new stamp only
 * once the commit has succeeded, and can then be saved again.
 */
#include "masters/items/Categories.h"

#include "masters/MasterText.h"

namespace masters::categories {
namespace {

// The condition is appended to the SQL as it stands, so it may carry an ORDER BY; only the first
// row is used.
std::optional<Category> read(const db::Database& db, const QString& where, const db::Params& p)
{
    // Every column, as the record's stamp reads it.
    const auto rows = db.rows("SELECT * FROM tblCategories WHERE " + where, p);
    if (rows.empty())
        return std::nullopt;
    const db::Row& r = rows.front();
    Category c;
    c.id = db::toInt(r["CategoryID"]);
    c.name = db::toText(r["Category"]);
    // Remarks stands in only where HSNCODE is NULL.
    c.hsn = r["HSNCODE"].isNull() ? db::toText(r["Remarks"]) : db::toText(r["HSNCODE"]);
    c.cgst = db::toDouble(r["CGSTTaxPer"]);
    c.sgst = db::toDouble(r["SGSTTaxPer"]);
    c.igst = db::toDouble(r["IGSTTaxPer"]);
    c.cess = db::toDouble(r["CessPer"]);
    // Taken from the very row the fields came from, so values and stamp cannot belong to different
    // moments.
    c.stamp = document::masterStamp(std::vector<db::Row>{r});
    return c;
}

} // namespace

document::MasterRecord record()
{
    return document::masterRow(QStringLiteral("category"), QStringLiteral("tblCategories"), QStringLiteral("CategoryID"));
}

std::optional<Category> byId(const db::Database& db, qint64 id) { return read(db, "CategoryID = ?", {id}); }

std::optional<Category> byName(const db::Database& db, const QString& name)
{
    // The name is cleaned as it is when saved, so extra blanks still find it; among duplicates the
    // lowest id wins.
    return read(db, "Category = ? ORDER BY CategoryID", {cleanName(name)});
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
    // Only a suggestion, as no lock is held: with 7 as the highest id it gives 8, but insert draws
    // its own id.
    return db::toInt(db.scalar("SELECT MAX(CategoryID) FROM tblCategories")) + 1;
}

bool nameTaken(const db::Database& db, const QString& name, qint64 exceptId)
{
    // The second condition lets a category being updated keep its own name.
    return db.scalar("SELECT CategoryID FROM tblCategories WHERE Category = ? AND CategoryID <> ?",
                     {cleanName(name), exceptId})
        .isValid();
}

namespace {

void checkNames(const Category& c)
{
    checkName(QStringLiteral("category"), c.name);
    // The code may be empty, but it still has the length limit and may hold no control character.
    checkName(QStringLiteral("HSN code"), c.hsn, kNameLength, false);
}

QString takenText(const Category& c)
{
    return "A Category with the same name " + cleanName(c.name) + " already exists,Choose another one to continue.";
}

// Inside the saving transaction: no other category holds the name.
void checkFree(const db::Database& db, const Category& c, qint64 exceptId)
{
    refuseTakenName(db, QStringLiteral("tblCategories"), [&] { return nameTaken(db, c.name, exceptId); }, takenText(c));
}

} // namespace

void insert(const db::Database& db, Category& c)
{
    checkNames(c);
    db::Transaction t(db);
    checkFree(db, c, -1);
    // Drawn after checkFree, which has already taken the table's id lock.
    c.id = db.nextId("tblCategories", "CategoryID");
    writeUnique(
        [&] {
            db.exec("INSERT INTO tblCategories (CategoryID, Category, Remarks, HSNCODE, CGSTTaxPer, SGSTTaxPer, "
                    "IGSTTaxPer, CessPer) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {c.id, cleanName(c.name), c.hsn, c.hsn, c.cgst, c.sgst, c.igst, c.cess});
        },
        takenText(c));
    // Read back inside the transaction, so the stamp describes this save and not a later one by
    // another station.
    const QString saved = document::masterStamp(db, record(), c.id);
    t.commit();
    c.stamp = saved;
}

int update(const db::Database& db, Category& c, bool pushToItems)
{
    checkNames(c);
    db::Transaction t(db);
    document::checkMaster(db, record(), c.id, c.stamp);
    // Its own id is excepted, otherwise saving new rates under an unchanged name would be refused.
    checkFree(db, c, c.id);
    writeUnique(
        [&] {
            db.exec("UPDATE tblCategories SET Category = ?, HSNCODE = ?, CGSTTaxPer = ?, SGSTTaxPer = ?, "
                    "IGSTTaxPer = ?, CessPer = ? WHERE CategoryID = ?",
                    {cleanName(c.name), c.hsn.trimmed(), c.cgst, c.sgst, c.igst, c.cess, c.id});
        },
        takenText(c));
    int n = 0;
    // Overwrites the code and rates of all items in the category, including those set differently
    // on an item. It shares the transaction, so category and items change together.
    if (pushToItems)
        n = db.execAffected("UPDATE tblItemMaster SET HSNCODE = ?, CGSTTaxPer = ?, SGSTTaxPer = ?, "
                            "IGSTTaxPer = ?, CessPer = ? WHERE CategoryID = ?",
                            {c.hsn, c.cgst, c.sgst, c.igst, c.cess, c.id});
    const QString saved = document::masterStamp(db, record(), c.id);
    t.commit();
    c.stamp = saved;
    return n;
}

int itemCount(const db::Database& db, qint64 id)
{
    return int(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster WHERE CategoryID = ?", {id})));
}

// Returning the count leaves before the commit, with nothing written. The count must follow the
// lock: taken earlier, it could miss an item saved in between.
int remove(const db::Database& db, qint64 id, const QString& stamp)
{
    db::Transaction t(db);
    document::checkMaster(db, record(), id, stamp);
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
    // Blanks at both ends and letter case are ignored, but blanks inside the brackets make it a
    // different name.
    return name.trimmed().compare("<NONE>", Qt::CaseInsensitive) == 0;
}

} // namespace masters::categories
