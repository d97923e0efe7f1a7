#pragma once
// The named commands printed reports read ("DeStock.cmdStockValue", …): the
// parent query, its child queries with their relating columns (at any depth),
// or the fields a flat detail query is grouped by. Commands that run as
// stored carry their queries with "?" for the parameters; the others only name
// their children, and the opener supplies queries with the same fields.
// Everything here only reads.

#include "printing/report/ReportRequest.h"

#include <optional>

namespace printing::report {

struct DataCommand {
    QString name;                 // "dePurchase.cmdOrders"
    QString sql;                  // the stored parent query; empty when the opener supplies it
    QList<ChildQuery> children;   // stored child queries (sql empty: the opener supplies it)
    QStringList groupBy;          // a group result: the detail rows gathered by these fields
    QString groupChild;           // the name of the detail under each group
    int parameters = 0;
};

// The item's name followed by its packing (tblItemMaster as `alias`), for
// the "Product Name & Packing" column of the document prints.
QString productWithPacking(const QString& alias);

// The command of that name (case-insensitive, with or without its environment), or nullopt.
std::optional<DataCommand> dataCommand(const QString& name);
QStringList dataCommandNames();

} // namespace printing::report
