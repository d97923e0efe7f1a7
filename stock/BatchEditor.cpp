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
    // The kept batch is the list's current entry when it is one of them.
    const int i = box->findText(kept, Qt::MatchFixedString);
    box->setCurrentIndex(i);
    if (i < 0) box->setEditText(kept);
}

} // namespace stock
