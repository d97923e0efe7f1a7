#pragma once
// Writing a document's rows: what every store writes the same way.
//
//   std::vector<db::Params> rows;            // one Params a row, in the columns' order
//   rows.push_back({id, slNo, itemId, document::dateOrNull(expiry), qty});
//   document::insertRows(db, "tblStockJournalDetail", "VchID, SlNo, ItemID, Expiry, QtyIN", rows);

#include "core/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace document {

// A date column's value: the date, or NULL (typed as a date) when it is not valid.
QVariant dateOrNull(const QDate& d);

// Inserts the rows into the table, several rows a statement (as many as the
// engine takes at a time, at most 900 values a statement). Every row holds
// one value per column listed. Throws db::DbError.
void insertRows(const db::Database& db, const QString& table, const QString& columns,
                const std::vector<db::Params>& rows);

// One item's new values of the item master's columns being set.
struct ItemValues {
    qint64 itemId = 0;
    std::vector<double> values;   // one per column, in the columns' order
};

// Sets `columns` of the items' rows in the item master (the items' last
// rates after a purchase or a stock voucher): one statement each on SQLite,
// several items a statement on a server. Throws db::DbError.
void updateItems(const db::Database& db, const QStringList& columns, const std::vector<ItemValues>& items);

} // namespace document
