#pragma once
// A stored stock voucher saved again with a batch's text corrected keeps the
// batch: the batch row takes the new text and keeps its identity, instead of
// a second row being made under the new text.

#include "core/db/Database.h"

#include <QString>
#include <utility>
#include <vector>

namespace stock {

// The item and batch text of each line of a voucher, in line order.
using ItemBatches = std::vector<std::pair<qint64, QString>>;

// The items and batches a stored stock voucher's lines name, in line order.
// Read before its lines are taken back.
ItemBatches storedBatches(const db::Database& db, qint64 vchId);

template <typename Line>
ItemBatches batchesOf(const std::vector<Line>& lines)
{
    ItemBatches out;
    out.reserve(lines.size());
    for (const Line& l : lines) out.emplace_back(l.itemId, l.batch);
    return out;
}

// Per item, the texts the stored lines named and the new lines no longer do
// are paired in line order with the new texts the stored lines did not name
// (letter case and spaces aside). Each such batch row takes its new text and
// keeps its identity, where nothing else moved the batch and the item has no
// batch of the new text yet. Runs inside the save, once the voucher's own
// stock-ledger rows are gone and before its lines are posted again.
void renameCorrectedBatches(const db::Database& db, const ItemBatches& stored, const ItemBatches& now);

} // namespace stock
