#pragma once
// What the opening and physical stock windows do alike after their store
// answered.

#include "stock/StockJournalStore.h"

#include <vector>

class QTableWidget;
class QWidget;

namespace ui { class GridEditController; }

namespace stock {

// A refused save: the message, then the focus on the voucher number or on
// the grid cell the refusal names (row: that line's grid row).
void showSaveRefusal(const SaveOutcome& out, int row, QWidget* vchNo, QTableWidget* grid,
                     ui::GridEditController* ctl, int itemColumn);

// The grid row of a voucher line (0 when the line has none).
template <typename Line>
int gridRowOf(const std::vector<Line>& lines, int line)
{
    return line >= 0 && line < int(lines.size()) && lines[size_t(line)].row >= 0 ? lines[size_t(line)].row : 0;
}

} // namespace stock
