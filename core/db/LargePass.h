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
    explicit LargePass(const Database& db);
    ~LargePass();
    LargePass(const LargePass&) = delete;
    LargePass& operator=(const LargePass&) = delete;

private:
    Database m_db;
    QVariant m_mapSize;   // SQLite: the connection's memory map size before
};

} // namespace db
