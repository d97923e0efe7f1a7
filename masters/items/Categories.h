#pragma once
// Item categories (tblCategories): a name, a suggested HSN code and default GST
// and cess rates, which the item master copies into an item and an edit can
// push into every item of the category.

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QString>
#include <optional>

namespace masters::categories {

struct Category {
    qint64 id = 0;
    QString name, hsn;
    double cgst = 0, sgst = 0, igst = 0, cess = 0;
    QString stamp;   // of the stored row as read; a save keeps it current
};

document::MasterRecord record();

// The stored category by id or by name (letter case aside); the HSN code is the
// HSNCODE column, or Remarks when HSNCODE is empty.
std::optional<Category> byId(const db::Database& db, qint64 id);
std::optional<Category> byName(const db::Database& db, const QString& name);
QStringList names(const db::Database& db);
qint64 proposedId(const db::Database& db);   // max + 1, 1 for none

// A category of that name exists (letter case aside), other than `exceptId`.
bool nameTaken(const db::Database& db, const QString& name, qint64 exceptId = -1);

// Saves a new category under the next id (c.id is set) in one transaction.
void insert(const db::Database& db, Category& c);
// A name that cannot be stored throws BadName; an update or delete of a
// category no longer stored as read (c.stamp, `stamp`) throws
// posting::ChangedElsewhere. Nothing is stored then.
// Updates a stored category; with pushToItems also the HSN code and the four
// rates of every item of the category, in the same transaction. Returns the
// number of items changed (0 without the push).
int update(const db::Database& db, Category& c, bool pushToItems);
// Number of items of the category.
int itemCount(const db::Database& db, qint64 id);
// Deletes the category when no item uses it (checked in the deleting
// transaction). Returns the number of items that use it (0: deleted).
int remove(const db::Database& db, qint64 id, const QString& stamp);

bool isDefaultName(const QString& name);   // "<NONE>", any capitals

} // namespace masters::categories
