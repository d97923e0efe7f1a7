#pragma once
// "Purchase Report": the purchase report selector. Day books, returns,
// supplier, category, marketing-company, manufacturer, item and composition
// analyses, the supplier's ledger and the purchase tax reports, each with the
// filters it reads, dated by the bills' invoice or stock date.

#include "reports/selector/SelectorWindow.h"

namespace reports::purchasesel {

class frmPurchaseReport : public selector::SelectorWindow {
    Q_OBJECT
public:
    explicit frmPurchaseReport(QWidget* parent = nullptr);
};

} // namespace reports::purchasesel
