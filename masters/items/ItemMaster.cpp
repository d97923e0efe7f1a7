/*
 * Reads one item row into an ItemRecord and writes it back inside a transaction. Loading also
 * takes a stamp of the row; an edit hands it back to save, which compares it with the stored row
 * before writing and then replaces it with the stamp of what was written. The column names and
 * their values come from two separate lists that are matched purely by position, and the update
 * and the insert are both built from them. Clashing codes or names surface as DuplicateItem,
 * whether the look-up or the database finds them.
 */
#include "masters/items/ItemMaster.h"

#include "masters/MasterText.h"

#include <cmath>
#include <tuple>

namespace masters::itemmaster {

QString duplicateText()
{
    return QStringLiteral(" An item with the same ItemName or ItemCode already exists. Please choose a "
                          "different one to continue");
}

document::MasterRecord record()
{
    return document::masterRow(QStringLiteral("item"), QStringLiteral("tblItemMaster"), QStringLiteral("ItemID"));
}

QString stampOf(const db::Row& row) { return document::masterStamp(std::vector<db::Row>{row}); }

std::optional<db::Row> loadRow(const db::Database& db, qint64 itemId)
{
    // The same select also serves the stamp check in save, through record().
    const auto rows = db.rows(record().select, {itemId});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::optional<ItemRecord> load(const db::Database& db, qint64 itemId)
{
    const auto row = loadRow(db, itemId);
    if (!row)
        return std::nullopt;
    const db::Row& r = *row;
    auto t = [&](const char* c) { return db::toText(r.value(c)); };
    auto d = [&](const char* c) { return db::toDouble(r.value(c)); };
    // Any non-zero number reads as true, so 1 and -1 both do; save writes flags back as 1 or 0.
    auto b = [&](const char* c) { return db::toDouble(r.value(c)) != 0; };
    ItemRecord rec;
    rec.itemId = db::toInt(r.value("ItemID"));
    rec.itemCode = t("ItemCode");
    rec.itemName = t("ItemName");
    rec.categoryId = r.value("CategoryID").isNull() ? -1 : db::toInt(r.value("CategoryID"));
    rec.mnfId = r.value("mnfID").isNull() ? -1 : db::toInt(r.value("mnfID"));
    rec.manufacturer = t("Manufacturer");
    rec.unit = t("Unit");
    rec.description = t("Description");
    rec.rack = t("Rack");
    rec.marketing = t("Marketing");
    rec.schemes = t("Schemes");
    rec.hsnCode = t("HSNCODE");
    // An empty or zero Conversion reads as 1, the same replacement save makes for a pack of 0.
    rec.pack = r.value("Conversion").isNull() || d("Conversion") == 0 ? 1 : d("Conversion");
    rec.prate = d("PRate");
    rec.mrp = d("MRP");
    rec.rol = d("ROL");
    rec.eoq = d("EOQ");
    rec.gstPer = d("GSTPER");
    rec.cstPer = d("CSTPER");
    rec.pstPer = d("PSTPER");
    rec.sratePercentage = d("SRatePercentage");
    rec.igst = d("IGSTTaxPer");
    rec.cgst = d("CGSTTaxPer");
    rec.sgst = d("SGSTTaxPer");
    rec.cess = d("CessPer");
    rec.floodCess = d("FloodCessPer");
    rec.active = std::abs(d("ActiveStatus")) != 0;
    rec.rateInclusive = b("RateInclusive");
    rec.rateInclusivePurchase = b("RateInclusivePurchase");
    rec.medicine = b("BlnMedicine");
    rec.addTaxToValue = b("AddTaxTovalue");
    rec.addTaxToValueSales = b("AddTaxTovalueSales");
    rec.firstPoint = b("FirstPoint");
    rec.mrpTaxInclusive = b("MRPTaxInclusive");
    // Taken from the very row the fields were filled from, so the stamp vouches for exactly what
    // the caller was given.
    rec.stamp = stampOf(r);
    return rec;
}

qint64 idOfCode(const db::Database& db, const QString& code)
{
    // The code is matched as passed, without the cleaning that save gives it.
    return db::toInt(db.scalar("SELECT ItemID FROM tblItemMaster WHERE ItemCode = ?", {code}));
}

namespace {

// Columns the window writes, in order, and their values.
QStringList shownColumns()
{
    // The order must stay that of shownValues: a column added or moved in one list alone would put
    // values under the wrong names.
    return {"ItemCode", "ItemName", "CategoryID", "Unit", "MRP", "ROL", "Rack", "Description", "SRate",
            "GSTPER", "CSTPER", "PRate", "PSTPER", "RateInclusive", "Manufacturer", "ActiveStatus", "mnfID",
            "Conversion", "BlnMedicine", "RateInclusivePurchase", "EOQ", "SRatePercentage", "AddTaxTovalue",
            "AddTaxTovalueSales", "FirstPoint", "Marketing", "MRPTaxInclusive", "Schemes", "HSNCODE",
            "CGSTTaxPer", "IGSTTaxPer", "SGSTTaxPer", "CessPer", "FloodCessPer"};
}

db::Params shownValues(const ItemRecord& r)
{
    auto flag = [](bool b) { return b ? 1 : 0; };
    // The MRP is bound twice, fifth for MRP and ninth for SRate. The tax rates near the end run
    // CGST, IGST, SGST, unlike the order of the record's fields.
    return {r.itemCode, r.itemName, r.categoryId, r.unit, r.mrp, r.rol, r.rack, r.description, r.mrp,
            r.gstPer, r.cstPer, r.prate, r.pstPer, flag(r.rateInclusive), r.manufacturer, flag(r.active),
            r.mnfId, r.pack, flag(r.medicine), flag(r.rateInclusivePurchase), r.eoq, r.sratePercentage,
            flag(r.addTaxToValue), flag(r.addTaxToValueSales), flag(r.firstPoint), r.marketing,
            flag(r.mrpTaxInclusive), r.schemes, r.hsnCode, r.cgst, r.igst, r.sgst, r.cess, r.floodCess};
}

} // namespace

void save(const db::Database& db, ItemRecord& rec, bool edit)
{
    // The cleaned texts go back into the record, so the checks, the duplicate look-up, the stored
    // row and the caller all see the same code and name.
    rec.itemCode = cleanName(rec.itemCode);
    rec.itemName = cleanName(rec.itemName);
    checkName(QStringLiteral("item code"), rec.itemCode);
    checkName(QStringLiteral("item name"), rec.itemName);
    for (const auto& [field, text, length] :
         {std::tuple{"manufacturer", rec.manufacturer, kNameLength}, std::tuple{"unit", rec.unit, kNameLength},
          std::tuple{"composition", rec.description, kTextLength}, std::tuple{"rack", rec.rack, kNameLength},
          std::tuple{"marketed by", rec.marketing, kNameLength}, std::tuple{"schemes", rec.schemes, kTextLength},
          std::tuple{"HSN code", rec.hsnCode, kNameLength}})
        checkName(QString::fromLatin1(field), text, length, false);
    if (rec.pack == 0)
        rec.pack = 1;
    db::Transaction t(db);
    // Asked for before the stamp check, the new id and the duplicate look-up, so that all three
    // are made with the lock already held.
    db.lockForNewId("tblItemMaster");
    if (edit) document::checkMaster(db, record(), rec.itemId, rec.stamp);
    // An edit whose id is below 1 is given a new id as well.
    if (!edit || rec.itemId < 1)
        rec.itemId = db.nextId("tblItemMaster", "ItemID");
    // The item's own id is left out, or an edit that keeps its code would clash with itself. Item
    // 7 may keep "A1", but if item 9 has that code or that name, the save stops here.
    if (db.scalar("SELECT ItemID FROM tblItemMaster WHERE (ItemCode = ? OR ItemName = ?) AND ItemID <> ?",
                  {rec.itemCode, rec.itemName, rec.itemId})
            .isValid())
        throw DuplicateItem();
    const QStringList cols = shownColumns();
    db::Params values = shownValues(rec);
    // An edit updates only when its row is found; otherwise the record takes the insert path
    // below.
    const bool exists = edit && db.scalar("SELECT ItemID FROM tblItemMaster WHERE ItemID = ?", {rec.itemId}).isValid();
    try {
        if (exists) {
            QStringList sets;
            for (const QString& c : cols)
                sets << c + " = ?";
            // The id goes last because the WHERE placeholder follows those of the SET list.
            values << rec.itemId;
            db.exec("UPDATE tblItemMaster SET " + sets.join(", ") + " WHERE ItemID = ?", values);
        } else {
            // A new item: the columns of the table's defaults, and Discount, SratePer
            // and MRPPer 0.
            QStringList all = cols;
            // These four names and the four values on the next line must stay in step. With the 34
            // shown columns they make 38, and the placeholders are counted from this list.
            all << "Discount" << "SratePer" << "MRPPer" << "ItemID";
            values << 0 << 0 << 0 << rec.itemId;
            db.exec("INSERT INTO tblItemMaster (" + all.join(", ") + ") VALUES (" +
                        QStringList(all.size(), "?").join(", ") + ")",
                    values);
        }
        // Read after the write but before the commit, so it describes the row just saved; the
        // record receives it only once the commit has succeeded.
        const QString saved = document::masterStamp(db, record(), rec.itemId);
        t.commit();
        rec.stamp = saved;
    } catch (const db::DbError& e) {
        // A unique index can still refuse a row that the look-up let through; the caller gets the
        // same exception for both.
        if (e.isUniqueViolation())
            throw DuplicateItem();
        throw;
    }
}

CategoryDefaults categoryDefaults(const db::Database& db, qint64 categoryId)
{
    CategoryDefaults d;
    const auto rows = db.rows("SELECT HSNCODE, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer FROM tblCategories "
                              "WHERE CategoryID = ?",
                              {categoryId});
    if (rows.empty())
        return d;
    const db::Row& r = rows.front();
    // Read by position in the select list, where SGST comes before IGST. Values stay as QVariant,
    // so an empty column remains distinct from a rate of 0.
    d.hsn = r[0];
    d.cgst = r[1];
    d.sgst = r[2];
    d.igst = r[3];
    d.cess = r[4];
    return d;
}

QString halfRate(double igst)
{
    // Up to 15 significant digits without trailing zeros: 5 gives "2.5".
    return QString::number(igst / 2, 'g', 15);
}

} // namespace masters::itemmaster
