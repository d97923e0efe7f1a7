#pragma once
// One large grouped pass over a big table (a report's work table built from
// the whole stock ledger), tuned for the engine while it runs: on PostgreSQL
// the open transaction gets the memory to group the pass in one hash table
// and no run-time compilation of its expressions (which costs seconds and
// gains nothing on one pass); on SQLite the connection reads as the pass
// needs (see Reads).
//
// Make one after the transaction has begun and keep it until the pass is
// done; it puts the connection back as it was when it goes.

#include "core/db/Database.h"

namespace db {

class LargePass {
public:
    // How SQLite reads the pass.
    enum class Reads {
        // Through a memory map of the database file instead of copying each
        // page it visits (every page visited counts as the process's memory).
        Mapped,
        // Through the connection's page cache, as any statement.
        Cached,
        // The pass sorts most of the rows it reads (a table read whole and
        // grouped): the sort runs in small pieces that helper threads sort
        // side by side before they are merged.
        Sorted,
    };
    explicit LargePass(const Database& db, Reads reads = Reads::Mapped);
    ~LargePass();
    LargePass(const LargePass&) = delete;
    LargePass& operator=(const LargePass&) = delete;

private:
    Database m_db;
    // SQLite: the connection's settings before, put back at the end.
    QVariant m_mapSize, m_threads, m_cacheSize;
};

} // namespace db
