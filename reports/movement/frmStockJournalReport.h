#pragma once
// "Stock Movement Report": the stock movement report selector. Delivery
// notes, receipt notes and physical-stock vouchers by day, item and party.
// F6 runs Show from any control; Esc leaves the window open.

#include "reports/selector/SelectorWindow.h"

namespace reports::movement {

class frmStockJournalReport : public selector::SelectorWindow {
    Q_OBJECT
public:
    explicit frmStockJournalReport(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace reports::movement
