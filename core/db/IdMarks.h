#pragma once
// Ids that are never given twice. A record's id names it in links kept
// elsewhere (a return line's bill, a price row's item, a posting's document):
// once a record is deleted, a new record must not take its id, or those links
// would name the new one. The tables listed here keep the highest id they gave
// to a record deleted since (tblIdMark); Database::nextId gives ids above both
// the standing records and that mark, in its one statement.
//
//   db.exec("DELETE FROM tblItemMaster WHERE ItemID = ?", {id});
//   db::keepDeletedId(db, "tblItemMaster", id);    // inside the same transaction

#include "core/db/Database.h"

namespace db {

// Whether new ids of the table pass over the ids of its deleted records.
bool keepsIds(const QString& table);

// Inside the transaction that deletes record `id` of `table` (one of those
// listed): the table's mark is raised to it. One statement; nothing for a
// table not listed.
void keepDeletedId(const Database& db, const QString& table, qint64 id);

} // namespace db
