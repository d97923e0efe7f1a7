#pragma once
// Manufacturers (tblManufacturers): name, short code and contact number.

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QString>
#include <optional>

namespace masters::manufacturers {

struct Manufacturer {
    qint64 id = 0;
    QString name, code, mobile;
    QString stamp;   // of the stored row as read (byId); a save keeps it current
};

document::MasterRecord record();

std::optional<Manufacturer> byId(const db::Database& db, qint64 id);
// Saves in one transaction: a new one under the next id (m.id is set), an edited
// one in place under its id, so that its items keep pointing to it, while it is
// stored as read (m.stamp). Throws BadName, posting::ChangedElsewhere or
// db::DbError; nothing is stored then.
void save(const db::Database& db, Manufacturer& m, bool edit);

} // namespace masters::manufacturers
