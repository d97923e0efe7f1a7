#pragma once
// Writing a document's rows: what every store writes the same way.
//
//   std::vector<db::Params> rows;            // one Params a row, in the columns' order
//   rows.push_back({id, slNo, itemId, document::dateOrNull(expiry), qty});
//   document::insertRows(db, "tblStockJournalDetail", "VchID, SlNo, ItemID, Expiry, QtyIN", rows);

#include "core/db/Database.h"

#include <QDate>
#include <QString>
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

} // namespace document
