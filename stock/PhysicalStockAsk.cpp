/*
 * Puts a person's answers around the store's save: a missing right is shown, and a No to either
 * question ends with an empty outcome, nothing written.
 */
#include "stock/PhysicalStockAsk.h"

#include "core/ui/Prompt.h"

namespace stock {

PhysicalStockStore::Outcome saveCountAsking(PhysicalStockStore& store, PhysicalVoucher& v)
{
    if (const auto no = store.saveRight(v)) {
        no->show();
        return {};
    }
    if (v.editMode && !ui::askYesNo(PhysicalStockStore::updateQuestion())) return {};
    PhysicalStockStore::Outcome out = store.save(v);
    if (out.rackQuestion.isEmpty()) return out;
    if (!ui::askYesNo(out.rackQuestion)) return {};
    return store.saveRack(v);
}

} // namespace stock
