#pragma once
// One large pass over a big table (a report's work table built from the
// whole stock ledger, the stock valued for the final accounts, the stock
// registers), tuned for the engine while it runs: on PostgreSQL the open
// transaction gets the memory to group the pass in one hash table and no
// run-time compilation of its expressions (which costs seconds and gains
// nothing on one pass); on SQLite the connection reads as the pass needs
// (see Reads).
//
// Make one after the transaction has begun and keep it until the pass is
// done; it puts the connection back as it was when it goes.

#include "core/db/Database.h"

namespace db {

// SQLite reads a database file through a memory map. Every page read through
// the map stays in the process's resident memory while the map lasts, so a
// connection maps only the first 256 MB of its file (a month's postings and
// the pages a report of a few days reads, the rest through the page cache);
// a large pass maps the whole file (up to 2 GB) while it runs and puts the
// connection's own map back after it, which lets go of the pages it read.
constexpr qint64 kConnectionMapBytes = qint64(256) * 1024 * 1024;
constexpr qint64 kPassMapBytes = qint64(2048) * 1024 * 1024;

class LargePass {
public:
    // The shape of the pass on PostgreSQL. Grouped: the large table summed
    // into groups (planned freely). Joined: each row of the large table met
    // with a few small tables joined first (a row's batch and its rate). Its
    // join on a computed key (a lower-cased batch) has no statistics, so the
    // planner would count on a handful of rows and look each one up in the
    // next table: the joins are kept as the statement nests them, and more
    // server processes share the scan, each meeting its rows with the one
    // shared hash of the small tables. Parallel: grouped as Grouped, with more
    // server processes sharing the scan of the large table, each grouping its
    // part before the parts are put together (joins planned freely). SQLite
    // plans all three alike.
    enum class Shape { Grouped, Joined, Parallel };

    // How SQLite reads the pass.
    enum class Reads {
        // Through a memory map of the whole database file instead of copying
        // each page it visits (every page visited counts as the process's
        // memory until the pass ends: the connection's smaller map then takes
        // its place again).
        Mapped,
        // As any statement of the connection.
        Cached,
        // The pass sorts most of the rows it reads (a table read whole and
        // grouped): the sort runs in small pieces that helper threads sort
        // side by side before they are merged.
        Sorted,
    };
    explicit LargePass(const Database& db, Shape shape = Shape::Grouped, Reads reads = Reads::Mapped);
    LargePass(const Database& db, Reads reads) : LargePass(db, Shape::Grouped, reads) {}
    ~LargePass();
    LargePass(const LargePass&) = delete;
    LargePass& operator=(const LargePass&) = delete;

private:
    Database m_db;
    // SQLite: the connection's settings before, put back at the end.
    QVariant m_mapSize, m_threads, m_cacheSize;
    QList<std::pair<QString, QString>> m_restore;   // PostgreSQL, Joined or Parallel: settings before
};

} // namespace db
