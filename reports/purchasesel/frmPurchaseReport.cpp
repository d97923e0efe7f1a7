#include "reports/purchasesel/frmPurchaseReport.h"

#include "reports/purchasesel/PurchaseSelector.h"

#include <QComboBox>

namespace reports::purchasesel {

frmPurchaseReport::frmPurchaseReport(QWidget* parent) : SelectorWindow(purchaseSelectorSpec(), parent)
{
    // The date type takes only its two entries.
    if (QComboBox* c = combo("cboDateType")) c->setEditable(false);
}

} // namespace reports::purchasesel
