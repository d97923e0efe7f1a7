#include "stock/BatchEditor.h"

#include "core/Globals.h"
#include "stock/StockJournalFills.h"

#include <QComboBox>

namespace stock {

void fillBatchEditor(QComboBox* box, qint64 itemId, const QString& kept)
{
    box->clear();
    try {
        box->addItems(batchList(companyDb(), itemId));
    } catch (const db::DbError&) {
    }
    box->setEditText(kept);
}

} // namespace stock
