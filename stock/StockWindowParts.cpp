/*
 * Shows a store's refusal of a save, then moves the focus to its cause.
 */
#include "stock/StockWindowParts.h"

#include "core/ui/GridEditController.h"

#include <QTableWidget>

namespace stock {

void showSaveRefusal(const SaveOutcome& out, int row, QWidget* vchNo, QTableWidget* grid,
                     ui::GridEditController* ctl, int itemColumn)
{
    out.refusal.show();
    if (out.focus == SaveOutcome::VoucherNumber) {
        vchNo->setFocus();
    } else if (out.focus == SaveOutcome::GridCell && out.line >= 0) {
        grid->setFocus();
        // A column below 0 names no cell, so the item cell is used.
        ctl->goTo(row, out.column < 0 ? itemColumn : out.column);
    }
}

} // namespace stock
