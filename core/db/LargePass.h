#pragma once
// One large pass over a big table (a report's work table built from the
// whole stock ledger, the stock valued for the final accounts), tuned for the
// engine while it runs: on PostgreSQL the open transaction gets the memory to
// group the pass in one hash table and no run-time compilation of its
// expressions (which costs seconds and gains nothing on one pass); on SQLite
// the connection reads the database file through a memory map instead of
// copying each page it visits.
//
// Make one after the transaction has begun and keep it until the pass is
// done; it puts the connection back as it was when it goes.

#include "core/db/Database.h"

namespace db {

class LargePass {
public:
    // The shape of the pass on PostgreSQL. Grouped: the large table summed
    // into groups (planned freely). Joined: each row of the large table met
    // with a few small tables joined first (a row's batch and its rate). Its
    // join on a computed key (a lower-cased batch) has no statistics, so the
    // planner would count on a handful of rows and look each one up in the
    // next table: the joins are kept as the statement nests them, and more
    // server processes share the scan, each meeting its rows with the one
    // shared hash of the small tables. SQLite plans both alike.
    enum class Shape { Grouped, Joined };

    explicit LargePass(const Database& db, Shape shape = Shape::Grouped);
    ~LargePass();
    LargePass(const LargePass&) = delete;
    LargePass& operator=(const LargePass&) = delete;

private:
    Database m_db;
    QVariant m_mapSize;     // SQLite: the connection's memory map size before
    QList<std::pair<QString, QString>> m_restore;   // PostgreSQL, Joined: settings before
};

} // namespace db
