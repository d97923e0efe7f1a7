#pragma once
// Undoing a stored document's effect on the batch rows' quantity on hand.
//
// Removing a document's stock-ledger rows (DocumentPosting::removeStock,
// UpdateStock's removal mode) leaves tblStock.Qty as the document left it. A
// document that is saved again, cancelled or deleted calls this first, inside
// its transaction and before its stock-ledger rows are removed: each batch row
// gets back what the document took out and gives up what it brought in, free
// goods included both ways, as the posting moved them.

#include "core/db/Database.h"

#include <QString>

namespace posting {

void giveBackBatchQuantities(const db::Database& db, const QString& vchType, qint64 refID);

// A stored document saved again with a batch's text corrected from `from` to
// `to` keeps the batch: its row takes the new text and keeps its identity,
// where nothing else moved the batch and the item has no batch of the new
// text yet; otherwise nothing changes. Called inside the save, once the
// document's own stock-ledger rows are gone and before its lines are posted
// again.
void renameCorrectedBatch(const db::Database& db, qint64 itemId, const QString& from, const QString& to);

} // namespace posting
