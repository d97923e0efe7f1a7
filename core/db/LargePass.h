#pragma once
// One large grouped pass over a big table (a report's work table built from
// the whole stock ledger), tuned for the engine while it runs: on PostgreSQL
// the open transaction gets the memory to group the pass in one hash table
// and no run-time compilation of its expressions (which costs seconds and
// gains nothing on one pass); on SQLite the connection reads the database
// file through a memory map instead of copying each page it visits.
//
// Make one after the transaction has begun and keep it until the pass is
// done; it puts the connection back as it was when it goes.

#include "core/db/Database.h"

namespace db {

class LargePass {
public:
    // How PostgreSQL may order the joins of the pass. A join of the large
    // table on a computed key (a lower-cased batch) has no statistics, and the
    // planner then counts on a handful of rows and looks each one up in the
    // next table; AsWritten keeps the joins as the statement nests them (the
    // small tables joined first, the large one hashed against them once).
    // SQLite plans as before either way.
    enum class Joins { Planned, AsWritten };

    explicit LargePass(const Database& db, Joins joins = Joins::Planned);
    ~LargePass();
    LargePass(const LargePass&) = delete;
    LargePass& operator=(const LargePass&) = delete;

private:
    Database m_db;
    QVariant m_mapSize;     // SQLite: the connection's memory map size before
    QVariant m_joinLimit;   // PostgreSQL, AsWritten: join_collapse_limit before
};

} // namespace db
