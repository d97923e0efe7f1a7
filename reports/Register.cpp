#include "reports/Register.h"

#include "core/shell/WindowRegistry.h"
#include "reports/designer/Register.h"
#include "reports/history/Register.h"
#include "reports/movement/frmStockJournalReport.h"
#include "reports/orders/frmOrderReport.h"
#include "reports/purchasesel/frmPurchaseReport.h"
#include "reports/sales/frmSalesReport.h"
#include "reports/stocksel/Register.h"

namespace reports {

void registerWindows()
{
    // The sales report selector (the dispatcher's "SalesReports", after its
    // open right "Sales Reports"); a second opening brings it forward with
    // its kind and filters as they were.
    shell::registerWindow("frmSalesReport", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<sales::frmSalesReport*>(existing)) return w;
        return new sales::frmSalesReport;
    });
    // The purchase report selector ("PurchaseReports", open right "Purchase Reports").
    shell::registerWindow("frmPurchaseReport", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<purchasesel::frmPurchaseReport*>(existing)) return w;
        return new purchasesel::frmPurchaseReport;
    });
    // The stock movement and order selectors ("StockMovementReports",
    // "OrderReports"); a second opening brings the open one forward.
    shell::registerWindow("frmStockJournalReport", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<movement::frmStockJournalReport*>(existing)) return w;
        return new movement::frmStockJournalReport;
    });
    shell::registerWindow("frmOrderReport", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<orders::frmOrderReport*>(existing)) return w;
        return new orders::frmOrderReport;
    });
    designer::registerWindows();
    history::registerWindows();
    stocksel::registerWindows();
}

} // namespace reports
