/*
 * Hands the sales selector's table to the shared SelectorWindow, which supplies the behaviour.
 */
#include "reports/sales/frmSalesReport.h"

#include "reports/sales/SalesSelector.h"

namespace reports::sales {

frmSalesReport::frmSalesReport(QWidget* parent) : SelectorWindow(salesSelectorSpec(), parent) {}

} // namespace reports::sales
