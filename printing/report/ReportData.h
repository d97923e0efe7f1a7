#pragma once
// The rows a printed report shows: a parent result whose rows may each hold
// child results (named, at any depth), read once with every value bound.
// Child rows are read with one query per child level and matched to their
// parents in memory by the relating columns, so a report costs a query per
// level, never a query per row.

#include "core/db/Database.h"
#include "printing/report/ReportRequest.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace printing::report {

struct DataRow;

struct RowSet {
    QString name;
    std::vector<DataRow> rows;
};

struct DataRow {
    db::Row row;
    std::vector<RowSet> children;   // one per child query, in request order
    QVariant value(const QString& field) const { return row.value(field); }
    bool has(const QString& field) const { return row.columns && row.columns->indexOf(field) >= 0; }
};

// Reads the parent rows of `sql` and, for each child query, its rows related to
// every parent row. `groupBy` (optional) first gathers the parent rows into one
// row per distinct combination of those fields, in the order they come, with the
// rows themselves as the child `groupChild`. Throws db::DbError.
RowSet loadRows(const db::Database& db, const QString& sql, const db::Params& values,
                const QList<ChildQuery>& children, const QStringList& groupBy = {},
                const QString& groupChild = {});

// The rows at one level below `set` (0 = set's own rows), in order.
void collectRows(const RowSet& set, int level, std::vector<const DataRow*>& out);

} // namespace printing::report
