#pragma once
// Large read statements run side by side, each on a connection of its own in
// a thread of its own, all reading the one snapshot of the caller's read
// transaction: a report's passes over the stock ledger and the bills take the
// time of the longest instead of their sum, and still see the books as they
// were at one moment while other workstations save.
//
// PostgreSQL: the caller's transaction exports its snapshot and every side
// connection takes it. SQLite (WAL): the side connections and the caller take
// their snapshots while a further connection holds the write lock, so that no
// workstation can save between them; the lock goes as soon as they have them.
//
// Whatever cannot be run beside (no second connection, the write lock not to
// be had at once, a transaction already open) runs on the caller's connection
// in turn, with the same rows.

#include "core/db/Database.h"
#include "core/db/LargePass.h"

#include <functional>

namespace db {

struct SideStatement {
    SideStatement(QString sql_, Params params_, LargePass::Shape shape_ = LargePass::Shape::Grouped,
                  LargePass::Reads reads_ = LargePass::Reads::Cached, std::function<void(const Row&)> each_ = {})
        : sql(std::move(sql_)), params(std::move(params_)), shape(shape_), reads(reads_), each(std::move(each_)) {}
    QString sql;
    Params params;
    LargePass::Shape shape = LargePass::Shape::Grouped;
    LargePass::Reads reads = LargePass::Reads::Cached;
    // When set, each row is handed to it as it is read (in the side's own
    // thread, one call at a time) and the statement returns no rows: for
    // results too large to hold whole. It must touch nothing another side's
    // `each` touches.
    std::function<void(const Row&)> each;
};

// Begins a read-snapshot transaction on db, starts the statements beside it,
// runs `meanwhile` on db itself (inside the transaction), and returns each
// statement's rows, in the order given. A failing statement throws its
// DbError (the first in order) once all have ended.
std::vector<std::vector<Row>> readSideBySide(const Database& db, const std::vector<SideStatement>& statements,
                                             const std::function<void()>& meanwhile = {});

// How many side connections it is worth splitting one pass into on this
// computer (2 to 4).
int sideParts();

// The ids from lowest to highest cut into at most `parts` ranges of about
// equal width, each [low, high) with the first open below and the last open
// above (a null bound), so that together they hold every id, also one saved
// since the bounds were read. One open range when there is nothing to cut.
std::vector<std::pair<QVariant, QVariant>> splitIds(const QVariant& lowest, const QVariant& highest, int parts);

// The ids cut into at most `parts` ranges as splitIds gives them, each
// holding about an equal share of the ids' weights (each id's rows in the
// table to be read; `weights` by id, any order): a table whose rows lie
// unevenly among its ids is shared out evenly. One open range when there is
// nothing to cut.
std::vector<std::pair<QVariant, QVariant>> splitByWeight(std::vector<std::pair<qint64, qint64>> weights, int parts);

} // namespace db
