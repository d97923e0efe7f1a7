/*
 * Carries a corrected batch text over to the batch row that already exists. The caller reads the
 * stored lines' batches, takes the voucher's stock back, then hands over the old and the new
 * lines. Both lists are reduced to distinct texts per item, and what differs is paired by
 * position.
 */
#include "stock/CorrectedBatches.h"

#include "core/posting/BatchGiveBack.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace stock {

ItemBatches storedBatches(const db::Database& db, qint64 vchId)
{
    ItemBatches out;
    for (const db::Row& r :
         db.rows(QStringLiteral("SELECT ItemID, Batch FROM tblStockJournalDetail WHERE VchID = ? ORDER BY SlNo"), {vchId}))
        out.emplace_back(db::toInt(r[0]), db::toText(r[1]));
    return out;
}

void renameCorrectedBatches(const db::Database& db, const ItemBatches& stored, const ItemBatches& now)
{
    const auto key = [](const QString& batch) { return batch.trimmed().toCaseFolded(); };
    const auto named = [&](const QStringList& texts, const QString& b) {
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return key(t) == key(b); });
    };
    // Per item, its distinct texts in line order.
    const auto textsPerItem = [&](const ItemBatches& lines) {
        QHash<qint64, QStringList> out;
        for (const auto& [item, batch] : lines) {
            QStringList& texts = out[item];
            const QString b = batch.trimmed();
            if (!b.isEmpty() && !named(texts, b)) texts << b;
        }
        return out;
    };
    const QHash<qint64, QStringList> before = textsPerItem(stored), after = textsPerItem(now);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const QStringList there = after.value(it.key());
        QStringList gone, came;
        for (const QString& b : it.value())
            if (!named(there, b)) gone << b;
        for (const QString& n : there)
            if (!named(it.value(), n)) came << n;
        // Position is the only link between old and new text, so unequal counts leave the item
        // alone. Stored A1, B2 against new A1, B3 renames B2 to B3; against new A1, B3, C4 nothing
        // is renamed.
        if (gone.size() != came.size()) continue;
        for (qsizetype k = 0; k < gone.size(); ++k) posting::renameCorrectedBatch(db, it.key(), gone[k], came[k]);
    }
}

} // namespace stock
