#pragma once
// "Stock Report": the stock report selector. Consolidated stock with and
// without free goods, stock values, stock and sales, expiry, re-order, moving
// items, the product ledger and the stock day books, each with the filters it
// reads. For the ledger kinds an item taken into the item box fills the batch
// list.

#include "reports/selector/SelectorWindow.h"

namespace reports::stocksel {

class frmStockReport : public selector::SelectorWindow {
    Q_OBJECT
public:
    explicit frmStockReport(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void takeItemBatches();
};

} // namespace reports::stocksel
