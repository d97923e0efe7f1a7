#pragma once
// Masters are saved like documents: a window keeps the stamp of the record it
// opened, and its save or delete goes ahead only while the stored record is
// still that one. Otherwise it is refused with the documents' message
// (posting::changedElsewhereText) and the window keeps what the user typed.
//
//   opened = document::masterStamp(db, rec, id);       // when the window loads
//   ...
//   db::Transaction t(db);
//   document::checkMaster(db, rec, id, opened);        // before anything is written
//   ... write ...
//   opened = document::masterStamp(db, rec, id);       // what the window holds now
//   t.commit();

#include "core/db/Database.h"

#include <QString>
#include <functional>
#include <vector>

namespace document {

// The rows that make up one master record.
struct MasterRecord {
    QString noun;           // "customer", "item", ...: named by the refusal
    QString table;          // the record's own table: saves of one record take one lock
    QString select;         // its rows; the record's id is the only parameter
    bool lockRows = true;   // PostgreSQL: the rows are read FOR UPDATE (a plain SELECT of rows)
};

// A record of one row: every column of table's row whose idColumn is the id.
MasterRecord masterRow(const QString& noun, const QString& table, const QString& idColumn);

// The stamp of the stored record; empty when there is none. Throws db::DbError.
QString masterStamp(const db::Database& db, const MasterRecord& rec, qint64 id);
// The stamp of rows a window has read itself with rec.select.
QString masterStamp(const std::vector<db::Row>& rows);

// Inside a save's or delete's transaction, before it writes: takes the record
// (one save or delete of it at a time on every engine) and throws
// posting::ChangedElsewhere(rec.noun) when its stamp is no longer `opened`.
// An id below 1 (a new record) is not checked.
void checkMaster(const db::Database& db, const MasterRecord& rec, qint64 id, const QString& opened);

// The same for many records of one kind in one transaction (a bulk save): the
// kind is taken whole, one lock however many records (saves of its single
// records wait for it, and it for them), and the rows of every record are read
// set-wise with `selectMany`: rec.select with "%1" where the condition on the
// ids goes ("... WHERE %1 AND ... ORDER BY ItemID, ..."), its rows ordered by
// the id, which is the column `idColumn`. `opened` holds each record's id and
// stamp; ids below 1 are not checked. Throws posting::ChangedElsewhere(rec.noun)
// when any stamp is no longer the one opened. `read`, when given, is handed
// each row of the records checked as it is read, so that the save need not
// read them again.
struct OpenedMaster {
    qint64 id = 0;
    QString stamp;
};
void checkMasters(const db::Database& db, const MasterRecord& rec, const QString& selectMany,
                  const QString& idColumn, const std::vector<OpenedMaster>& opened,
                  const std::function<void(const db::RowView&)>& read = {});

} // namespace document
