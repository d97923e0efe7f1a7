#pragma once
// The item master's data: one item of tblItemMaster as the window shows it, its
// checks and its save. An edit updates the row in place, so the columns the
// window does not show (PTR, tax class, HSN id, ...) keep their values.

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace masters {

struct ItemRecord {
    qint64 itemId = 0;
    QString itemCode, itemName;
    qint64 categoryId = -1;          // -1: none chosen
    qint64 mnfId = -1;
    QString manufacturer;            // the manufacturer's name as text
    QString unit, description, rack, marketing, schemes, hsnCode;
    double pack = 1;                 // Conversion
    double prate = 0, mrp = 0, rol = 0, eoq = 0;
    double gstPer = 0, cstPer = 0, pstPer = 0, sratePercentage = 0;
    double igst = 0, cgst = 0, sgst = 0, cess = 0, floodCess = 0;
    bool active = true;
    bool rateInclusive = false, rateInclusivePurchase = false;
    bool medicine = true, addTaxToValue = false, addTaxToValueSales = false;
    bool firstPoint = false, mrpTaxInclusive = true;
    QString stamp;                   // of the stored row as read (load, stampOf); a save keeps it current
};

// A second item with the same code or name.
class DuplicateItem : public std::runtime_error {
public:
    DuplicateItem() : std::runtime_error("duplicate item") {}
};

namespace itemmaster {

// " An item with the same ItemName or ItemCode already exists. Please choose a different one to continue"
QString duplicateText();

// The stored item, or nothing when there is no item of that id. Empty columns
// read as 0 / "" (the window decides what an empty box shows).
std::optional<ItemRecord> load(const db::Database& db, qint64 itemId);
// Raw row of the item (for the window's "when empty" rules); empty when none.
std::optional<db::Row> loadRow(const db::Database& db, qint64 itemId);
// The item's row as a master record, and the stamp of a row loadRow gave.
document::MasterRecord record();
QString stampOf(const db::Row& row);

// The id of the item with this code, 0 when none.
qint64 idOfCode(const db::Database& db, const QString& code);

// Saves in one transaction: a new item (edit false) is inserted under the next
// id (rec.itemId is set), an edited one is updated in place while the stored
// row is still rec.stamp (then the row as saved). A pack of 0 is saved as 1,
// the sale rate equals the MRP. Throws DuplicateItem when another item has the
// same code or name, BadName for a code, name or text that cannot be stored,
// posting::ChangedElsewhere for an item changed meanwhile, db::DbError on other
// failures (nothing is stored).
void save(const db::Database& db, ItemRecord& rec, bool edit);

// Suggested values of a category: HSN code and GST rates (invalid when empty).
struct CategoryDefaults {
    QVariant hsn, cgst, sgst, igst, cess;
};
CategoryDefaults categoryDefaults(const db::Database& db, qint64 categoryId);

// Half of an IGST rate as text ("18" gives "9", "12.5" gives "6.25").
QString halfRate(double igst);

} // namespace itemmaster
} // namespace masters
