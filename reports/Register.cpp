#include "reports/Register.h"

#include "core/shell/WindowRegistry.h"
#include "reports/designer/Register.h"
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
    designer::registerWindows();
    stocksel::registerWindows();
}

} // namespace reports
